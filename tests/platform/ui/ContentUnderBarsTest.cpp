/*
 * Tests how view controllers lay out content under navigation, tab and status bars. BarredScreen
 * builds a full-view table, a strip hung from the top layout guide and a footer resting on the
 * bottom layout guide. The tests then check the covered insets, the guide lengths, where the strip
 * and footer land in window points, and the table's content inset and offset. Cases include
 * translucent and opaque bars, extended edges, hidden and pushed bars, presented screens, moved
 * views and child controllers. The fixture gives each test a key, visible window; inTabs wraps a
 * screen in a navigation controller inside a two-tab tab bar controller.
 */
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// A screen as a scene builds one: a table over the whole view (its first subview), a strip
// pinned below the top layout guide and a footer pinned above the bottom layout guide.
class BarredScreen : public ViewController {
public:
    // The constructor is private, so create is the only way to get a BarredScreen, and it always
    // comes back owned by a shared_ptr.
    static std::shared_ptr<BarredScreen> create(bool hidesStatusBar = false)
    {
        auto s = std::shared_ptr<BarredScreen>(new BarredScreen);
        s->m_hidesStatusBar = hidesStatusBar;
        return s;
    }
    void loadView() override
    {
        // The base loadView is called first so that view() exists before subviews are added to it.
        ViewController::loadView();
        auto& view = *this->view();
        // The table is the view's first subview and first scroll view; its 2000-point content
        // height lets it scroll.
        table = TableView::create(view.bounds());
        table->setContentSize({ 375, 2000 });
        view.addSubview(table);
        table->makeConstraints([](ConstraintMaker& m) { m.edges.equalToSuperview(); });
        strip = View::create();
        view.addSubview(strip);
        strip->makeConstraints([&](ConstraintMaker& m) {
            // The strip is pinned to the bottom of the top guide, not to the superview, so it
            // stays below whatever bars cover the top.
            m.top.equalTo(topLayoutGuide(), LayoutAttribute::Bottom);
            m.left.equalToSuperview();
            m.right.equalToSuperview();
            m.height.equalTo(40);
        });
        footer = View::create();
        view.addSubview(footer);
        footer->makeConstraints([&](ConstraintMaker& m) {
            // The footer's bottom rests on the top of the bottom guide, so it sits above the tab
            // bar whenever that bar covers the view.
            m.bottom.equalTo(bottomLayoutGuide(), LayoutAttribute::Top);
            m.left.equalToSuperview();
            m.right.equalToSuperview();
            m.height.equalTo(50);
        });
    }
    bool prefersStatusBarHidden() const override { return m_hidesStatusBar; }

    // In window points.
    gfx::Rect onScreen(const std::shared_ptr<View>& v) const { return v->convertRectToView(v->bounds(), nullptr); }

    std::shared_ptr<TableView> table;
    std::shared_ptr<View> strip;
    std::shared_ptr<View> footer;

private:
    BarredScreen() = default;
    bool m_hidesStatusBar { false };
};

class ContentUnderBarsTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        window = Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The root controller is cleared before the window is released, so the controller
        // hierarchy is taken down while the window still exists.
        window->setRootViewController(nullptr);
        window.reset();
        VirtualClockFixture::TearDown();
    }
    // The screen at the root of a navigation tab of a tab bar controller, as the window shows it.
    std::shared_ptr<NavigationController> inTabs(const std::shared_ptr<ViewController>& screen)
    {
        auto navigation = NavigationController::create(screen);
        tabs = TabBarController::create();
        // The plain second tab gives the tab bar two items; only the navigation tab holds the
        // screen under test.
        tabs->setViewControllers({ navigation, ViewController::create() });
        window->setRootViewController(tabs);
        // One layout of the window is run so that the guides, frames and insets hold their values
        // when inTabs returns.
        window->layoutIfNeeded();
        return navigation;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<TabBarController> tabs;
};

}

