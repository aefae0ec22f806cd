/*
 * Tests a tab bar controller's selection rules, the looks of its bar items and its layout of a
 * navigation tab. Each test uses a visible key window whose root controller is cleared in
 * TearDown. The Delegate records should and did calls by title and can refuse a selection. Taps on
 * a tab, whether through tapTab or a real window tap, consult it, while setSelectedIndex does not.
 * Item appearance is global, so it is saved and restored around the test that changes it.
 */
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

class TabBarTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        window = Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        window->setRootViewController(nullptr);
        window.reset();
        VirtualClockFixture::TearDown();
    }
    std::shared_ptr<Window> window;
};

struct Delegate : TabBarControllerDelegate {
    bool allow { true };
    std::vector<std::string> calls;
    bool shouldSelectViewController(TabBarController&, const std::shared_ptr<ViewController>& vc) override
    {
        calls.push_back("should:" + vc->title());
        return allow;
    }
    void didSelectViewController(TabBarController&, const std::shared_ptr<ViewController>& vc) override { calls.push_back("did:" + vc->title()); }
};

}

TEST_F(TabBarTest, SelectionDelegateAndTaps)
{
    auto a = ViewController::create(), b = ViewController::create();
    a->setTitle("A");
    b->setTitle("B");
    auto tabs = TabBarController::create();
    tabs->setViewControllers({ a, b });
    auto delegate = std::make_shared<Delegate>();
    tabs->setDelegate(delegate);
    window->setRootViewController(tabs);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    // Only the selected controller's view is placed inside the tab controller's view, and
    // switching tabs removes the old one.
    EXPECT_EQ(a->view()->superview(), tabs->view());

    delegate->allow = false;
    tabs->tapTab(1);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    delegate->allow = true;
    // A touch on the second cell of the bar.
    auto cell = tabs->tabBar()->itemViews().at(1);
    auto frame = cell->convertRectToView(cell->bounds(), nullptr);
    // The cell's bounds are converted to window coordinates, with nullptr as the target, so the
    // tap lands at the cell's horizontal centre, 10 points below its top.
    window->tap({ frame.x() + frame.width() / 2, frame.y() + 10 });
    EXPECT_EQ(tabs->selectedViewController(), b);
    EXPECT_EQ(a->view()->superview(), nullptr);
    // The first should:B comes from the refused tapTab and the second from the accepted window
    // tap, which is then followed by did:B.
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "should:B", "should:B", "did:B" }));

    // Code selection does not ask the delegate.
    delegate->calls.clear();
    tabs->setSelectedIndex(0);
    EXPECT_TRUE(delegate->calls.empty());
    // An index outside the two tabs is ignored, and the selection stays at 0.
    tabs->setSelectedIndex(7);
    EXPECT_EQ(tabs->selectedIndex(), 0);
}

TEST_F(TabBarTest, TappingTheSelectedNavigationTabPopsToRoot)
{
    auto root = ViewController::create();
    auto nav = NavigationController::create(root);
    auto tabs = TabBarController::create();
    tabs->setViewControllers({ nav, ViewController::create() });
    window->setRootViewController(tabs);
    nav->pushViewController(ViewController::create(), false);
    // Tapping the tab that is already selected pops its navigation stack to the root with
    // animation, hence the clock advance.
    tabs->tapTab(0);
    advance(ViewController::TransitionDuration);
    EXPECT_EQ(nav->viewControllers(), (std::vector { root }));
}

