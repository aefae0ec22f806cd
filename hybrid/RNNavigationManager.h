#pragma once

#include "platform/script/Module.h"
#include "platform/ui/ViewController.h"

// Lets scripts push a screen built from a route dictionary and go back (main queue).
class RNNavigationManager : public script::Module {
    CM_PROPERTIES(RNNavigationManager, script::Module);

public:
    script::MethodQueue methodQueue() const override { return script::MethodQueue::Main; }
    std::vector<script::ExportedMethod> exportedMethods() override;

    // data["iOS"] is a route dictionary for QVMainRouter::constructViewController; the screen is
    // pushed on the top-most screen's navigation controller, or presented when it has none.
    // Nothing happens without a route or without a screen.
    void push(const fnd::Value& data);
    // Pops one screen when the top-most screen's navigation stack holds three or more; otherwise
    // dismisses the top-most screen.
    void pop(const fnd::Value& data);

    // The top-most screen below the key window's root.
    static std::shared_ptr<ui::ViewController> topViewController();
    static std::shared_ptr<ui::ViewController> topViewControllerWithRootViewController(const std::shared_ptr<ui::ViewController>& root);
};
