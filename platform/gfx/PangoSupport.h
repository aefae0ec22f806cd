#pragma once

// Internal to platform/gfx: the one Pango context that measures and draws all text.

#include "platform/gfx/Font.h"

#include <pango/pangocairo.h>

namespace gfx::detail {

// The calling thread's context: 72 dpi (1 point = 1 unit), no hinting and no rounding of glyph
// positions, so a layout has the same size in points at every scale it is drawn at.
PangoContext* pangoContext();
// A new description (free with pango_font_description_free) with an absolute size in points.
PangoFontDescription* newFontDescription(const Font&);

}
