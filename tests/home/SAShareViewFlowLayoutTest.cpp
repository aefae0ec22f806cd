/*
 * Checks the share sheet's flow layout, which places equal items on pages as wide as the
 * collection and scrolls the pages sideways. From the cases, each page holds a grid of columns
 * times rows items, centred across the page, with rows starting at the top offset. Columns come
 * from (width + gapH) / (item width + gapH) computed in single precision, and rows from the height
 * in the same way, each at least 1. The content is one page width per started page and the
 * collection's height. A table test checks grids, content sizes and sampled frames, and a second
 * test checks the cells a real collection view builds.
 */
#include "home/SAShareViewFlowLayout.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A data source with a settable item count that returns plain cells.
class Items : public ui::CollectionViewDataSource {
public:
    std::ptrdiff_t count { 0 };
    std::ptrdiff_t numberOfItemsInSection(ui::CollectionView&, std::ptrdiff_t) override { return count; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override
    {
        return ui::CollectionViewCell::create();
    }
};

struct Placed {
    std::ptrdiff_t item;
    double x, y;
};

// One layout case: collection bounds, item size, gaps, top offset and item count, then the
// expected grid, content size and the origins of selected items.
struct Case {
    const char* name;
    gfx::Size bounds;
    gfx::Size itemSize;
    double gapH, gapV, top;
    std::ptrdiff_t count;
    std::ptrdiff_t columns, rows;
    gfx::Size contentSize;
    std::vector<Placed> placed;
};

TEST(SAShareViewFlowLayoutTest, PlacesItemsOnCentredPagedGrids)
{
    // Worked example for the first case: (320 + 40) / (40 + 40) gives 4 columns, 4 x 40 + 3 x 40 =
    // 280 leaves a 20-point margin, so the columns start at 20, 100, 180 and 260, the second row
    // at 15 + 59.5 + 10 = 84.5, and item 8 opens page two at 320 + 20.
    const Case cases[] = {
        // The shortcut grid on a 320-point screen: 4 columns (even), 2 rows.
        { "320 wide", { 320, 159 }, { 40, 59.5 }, 40, 10, 15, 9, 4, 2, { 640, 159 },
            { { 0, 20, 15 }, { 1, 100, 15 }, { 2, 180, 15 }, { 3, 260, 15 }, { 4, 20, 84.5 }, { 7, 260, 84.5 }, { 8, 340, 15 } } },
        // A last row that is not full keeps the columns of a full row.
        { "partly filled row", { 320, 159 }, { 40, 59.5 }, 40, 10, 15, 6, 4, 2, { 320, 159 },
            { { 4, 20, 84.5 }, { 5, 100, 84.5 } } },
        // Odd columns: the middle column's centre (120 + 30) is the page's centre.
        { "three columns", { 300, 100 }, { 60, 40 }, 30, 10, 0, 6, 3, 2, { 300, 100 },
            { { 0, 30, 0 }, { 1, 120, 0 }, { 2, 210, 0 }, { 3, 30, 50 }, { 5, 210, 50 } } },
        // A second page with one item: first column, first row.
        { "partly filled page", { 300, 100 }, { 60, 40 }, 30, 10, 5, 7, 3, 2, { 600, 100 },
            { { 5, 210, 55 }, { 6, 330, 5 } } },
        // (130.4 + 20.2) / (30 + 20.2) is just under 3 in double precision, 3 in single.
        { "single precision quotient", { 130.4, 100 }, { 30, 40 }, 20.2, 10, 0, 4, 3, 2, { 130.4, 100 },
            { { 0, 0, 0 }, { 2, 100.4, 0 }, { 3, 0, 50 } } },
        // A width of 0 means 100 x 100 items.
        { "default item size", { 375, 250 }, { 0, 20 }, 0, 0, 0, 7, 3, 2, { 750, 250 },
            { { 0, 37.5, 0 }, { 2, 237.5, 0 }, { 3, 37.5, 100 }, { 6, 412.5, 0 } } },
        // Items larger than the collection: still one column and one row, one item per page,
        // centred on its page.
        { "item wider and higher than the page", { 50, 30 }, { 100, 100 }, 10, 10, 4, 2, 1, 1, { 100, 30 },
            { { 0, -25, 4 }, { 1, 25, 4 } } },
        { "item wider than the page", { 50, 300 }, { 100, 100 }, 10, 10, 0, 3, 1, 2, { 100, 300 },
            { { 0, -25, 0 }, { 1, -25, 110 }, { 2, 25, 0 } } },
        { "empty collection", { 0, 0 }, { 40, 40 }, 10, 10, 0, 2, 1, 1, { 0, 0 }, { { 0, -20, 0 }, { 1, -20, 0 } } },
        { "no items", { 320, 159 }, { 40, 59.5 }, 40, 10, 15, 0, 4, 2, { 0, 159 }, {} },
    };
    // Each case builds a fresh layout, collection and data source, then prepares the layout
    // explicitly before reading it.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layout = SAShareViewFlowLayout::create();
        auto items = std::make_shared<Items>();
        items->count = c.count;
        auto view = ui::CollectionView::create({ 0, 0, c.bounds.width, c.bounds.height }, layout);
        view->setDataSource(items);
        layout->setItemSize(c.itemSize);
        layout->setItemGapH(c.gapH);
        layout->setItemGapV(c.gapV);
        layout->setTopOffset(c.top);
        layout->prepareLayout();

        auto grid = layout->gridForPageSize(c.bounds);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
        auto content = layout->collectionViewContentSize();
        EXPECT_NEAR(content.width, c.contentSize.width, 1e-9);
        EXPECT_NEAR(content.height, c.contentSize.height, 1e-9);

        // A 1 by 1 rectangle still returns every item, because the layout ignores the rectangle it
        // is asked about.
        auto all = layout->layoutAttributesForElementsInRect({ 0, 0, 1, 1 });
        ASSERT_EQ(std::ptrdiff_t(all.size()), c.count);
        // An item width of 0 stands for the 100 by 100 default size.
        gfx::Size expectedSize = c.itemSize.width == 0 ? gfx::Size { 100, 100 } : c.itemSize;
        for (auto& p : c.placed) {
            SCOPED_TRACE("item " + std::to_string(p.item));
            auto frame = all[std::size_t(p.item)].frame;
            EXPECT_EQ(all[std::size_t(p.item)].indexPath.item(), p.item);
            EXPECT_NEAR(frame.origin.x, p.x, 1e-9);
            EXPECT_NEAR(frame.origin.y, p.y, 1e-9);
            EXPECT_EQ(frame.size.width, expectedSize.width);
            EXPECT_EQ(frame.size.height, expectedSize.height);
            // The attributes for one index path must match those in the full list exactly.
            auto single = layout->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(p.item, 0));
            ASSERT_TRUE(single);
            EXPECT_EQ(single->frame.origin.x, frame.origin.x);
            EXPECT_EQ(single->frame.origin.y, frame.origin.y);
        }
    }
}

