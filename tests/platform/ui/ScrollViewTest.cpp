/*
 * Drives a 320 by 480 scroll view over 2000 points of content on a virtual clock, so flicks,
 * bounces, paging snaps and animations move only when the test calls advance. A Recorder delegate
 * logs drag and deceleration callbacks in order, counts didScroll calls, keeps the last release
 * velocity and may rewrite the release target. The scroll range runs from minus the top inset to
 * the content height, minus the view height, plus the bottom inset. Most expected offsets below
 * come from that rule.
 */
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// Records delegate calls in order (didScroll only counted).
struct Recorder : ScrollViewDelegate {
    std::vector<std::string> calls;
    int scrolls { 0 };
    gfx::Point lastVelocity;
    // When set, this replaces the target the scroll view proposes at release, which lets a test
    // choose where a flick ends.
    std::optional<gfx::Point> overrideTarget;

    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
    // The velocity arrives in points per millisecond in content direction: a finger velocity of
    // -1000 pt/s given to dragBy shows up here as +1.0.
    void scrollViewWillEndDragging(ScrollView&, gfx::Point velocity, gfx::Point& target) override
    {
        lastVelocity = velocity;
        if (overrideTarget)
            target = *overrideTarget;
        calls.push_back("willEndDragging");
    }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override
    {
        calls.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { calls.push_back("didEndScrollingAnimation"); }
};

class ScrollViewTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        // The base fixture's SetUp runs before any view is made.
        VirtualClockFixture::SetUp();
        scroll = ScrollView::create({ 0, 0, 320, 480 });
        scroll->setContentSize({ 320, 2000 });
        recorder = std::make_shared<Recorder>();
        scroll->setDelegate(recorder);
    }

    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<Recorder> recorder;
};

}

TEST_F(ScrollViewTest, FlickDeceleratesOnTheClockToTheProjectedOffsetWithDelegateCallsInOrder)
{
    // Finger up at 1000 pt/s: the content moves down the list at 1 pt/ms.
    scroll->dragBy(0, -100, { 0, -1000 });
    // Release ends dragging and tracking at once, and what remains of the motion belongs to
    // deceleration.
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isTracking());
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_DOUBLE_EQ(recorder->lastVelocity.y, 1.0);
    // The finger moved up 100 points, which scrolls the content 100 points on, and that is where
    // deceleration starts.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 100);

    advance(0.5);
    // Half a second in, the offset must lie strictly between the release point, 100, and the
    // projected end, 599.
    double midway = scroll->contentOffset().y;
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 599);
    EXPECT_TRUE(scroll->isDecelerating());

    advance(5);
    // 100 + 1 pt/ms * 0.998 / (1 - 0.998).
    EXPECT_NEAR(scroll->contentOffset().y, 599, 1e-9);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "willBeginDragging", "willEndDragging", "didEndDragging(decelerate)",
                                   "willBeginDecelerating", "didEndDecelerating" }));
    // didScroll is counted rather than logged, so only a lower bound is checked.
    EXPECT_GT(recorder->scrolls, 10);
}

TEST_F(ScrollViewTest, FlickStopsAtTheContentEndAndTheDelegateMayMoveTheTarget)
{
    // At 10 pt/ms the projection is 100 + 10 * 0.998 / 0.002 = 5090, which is past the end, so the
    // flick stops at 2000 - 480 = 1520.
    scroll->dragBy(0, -100, { 0, -10000 });
    advance(10);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 2000 - 480);

    recorder->overrideTarget = gfx::Point { 0, 250 };
    // Dragging back from 1520 to 1420 with a fast downward flick would project above the top, and
    // the delegate's override sends it to 250 instead.
    scroll->dragBy(0, 100, { 0, 3000 });
    advance(10);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 250);
}