TEST_F(ContentUnderBarsTest, UnderTranslucentBarsTheGuidesAndTheFirstScrollViewTakeTheBarsHeights)
{
    auto screen = BarredScreen::create();
    inTabs(screen);

    EXPECT_EQ(screen->onScreen(screen->view()), gfx::Rect(0, 0, 375, 667)) << "the view lies under both bars";
    // The top cover of 64 is the 20-point status bar plus the 44-point navigation bar; the tab bar
    // covers 49 at the bottom.
    EXPECT_EQ(screen->coveredInsets(), (gfx::EdgeInsets { 64, 0, 49, 0 }));
    EXPECT_EQ(screen->topLayoutGuide()->length(), 64);
    EXPECT_EQ(screen->bottomLayoutGuide()->length(), 49);
    EXPECT_EQ(screen->onScreen(screen->strip).minY(), 64) << "pinned below the navigation bar";
    EXPECT_EQ(screen->onScreen(screen->footer).maxY(), 667 - 49) << "pinned above the tab bar";
    EXPECT_EQ(screen->table->contentInset(), (gfx::EdgeInsets { 64, 0, 49, 0 }));
    EXPECT_EQ(screen->table->scrollIndicatorInsets(), (gfx::EdgeInsets { 64, 0, 49, 0 }));
    // A content inset of 64 with an offset of -64 puts the first row right under the navigation
    // bar.
    EXPECT_EQ(screen->table->contentOffset().y, -64) << "the content starts below the bar on the first show";
    EXPECT_TRUE(screen->strip->isDescendantOfView(screen->view().get()));
}

