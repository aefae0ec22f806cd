/*
 * Default layout behaviour: the per-element queries fall back to one whole-content call of
 * layoutAttributesForElementsInRect, so a subclass that overrides only that method still answers
 * them. Invalidation is passed on to the attached collection view.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/CollectionView.h"

namespace ui {

std::shared_ptr<CollectionViewLayout> CollectionViewLayout::create()
{
    return std::shared_ptr<CollectionViewLayout>(new CollectionViewLayout);
}

std::optional<CollectionViewLayoutAttributes> CollectionViewLayout::layoutAttributesForItemAtIndexPath(const IndexPath& ip) const
{
    // The search rect starts at the origin, so elements placed at negative coordinates are not
    // found.
    gfx::Rect all { {}, collectionViewContentSize() };
    for (auto& a : layoutAttributesForElementsInRect(all))
        if (a.representedElementCategory == CollectionElementCategory::Cell && a.indexPath == ip)
            return a;
    return std::nullopt;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
    const IndexPath& ip) const
{
    gfx::Rect all { {}, collectionViewContentSize() };
    for (auto& a : layoutAttributesForElementsInRect(all))
        if (a.representedElementCategory == CollectionElementCategory::SupplementaryView && a.representedElementKind == kind && a.indexPath == ip)
            return a;
    return std::nullopt;
}

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) const
{
    // Scrolling changes only the bounds origin, so on its own it never reports a need to
    // invalidate.
    return newBounds.size != m_preparedBoundsSize;
}

void CollectionViewLayout::invalidateLayout()
{
    // With no collection view attached, or one that is gone, invalidating does nothing.
    if (auto cv = collectionView())
        cv->layoutDidInvalidate();
}

}
