/*
 * Tests CollectionView with its flow layout and with a custom layout. Items serves as both data
 * source and delegate: it reports counts per section, tags each dequeued cell with
 * section*1000+row, can give row 0 its own size, refuses to select row 3 and logs selection calls.
 * The fixture's make attaches a fresh flow layout and registers the cell and header factories. The
 * tests check item frames and content size for several insets and directions, header placement and
 * cell reuse while scrolling, selection by tap and by touch, and that a custom layout reruns
 * prepareLayout only on a resize or an invalidation.
 */
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;
using gfx::Rect;

namespace {

struct Items : CollectionViewDataSource, CollectionViewDelegate {
    // One section of five items unless a test replaces it.
    std::vector<std::ptrdiff_t> counts { 5 };
    std::optional<gfx::Size> wideFirst;
    std::vector<std::string> calls;

    std::ptrdiff_t numberOfSectionsInCollectionView(CollectionView&) override { return std::ssize(counts); }
    std::ptrdiff_t numberOfItemsInSection(CollectionView&, std::ptrdiff_t s) override { return counts[s]; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& cv, const IndexPath& ip) override
    {
        auto cell = cv.dequeueReusableCellWithReuseIdentifier("Item", ip);
        // The tag encodes position, so section 1 row 90 becomes 1090; the scroll test compares it
        // with each cell's index path to catch a reused cell left unconfigured.
        if (cell)
            cell->setTag(static_cast<int>(ip.section * 1000 + ip.row));
        return cell;
    }
    std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& cv, const std::string& kind,
        const IndexPath& ip) override
    {
        return cv.dequeueReusableSupplementaryViewOfKind(kind, "Header", ip);
    }
    std::optional<gfx::Size> sizeForItemAtIndexPath(CollectionView&, const IndexPath& ip) override
    {
        // Only row 0 can get its own size; nullopt leaves every other item at the layout's item
        // size.
        return ip.row == 0 ? wideFirst : std::nullopt;
    }
    // Row 3 is refused, so tapping it leaves the current selection and the call log untouched.
    bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath& ip) override { return ip.row != 3; }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& ip) override { calls.push_back("select " + std::to_string(ip.row)); }
    void didDeselectItemAtIndexPath(CollectionView&, const IndexPath& ip) override { calls.push_back("deselect " + std::to_string(ip.row)); }
};

class CollectionViewTest : public VirtualClockFixture {
protected:
    std::shared_ptr<CollectionView> make(const Rect& frame)
    {
        // A fresh layout on each call means each case sets direction and inset without anything
        // carried over from the previous case.
        layout = CollectionViewFlowLayout::create();
        auto cv = CollectionView::create(frame, layout);
        cv->registerClassForCellWithReuseIdentifier([](const std::string&) { return CollectionViewCell::create(); }, "Item");
        cv->registerClassForSupplementaryViewOfKind([](const std::string&) { return CollectionReusableView::create(); },
            CollectionElementKindSectionHeader, "Header");
        cv->setDataSource(items);
        cv->setDelegate(items);
        return cv;
    }

    std::vector<Rect> itemFrames(CollectionView& cv, std::ptrdiff_t section = 0)
    {
        std::vector<Rect> frames;
        for (std::ptrdiff_t i = 0; i < cv.numberOfItemsInSection(section); ++i)
            frames.push_back(cv.layoutAttributesForItemAtIndexPath({ section, i })->frame);
        return frames;
    }

    std::shared_ptr<Items> items = std::make_shared<Items>();
    std::shared_ptr<CollectionViewFlowLayout> layout;
};

}

