/*
 * Exercises the carousel's scrolling, paging, wrapping, reuse of item views and selection on the
 * virtual clock. A Source serves as both data source and delegate. It hands out views, reusing the
 * one the carousel offers where there is one, answers the wrap option, and records every change of
 * current item and every selection. Scroll offsets are measured in items, so 1 means one whole
 * item scrolled. Animated scrolls and deceleration advance with the fixture's clock.
 */
#include "platform/kit/Carousel.h"

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Items are labelled views; counts every view it had to make and every change it heard.
class Source : public kit::CarouselDataSource, public kit::CarouselDelegate {
public:
    // The carousel reads these settings on reload; the counters and lists record what it asked for
    // and what it reported.
    std::size_t count { 3 };
    bool wrap { false };
    int made { 0 };
    int reused { 0 };
    std::vector<std::ptrdiff_t> changes;
    std::vector<std::ptrdiff_t> selections;

    std::size_t numberOfItemsInCarousel(kit::Carousel&) override { return count; }
    std::shared_ptr<ui::View> viewForItemAtIndex(kit::Carousel&, std::size_t index, std::shared_ptr<ui::View> reusing) override
    {
        // A view offered for reuse is counted and retagged for its new index instead of a new view
        // being made.
        if (reusing)
            ++reused;
        else
            ++made;
        auto view = reusing ? reusing : ui::View::create();
        view->setTag(int(index) + 100);
        return view;
    }
    double valueForOption(kit::Carousel&, kit::CarouselOption option, double value) override
    {
        // Only the wrap option is answered; every other option keeps the carousel's default value.
        return option == kit::CarouselOption::Wrap ? (wrap ? 1 : 0) : value;
    }
    void carouselCurrentItemIndexDidChange(kit::Carousel& c) override { changes.push_back(c.currentItemIndex()); }
    void didSelectItemAtIndex(kit::Carousel&, std::ptrdiff_t index) override { selections.push_back(index); }
};

class CarouselTest : public VirtualClockFixture {
protected:
    std::shared_ptr<kit::Carousel> make(std::size_t count, bool wrap)
    {
        // A fresh source each time makes the counts start at zero. Paging is on and data and
        // layout are loaded, so the carousel is at rest on item 0 when returned.
        source = std::make_shared<Source>();
        source->count = count;
        source->wrap = wrap;
        auto c = kit::Carousel::create({ 0, 0, 300, 150 });
        c->setDataSource(source);
        c->setDelegate(source);
        c->setPagingEnabled(true);
        c->reloadData();
        c->layoutIfNeeded();
        return c;
    }
    std::shared_ptr<Source> source;
};

TEST_F(CarouselTest, ScrollingByItemsRunsOnTheClockAndWraps)
{
    auto c = make(3, true);
    EXPECT_EQ(c->currentItemIndex(), 0);
    EXPECT_EQ(c->itemViewAtIndex(0)->frame(), gfx::Rect(0, 0, 300, 150));
    EXPECT_EQ(c->indexesForVisibleItems(), std::vector<std::size_t> { 0 });

    // One item is scrolled over 0.4 seconds. Halfway through, the offset lies between 0 and 1 and
    // both items are in view; after 0.45 seconds it has settled exactly on item 1.
    c->scrollByNumberOfItems(1, 0.4);
    EXPECT_TRUE(c->isScrolling());
    advance(0.2);
    EXPECT_TRUE(c->isScrolling());
    EXPECT_GT(c->scrollOffset(), 0.1);
    EXPECT_LT(c->scrollOffset(), 0.9);
    EXPECT_EQ(c->indexesForVisibleItems(), (std::vector<std::size_t> { 0, 1 }));
    advance(0.25);
    EXPECT_FALSE(c->isScrolling());
    EXPECT_EQ(c->currentItemIndex(), 1);
    EXPECT_DOUBLE_EQ(c->scrollOffset(), 1);
    EXPECT_EQ(c->itemViewAtIndex(1)->frame(), gfx::Rect(0, 0, 300, 150));

    // Two more steps from item 1 go to item 2 and then, wrapping, back to item 0 with the offset
    // back at 0.
    c->scrollByNumberOfItems(1, 0.4);
    advance(0.5);
    c->scrollByNumberOfItems(1, 0.4);
    advance(0.5);
    EXPECT_EQ(c->currentItemIndex(), 0) << "after the last item comes the first";
    EXPECT_DOUBLE_EQ(c->scrollOffset(), 0);
    // The first 0 is reported on loading, before any scroll.
    EXPECT_EQ(source->changes, (std::vector<std::ptrdiff_t> { 0, 1, 2, 0 }));
    // Only the items in sight have views; the others' views are reused.
    EXPECT_EQ(source->made, 2);
    EXPECT_EQ(source->reused, 2);
    EXPECT_EQ(c->contentView()->subviews().size(), 1u);
}

