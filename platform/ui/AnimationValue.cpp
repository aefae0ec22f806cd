/*
 * Interpolates animation values by kind. Numbers, points, sizes, rectangles and colours blend
 * component by component. Transforms are split into translation, rotation and scale, each part is
 * blended, and the result is put back together.
 */
#include "platform/ui/AnimationValue.h"

#include <cmath>

namespace ui {

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

struct Decomposed {
    double tx, ty, angle, sx, sy;
};

Decomposed decompose(const gfx::AffineTransform& m)
{
    Decomposed d {};
    d.tx = m.tx;
    d.ty = m.ty;
    // sx is the length of the first column and angle is its direction; sy is the determinant
    // divided by sx, so a mirrored transform gets a negative sy. When sx is zero, angle is 0 and
    // sy is the length of the second column.
    d.sx = std::hypot(m.a, m.b);
    d.angle = d.sx > 0 ? std::atan2(m.b, m.a) : 0;
    d.sy = d.sx > 0 ? (m.a * m.d - m.b * m.c) / d.sx : std::hypot(m.c, m.d);
    return d;
}

gfx::AffineTransform compose(const Decomposed& d)
{
    double c = std::cos(d.angle), s = std::sin(d.angle);
    return { d.sx * c, d.sx * s, -d.sy * s, d.sy * c, d.tx, d.ty };
}

}

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t)
{
    if (from.index() != to.index())
        return to;
    return std::visit(
        [&](const auto& a) -> AnimationValue {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(to);
            if constexpr (std::is_same_v<T, double>) {
                return lerp(a, b, t);
            } else if constexpr (std::is_same_v<T, gfx::Point>) {
                return gfx::Point { lerp(a.x, b.x, t), lerp(a.y, b.y, t) };
            } else if constexpr (std::is_same_v<T, gfx::Size>) {
                return gfx::Size { lerp(a.width, b.width, t), lerp(a.height, b.height, t) };
            } else if constexpr (std::is_same_v<T, gfx::Rect>) {
                return gfx::Rect { lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t), lerp(a.width(), b.width(), t),
                    lerp(a.height(), b.height(), t) };
            } else if constexpr (std::is_same_v<T, gfx::Color>) {
                return gfx::Color { lerp(a.red, b.red, t), lerp(a.green, b.green, t), lerp(a.blue, b.blue, t),
                    lerp(a.alpha, b.alpha, t) };
            } else {
                // Equal transforms come back as they are; the decomposition keeps no shear, so a
                // sheared transform would otherwise change.
                if (a == b)
                    return a;
                Decomposed da = decompose(a), db = decompose(b);
                // Angles blend linearly: 170° to −170° passes through 0° at t = 0.5, not through
                // 180°.
                return compose({ lerp(da.tx, db.tx, t), lerp(da.ty, db.ty, t), lerp(da.angle, db.angle, t),
                    lerp(da.sx, db.sx, t), lerp(da.sy, db.sy, t) });
            }
        },
        from);
}

}
