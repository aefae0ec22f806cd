#pragma once

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

// The controller on top of what the user sees, from the key window's root view controller;
// null when there is no key window. Alerts are shown on it.
std::shared_ptr<ui::ViewController> topViewController();

// The controller on top of what `controller` shows: a navigation controller's visible
// controller, a tab bar controller's selected one, else what the controller presents, else its
// first child, each followed further; else the controller itself. Null for null.
std::shared_ptr<ui::ViewController> topViewController(const std::shared_ptr<ui::ViewController>& controller);

// Follows the presenting controllers down to the one at the bottom of the chain. When that one
// presents something it dismisses it (animated) and `completion` runs once the dismissal ends;
// otherwise `completion` runs at once. Returns the bottom controller.
std::shared_ptr<ui::ViewController> dismissAllPresentedViewController(const std::shared_ptr<ui::ViewController>& controller,
    std::function<void()> completion);
