/*
 * Tests the paging slide view with a recording data source and delegate, driving it with drags and
 * clock advances. With infinite scrolling and at least two pages, the strip adds a copy of the
 * last page before the first and a copy of the first after the last. After settling it jumps back
 * from a copy to the real page. Pages are requested through a registered identifier and reused
 * once they leave sight. The tests check the content size and offset this layout implies, which
 * page is current, what the delegate hears, and how the page indicator follows reloads and
 * resizes.
 */
#include "platform/kit/SlideView.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kit::SlideView;
using kit::SlideViewPage;

namespace {

// Counts prepareForReuse calls, so a test can see that a page object was handed out again.
class NumberPage : public SlideViewPage {
public:
    int reuses { 0 };
    void prepareForReuse() override { ++reuses; }

protected:
    // The constructor is protected, so tests cannot construct the page directly; ui::View, a
    // friend, can.
    NumberPage() = default;
    friend class ui::View;
};

// A data source and delegate that records what the strip asks and reports.
class Recorder : public kit::SlideViewDataSource, public kit::SlideViewDelegate {
public:
    int count { 0 };
    std::vector<int> asked;
    std::vector<int> clicked;
    std::vector<int> scrolledTo;
    int didScroll { 0 };

    int numberOfPagesInSlideView(SlideView&) override { return count; }
    // Records each index asked for, then returns a page of the class registered under "Number" in
    // SetUp.
    std::shared_ptr<SlideViewPage> pageAtIndex(SlideView& view, int index) override
    {
        asked.push_back(index);
        return view.dequeueReusablePageWithIdentifier("Number", index);
    }
    void slideViewDidClickPageAtIndex(SlideView&, int index) override { clicked.push_back(index); }
    void slideViewDidScrollToPageAtIndex(SlideView&, int index) override { scrolledTo.push_back(index); }
    void scrollViewDidScroll(ui::ScrollView&) override { ++didScroll; }
};

class SlideViewTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        slide = SlideView::create({ 0, 0, 320, 160 });
        slide->registerPageClass<NumberPage>("Number");
        recorder = std::make_shared<Recorder>();
        slide->setDataSource(recorder);
        slide->setDelegate(recorder);
    }

    // The count is set before reloadData so the strip reads the new page count, and layoutIfNeeded
    // makes pages exist before the assertions run.
    void load(int count, bool infinite)
    {
        recorder->count = count;
        slide->setInfiniteScrolling(infinite);
        slide->reloadData();
        slide->layoutIfNeeded();
    }

    // A finger swipe of most of a page (negative: towards the next page), then the settling.
    void swipe(double dx)
    {
        // A drag of 250 points out of a 320-point page is enough to change the page, and advancing
        // two seconds lets the settling finish.
        slide->scrollView()->dragBy(dx, 0, {});
        advance(2);
    }

    std::shared_ptr<SlideView> slide;
    std::shared_ptr<Recorder> recorder;
};

}

TEST_F(SlideViewTest, WrapsOnlyWithInfiniteScrollingAndAtLeastTwoPages)
{
    struct Case {
        int count;
        bool infinite;
        bool wraps;
        double contentWidth;
        std::vector<int> afterTwoForward; // pages after each forward swipe
        int afterBackFromFirst;
    };
    const Case cases[] = {
        { 1, true, false, 320, { 0, 0 }, 0 },
        { 2, true, true, 4 * 320, { 1, 0 }, 1 },
        { 3, true, true, 5 * 320, { 1, 2 }, 2 },
        { 3, false, false, 3 * 320, { 1, 2 }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.infinite ? " infinite" : " finite"));
        load(c.count, c.infinite);
        slide->scrollToPageAtIndex(0, false);
        EXPECT_EQ(slide->isWrapping(), c.wraps);
        EXPECT_EQ(slide->scrollView()->contentSize().width, c.contentWidth);
        EXPECT_EQ(slide->currentPageIndex(), 0);
        ASSERT_TRUE(slide->visiblePageAtIndex(0));
        // The current page's frame starts exactly at the content offset, so it fills the view.
        EXPECT_EQ(slide->visiblePageAtIndex(0)->frame().x() - slide->scrollView()->contentOffset().x, 0);

        swipe(-250);
        EXPECT_EQ(slide->currentPageIndex(), c.afterTwoForward[0]);
        swipe(-250);
        EXPECT_EQ(slide->currentPageIndex(), c.afterTwoForward[1]);
        slide->scrollToPageAtIndex(0, false);
        swipe(250);
        EXPECT_EQ(slide->currentPageIndex(), c.afterBackFromFirst);
        if (c.wraps) {
            // At rest the strip never stays on a wrap-around copy.
            double x = slide->scrollView()->contentOffset().x;
            // Real page i sits at (i + 1) × 320, so a resting offset runs from 320 to count × 320;
            // the copies at 0 and (count + 1) × 320 are never rest points.
            EXPECT_GE(x, 320);
            EXPECT_LE(x, c.count * 320);
        }
        EXPECT_EQ(slide->pageControl()->currentPage(), slide->currentPageIndex());
    }
}

