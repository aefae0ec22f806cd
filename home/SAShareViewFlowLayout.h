#pragma once

#include "platform/ui/CollectionViewFlowLayout.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

// A paged grid: every item has itemSize; a page is the collection's bounds size; items fill a
// page row by row from the left with itemGapH between columns and itemGapV between rows, the
// first row topOffset below the page's top, the columns centred on the page's middle; pages
// follow each other to the right. Only section 0 is laid out. A collection narrower or lower
// than one item still counts one column and one row.
class SAShareViewFlowLayout : public ui::CollectionViewFlowLayout {
public:
    static std::shared_ptr<SAShareViewFlowLayout> create();

    // Stores the size and invalidates the layout. A width of 0 when the layout runs means 100 x 100.
    void setItemSize(gfx::Size);
    // Only stored: set them before the layout runs.
    double itemGapH() const { return m_itemGapH; }
    void setItemGapH(double v) { m_itemGapH = v; }
    double itemGapV() const { return m_itemGapV; }
    void setItemGapV(double v) { m_itemGapV = v; }
    double topOffset() const { return m_topOffset; }
    void setTopOffset(double v) { m_topOffset = v; }

    // Takes the item count of section 0 and the bounds size.
    void prepareLayout() override;
    // (bounds width x pages, bounds height) from the values prepareLayout took; width 0 without items.
    gfx::Size collectionViewContentSize() const override;
    // Every item, whatever the rectangle.
    std::vector<ui::CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const gfx::Rect&) const override;
    std::optional<ui::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const ui::IndexPath&) const override;
    bool shouldInvalidateLayoutForBoundsChange(const gfx::Rect&) const override { return true; }

    // The frame of the item at the collection's current bounds size.
    ui::CollectionViewLayoutAttributes _layoutForAttributesForCellAtIndexPath(const ui::IndexPath&) const;

    // Columns and rows per page for a page of that size (each at least 1).
    struct Grid {
        std::ptrdiff_t columns;
        std::ptrdiff_t rows;
    };
    Grid gridForPageSize(gfx::Size page) const;

protected:
    SAShareViewFlowLayout() = default;

private:
    gfx::Size currentBoundsSize() const;

    double m_itemGapH { 0 };
    double m_itemGapV { 0 };
    double m_topOffset { 0 };
    std::ptrdiff_t m_cellCount { 0 };
    gfx::Size m_boundsSize;
};
