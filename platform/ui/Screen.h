#pragma once

#include "platform/gfx/Rect.h"

namespace ui {

// The one display: 375 x 667 points at 2 pixels per point.
class Screen {
public:
    static const Screen& mainScreen();

    gfx::Rect bounds() const { return { 0, 0, 375, 667 }; }
    double scale() const { return 2.0; }
};

}