TEST_F(SlideViewTest, WrappingForwardFromTheLastPageShowsTheFirstPageComingIn)
{
    load(3, true);
    slide->scrollToPageAtIndex(2, false);
    recorder->scrolledTo.clear();
    // From page 2 at offset 960, half a page of drag gives 1120, halfway into the copy of page 0
    // at 1280.
    slide->scrollView()->dragBy(-160, 0, {});
    // Half way: the last page and the copy of the first are in sight.
    std::vector<int> shown;
    for (auto& page : slide->visiblePages())
        shown.push_back(page->pageIndex());
    EXPECT_EQ(shown, (std::vector<int> { 2, 0 }));
    advance(2);
    EXPECT_EQ(slide->currentPageIndex(), 0);
    // It settles on the copy at 1280 and then jumps to page 0's real place at 320, reporting page
    // 0 only once.
    EXPECT_EQ(slide->scrollView()->contentOffset().x, 320);
    EXPECT_EQ(recorder->scrolledTo, (std::vector<int> { 0 }));
}

TEST_F(SlideViewTest, PagesAreReusedAndOnlyThePagesInSightExist)
{
    load(5, true);
    slide->scrollToPageAtIndex(0, false);
    EXPECT_EQ(slide->visiblePages().size(), 1u);
    for (int i = 0; i < 8; ++i)
        swipe(-250);
    EXPECT_EQ(slide->currentPageIndex(), 8 % 5);
    EXPECT_LE(slide->pagesMade(), 3u) << "a page scrolled out of sight is used again";
    EXPECT_EQ(slide->visiblePages().size(), 1u);
    // Pages out of sight are taken out of the scroll view as well as out of the visible list, so
    // only one subview remains.
    EXPECT_EQ(slide->scrollView()->subviews().size(), 1u);
    auto page = std::dynamic_pointer_cast<NumberPage>(slide->visiblePageAtIndex(3));
    ASSERT_TRUE(page);
    EXPECT_GT(page->reuses, 0);
    // An identifier never registered yields no page.
    EXPECT_EQ(slide->dequeueReusablePageWithIdentifier("Unknown", 0), nullptr);
}

TEST_F(SlideViewTest, ScrollingToAPageAnimatesOnTheClockAndTellsTheDelegateOnce)
{
    load(4, true);
    slide->scrollToPageAtIndex(0, false);
    recorder->scrolledTo.clear();
    slide->scrollToPageAtIndex(2, true);
    EXPECT_TRUE(recorder->scrolledTo.empty());
    advance(ui::ScrollView::ScrollAnimationDuration / 2);
    // Page 2 sits at 3 × 320 = 960. Halfway through the animation the offset has not reached it,
    // and the delegate has not been told yet.
    EXPECT_NE(slide->scrollView()->contentOffset().x, 3 * 320);
    advance(ui::ScrollView::ScrollAnimationDuration);
    EXPECT_EQ(slide->scrollView()->contentOffset().x, 3 * 320);
    EXPECT_EQ(slide->currentPageIndex(), 2);
    EXPECT_EQ(recorder->scrolledTo, (std::vector<int> { 2 }));

    // The last page goes forward to the first, the short way round.
    slide->scrollToPageAtIndex(3, false);
    recorder->scrolledTo.clear();
    // From the last page, forward onto the copy of page 0 and then back to its real offset of 320,
    // not backwards across every page.
    slide->scrollToPageAtIndex(0, true);
    advance(1);
    EXPECT_EQ(slide->currentPageIndex(), 0);
    EXPECT_EQ(slide->scrollView()->contentOffset().x, 320);
    EXPECT_EQ(recorder->scrolledTo, (std::vector<int> { 0 }));

    // Below 0: back to the very start, silently; past the end: nothing.
    recorder->scrolledTo.clear();
    // An index below 0 puts the offset on the leading copy at 0 and gives a current index of -1
    // without telling the delegate.
    slide->scrollToPageAtIndex(-1, false);
    EXPECT_EQ(slide->scrollView()->contentOffset().x, 0);
    EXPECT_EQ(slide->currentPageIndex(), -1);
    // Index 4 is past the last of four pages, so nothing moves and the offset stays at 0.
    slide->scrollToPageAtIndex(4, false);
    EXPECT_EQ(slide->scrollView()->contentOffset().x, 0);
    EXPECT_TRUE(recorder->scrolledTo.empty());
}