TEST_F(CollectionViewTest, FlowLayoutPlacesItemsInLines)
{
    struct Case {
        const char* name;
        CollectionViewScrollDirection direction;
        gfx::EdgeInsets inset;
        std::optional<gfx::Size> wideFirst;
        std::vector<Rect> expected;
        gfx::Size contentSize;
    };
    // Inset case: 160 points are usable, so only two items fit a line, at 20 and 130; the last
    // single item is centred at (200-50)/2 = 75; the height is 5 + 3*50 + 2*10 + 7 = 182. Wide
    // case: the 160-point item is centred at 20, and the height is 30 + 10 + 50 + 10 + 50 = 150.
    const Case cases[] = {
        // 200 wide, 50-point items, 10 apart: three fit a line; a full line spreads out,
        // the last keeps the minimum spacing, a line of one (the last one too) is centred.
        { "vertical", CollectionViewScrollDirection::Vertical, {}, std::nullopt,
            { { 0, 0, 50, 50 }, { 75, 0, 50, 50 }, { 150, 0, 50, 50 }, { 0, 60, 50, 50 }, { 60, 60, 50, 50 } }, { 200, 110 } },
        { "inset", CollectionViewScrollDirection::Vertical, { 5, 20, 7, 20 }, std::nullopt,
            { { 20, 5, 50, 50 }, { 130, 5, 50, 50 }, { 20, 65, 50, 50 }, { 130, 65, 50, 50 }, { 75, 125, 50, 50 } }, { 200, 182 } },
        { "wide first item alone", CollectionViewScrollDirection::Vertical, {}, gfx::Size { 160, 30 },
            { { 20, 0, 160, 30 }, { 0, 40, 50, 50 }, { 75, 40, 50, 50 }, { 150, 40, 50, 50 }, { 75, 100, 50, 50 } }, { 200, 150 } },
        { "horizontal", CollectionViewScrollDirection::Horizontal, {}, std::nullopt,
            { { 0, 0, 50, 50 }, { 0, 75, 50, 50 }, { 0, 150, 50, 50 }, { 60, 0, 50, 50 }, { 60, 60, 50, 50 } }, { 110, 200 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        items->wideFirst = c.wideFirst;
        auto cv = make({ 0, 0, 200, 200 });
        // The frames are read after these setters, so they must reflect the new direction and
        // inset.
        layout->setScrollDirection(c.direction);
        layout->setSectionInset(c.inset);
        EXPECT_EQ(itemFrames(*cv), c.expected);
        EXPECT_EQ(cv->contentSize(), c.contentSize);
        // All five items fit inside the 200x200 bounds in every case, so every cell is visible.
        EXPECT_EQ(cv->visibleCells().size(), 5u);
        EXPECT_EQ(cv->cellForItemAtIndexPath({ 0, 4 })->frame(), c.expected[4]);
    }
}

TEST_F(CollectionViewTest, HeadersSectionsAndReuseWhileScrolling)
{
    items->counts = { 4, 300 };
    auto cv = make({ 0, 0, 200, 200 });
    layout->setHeaderReferenceSize({ 0, 30 });
    // Section 0: header 0-30, two lines to 140; section 1 header at 140.
    auto header = cv->supplementaryViewForElementKind(CollectionElementKindSectionHeader, { 1, 0 });
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame(), (Rect { 0, 140, 200, 30 }));
    // Section 1's first item sits right below its header: 140 + 30 = 170.
    EXPECT_EQ(cv->layoutAttributesForItemAtIndexPath({ 1, 0 })->frame, (Rect { 0, 170, 50, 50 }));

    std::set<CollectionViewCell*> distinct;
    // Scrolls in 25-point steps; each visible cell must carry the tag and frame of its own index
    // path.
    for (double y = 0; y < 2000; y += 25) {
        cv->setContentOffset({ 0, y });
        for (auto& cell : cv->visibleCells()) {
            distinct.insert(cell.get());
            auto ip = cv->indexPathForCell(*cell);
            ASSERT_TRUE(ip);
            EXPECT_EQ(cell->tag(), ip->section * 1000 + ip->row);
            EXPECT_EQ(cell->frame(), cv->layoutAttributesForItemAtIndexPath(*ip)->frame);
        }
    }
    // Seeing at most 18 distinct cells across 304 items shows that cells are recycled, not created
    // per item.
    EXPECT_LE(distinct.size(), 18u);
    // (80, 180) lies in section 1's first line (170–220) and in its second column (75–125).
    EXPECT_EQ(cv->indexPathForItemAtPoint({ 80, 180 }), (IndexPath { 1, 1 }));

    cv->scrollToItemAtIndexPath({ 1, 90 }, CollectionViewScrollPosition::Top, false);
    // Item 90 is on line 30 of section 1: 170 + 30 * 60.
    EXPECT_DOUBLE_EQ(cv->contentOffset().y, 1970);
    EXPECT_TRUE(cv->cellForItemAtIndexPath({ 1, 90 }));
}

TEST_F(CollectionViewTest, TapSelectsThroughTheDelegate)
{
    auto cv = make({ 0, 0, 200, 200 });
    // Here tap takes index paths: row 1, then row 3, then row 2.
    cv->tap({ 0, 1 });
    cv->tap({ 0, 3 }); // refused by the delegate
    cv->tap({ 0, 2 });
    // Selection is single: selecting row 2 first deselects row 1 through the delegate.
    EXPECT_EQ(items->calls, (std::vector<std::string> { "select 1", "deselect 1", "select 2" }));
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath> { { 0, 2 } }));
    EXPECT_TRUE(cv->cellForItemAtIndexPath({ 0, 2 })->isSelected());
    EXPECT_FALSE(cv->cellForItemAtIndexPath({ 0, 1 })->isSelected());
    cv->reloadData();
    // Reloading clears the selection.
    EXPECT_TRUE(cv->indexPathsForSelectedItems().empty());

    // A finger on item 4 (second line, x 60-110) selects it on release.
    auto window = Window::create({ 0, 0, 200, 200 });
    window->addSubview(cv);
    window->makeKeyAndVisible();
    auto touch = window->touchDown({ 80, 80 });
    // The cell highlights on touch down; selection waits for the release.
    EXPECT_TRUE(cv->cellForItemAtIndexPath({ 0, 4 })->isHighlighted());
    window->touchUp(touch, { 80, 80 });
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath> { { 0, 4 } }));
    EXPECT_EQ(items->calls.back(), "select 4");
}

