#pragma once

#include <cairo.h>

namespace gfx {

// How drawn colour combines with what is already there. The numbering is the
// conventional one of 2D graphics blend modes, so a stored 32-bit blend mode converts directly.
enum class BlendMode {
    Normal = 0,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    SoftLight,
    HardLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
    Clear,
    Copy,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    DestinationAtop,
    XOR,
};

// Out-of-range numbers give Normal.
BlendMode blendModeFromInt(int);
cairo_operator_t cairoOperator(BlendMode);

}
