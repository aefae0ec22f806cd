#pragma once

#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/Size.h"

namespace gfx {

// A 2D affine map: x' = a*x + c*y + tx, y' = b*x + d*y + ty. "Then" order: t1.concat(t2)
// applies t1 first, then t2; translated/scaled/rotated put the new step before this one, so
// `identity().translated(10, 0).scaled(2, 2)` scales first and then moves by 10.
class AffineTransform {
public:
    double a { 1 }, b { 0 }, c { 0 }, d { 1 }, tx { 0 }, ty { 0 };

    AffineTransform() = default;
    AffineTransform(double a_, double b_, double c_, double d_, double tx_, double ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_)
    {
    }

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double tx, double ty) { return { 1, 0, 0, 1, tx, ty }; }
    static AffineTransform scaling(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }
    // Radians; positive angles turn clockwise on screen (y grows downwards).
    static AffineTransform rotation(double angle);

    bool isIdentity() const { return *this == AffineTransform(); }
    AffineTransform translated(double tx, double ty) const;
    AffineTransform scaled(double sx, double sy) const;
    AffineTransform rotated(double angle) const;
    // This transform followed by `then`.
    AffineTransform concat(const AffineTransform& then) const;
    bool isInvertible() const;
    // The inverse; a transform that cannot be inverted is returned unchanged.
    AffineTransform inverted() const;

    Point apply(const Point&) const;
    // Distances only: the translation is not applied.
    Size apply(const Size&) const;
    // The bounding box of the transformed corners.
    Rect apply(const Rect&) const;

    bool operator==(const AffineTransform&) const = default;
};

}
