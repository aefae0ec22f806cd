/*
 * A value type that holds where one cell or supplementary view goes, with factories that fill in
 * the category and kind for each case.
 */
#pragma once

#include "platform/gfx/Rect.h"
#include "platform/ui/IndexPath.h"

#include <string>

namespace ui {

enum class CollectionElementCategory { Cell, SupplementaryView };

// Kinds are compared as string values by the layouts' supplementary lookups.
inline const std::string CollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline const std::string CollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

// Where a layout puts one cell or supplementary view, in content coordinates.
struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    CollectionElementCategory representedElementCategory { CollectionElementCategory::Cell };
    // The supplementary kind; empty for cells.
    std::string representedElementKind;
    gfx::Rect frame;
    double alpha { 1 };
    int zIndex { 0 };
    bool hidden { false };

    // Cells get an empty kind. Alpha 1, z-index 0 and not hidden come from the member defaults.
    static CollectionViewLayoutAttributes forCell(const IndexPath& ip, const gfx::Rect& frame = {})
    {
        return { ip, CollectionElementCategory::Cell, {}, frame };
    }
    static CollectionViewLayoutAttributes forSupplementaryView(const std::string& kind, const IndexPath& ip, const gfx::Rect& frame = {})
    {
        return { ip, CollectionElementCategory::SupplementaryView, kind, frame };
    }
    gfx::Point center() const { return frame.center(); }
    gfx::Size size() const { return frame.size; }
};

}
