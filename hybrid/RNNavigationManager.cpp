/*
 * Lets script push a screen that the main router builds from a route dictionary, or go back,
 * always relative to the top-most screen. topViewController starts at the key window's root and
 * descends through the selected tab, the visible navigation child and any presented screen. Push
 * and pop both start from that screen and choose between its navigation stack and modal
 * presentation.
 */
#include "hybrid/RNNavigationManager.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "ui/QVMainRouter.h"

CM_DEFINE_CLASS(RNNavigationManager)

std::vector<script::ExportedMethod> RNNavigationManager::exportedMethods()
{
    return {
        method("push", { script::ArgType::Dictionary }, [this](const fnd::Value::Array& a) { push(a[0]); }),
        method("pop", { script::ArgType::Dictionary }, [this](const fnd::Value::Array& a) { pop(a[0]); }),
    };
}

void RNNavigationManager::push(const fnd::Value& data)
{
    // Only the "iOS" entry is read; if it is missing or not a dictionary, push returns without
    // doing anything.
    const auto& route = data["iOS"];
    if (!route.isDictionary())
        return;
    auto controller = QVMainRouter::shareObject()->constructViewController(route);
    if (!controller)
        return;
    auto top = topViewController();
    if (!top)
        return;
    // If the top screen has no navigation controller, the new screen is presented modally instead.
    if (auto navigation = top->navigationController())
        navigation->pushViewController(controller, true);
    else
        top->presentViewController(controller, true);
}

void RNNavigationManager::pop(const fnd::Value&)
{
    auto top = topViewController();
    if (!top)
        return;
    auto navigation = top->navigationController();
    // With fewer than three screens on the stack the top screen is dismissed rather than popped;
    // for example, a stack of two leads to dismissViewController.
    if (navigation && navigation->viewControllers().size() >= 3)
        navigation->popViewController(true);
    else
        top->dismissViewController(true);
}

std::shared_ptr<ui::ViewController> RNNavigationManager::topViewController()
{
    auto window = ui::Application::sharedApplication()->keyWindow();
    return window ? topViewControllerWithRootViewController(window->rootViewController()) : nullptr;
}

std::shared_ptr<ui::ViewController> RNNavigationManager::topViewControllerWithRootViewController(const std::shared_ptr<ui::ViewController>& root)
{
    // A null root ends the descent, so topViewController returns null when the key window has no
    // root.
    if (!root)
        return nullptr;
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(root))
        return topViewControllerWithRootViewController(tabs->selectedViewController());
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root))
        return topViewControllerWithRootViewController(navigation->visibleViewController());
    if (auto presented = root->presentedViewController())
        return topViewControllerWithRootViewController(presented);
    return root;
}
