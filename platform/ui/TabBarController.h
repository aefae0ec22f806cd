#pragma once

#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarControllerDelegate.h"
#include "platform/ui/TabBarDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

// Tabs of screens with a tab bar at the bottom; only the selected screen's view is shown.
// Selecting another tab sends the new screen viewWillAppear, the old one viewWillDisappear,
// then the old one viewDidDisappear and the new one viewDidAppear. Tapping the selected tab
// of a navigation controller pops it to its root. The bar hides while the selected navigation
// controller has a screen above its root with hidesBottomBarWhenPushed.
class TabBarController : public ViewController, public TabBarDelegate {
    CM_PROPERTIES(TabBarController, ViewController);

public:
    static std::shared_ptr<TabBarController> create();

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_tabs; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>>, bool animated = false);
    // -1 without tabs.
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>&);

    const std::shared_ptr<TabBar>& tabBar();
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // A tap on a tab, as the user makes it: asks the delegate, selects, tells the delegate.
    void tapTab(std::size_t index);
    void didSelectItem(TabBar&, const std::shared_ptr<TabBarItem>&) override;

    // Called by navigation controllers inside when their stacks change, and by screens whose
    // tab bar item was replaced.
    void updateTabBarVisibility();
    void tabItemsDidChange();
    // Where the selected screen's view goes / where a tab's view goes: over the whole view
    // while the bar is hidden, or when the screen extends its bottom edge and the bar is
    // translucent (or it includes opaque bars); else above the bar.
    gfx::Rect contentFrame() { return contentFrameFor(selectedViewController().get()); }
    gfx::Rect contentFrameFor(const ViewController*);

    std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const override { return selectedViewController(); }
    std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const override { return selectedViewController(); }

    // The bar, while shown, covers the bottom of the tabs.
    gfx::EdgeInsets barCoveredInsets() const override;

    void loadView() override;
    // Keeps the shown tab in the area above the bar when the container changes size.
    void viewWillLayoutSubviews() override;

protected:
    TabBarController() = default;
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() override;

private:
    void show(const std::shared_ptr<ViewController>&);
    void placeShown();

    std::vector<std::shared_ptr<ViewController>> m_tabs;
    int m_selected { -1 };
    std::shared_ptr<TabBar> m_tabBar;
    std::shared_ptr<ViewController> m_shown;
    std::weak_ptr<TabBarControllerDelegate> m_delegate;
};

}
