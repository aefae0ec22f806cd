/*
 * Tests a page view controller driven by a four-page data source that is also its delegate and
 * records each delegate call as a string. Pages are titled p0 to p3, and the data source gives no
 * page before p0 or after p3. The fixture shows p0 without animation before each test. The current
 * page sits one page width into the scroll view, and its neighbours are added as children. Swipes
 * are sent with `dragBy` and settle as the virtual clock advances. Programmatic page changes,
 * animated or not, are checked for their completion callbacks and delegate silence.
 */
#include "platform/ui/PageViewController.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

struct Pages : PageViewControllerDataSource, PageViewControllerDelegate {
    std::vector<std::shared_ptr<ViewController>> pages;
    std::vector<std::string> calls;

    // Four pages with titles p0 to p3; the titles are the only way the checks tell pages apart.
    Pages()
    {
        for (int i = 0; i < 4; ++i) {
            pages.push_back(ViewController::create());
            pages.back()->setTitle("p" + std::to_string(i));
        }
    }
    std::ptrdiff_t indexOf(const std::shared_ptr<ViewController>& vc) const
    {
        return std::find(pages.begin(), pages.end(), vc) - pages.begin();
    }
    std::shared_ptr<ViewController> viewControllerBeforeViewController(PageViewController&, const std::shared_ptr<ViewController>& vc) override
    {
        auto i = indexOf(vc);
        // Before the first page there is nothing, which ends paging backwards.
        return i > 0 ? pages[i - 1] : nullptr;
    }
    std::shared_ptr<ViewController> viewControllerAfterViewController(PageViewController&, const std::shared_ptr<ViewController>& vc) override
    {
        auto i = indexOf(vc);
        // Past the last page there is nothing, which ends paging forwards.
        return i + 1 < std::ssize(pages) ? pages[i + 1] : nullptr;
    }
    void willTransitionToViewControllers(PageViewController&, const std::vector<std::shared_ptr<ViewController>>& pending) override
    {
        calls.push_back("will " + pending.front()->title());
    }
    void didFinishAnimating(PageViewController&, bool finished, const std::vector<std::shared_ptr<ViewController>>& previous, bool completed) override
    {
        // Entries read like "finished yes from p0 completed"; "back" means the swipe returned to
        // the page it started from.
        calls.push_back(std::string("finished ") + (finished ? "yes" : "no") + " from " + previous.front()->title() + (completed ? " completed" : " back"));
    }
};

class PageViewTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        pvc = PageViewController::create();
        // The same shared object serves as both data source and delegate, so its log sees every
        // delegate call.
        pvc->setDataSource(pages);
        pvc->setDelegate(pages);
        // Set without animation, so the log starts each test empty.
        pvc->setViewControllers({ pages->pages[0] }, PageViewControllerNavigationDirection::Forward, false);
    }
    // "" when no page is shown.
    std::string current() { return pvc->viewControllers().empty() ? "" : pvc->viewControllers().front()->title(); }

    std::shared_ptr<Pages> pages = std::make_shared<Pages>();
    std::shared_ptr<PageViewController> pvc;
};

}

TEST_F(PageViewTest, SwipesTurnPagesAndTellTheDelegate)
{
    auto scroll = pvc->scrollView();
    double width = scroll->bounds().width();
    EXPECT_EQ(current(), "p0");
    // Even with no page before it, p0 sits in the middle slot, one width in.
    EXPECT_EQ(pages->pages[0]->view()->frame().x(), width);
    EXPECT_EQ(pages->pages[0]->parentViewController(), pvc);

    // A 100-point drag to the left, let go at -800 points per second, turns to the next page.
    scroll->dragBy(-100, 0, { -800, 0 });
    advance(2);
    EXPECT_EQ(current(), "p1");
    // After the turn, the offset is centred on the middle slot again, now holding p1, and p2 is
    // loaded as its next neighbour.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, width);
    EXPECT_EQ(pages->pages[1]->view()->frame().x(), width);
    EXPECT_EQ(pages->pages[2]->parentViewController(), pvc);

    // Too short and slow: back to the same page.
    scroll->dragBy(-40, 0, {});
    advance(2);
    EXPECT_EQ(current(), "p1");

    scroll->dragBy(150, 0, { 900, 0 });
    advance(2);
    EXPECT_EQ(current(), "p0");
    // Back on p0, p2 is no longer a neighbour and loses its parent link.
    EXPECT_FALSE(pages->pages[2]->parentViewController());

    // Nothing before the first page.
    scroll->dragBy(150, 0, { 900, 0 });
    advance(2);
    EXPECT_EQ(current(), "p0");
    // The short drag and the drag before p0 each log a "back" finish with no "will" before it.
    // Each completed turn logs "will" with the new page, then "finished" with the page left
    // behind.
    EXPECT_EQ(pages->calls, (std::vector<std::string> { "will p1", "finished yes from p0 completed", "finished yes from p1 back",
                                "will p0", "finished yes from p1 completed", "finished yes from p0 back" }));
}

TEST_F(PageViewTest, SetViewControllersAnimatedScrollsThenCompletes)
{
    std::vector<bool> completions;
    // Animated jump from p0 to p3; the completion gets whether the animation finished.
    pvc->setViewControllers({ pages->pages[3] }, PageViewControllerNavigationDirection::Forward, true,
        [&](bool finished) { completions.push_back(finished); });
    EXPECT_TRUE(completions.empty());
    advance(0.1);
    // After 0.1 s, p3 is placed two widths in, beyond the middle slot, while the scroll runs
    // forward.
    EXPECT_EQ(pages->pages[3]->view()->frame().x(), 2 * pvc->scrollView()->bounds().width());
    advance(0.5);
    // By 0.6 s, the completion has run exactly once with true.
    EXPECT_EQ(completions, (std::vector<bool> { true }));
    EXPECT_EQ(current(), "p3");
    // P2 is loaded as the neighbour before p3; p1 is released.
    EXPECT_EQ(pages->pages[2]->parentViewController(), pvc);
    EXPECT_FALSE(pages->pages[1]->parentViewController());
    // Pages set from code never reach the delegate.
    EXPECT_TRUE(pages->calls.empty());

    // Without animation, the completion runs before the call returns and p0 shows at once.
    pvc->setViewControllers({ pages->pages[0] }, PageViewControllerNavigationDirection::Reverse, false,
        [&](bool finished) { completions.push_back(finished); });
    EXPECT_EQ(current(), "p0");
    EXPECT_EQ(completions.size(), 2u);
}
