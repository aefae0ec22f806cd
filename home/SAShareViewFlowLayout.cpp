/*
 * Lays out the share tiles as pages of a horizontally paged grid. prepareLayout caches the item
 * count and the bounds; collectionViewContentSize turns the count into a whole number of page
 * widths. Each tile's frame is derived from its index alone: page, row and column come from the
 * grid that fits the current bounds, and the columns are centred on the page.
 */
#include "home/SAShareViewFlowLayout.h"

#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cmath>

namespace {

// The quotient rounded to single precision, then down; never below 1.
std::ptrdiff_t fitting(double extent, double item, double gap)
{
    // n items with gaps need n x item + (n - 1) x gap, hence extent + gap over item + gap.
    // Example: a width of 375, item width 90 and gap 29 give 404 / 119 = 3.39, so 3 columns; a
    // height of 198, item height 84 and gap 10 give 208 / 94 = 2.21, so 2 rows.
    float q = static_cast<float>((extent + gap) / (item + gap));
    // A zero item-plus-gap gives an infinite or NaN quotient, which falls back to 1.
    if (!std::isfinite(q))
        return 1;
    return std::max<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(std::floor(q)));
}

}

std::shared_ptr<SAShareViewFlowLayout> SAShareViewFlowLayout::create()
{
    return std::shared_ptr<SAShareViewFlowLayout>(new SAShareViewFlowLayout);
}

void SAShareViewFlowLayout::setItemSize(gfx::Size size)
{
    ui::CollectionViewFlowLayout::setItemSize(size);
    invalidateLayout();
}

void SAShareViewFlowLayout::prepareLayout()
{
    // The fallback goes through the base setter so it does not invalidate the layout while it is
    // being prepared.
    if (itemSize().width == 0)
        ui::CollectionViewFlowLayout::setItemSize({ 100, 100 });
    auto view = collectionView();
    m_cellCount = view ? view->numberOfItemsInSection(0) : 0;
    m_boundsSize = currentBoundsSize();
}

gfx::Size SAShareViewFlowLayout::currentBoundsSize() const
{
    auto view = collectionView();
    return view ? view->bounds().size : gfx::Size {};
}

SAShareViewFlowLayout::Grid SAShareViewFlowLayout::gridForPageSize(gfx::Size page) const
{
    auto size = itemSize();
    return { fitting(page.width, size.width, m_itemGapH), fitting(page.height, size.height, m_itemGapV) };
}

gfx::Size SAShareViewFlowLayout::collectionViewContentSize() const
{
    if (m_cellCount <= 0)
        return { 0, m_boundsSize.height };
    auto grid = gridForPageSize(m_boundsSize);
    // Example: 3 targets on a 3 x 2 page give 0.5, which ceils to 1 page, so the content is one
    // bounds width.
    float pages = static_cast<float>(double(m_cellCount) / double(grid.columns * grid.rows));
    return { m_boundsSize.width * std::ceil(pages), m_boundsSize.height };
}

std::vector<ui::CollectionViewLayoutAttributes> SAShareViewFlowLayout::layoutAttributesForElementsInRect(const gfx::Rect&) const
{
    std::vector<ui::CollectionViewLayoutAttributes> all;
    // Every cell is returned regardless of the requested rect.
    all.reserve(std::size_t(std::max<std::ptrdiff_t>(0, m_cellCount)));
    for (std::ptrdiff_t i = 0; i < m_cellCount; ++i)
        all.push_back(_layoutForAttributesForCellAtIndexPath(ui::IndexPath::forItem(i, 0)));
    return all;
}

std::optional<ui::CollectionViewLayoutAttributes> SAShareViewFlowLayout::layoutAttributesForItemAtIndexPath(const ui::IndexPath& indexPath) const
{
    return _layoutForAttributesForCellAtIndexPath(indexPath);
}

ui::CollectionViewLayoutAttributes SAShareViewFlowLayout::_layoutForAttributesForCellAtIndexPath(const ui::IndexPath& indexPath) const
{
    // Frames use the live bounds, not the size cached in prepareLayout.
    auto bounds = currentBoundsSize();
    auto size = itemSize();
    auto grid = gridForPageSize(bounds);
    std::ptrdiff_t r = indexPath.item();
    std::ptrdiff_t perPage = grid.columns * grid.rows;
    std::ptrdiff_t page = r / perPage;
    // Example on a 3 x 2 page: item 7 has page 7 / 6 = 1, line (7 / 3) % 2 = 0 and column 7 % 3 =
    // 1.
    std::ptrdiff_t line = (r / grid.columns) % grid.rows;
    std::ptrdiff_t column = r % grid.columns;
    double stepX = size.width + m_itemGapH;
    // Column offsets count in steps from the middle column. With 375 bounds, a 90 item and a 119
    // step, column 0 on page 0 is at 187.5 - 119 - 45 = 23.5.
    double x = double(page) * bounds.width + bounds.width / 2 + double(column - grid.columns / 2) * stepX - size.width / 2;
    // With an even column count, the half step centres the pair of middle columns on the page's
    // midline.
    if (grid.columns % 2 == 0)
        x += stepX / 2;
    double y = m_topOffset + double(line) * (size.height + m_itemGapV);
    return ui::CollectionViewLayoutAttributes::forCell(indexPath, { x, y, size.width, size.height });
}
