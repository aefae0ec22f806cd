/*
 * Computes a flow layout. prepareLayout walks the sections in order and asks the collection view's
 * delegate for per-section and per-item sizes, falling back to the layout's own properties when
 * there is no delegate or no answer. It caches every header, cell and footer frame in m_all and
 * records the total content size. Geometry is worked out in (across, along) terms and mapped to
 * rects by the scroll direction, so one path serves both directions. The query methods only scan
 * that cache, so they return nothing until prepareLayout has run, and every setter invalidates the
 * layout so it runs again.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include "platform/ui/CollectionView.h"

#include <algorithm>

namespace ui {

std::shared_ptr<CollectionViewFlowLayout> CollectionViewFlowLayout::create()
{
    return std::shared_ptr<CollectionViewFlowLayout>(new CollectionViewFlowLayout);
}

// Each generated setter returns early on an equal value, so assigning the current value never
// triggers another layout pass.
#define CM_FLOW_SETTER(Setter, Type, member) \
    void CollectionViewFlowLayout::Setter(Type value) \
    { \
        if (value == member) \
            return; \
        member = value; \
        invalidateLayout(); \
    }

CM_FLOW_SETTER(setItemSize, gfx::Size, m_itemSize)
CM_FLOW_SETTER(setMinimumLineSpacing, double, m_lineSpacing)
CM_FLOW_SETTER(setMinimumInteritemSpacing, double, m_interitemSpacing)
CM_FLOW_SETTER(setSectionInset, const gfx::EdgeInsets&, m_sectionInset)
CM_FLOW_SETTER(setScrollDirection, CollectionViewScrollDirection, m_direction)
CM_FLOW_SETTER(setHeaderReferenceSize, gfx::Size, m_headerSize)
CM_FLOW_SETTER(setFooterReferenceSize, gfx::Size, m_footerSize)

#undef CM_FLOW_SETTER

void CollectionViewFlowLayout::prepareLayout()
{
    // Both caches are reset first, so with no collection view the queries find nothing and the
    // content size is zero.
    m_all.clear();
    m_contentSize = {};
    auto cv = collectionView();
    if (!cv)
        return;
    auto d = cv->delegate();
    bool vertical = m_direction == CollectionViewScrollDirection::Vertical;
    // The full line length that items wrap within, and the span every header and footer takes
    // across.
    double extent = vertical ? cv->bounds().width() : cv->bounds().height();
    // (across, along) in the line direction and the stacking direction, back to a rect.
    auto rect = [vertical](double across, double along, double acrossSize, double alongSize) {
        return vertical ? gfx::Rect { across, along, acrossSize, alongSize } : gfx::Rect { along, across, alongSize, acrossSize };
    };
    // acrossOf gives the size along a line (width when vertical); alongOf gives the size in the
    // stacking direction.
    auto acrossOf = [vertical](gfx::Size s) { return vertical ? s.width : s.height; };
    auto alongOf = [vertical](gfx::Size s) { return vertical ? s.height : s.width; };

    // Running offset in the stacking direction, carried through all sections; its final value
    // becomes the content length.
    double along = 0;
    auto sections = cv->numberOfSections();
    for (std::ptrdiff_t s = 0; s < sections; ++s) {
        // An empty optional from the delegate, or having no delegate at all, falls back to the
        // matching layout property.
        auto header = (d ? d->referenceSizeForHeaderInSection(*cv, s) : std::nullopt).value_or(m_headerSize);
        auto footer = (d ? d->referenceSizeForFooterInSection(*cv, s) : std::nullopt).value_or(m_footerSize);
        auto inset = (d ? d->insetForSectionAtIndex(*cv, s) : std::nullopt).value_or(m_sectionInset);
        double lineSpacing = (d ? d->minimumLineSpacingForSectionAtIndex(*cv, s) : std::nullopt).value_or(m_lineSpacing);
        double itemSpacing = (d ? d->minimumInteritemSpacingForSectionAtIndex(*cv, s) : std::nullopt).value_or(m_interitemSpacing);
        // The insets are mapped to axes: when vertical, left and right lie across the lines and
        // top and bottom lie along them.
        double acrossStart = vertical ? inset.left : inset.top;
        double acrossEnd = vertical ? inset.right : inset.bottom;
        double alongStart = vertical ? inset.top : inset.left;
        double alongEnd = vertical ? inset.bottom : inset.right;

        // A header whose along size is zero or less is not emitted, and the section's start inset
        // still applies. Headers are stored with item 0.
        if (alongOf(header) > 0)
            m_all.push_back(CollectionViewLayoutAttributes::forSupplementaryView(CollectionElementKindSectionHeader, { s, 0 },
                rect(0, along, extent, alongOf(header))));
        along += alongOf(header) + alongStart;

        // Room for items inside the insets; for example, extent 320 with insets of 10 on each side
        // leaves 300.
        double available = extent - acrossStart - acrossEnd;
        auto count = cv->numberOfItemsInSection(s);
        std::vector<std::pair<std::ptrdiff_t, gfx::Size>> line;
        double used = 0;
        bool firstLine = true;
        // flush places the buffered line and advances along past it; last is true only for the
        // section's final line.
        auto flush = [&](bool last) {
            if (line.empty())
                return;
            // Line spacing is added only between lines, never before a section's first line.
            if (!firstLine)
                along += lineSpacing;
            firstLine = false;
            // lineAlong becomes the line's tallest item, and total becomes the items' summed
            // across sizes with no spacing.
            double lineAlong = 0, total = 0;
            for (auto& [item, size] : line) {
                lineAlong = std::max(lineAlong, alongOf(size));
                total += acrossOf(size);
            }
            double position = acrossStart;
            double gap = itemSpacing;
            // A lone item is centred: with available 300, a 100-wide item and a 10 start inset, it
            // starts at 10 + 100 = 110.
            if (line.size() == 1)
                position = acrossStart + (available - total) / 2;
            else if (!last)
                gap = (available - total) / static_cast<double>(line.size() - 1);
            for (auto& [item, size] : line) {
                m_all.push_back(CollectionViewLayoutAttributes::forCell({ s, item },
                    rect(position, along + (lineAlong - alongOf(size)) / 2, acrossOf(size), alongOf(size))));
                position += acrossOf(size) + gap;
            }
            along += lineAlong;
            line.clear();
            used = 0;
        };
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            // An item size from the delegate, or m_itemSize when there is none.
            auto size = (d ? d->sizeForItemAtIndexPath(*cv, { s, i }) : std::nullopt).value_or(m_itemSize);
            double needed = (line.empty() ? 0 : itemSpacing) + acrossOf(size);
            // A line wraps when adding spacing plus the item would overflow; the 1e-9 slack stops
            // an exact fit from wrapping through rounding. The emptiness check means an item wider
            // than the available space still gets a line of its own.
            if (!line.empty() && used + needed > available + 1e-9)
                flush(false);
            // Recomputed after a possible flush: the line is then empty, so no spacing is counted
            // before its first item.
            used += (line.empty() ? 0 : itemSpacing) + acrossOf(size);
            line.push_back({ i, size });
        }
        // The remaining items form the section's last line, which keeps the minimum spacing.
        flush(true);
        along += alongEnd;
        // The footer comes after the end inset, and is skipped when its along size is zero or
        // less.
        if (alongOf(footer) > 0)
            m_all.push_back(CollectionViewLayoutAttributes::forSupplementaryView(CollectionElementKindSectionFooter, { s, 0 },
                rect(0, along, extent, alongOf(footer))));
        along += alongOf(footer);
    }
    // The across size of the content is always the bounds extent; only the along size grows with
    // the content.
    m_contentSize = vertical ? gfx::Size { extent, along } : gfx::Size { along, extent };
}

// A linear scan of the cache; results come in creation order, which per section is header, cells,
// then footer.
std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(const gfx::Rect& r) const
{
    std::vector<CollectionViewLayoutAttributes> found;
    for (auto& a : m_all)
        if (a.frame.intersects(r))
            found.push_back(a);
    return found;
}

// Cells only, and the first match wins.
std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& ip) const
{
    for (auto& a : m_all)
        if (a.representedElementCategory == CollectionElementCategory::Cell && a.indexPath == ip)
            return a;
    return std::nullopt;
}

// Matches on kind and section alone and ignores the item, because headers and footers are stored
// with item 0.
std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
    const IndexPath& ip) const
{
    for (auto& a : m_all)
        if (a.representedElementCategory == CollectionElementCategory::SupplementaryView && a.representedElementKind == kind
            && a.indexPath.section == ip.section)
            return a;
    return std::nullopt;
}

}
