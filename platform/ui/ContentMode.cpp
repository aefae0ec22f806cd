/*
 * Works out the rectangle that content of a given size fills inside some bounds for a content
 * mode. The scaling modes apply one uniform factor to the content size and centre the result. The
 * positioning modes keep the content size and only move its origin to the centre, an edge or a
 * corner of the bounds.
 */
#include "platform/ui/ContentMode.h"

#include <algorithm>

namespace ui {

gfx::Rect contentRect(ContentMode mode, gfx::Size s, const gfx::Rect& b)
{
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // An empty or negative content size would divide by zero below, so the bounds are used as
        // they are.
        if (s.width <= 0 || s.height <= 0)
            return b;
        double fx = b.width() / s.width, fy = b.height() / s.height;
        // Example: bounds 200x100 and content 100x100 give fx 2 and fy 1. Fit takes 1, giving
        // 100x100 at x 50. Fill takes 2, giving 200x200 at y -50, which reaches outside the
        // bounds.
        double f = mode == ContentMode::ScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
        double w = s.width * f, h = s.height * f;
        return { b.midX() - w / 2, b.midY() - h / 2, w, h };
    }
    default:
        break;
    }
    // Each mode starts centred on both axes, and each case below pins only the axes it names, so
    // Top keeps the centred x.
    double x = b.midX() - s.width / 2, y = b.midY() - s.height / 2;
    switch (mode) {
    case ContentMode::Top:
        y = b.minY();
        break;
    case ContentMode::Bottom:
        y = b.maxY() - s.height;
        break;
    case ContentMode::Left:
        x = b.minX();
        break;
    case ContentMode::Right:
        x = b.maxX() - s.width;
        break;
    case ContentMode::TopLeft:
        x = b.minX(), y = b.minY();
        break;
    case ContentMode::TopRight:
        x = b.maxX() - s.width, y = b.minY();
        break;
    case ContentMode::BottomLeft:
        x = b.minX(), y = b.maxY() - s.height;
        break;
    case ContentMode::BottomRight:
        x = b.maxX() - s.width, y = b.maxY() - s.height;
        break;
    default:
        break;
    }
    return { x, y, s.width, s.height };
}

}
