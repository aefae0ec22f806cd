/*
 * Builds, composes, inverts and applies 2D affine maps; translated, scaled and rotated all pass
 * through concat with the new step first.
 */
#include "platform/gfx/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace gfx {

AffineTransform AffineTransform::rotation(double angle)
{
    // A quarter turn has cos 0 and sin 1 and takes (1, 0) to (0, 1), downwards on screen, which is
    // clockwise.
    double s = std::sin(angle), co = std::cos(angle);
    return { co, s, -s, co, 0, 0 };
}

AffineTransform AffineTransform::translated(double x, double y) const { return translation(x, y).concat(*this); }
AffineTransform AffineTransform::scaled(double sx, double sy) const { return scaling(sx, sy).concat(*this); }
AffineTransform AffineTransform::rotated(double angle) const { return rotation(angle).concat(*this); }

AffineTransform AffineTransform::concat(const AffineTransform& t) const
{
    // This is the product this × t, so a point passes through this first: the new x coefficient of
    // x is a·t.a + b·t.c.
    return {
        a * t.a + b * t.c,
        a * t.b + b * t.d,
        c * t.a + d * t.c,
        c * t.b + d * t.d,
        tx * t.a + ty * t.c + t.tx,
        tx * t.b + ty * t.d + t.ty,
    };
}

bool AffineTransform::isInvertible() const
{
    double det = a * d - b * c;
    // The 1e-12 floor treats nearly singular maps as singular, and a NaN or infinite determinant
    // fails too.
    return std::isfinite(det) && std::abs(det) > 1e-12;
}

AffineTransform AffineTransform::inverted() const
{
    if (!isInvertible())
        return *this;
    double det = a * d - b * c;
    // translation(10, 5) has det 1 and inverts to translation(-10, -5); scaling(2, 4) gives
    // scaling(0.5, 0.25).
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return { ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id) };
}

Point AffineTransform::apply(const Point& p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }

Size AffineTransform::apply(const Size& s) const { return { a * s.width + c * s.height, b * s.width + d * s.height }; }

Rect AffineTransform::apply(const Rect& r) const
{
    // A null rectangle passes unchanged. For rotations the result is the box around all four
    // corners, larger than the rectangle.
    if (r.isNull())
        return r;
    Point pts[4] = { apply(Point { r.minX(), r.minY() }), apply(Point { r.maxX(), r.minY() }),
        apply(Point { r.minX(), r.maxY() }), apply(Point { r.maxX(), r.maxY() }) };
    double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (auto& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}