TEST_F(ContentUnderBarsTest, OpaqueBarsAndUnextendedEdgesKeepTheViewBetweenTheBars)
{
    struct Case {
        const char* what;
        bool opaque;
        unsigned edges;
        bool includesOpaque;
        gfx::Rect frame;
        gfx::EdgeInsets covered;
    };
    // Opaque bars pull the view in to 64 ... 618, a height of 667 - 113 = 554, with nothing
    // covered. Extending only one edge leaves the view under that bar alone, and the cover is that
    // bar's height.
    const Case cases[] = {
        { "opaque bars", true, RectEdgeAll, false, { 0, 64, 375, 667 - 64 - 49 }, {} },
        // The tab bar controller asks its tab (the navigation controller), which does not.
        { "opaque bars, included", true, RectEdgeAll, true, { 0, 0, 375, 667 - 49 }, { 64, 0, 0, 0 } },
        { "no extended edges", false, RectEdgeNone, false, { 0, 64, 375, 667 - 64 - 49 }, {} },
        { "the top edge only", false, RectEdgeTop, false, { 0, 0, 375, 667 - 49 }, { 64, 0, 0, 0 } },
        { "the bottom edge only", false, RectEdgeBottom, false, { 0, 64, 375, 667 - 64 }, { 0, 0, 49, 0 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = BarredScreen::create();
        screen->setEdgesForExtendedLayout(c.edges);
        screen->setExtendedLayoutIncludesOpaqueBars(c.includesOpaque);
        auto navigation = NavigationController::create(screen);
        tabs = TabBarController::create();
        // Both bars get the same translucency, so each case is either all opaque or all
        // translucent.
        navigation->navigationBar()->setTranslucent(!c.opaque);
        tabs->tabBar()->setTranslucent(!c.opaque);
        // Only one tab here, so the tab bar holds just the navigation controller.
        tabs->setViewControllers({ std::static_pointer_cast<ViewController>(navigation) });
        window->setRootViewController(tabs);
        window->layoutIfNeeded();
        EXPECT_EQ(screen->onScreen(screen->view()), c.frame);
        EXPECT_EQ(screen->coveredInsets(), c.covered);
        // Every case gives the same strip and footer positions, because the guides make up for
        // however much of the view the bars cover.
        EXPECT_EQ(screen->onScreen(screen->strip).minY(), 64);
        EXPECT_EQ(screen->onScreen(screen->footer).maxY(), 667 - 49);
        EXPECT_EQ(screen->table->contentInset(), c.covered);
        // The table starts at rest at its top: the offset is the negative of the top inset.
        EXPECT_EQ(screen->table->contentOffset().y, -c.covered.top);
    }
}

TEST_F(ContentUnderBarsTest, ShowingHidingAndRestylingBarsKeepsTheRules)
{
    auto screen = BarredScreen::create();
    auto navigation = inTabs(screen);
    // The screen's own inset is kept under the bars' share.
    auto inset = screen->table->contentInset();
    inset.top += 10;
    screen->table->setContentInset(inset);
    screen->table->setContentOffset({ 0, -74 });

    navigation->setNavigationBarHidden(true, true);
    // Hiding is animated, so the virtual clock is moved on before the layout is checked.
    advance(1.0); // the bar's animation ends
    window->layoutIfNeeded();
    EXPECT_EQ(screen->topLayoutGuide()->length(), 20) << "the status bar still covers the top";
    EXPECT_EQ(screen->onScreen(screen->strip).minY(), 20);
    // The bars' share drops from 64 to 20 while the screen's own 10 is kept: 30.
    EXPECT_EQ(screen->table->contentInset().top, 30);
    EXPECT_EQ(screen->table->contentOffset().y, -30) << "a list resting at its top stays there";

    navigation->setNavigationBarHidden(false, false);
    navigation->navigationBar()->setTranslucent(false);
    window->layoutIfNeeded();
    EXPECT_EQ(screen->onScreen(screen->view()).minY(), 64);
    // An opaque bar pushes the view down to 64, so no bar covers the view and the top guide is
    // zero.
    EXPECT_EQ(screen->topLayoutGuide()->length(), 0);
    EXPECT_EQ(screen->onScreen(screen->strip).minY(), 64);
    // Only the screen's own 10 points are left of the top inset.
    EXPECT_EQ(screen->table->contentInset().top, 10);

    navigation->navigationBar()->setTranslucent(true);
    window->layoutIfNeeded();
    // Turning translucent again covers 64 points, and the inset goes back to 64 + 10 = 74.
    EXPECT_EQ(screen->table->contentInset().top, 74);
    // Scrolled down, the list stays where it was.
    screen->table->setContentOffset({ 0, 300 });

    // A pushed screen that hides the tab bar; back, the bar covers the bottom again.
    auto pushed = BarredScreen::create();
    pushed->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(pushed, false);
    window->layoutIfNeeded();
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(pushed->coveredInsets(), (gfx::EdgeInsets { 64, 0, 0, 0 }));
    // With the tab bar hidden, the pushed screen's bottom guide is zero and its footer reaches the
    // window's bottom edge at 667.
    EXPECT_EQ(pushed->onScreen(pushed->footer).maxY(), 667);
    navigation->popViewController(false);
    window->layoutIfNeeded();
    EXPECT_EQ(screen->bottomLayoutGuide()->length(), 49);
    EXPECT_EQ(screen->table->contentInset(), (gfx::EdgeInsets { 74, 0, 49, 0 }));
    // The offset of 300 survives the pop, because a scrolled list is not moved back to its top.
    EXPECT_EQ(screen->table->contentOffset().y, 300);

    screen->setAutomaticallyAdjustsScrollViewInsets(false);
    window->layoutIfNeeded();
    // Turning automatic adjustment off removes both bars' shares and leaves only the screen's own
    // 10 points.
    EXPECT_EQ(screen->table->contentInset(), (gfx::EdgeInsets { 10, 0, 0, 0 })) << "the bars' share is taken back";
}

TEST_F(ContentUnderBarsTest, APresentedScreenHasTheStatusBarOverItsTop)
{
    auto root = ViewController::create();
    window->setRootViewController(root);
    window->layoutIfNeeded();
    // A root controller with no bars is covered only by the 20-point status bar.
    EXPECT_EQ(root->coveredInsets().top, 20);

    // The screen is presented once with the status bar shown and once with it hidden; each one is
    // dismissed before the next is presented.
    for (bool hidden : { false, true }) {
        auto screen = BarredScreen::create(hidden);
        root->presentViewController(screen, false);
        window->layoutIfNeeded();
        EXPECT_EQ(screen->topLayoutGuide()->length(), hidden ? 0 : 20);
        EXPECT_EQ(screen->onScreen(screen->strip).minY(), hidden ? 0 : 20);
        // A presented screen has no tab bar, so nothing covers its bottom.
        EXPECT_EQ(screen->bottomLayoutGuide()->length(), 0);
        root->dismissViewController(false);
    }

    // Inside a presented navigation controller: its bar.
    auto screen = BarredScreen::create();
    root->presentViewController(NavigationController::create(screen), false);
    window->layoutIfNeeded();
    // The presented navigation controller's bar adds 44 to the status bar's 20.
    EXPECT_EQ(screen->topLayoutGuide()->length(), 64);
    root->dismissViewController(false);
}

// A screen moved up to bring a field above the keyboard keeps the status bar cover it has at
// rest, so that its content moves up with it instead of being held below the status bar.
TEST_F(ContentUnderBarsTest, AScreenMovedUpForTheKeyboardTakesItsContentWithIt)
{
    auto root = ViewController::create();
    window->setRootViewController(root);
    auto screen = BarredScreen::create();
    root->presentViewController(screen, false);
    window->layoutIfNeeded();
    ASSERT_EQ(screen->onScreen(screen->strip).minY(), 20);
    auto frame = screen->view()->frame();
    // The view is moved 150 points up; it keeps its 20-point top guide, so the strip moves up with
    // it to 20 - 150 = -130.
    screen->view()->setFrame({ frame.x(), frame.y() - 150, frame.width(), frame.height() });
    window->layoutIfNeeded();
    EXPECT_EQ(screen->topLayoutGuide()->length(), 20);
    EXPECT_EQ(screen->onScreen(screen->strip).minY(), 20 - 150);
    // Putting the frame back puts the strip back at 20.
    screen->view()->setFrame(frame);
    window->layoutIfNeeded();
    EXPECT_EQ(screen->onScreen(screen->strip).minY(), 20);
    root->dismissViewController(false);
}

TEST_F(ContentUnderBarsTest, ChildrenOfOtherContainersGetTheCoveredPartsTheyOverlap)
{
    // A container screen under the bars whose child fills the lower half of its view.
    auto container = ViewController::create();
    auto child = BarredScreen::create();
    // The child is attached in full: added as a child controller, its view added as a subview,
    // then told it has moved to its parent.
    container->addChildViewController(child);
    container->view()->addSubview(child->view());
    child->didMoveToParentViewController(container);
    // The child covers window y 300 to 667. That overlaps the tab bar (618 to 667) but not the
    // navigation bar (0 to 64).
    child->view()->setFrame({ 0, 300, 375, 367 });
    inTabs(container);
    // The frame is set again after the window's first layout, and the checks below read the result
    // of the layout that follows.
    child->view()->setFrame({ 0, 300, 375, 367 });
    window->layoutIfNeeded();
    EXPECT_EQ(container->coveredInsets(), (gfx::EdgeInsets { 64, 0, 49, 0 }));
    // The child is covered only at the bottom, by the 49 points of the tab bar it overlaps.
    EXPECT_EQ(child->coveredInsets(), (gfx::EdgeInsets { 0, 0, 49, 0 }));
    EXPECT_EQ(child->table->contentInset(), (gfx::EdgeInsets { 0, 0, 49, 0 }));

    // The container adjusts its own first scroll view, not the child's view.
    EXPECT_EQ(child->onScreen(child->footer).maxY(), 618);
}

TEST_F(ContentUnderBarsTest, AScrollViewBelowTheBarIsNotInsetAndOnlyTheFirstIsAdjusted)
{
    class Pinned : public ViewController {
    public:
        std::shared_ptr<TableView> first, second;
        void loadView() override
        {
            ViewController::loadView();
            auto& view = *this->view();
            first = TableView::create();
            view.addSubview(first);
            first->makeConstraints([&](ConstraintMaker& m) {
                m.top.equalTo(topLayoutGuide(), LayoutAttribute::Bottom);
                m.left.equalToSuperview();
                m.width.equalTo(100);
                m.bottom.equalTo(bottomLayoutGuide(), LayoutAttribute::Top);
            });
            second = TableView::create();
            view.addSubview(second);
            second->makeConstraints([&](ConstraintMaker& m) {
                m.top.equalToSuperview();
                m.left.equalToSuperview().offset(100);
                m.right.equalToSuperview();
                m.bottom.equalToSuperview();
            });
        }
    };
    auto screen = std::make_shared<Pinned>();
    inTabs(screen);
    // The first table is pinned between the guides and spans 64 to 618, so no bar overlaps it.
    EXPECT_EQ(screen->first->frame(), gfx::Rect(0, 64, 100, 667 - 64 - 49));
    EXPECT_EQ(screen->first->contentInset(), gfx::EdgeInsets {}) << "nothing of it is covered";
    // The second table does lie under both bars, but it is not the first scroll view, so it gets
    // no inset.
    EXPECT_EQ(screen->second->contentInset(), gfx::EdgeInsets {}) << "only the first scroll view is adjusted";
}