TEST_F(ScrollViewTest, PagingSnapsToWholePages)
{
    struct Case {
        double startPage;
        double dx;
        double fingerVelocity;
        double expectedPage;
    };
    const Case cases[] = {
        { 0, -100, -50, 0 }, // slow, less than half a page: back
        { 0, -200, -50, 1 }, // slow, more than half a page: next
        { 0, -40, -800, 1 }, // flick forward
        { 1, 40, 800, 0 }, // flick back
        { 2, -100, -3000, 2 }, // already on the last page
        { 0, -700, -3000, 1 }, // never more than one page per drag
    };
    // Pages are 320 wide over 960 points, which makes three pages, with half a page at 160 points
    // and a largest offset of 640.
    scroll->setContentSize({ 960, 480 });
    scroll->setPagingEnabled(true);
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.startPage << " dx " << c.dx);
        scroll->setContentOffset({ c.startPage * 320, 0 });
        // A negative dx moves the finger left, so dx -100 carries the content 100 points towards
        // the next page, which is under half a page and falls back.
        scroll->dragBy(c.dx, 0, { c.fingerVelocity, 0 });
        // The clock runs long enough for each snap to finish before the page is checked.
        advance(3);
        EXPECT_DOUBLE_EQ(scroll->contentOffset().x, c.expectedPage * 320);
        EXPECT_FALSE(scroll->isDecelerating());
    }
}

TEST_F(ScrollViewTest, PullPastTheTopRubberBandsAndBouncesBack)
{
    // With no velocity the finger simply lets go after pulling 100 points down from the top.
    scroll->dragBy(0, 100, {});
    double pulled = scroll->contentOffset().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -100); // resists the finger
    EXPECT_TRUE(scroll->isDecelerating());
    advance(3);
    // The bounce back ends exactly on the top edge and closes with didEndDecelerating.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");

    recorder->calls.clear();
    // Without bouncing the offset is held at the edge, and because nothing is left to move, the
    // release reports no deceleration.
    scroll->setBounces(false);
    scroll->dragBy(0, 100, {});
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "willBeginDragging", "willEndDragging", "didEndDragging" }));
}

TEST_F(ScrollViewTest, ContentOffsetAndInsetReportThePriorValueBeforeEachChange)
{
    std::vector<double> prior, current;
    // priorSignal sends the old value before each change. rx_contentOffset sends the current value
    // when subscribed and then each new one, so current starts with 0 and prior does not.
    scroll->contentOffsetProperty().priorSignal().subscribeNext([&](gfx::Point p) { prior.push_back(p.y); });
    scroll->rx_contentOffset().subscribeNext([&](gfx::Point p) { current.push_back(p.y); });
    std::vector<double> insetPrior;
    scroll->contentInsetProperty().priorSignal().subscribeNext([&](gfx::EdgeInsets i) { insetPrior.push_back(i.top); });

    scroll->setContentOffset({ 0, 50 });
    scroll->setContentOffset({ 0, 80 });
    scroll->setContentInset({ 68, 0, 0, 0 });
    scroll->setContentInset({ 0, 0, 0, 0 });

    EXPECT_EQ(prior, (std::vector<double> { 0, 50 }));
    EXPECT_EQ(current, (std::vector<double> { 0, 50, 80 }));
    EXPECT_EQ(insetPrior, (std::vector<double> { 0, 68 }));
    // The bounds origin follows the content offset. The minimum offset is minus the top inset, so
    // it is back to 0 once the inset is cleared.
    EXPECT_DOUBLE_EQ(scroll->bounds().y(), 80);
    EXPECT_DOUBLE_EQ(scroll->minimumContentOffset().y, 0);
}

TEST_F(ScrollViewTest, AnimatedOffsetEndsWithTheScrollingAnimationCall)
{
    // An animated change leaves the offset in place until the clock runs: at 0.15 s it is partway,
    // and by 0.35 s it has arrived.
    scroll->setContentOffset({ 0, 300 }, true);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
    advance(0.15);
    EXPECT_GT(scroll->contentOffset().y, 0);
    EXPECT_LT(scroll->contentOffset().y, 300);
    advance(0.2);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 300);
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "didEndScrollingAnimation" }));

    // A drag interrupts an animation: it never reports its end.
    recorder->calls.clear();
    scroll->setContentOffset({ 0, 0 }, true);
    advance(0.1);
    // A drag of zero length is enough to take over from the running animation.
    scroll->dragBy(0, 0, {});
    advance(1);
    EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "didEndScrollingAnimation"), 0);
}