TEST_F(SlideViewTest, ATapReportsThePageShownAndScrollMovementReachesTheDelegate)
{
    load(3, true);
    slide->scrollToPageAtIndex(1, false);
    // A tap reports whichever page is current, here page 1, and after the swipe page 2.
    EXPECT_TRUE(slide->tapGestureRecognizer()->simulateTap());
    EXPECT_EQ(recorder->clicked, (std::vector<int> { 1 }));
    recorder->didScroll = 0;
    swipe(-250);
    EXPECT_GT(recorder->didScroll, 0);
    EXPECT_TRUE(slide->tapGestureRecognizer()->simulateTap());
    EXPECT_EQ(recorder->clicked, (std::vector<int> { 1, 2 }));

    // With no pages the current index is -1, and a tap reaches the delegate with nothing.
    load(0, true);
    EXPECT_EQ(slide->currentPageIndex(), -1);
    slide->tapGestureRecognizer()->simulateTap();
    EXPECT_EQ(recorder->clicked.size(), 2u) << "no page, no click";
}

TEST_F(SlideViewTest, ReloadKeepsTheCurrentPageWhileItExistsAndThePageIndicatorFollows)
{
    load(4, true);
    slide->scrollToPageAtIndex(2, false);
    recorder->asked.clear();
    // Reloading with the same count keeps page 2 and asks the data source for that one page only.
    load(4, true);
    EXPECT_EQ(slide->currentPageIndex(), 2);
    EXPECT_EQ(recorder->asked, (std::vector<int> { 2 }));
    EXPECT_EQ(slide->pageControl()->numberOfPages(), 4);
    EXPECT_EQ(slide->pageControl()->currentPage(), 2);
    // With two pages, index 2 no longer exists, so the strip falls back to page 0.
    load(2, true);
    EXPECT_EQ(slide->currentPageIndex(), 0);
    EXPECT_EQ(slide->pageControl()->numberOfPages(), 2);

    slide->setPageIndicatorColor(gfx::Color::fromHex(0x00FF00));
    slide->setCurrentPageIndicatorColor(gfx::Color::fromHex(0xFF0000));
    EXPECT_EQ(slide->pageControl()->pageIndicatorTintColor(), gfx::Color::fromHex(0x00FF00));
    EXPECT_EQ(slide->pageControl()->currentPageIndicatorTintColor(), gfx::Color::fromHex(0xFF0000));
    EXPECT_TRUE(slide->pageControl()->hidesForSinglePage());
}

TEST_F(SlideViewTest, ANewWidthKeepsThePageInFront)
{
    load(3, true);
    slide->scrollToPageAtIndex(1, false);
    // Widening to 375: page 1 stays current at offset 2 × 375, one leading copy plus page 0, and
    // the content becomes 5 × 375 for three pages plus two copies.
    slide->setFrame({ 0, 0, 375, 200 });
    slide->layoutIfNeeded();
    EXPECT_EQ(slide->currentPageIndex(), 1);
    EXPECT_EQ(slide->scrollView()->contentOffset().x, 2 * 375);
    EXPECT_EQ(slide->scrollView()->contentSize().width, 5 * 375);
    auto page = slide->visiblePageAtIndex(1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->frame(), gfx::Rect(2 * 375, 0, 375, 200));
}
