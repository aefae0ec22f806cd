/*
 * Descends from a root controller through containers and presentations to find the one on top.
 * dismissAllPresentedViewController instead climbs the presenting links to the bottom of a
 * presentation chain and dismisses what that controller presents in one call.
 */
#include "ui/UIViewController+Utils.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

std::shared_ptr<ui::ViewController> topViewController()
{
    auto window = ui::Application::sharedApplication()->keyWindow();
    if (!window)
        return nullptr;
    return topViewController(window->rootViewController());
}

std::shared_ptr<ui::ViewController> topViewController(const std::shared_ptr<ui::ViewController>& controller)
{
    if (!controller)
        return nullptr;
    // Containers are checked first, then presentation, then the first child; a controller with
    // none of these ends the descent.
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controller))
        return topViewController(navigation->visibleViewController());
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(controller))
        return topViewController(tabs->selectedViewController());
    if (auto presented = controller->presentedViewController())
        return topViewController(presented);
    if (!controller->childViewControllers().empty())
        return topViewController(controller->childViewControllers().front());
    return controller;
}

std::shared_ptr<ui::ViewController> dismissAllPresentedViewController(const std::shared_ptr<ui::ViewController>& controller,
    std::function<void()> completion)
{
    if (!controller)
        return nullptr;
    auto bottom = controller;
    while (auto presenting = bottom->presentingViewController())
        bottom = presenting;
    // Completion also runs when nothing is presented, so callers can chain on it either way.
    if (bottom->presentedViewController())
        bottom->dismissViewController(true, std::move(completion));
    else if (completion)
        completion();
    return bottom;
}