TEST_F(ScrollViewTest, WheelAndPanRecognizerScrollTheContent)
{
    // Wheel deltas move the offset directly, and 5000 is clamped at the end, 1520. A wheel that
    // can move nothing returns false so the event can go elsewhere.
    EXPECT_TRUE(scroll->scrollWheel(0, 120));
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 120);
    EXPECT_TRUE(scroll->scrollWheel(0, 5000));
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 1520);
    EXPECT_FALSE(scroll->scrollWheel(0, 10)); // at the end: handed on

    scroll->setContentOffset({ 0, 500 });
    // Pan translations count from the start of the gesture: the last one, -60, leaves the content
    // 60 points on at 560, not the summed 140.
    ASSERT_TRUE(scroll->simulatePan({ { 0, -20 }, { 0, -60 }, { 0, -60 } }));
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 560);
    EXPECT_EQ(recorder->calls.front(), "willBeginDragging");

    scroll->setScrollEnabled(false);
    // With scrolling disabled, neither the pan nor the wheel is consumed.
    EXPECT_FALSE(scroll->simulatePan({ { 0, -20 } }));
    EXPECT_FALSE(scroll->scrollWheel(0, 10));
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesAsLittleAsNeeded)
{
    // The rect ends at 1000, below the visible 0 to 480, so the view scrolls just far enough to
    // show its bottom: 1000 - 480 = 520. The next rect, 600 to 700, already lies inside 520 to
    // 1000, and the last one, at 100, sits above and aligns to the top.
    scroll->scrollRectToVisible({ 0, 900, 320, 100 }, false);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 1000 - 480);
    scroll->scrollRectToVisible({ 0, 600, 320, 100 }, false);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 520);
    scroll->scrollRectToVisible({ 0, 100, 320, 50 }, false);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 100);
}

TEST_F(ScrollViewTest, ANewInsetBringsAnOffsetAtRestBackIntoRange)
{
    std::vector<gfx::Size> sizes;
    scroll->rx_contentSize().subscribeNext([&](gfx::Size s) { sizes.push_back(s); });
    scroll->setContentSize({ 320, 1000 });
    // The subscription first sends the current size of 2000, then the new one.
    EXPECT_EQ(sizes, (std::vector<gfx::Size> { { 320, 2000 }, { 320, 1000 } }));

    // At rest, beyond the top: a smaller top inset scrolls back to the new edge.
    scroll->setContentInset({ 68, 0, 0, 0 });
    scroll->setContentOffset({ 0, -68 });
    // Removing the inset moves the minimum from -68 to 0, so the resting offset is pulled to 0 at
    // once, with no animation.
    scroll->setContentInset({ 0, 0, 0, 0 });
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
    // A larger inset leaves an offset that is still in range alone.
    scroll->setContentInset({ 68, 0, 0, 0 });
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
    // The bottom: an offset past the new end comes back to it.
    scroll->setContentInset({ 0, 0, 68, 0 });
    // 1000 + 68 - 480 = 588 is the end with the bottom inset, and removing the inset moves the end
    // back to 520.
    scroll->setContentOffset({ 0, 1000 + 68 - 480 });
    scroll->setContentInset({ 0, 0, 0, 0 });
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 1000 - 480);
}

