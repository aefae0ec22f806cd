/*
 * Turns a layer's animatable values into geometry and gives named, typed access to each of them.
 * toSuperlayer and frame both place the bounds so that the anchor point lands on position after
 * the transform. The key-path getter and setter let animations read and write single values by
 * name. Transform sub-paths go through a split into translation, rotation and two scales, and
 * every write through them rebuilds the matrix from those parts.
 */
#include "platform/ui/LayerState.h"

#include <cmath>

namespace ui {

// The steps run in order: move the anchor point to the origin, apply the transform, then move to
// position. With bounds (0, 0, 100, 50), anchor (0.5, 0.5), position (200, 100) and no transform,
// the anchor lies at (50, 25), and the bounds point (0, 0) goes to (-50, -25) and then to (150,
// 75).
gfx::AffineTransform LayerState::toSuperlayer() const
{
    double ax = bounds.x() + anchorPoint.x * bounds.width();
    double ay = bounds.y() + anchorPoint.y * bounds.height();
    return gfx::AffineTransform::translation(-ax, -ay).concat(transform).concat(
        gfx::AffineTransform::translation(position.x, position.y));
}

gfx::Rect LayerState::frame() const
{
    // The rect is built around the anchor at the origin, so the bounds origin plays no part. The
    // example above gives local (-50, -25, 100, 50) and frame (150, 75, 100, 50).
    gfx::Rect local(-anchorPoint.x * bounds.width(), -anchorPoint.y * bounds.height(), bounds.width(), bounds.height());
    gfx::Rect r = transform.isIdentity() ? local : transform.apply(local);
    return r.offsetBy(position.x, position.y);
}

namespace {

struct Parts {
    double tx, ty, angle, sx, sy;
};

// sx is the length of the first column, and sy is the determinant divided by sx, so a reflection
// gives a negative sy. A zero sx leaves the angle at 0 and takes sy from the second column's
// length. Shear has no part here, so build(parts(m)) gives m back only for matrices made of
// rotation, scale and translation. For example, a 90-degree turn at scale 2 is (0, 2, -2, 0): sx =
// 2, angle = pi/2, determinant 4, sy = 2.
Parts parts(const gfx::AffineTransform& m)
{
    double sx = std::hypot(m.a, m.b);
    double angle = sx > 0 ? std::atan2(m.b, m.a) : 0;
    double sy = sx > 0 ? (m.a * m.d - m.b * m.c) / sx : std::hypot(m.c, m.d);
    return { m.tx, m.ty, angle, sx, sy };
}

gfx::AffineTransform build(const Parts& p)
{
    double c = std::cos(p.angle), s = std::sin(p.angle);
    // This reverses parts for matrices without shear: cos = 0 and sin = 1 rebuild (0, 2, -2, 0)
    // from the example above.
    return { p.sx * c, p.sx * s, -p.sy * s, p.sy * c, p.tx, p.ty };
}

template<class T>
const T* as(const AnimationValue& v)
{
    // Gives null when the variant holds another alternative, and the setters treat that as a
    // refused write.
    return std::get_if<T>(&v);
}

}

std::optional<AnimationValue> LayerState::valueForKeyPath(std::string_view k) const
{
    if (k == "bounds")
        return bounds;
    if (k == "bounds.origin")
        return bounds.origin;
    if (k == "bounds.origin.x")
        return bounds.origin.x;
    if (k == "bounds.origin.y")
        return bounds.origin.y;
    if (k == "bounds.size")
        return bounds.size;
    if (k == "bounds.size.width")
        return bounds.size.width;
    if (k == "bounds.size.height")
        return bounds.size.height;
    if (k == "position")
        return position;
    if (k == "position.x")
        return position.x;
    if (k == "position.y")
        return position.y;
    if (k == "anchorPoint")
        return anchorPoint;
    if (k == "transform")
        return transform;
    // The transform is split once here, after every whole-value path, and all the transform.*
    // reads below share the result.
    Parts p = parts(transform);
    if (k == "transform.rotation" || k == "transform.rotation.z")
        return p.angle;
    if (k == "transform.scale" || k == "transform.scale.x")
        return p.sx;
    if (k == "transform.scale.y")
        return p.sy;
    if (k == "transform.translation.x")
        return p.tx;
    if (k == "transform.translation.y")
        return p.ty;
    if (k == "transform.translation")
        return gfx::Point { p.tx, p.ty };
    if (k == "opacity")
        return opacity;
    if (k == "backgroundColor")
        return backgroundColor;
    if (k == "cornerRadius")
        return cornerRadius;
    if (k == "borderWidth")
        return borderWidth;
    if (k == "borderColor")
        return borderColor;
    if (k == "shadowColor")
        return shadowColor;
    if (k == "shadowOpacity")
        return shadowOpacity;
    if (k == "shadowRadius")
        return shadowRadius;
    if (k == "shadowOffset")
        return shadowOffset;
    return std::nullopt;
}

// Returns whether the value was stored. It returns false for an unknown path or a value of the
// wrong alternative, and the state is then left as it was.
bool LayerState::setValueForKeyPath(std::string_view k, const AnimationValue& v)
{
    // Scalar fields accept only the double alternative, with no conversion from other types.
    auto setDouble = [&](double& field) {
        if (auto d = as<double>(v)) {
            field = *d;
            return true;
        }
        return false;
    };
    // Each whole-value branch uses the comma operator to assign and return true in one statement.
    if (k == "bounds") {
        if (auto r = as<gfx::Rect>(v))
            return bounds = *r, true;
        return false;
    }
    if (k == "bounds.origin") {
        if (auto pt = as<gfx::Point>(v))
            return bounds.origin = *pt, true;
        return false;
    }
    if (k == "bounds.origin.x")
        return setDouble(bounds.origin.x);
    if (k == "bounds.origin.y")
        return setDouble(bounds.origin.y);
    if (k == "bounds.size") {
        if (auto s = as<gfx::Size>(v))
            return bounds.size = *s, true;
        return false;
    }
    if (k == "bounds.size.width")
        return setDouble(bounds.size.width);
    if (k == "bounds.size.height")
        return setDouble(bounds.size.height);
    if (k == "position") {
        if (auto pt = as<gfx::Point>(v))
            return position = *pt, true;
        return false;
    }
    if (k == "position.x")
        return setDouble(position.x);
    if (k == "position.y")
        return setDouble(position.y);
    if (k == "anchorPoint") {
        if (auto pt = as<gfx::Point>(v))
            return anchorPoint = *pt, true;
        return false;
    }
    if (k == "transform") {
        if (auto t = as<gfx::AffineTransform>(v))
            return transform = *t, true;
        return false;
    }
    // A component path rewrites the whole matrix: split it, change one part, rebuild. Any shear in
    // the old transform is dropped on a successful write. An unknown transform.* path leaves ok
    // false and the matrix untouched.
    if (k.starts_with("transform.")) {
        Parts p = parts(transform);
        bool ok = false;
        if (k == "transform.rotation" || k == "transform.rotation.z")
            ok = setDouble(p.angle);
        else if (k == "transform.scale") {
            ok = setDouble(p.sx);
            // Sets a uniform scale, so sy follows sx. If the value was not a double, ok stays
            // false and the changed copy is thrown away.
            p.sy = p.sx;
        } else if (k == "transform.scale.x")
            ok = setDouble(p.sx);
        else if (k == "transform.scale.y")
            ok = setDouble(p.sy);
        else if (k == "transform.translation.x")
            ok = setDouble(p.tx);
        else if (k == "transform.translation.y")
            ok = setDouble(p.ty);
        else if (k == "transform.translation") {
            if (auto pt = as<gfx::Point>(v)) {
                p.tx = pt->x;
                p.ty = pt->y;
                ok = true;
            }
        }
        if (ok)
            transform = build(p);
        return ok;
    }
    if (k == "opacity")
        return setDouble(opacity);
    if (k == "backgroundColor") {
        if (auto c = as<gfx::Color>(v))
            return backgroundColor = *c, true;
        return false;
    }
    if (k == "cornerRadius")
        return setDouble(cornerRadius);
    if (k == "borderWidth")
        return setDouble(borderWidth);
    if (k == "borderColor") {
        if (auto c = as<gfx::Color>(v))
            return borderColor = *c, true;
        return false;
    }
    if (k == "shadowColor") {
        if (auto c = as<gfx::Color>(v))
            return shadowColor = *c, true;
        return false;
    }
    if (k == "shadowOpacity")
        return setDouble(shadowOpacity);
    if (k == "shadowRadius")
        return setDouble(shadowRadius);
    if (k == "shadowOffset") {
        if (auto s = as<gfx::Size>(v))
            return shadowOffset = *s, true;
        return false;
    }
    return false;
}

}
