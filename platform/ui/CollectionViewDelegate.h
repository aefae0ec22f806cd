#pragma once

#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Size.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <optional>
#include <string>

namespace ui {

class CollectionView;
class CollectionViewCell;
class CollectionReusableView;

// Selection and display of a collection's items, and (for a flow layout) sizes per item and
// section. Every method is optional; the size methods answer "not implemented" (nullopt) so
// the layout uses its own values.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool shouldHighlightItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual bool shouldDeselectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) { }
    virtual void didDeselectItemAtIndexPath(CollectionView&, const IndexPath&) { }
    virtual void willDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) { }
    virtual void didEndDisplayingCell(CollectionView&, CollectionViewCell&, const IndexPath&) { }

    // Flow layout.
    virtual std::optional<gfx::Size> sizeForItemAtIndexPath(CollectionView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<gfx::EdgeInsets> insetForSectionAtIndex(CollectionView&, std::ptrdiff_t) { return std::nullopt; }
    virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, std::ptrdiff_t) { return std::nullopt; }
    virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&, std::ptrdiff_t) { return std::nullopt; }
    virtual std::optional<gfx::Size> referenceSizeForHeaderInSection(CollectionView&, std::ptrdiff_t) { return std::nullopt; }
    virtual std::optional<gfx::Size> referenceSizeForFooterInSection(CollectionView&, std::ptrdiff_t) { return std::nullopt; }
};

}