TEST_F(CarouselTest, WithoutWrapTheEndsHold)
{
    auto c = make(2, false);
    EXPECT_FALSE(c->wraps());
    // Without wrap a scroll past the ends is clamped: 5 items on from item 0 of 2 stops at item 1,
    // and 3 back stops at item 0. A zero duration moves at once.
    c->scrollByNumberOfItems(5, 0.4);
    advance(1);
    EXPECT_EQ(c->currentItemIndex(), 1);
    c->scrollByNumberOfItems(-3, 0);
    EXPECT_EQ(c->currentItemIndex(), 0);
    // One item never wraps, whatever the option says.
    auto single = make(1, true);
    EXPECT_FALSE(single->wraps());
    single->scrollByNumberOfItems(1, 0.4);
    advance(1);
    EXPECT_EQ(single->currentItemIndex(), 0);
}

TEST_F(CarouselTest, ADragMovesTheItemsAndPagingSettlesOnAWholeItem)
{
    auto c = make(3, true);
    c->beginDragging();
    EXPECT_TRUE(c->isDragging());
    // A finger moving 100 points left moves the content one third of a 300-point item forward.
    c->dragBy(-100);
    EXPECT_NEAR(c->scrollOffset(), 100.0 / 300, 1e-9);
    c->endDragging(-500); // a flick on to the next item
    EXPECT_FALSE(c->isDragging());
    EXPECT_TRUE(c->isDecelerating());
    // The small margin lets the deceleration finish.
    advance(kit::Carousel::DecelerationDuration + 0.05);
    EXPECT_FALSE(c->isDecelerating());
    EXPECT_EQ(c->currentItemIndex(), 1);

    // A slow short drag falls back.
    c->beginDragging();
    // 60 points is a fifth of an item and the velocity is zero, so the carousel falls back to item
    // 1.
    c->dragBy(-60);
    c->endDragging(0);
    advance(1);
    EXPECT_EQ(c->currentItemIndex(), 1);

    // Scrolling switched off: drags do nothing.
    c->setScrollEnabled(false);
    // With scrolling off a drag never begins, and moves are ignored.
    c->beginDragging();
    EXPECT_FALSE(c->isDragging());
    c->dragBy(-250);
    EXPECT_EQ(c->currentItemIndex(), 1);
}

TEST_F(CarouselTest, ATapSelectsTheItemUnderIt)
{
    auto c = make(3, true);
    // A zero duration jumps to item 2 at once, so the tap selects item 2.
    c->scrollToItemAtIndex(2, 0);
    c->tapCurrentItem();
    EXPECT_EQ(source->selections, std::vector<std::ptrdiff_t> { 2 });
    // The short way round: from the last item to the first is one step on.
    c->scrollToItemAtIndex(0, 0.4);
    // Halfway through, the offset is past 2 and heading up to 3, which wraps to item 0, rather
    // than going back down across item 1.
    advance(0.2);
    EXPECT_GT(c->scrollOffset(), 2.0);
    advance(0.3);
    EXPECT_EQ(c->currentItemIndex(), 0);
}

TEST_F(CarouselTest, AReloadKeepsTheCurrentItemWhenItStillExists)
{
    auto c = make(3, true);
    // A reload keeps the current item while its index still exists. When the index no longer
    // exists the current item goes to 0, not to the nearest remaining item; with no items at all
    // it goes to -1 and no views are left.
    c->scrollToItemAtIndex(2, 0);
    c->reloadData();
    EXPECT_EQ(c->currentItemIndex(), 2);
    source->count = 2;
    c->reloadData();
    EXPECT_EQ(c->currentItemIndex(), 0);
    source->count = 0;
    c->reloadData();
    EXPECT_EQ(c->currentItemIndex(), -1);
    EXPECT_TRUE(c->indexesForVisibleItems().empty());
    EXPECT_TRUE(c->contentView()->subviews().empty());
}

TEST_F(CarouselTest, TouchesDragAndTapThroughItsRecognisers)
{
    auto c = make(3, true);
    // A finger drags two thirds of an item to the left and lets go: the next item comes to rest.
    ASSERT_TRUE(c->panGestureRecognizer()->simulatePan({ { -20, 0 }, { -100, 0 }, { -200, 0 } }));
    EXPECT_FALSE(c->isDragging());
    advance(1);
    EXPECT_EQ(c->currentItemIndex(), 1);
    EXPECT_FALSE(c->isDecelerating());
    // A tap through the recogniser selects once.
    ASSERT_TRUE(c->tapGestureRecognizer()->simulateTap());
    EXPECT_EQ(source->selections.size(), 1u);
}

}