TEST_F(TabBarTest, ItemsTitleColoursAndBadges)
{
    const gfx::Color red { 0.93, 0.04, 0.23, 1 };
    const gfx::Color grey { 0.47, 0.47, 0.47, 1 };
    // appearance() is shared by all items, so the original is copied here and restored once the
    // checks that depend on it are done.
    auto saved = TabBarItem::appearance();
    gfx::TextAttributes selected, normal;
    selected.color = red;
    normal.color = grey;
    TabBarItem::appearance().selectedTitleTextAttributes = selected;
    TabBarItem::appearance().normalTitleTextAttributes = normal;

    auto selectedImage = gfx::Image::withColor(red, { 25, 25 });
    auto image = gfx::Image::withColor(grey, { 25, 25 });
    auto a = ViewController::create(), b = ViewController::create();
    auto tabs = TabBarController::create();
    tabs->setViewControllers({ a, b });
    window->setRootViewController(tabs);
    // Items may be given their looks after the bar exists.
    a->tabBarItem()->setTitle("首页");
    a->tabBarItem()->setImage(image);
    a->tabBarItem()->setSelectedImage(selectedImage);
    b->tabBarItem()->setTitle("我");
    b->tabBarItem()->setImage(image);
    auto& bar = tabs->tabBar();
    EXPECT_EQ(bar->titleLabelAt(0)->text(), "首页");
    EXPECT_EQ(bar->titleLabelAt(0)->textColor(), red);
    EXPECT_EQ(bar->titleLabelAt(1)->textColor(), grey);
    // The selected tab shows its selectedImage, and the unselected one shows its plain image with
    // the normal colour.
    EXPECT_EQ(bar->imageViewAt(0)->image(), selectedImage);
    EXPECT_EQ(bar->imageViewAt(1)->image(), image);

    tabs->setSelectedIndex(1);
    EXPECT_EQ(bar->titleLabelAt(0)->textColor(), grey);
    // After the switch, colours and images follow the new selection, and tab 0 goes back to its
    // plain image.
    EXPECT_EQ(bar->imageViewAt(0)->image(), image);
    EXPECT_EQ(bar->titleLabelAt(1)->textColor(), red);

    // A badge label exists only while the item has a badge value, and clearing it with nullopt
    // removes the label.
    EXPECT_EQ(bar->badgeLabelAt(1), nullptr);
    b->tabBarItem()->setBadgeValue("3");
    ASSERT_NE(bar->badgeLabelAt(1), nullptr);
    EXPECT_EQ(bar->badgeLabelAt(1)->text(), "3");
    b->tabBarItem()->setBadgeValue(std::nullopt);
    EXPECT_EQ(bar->badgeLabelAt(1), nullptr);
    TabBarItem::appearance() = saved;

    // Without text attributes the selected title takes the bar's tint.
    auto plain = TabBarController::create();
    plain->setViewControllers({ ViewController::create(), ViewController::create() });
    plain->tabBar()->setTintColor(red);
    // Here the global appearance has been restored and this bar sets no attributes, so only the
    // selected title takes the red tint.
    EXPECT_EQ(plain->tabBar()->titleLabelAt(0)->textColor(), red);
    EXPECT_NE(plain->tabBar()->titleLabelAt(1)->textColor(), red);
}

namespace {

struct LayoutCounting : ViewController {
    int willLayout { 0 };
    int didLayout { 0 };
    void viewWillLayoutSubviews() override { ++willLayout; }
    void viewDidLayoutSubviews() override { ++didLayout; }
};

}

TEST_F(TabBarTest, ANavigationTabKeepsItsScreenAboveAnOpaqueBar)
{
    auto first = ViewController::create();
    auto screen = std::make_shared<LayoutCounting>();
    auto navigation = NavigationController::create(screen);
    // Loading the view before the controller is placed gives it a full-window frame, so the later
    // checks show that the tab controller resized it.
    navigation->view(); // loaded at the screen's full size before the tab bar places it
    ASSERT_EQ(screen->view()->frame().height(), window->bounds().height());
    auto tabs = TabBarController::create();
    tabs->tabBar()->setTranslucent(false);
    tabs->setViewControllers({ first, navigation });
    window->setRootViewController(tabs);
    tabs->setSelectedIndex(1);
    window->layoutIfNeeded();

    // With an opaque bar the content area stops at the bar's top, which is the window height minus
    // TabBar::Height.
    double above = window->bounds().height() - TabBar::Height;
    EXPECT_EQ(navigation->view()->frame().height(), above);
    EXPECT_EQ(screen->view()->frame().height(), above) << "the screen's bottom stays visible above the bar";
    EXPECT_GE(screen->willLayout, 1);
    // Layout callbacks come in will and did pairs, so their counts match.
    EXPECT_EQ(screen->willLayout, screen->didLayout);

    // Still so after the window changes size.
    window->setFrame({ 0, 0, 320, 480 });
    window->layoutIfNeeded();
    EXPECT_EQ(screen->view()->frame().height(), 480 - TabBar::Height);
    EXPECT_EQ(screen->view()->frame().width(), 320);
}
