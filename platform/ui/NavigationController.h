#pragma once

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationBarDelegate.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

// A stack of screens under a navigation bar. It is the bar's delegate: a tap on the back button
// pops the top screen. Only the top screen's view is in the controller's view. An enclosing tab
// bar controller hides its bar while a screen above the root has hidesBottomBarWhenPushed.
class NavigationController : public ViewController, public NavigationBarDelegate {
    CM_PROPERTIES(NavigationController, ViewController);

public:
    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root = nullptr);
    static std::shared_ptr<NavigationController> initWithRootViewController(std::shared_ptr<ViewController> root)
    {
        return create(std::move(root));
    }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>>, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    // The top screen, or what it (or this controller) presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    // A controller already in a stack (or a child elsewhere) is not pushed.
    void pushViewController(std::shared_ptr<ViewController>, bool animated);
    // Null when only the root is left.
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    // Empty when the controller is not in the stack.
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>&, bool animated);

    const std::shared_ptr<NavigationBar>& navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);

    // Asked for every item the bar pushes; answers the hook's value (true without one).
    bool shouldPushItem(NavigationBar&, const std::shared_ptr<NavigationItem>&) override;
    bool shouldPopItem(NavigationBar&, const std::shared_ptr<NavigationItem>&) override;
    // What every navigation controller answers to the bar's push question (the application
    // sets back buttons here).
    using ShouldPushItemHook = std::function<bool(NavigationController&, NavigationBar&, const std::shared_ptr<NavigationItem>&)>;
    static void setShouldPushItemHook(ShouldPushItemHook);

    std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const override { return topViewController(); }
    std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const override { return topViewController(); }

    // Whether a screen in the stack asks an enclosing tab bar to hide.
    bool wantsBottomBarHidden() const;
    // Where the top screen's view goes / where a screen of the stack goes: under the bar when
    // it extends its top edge and the bar is translucent (or it includes opaque bars), else
    // below it; above an enclosing tab bar when it does not extend its bottom edge.
    gfx::Rect contentFrame() const { return contentFrameFor(topViewController().get()); }
    gfx::Rect contentFrameFor(const ViewController*) const;

    // The bar, while shown, covers the top of the screens.
    gfx::EdgeInsets barCoveredInsets() const override;

    void loadView() override;
    void viewWillLayoutSubviews() override;

protected:
    NavigationController() = default;
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() override;

private:
    void transitionTo(std::vector<std::shared_ptr<ViewController>> stack, bool animated, bool pushItem);
    void layoutContent();

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<NavigationBar> m_bar;
    bool m_barHidden { false };
    bool m_poppingFromController { false };
    std::shared_ptr<detail::Transition> m_transition;
    std::shared_ptr<ViewController> m_shown;
};

}