// Drives the layout through a real collection view with 9 items on the 320-point grid, two pages
// of 4 by 2.
TEST(SAShareViewFlowLayoutTest, TheCollectionShowsTheItemsOfThePageItIsScrolledTo)
{
    auto layout = SAShareViewFlowLayout::create();
    auto items = std::make_shared<Items>();
    items->count = 9;
    auto view = ui::CollectionView::create({ 0, 0, 320, 159 }, layout);
    view->setDataSource(items);
    layout->setItemSize({ 40, 59.5 });
    layout->setItemGapH(40);
    layout->setItemGapV(10);
    layout->setTopOffset(15);
    // A change of bounds always calls for a new layout pass.
    EXPECT_TRUE(layout->shouldInvalidateLayoutForBoundsChange({ 0, 0, 320, 159 }));
    view->layoutIfNeeded();
    EXPECT_EQ(view->contentSize().width, 640);
    // The layout hands out every item whatever the rectangle, so every cell is built.
    EXPECT_EQ(view->visibleCells().size(), 9u);

    view->setContentOffset({ 320, 0 });
    view->layoutIfNeeded();
    auto cell = view->cellForItemAtIndexPath(ui::IndexPath::forItem(8, 0));
    ASSERT_TRUE(cell);
    // Frames are in content coordinates, so item 8 on page two sits at x 340 while item 4 is still
    // built on page one.
    EXPECT_EQ(cell->frame(), gfx::Rect(340, 15, 40, 59.5));
    EXPECT_EQ(view->cellForItemAtIndexPath(ui::IndexPath::forItem(4, 0))->frame(), gfx::Rect(20, 84.5, 40, 59.5));

    // Setting the item size makes the layout run again.
    layout->setItemSize({ 100, 140 });
    view->layoutIfNeeded();
    // With 100 by 140 items, (320 + 40) / (100 + 40) gives 2 columns and one row fits, so 9 items
    // need 5 pages of 320 points.
    EXPECT_EQ(view->contentSize().width, 320 * 5); // 2 columns, 1 row
}

}