namespace {

// A one-row strip whose item width follows the bounds: it asks to run again on resizes only.
class StripLayout : public CollectionViewLayout {
public:
    // The private constructor means instances are made only through create, as a shared_ptr.
    static std::shared_ptr<StripLayout> create() { return std::shared_ptr<StripLayout>(new StripLayout); }
    // Counts prepareLayout calls so the test can see when the collection view reruns the layout.
    int prepared { 0 };
    void prepareLayout() override
    {
        ++prepared;
        auto cv = collectionView();
        // Two items per bounds width: 200 wide gives 100-point items, and 400 wide gives 200-point
        // items.
        width = cv->bounds().width() / 2;
        count = cv->numberOfItemsInSection(0);
    }
    gfx::Size collectionViewContentSize() const override { return { width * count, 100 }; }
    // Scans every item and returns those whose frame meets the rect.
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& r) const override
    {
        std::vector<CollectionViewLayoutAttributes> found;
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            Rect frame { width * i, 0, width, 100 };
            if (frame.intersects(r))
                found.push_back(CollectionViewLayoutAttributes::forCell({ 0, i }, frame));
        }
        return found;
    }

private:
    StripLayout() = default;
    double width { 0 };
    std::ptrdiff_t count { 0 };
};

}

TEST_F(CollectionViewTest, CustomLayoutRunsAgainOnlyWhenItAsks)
{
    auto strip = StripLayout::create();
    auto cv = CollectionView::create({ 0, 0, 200, 100 }, strip);
    cv->registerClassForCellWithReuseIdentifier([](const std::string&) { return CollectionViewCell::create(); }, "Item");
    items->counts = { 10 };
    cv->setDataSource(items);
    // At offset 0, items 0 and 1 fill the range 0–200.
    EXPECT_EQ(cv->visibleCells().size(), 2u);
    EXPECT_EQ(strip->prepared, 1);
    cv->setContentOffset({ 150, 0 });
    // Scrolling alone does not rerun prepareLayout.
    EXPECT_EQ(strip->prepared, 1);
    // Offset 150 shows 150–350, which meets item 1 (100–200), item 2 (200–300) and item 3
    // (300–400).
    EXPECT_EQ(cv->indexPathsForVisibleItems(), (std::vector<IndexPath> { { 0, 1 }, { 0, 2 }, { 0, 3 } }));
    // Item frames come from the base class's lookup through elements-in-rect.
    EXPECT_EQ(cv->layoutAttributesForItemAtIndexPath({ 0, 9 })->frame, (Rect { 900, 0, 100, 100 }));

    cv->setFrame({ 0, 0, 400, 100 });
    cv->layoutIfNeeded();
    EXPECT_EQ(strip->prepared, 2);
    // At 400 wide the items are 200 points, so ten items span 2000.
    EXPECT_EQ(cv->contentSize().width, 2000);
    strip->invalidateLayout();
    cv->layoutIfNeeded();
    // invalidateLayout forces a rerun even without a size change.
    EXPECT_EQ(strip->prepared, 3);
}