TEST_F(ScrollViewTest, ABounceBackAimsAtTheEdgeOfTheNewInset)
{
    // A 300 point pull resists the finger but still passes -68, so the bounce back has to cross
    // the edge that the inset will set.
    scroll->dragBy(0, 300, {});
    double pulled = scroll->contentOffset().y;
    ASSERT_LT(pulled, -68);
    ASSERT_TRUE(scroll->isDecelerating());
    // While the content comes back, the top inset grows by 68 (as a refresh opening does).
    advance(1.0 / 60);
    // The bounce target is worked out again from the new inset instead of staying at 0, so the
    // content comes to rest at -68.
    scroll->setContentInset({ 68, 0, 0, 0 });
    advance(3);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -68);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");

    // At rest again: giving the inset back scrolls to the top.
    scroll->setContentInset({ 0, 0, 0, 0 });
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, ContentThatShrinksLeavesTheOffsetInsideTheNewRange)
{
    // The view is 480 high over 2000 points of content; the content then becomes `newHeight`.
    enum class Motion { Resting, Dragging, Decelerating, BouncingBack };
    struct Case {
        const char* name;
        Motion motion;
        gfx::EdgeInsets inset;
        double offset; // where the content rests (Resting)
        double newHeight;
        double expected; // the offset once the content is at rest
    };
    // For example, with insets of 64 and 50 the end is 2000 - 480 + 50 = 1570 and becomes 1000 -
    // 480 + 50 = 570. At 100 points high that end falls below the minimum of -64, so the minimum
    // wins.
    const Case cases[] = {
        { "at rest at the end", Motion::Resting, {}, 1520, 1000, 520 },
        { "at rest still in range", Motion::Resting, {}, 300, 1000, 300 },
        { "at rest, shorter than the view", Motion::Resting, {}, 1520, 300, 0 },
        { "at rest with insets", Motion::Resting, { 64, 0, 50, 0 }, 1570, 1000, 570 },
        { "at rest with insets, shorter than the view", Motion::Resting, { 64, 0, 50, 0 }, 1570, 100, -64 },
        { "at rest above the top with a refresh inset", Motion::Resting, { 64, 0, 0, 0 }, -64, 100, -64 },
        { "a finger holds it past the end", Motion::Dragging, {}, 0, 1000, 520 },
        { "a flick towards the end", Motion::Decelerating, {}, 0, 1000, 520 },
        { "a flick, shorter than the view", Motion::Decelerating, { 64, 0, 0, 0 }, 0, 300, -64 },
        { "a bounce back from beyond the end", Motion::BouncingBack, {}, 0, 1000, 520 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own window and view, so touches can be delivered and no state
        // carries from one case to the next.
        auto window = Window::create({ 0, 0, 320, 480 });
        auto view = ScrollView::create({ 0, 0, 320, 480 });
        window->addSubview(view);
        window->makeKeyAndVisible();
        view->setContentSize({ 320, 2000 });
        view->setContentInset(c.inset);
        std::shared_ptr<Touch> finger;
        switch (c.motion) {
        case Motion::Resting:
            view->setContentOffset({ 0, c.offset });
            break;
        case Motion::Dragging:
            view->setContentOffset({ 0, 1520 });
            // The finger moves up 200 points while the content sits at its end, 1520, which pulls
            // it past the end while the touch is held.
            finger = window->touchDown({ 100, 400 });
            window->touchMove(finger, { 100, 300 });
            window->touchMove(finger, { 100, 200 });
            ASSERT_TRUE(view->isDragging());
            break;
        case Motion::Decelerating:
            view->setContentOffset({ 0, 1000 });
            // A fast upward flick from 1000 heads past 1520, and 0.05 s later it is still
            // decelerating when the content shrinks.
            view->dragBy(0, -20, { 0, -3000 });
            advance(0.05);
            ASSERT_TRUE(view->isDecelerating());
            break;
        case Motion::BouncingBack:
            view->setContentOffset({ 0, 1520 });
            // Pulled 200 points past the end with no velocity, the view is bouncing back when the
            // size changes.
            view->dragBy(0, -200, {});
            ASSERT_GT(view->contentOffset().y, 1520);
            ASSERT_TRUE(view->isDecelerating());
            break;
        }
        const double before = view->contentOffset().y;
        view->setContentSize({ 320, c.newHeight });
        if (c.motion == Motion::Resting) {
            // At once, with no motion of its own.
            EXPECT_DOUBLE_EQ(view->contentOffset().y, c.expected);
            EXPECT_FALSE(view->isDecelerating());
        } else if (c.motion == Motion::Dragging) {
            // The finger keeps the content where it is; the release brings it back.
            EXPECT_DOUBLE_EQ(view->contentOffset().y, before);
            window->touchUp(finger, { 100, 200 });
        }
        // Whatever its motion, every case must come to rest at the in-range offset within five
        // seconds.
        advance(5);
        EXPECT_DOUBLE_EQ(view->contentOffset().y, c.expected);
        EXPECT_FALSE(view->isDecelerating());
        EXPECT_FALSE(view->isDragging());
    }
}

TEST_F(ScrollViewTest, ContentThatGrowsLeavesTheOffsetAlone)
{
    scroll->setContentOffset({ 0, 1520 });
    scroll->setContentSize({ 320, 3000 });
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 1520);
    // Even an offset sent beyond the end stays while the content grows towards it.
    scroll->setContentOffset({ 0, 2800 });
    scroll->setContentSize({ 320, 3100 });
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 2800);
    advance(5);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 2800);
}
