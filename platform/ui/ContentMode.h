#pragma once

#include "platform/gfx/Rect.h"

namespace ui {

// Where a view's or layer's image goes inside its bounds.
enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// The rectangle an image of `contentSize` takes inside `bounds` (it may reach outside for
// aspect fill and for the positioning modes).
gfx::Rect contentRect(ContentMode, gfx::Size contentSize, const gfx::Rect& bounds);

}
