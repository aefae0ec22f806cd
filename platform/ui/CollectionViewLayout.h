#pragma once

#include "platform/foundation/Object.h"
#include "platform/ui/CollectionViewLayoutAttributes.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class CollectionView;

// Places a collection view's cells and supplementary views. Subclasses override prepareLayout
// (runs before each layout pass after an invalidation), collectionViewContentSize,
// layoutAttributesForElementsInRect and the per-element queries.
class CollectionViewLayout : public fnd::Object {
public:
    static std::shared_ptr<CollectionViewLayout> create();

    std::shared_ptr<CollectionView> collectionView() const { return m_collectionView.lock(); }

    virtual void prepareLayout() { }
    virtual gfx::Size collectionViewContentSize() const { return {}; }
    virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const gfx::Rect&) const { return {}; }
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath&) const;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
        const IndexPath&) const;
    // Asked on every bounds change (scrolling included); true makes the layout run again. The
    // default answers whether the size differs from the size at the last prepareLayout.
    virtual bool shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) const;
    // The next layout pass runs prepareLayout again.
    virtual void invalidateLayout();

protected:
    CollectionViewLayout() = default;

private:
    friend class CollectionView;
    std::weak_ptr<CollectionView> m_collectionView;
    gfx::Size m_preparedBoundsSize;
};

}
