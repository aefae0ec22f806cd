/*
 * Builds vector paths as a list of move, line, cubic-curve and close elements, tracking the
 * current point and the start of the current subpath so that each builder can connect to what came
 * before. Arcs, rounded rectangles, ellipses and quadratic curves are all reduced to cubic curves.
 * addToCairo replays the elements into a context. Bounds and hit tests replay them into a
 * per-thread scratch context and clear it afterwards.
 */
#include "platform/gfx/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gfx {

namespace {

// The fraction of the radius at which the control points of each quarter-circle curve sit, used by
// addEllipse and, through 1 − kappa, by addRoundedRect.
constexpr double kappa = 0.5522847498307936;

// A 1 x 1 A8 context used only for geometry queries. Its identity transform leaves results in path
// coordinates.
cairo_t* scratchContext()
{
    struct Scratch {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cr = cairo_create(surface);
        ~Scratch()
        {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    };
    // Being thread_local, each thread has its own context, and it is released when the thread
    // ends. Callers must clear the path after use.
    thread_local Scratch scratch;
    return scratch.cr;
}

}

Path Path::rect(const Rect& r)
{
    Path p;
    p.addRect(r);
    return p;
}

Path Path::roundedRect(const Rect& r, double radius, unsigned corners)
{
    Path p;
    p.addRoundedRect(r, radius, corners);
    return p;
}

Path Path::ellipse(const Rect& r)
{
    Path p;
    p.addEllipse(r);
    return p;
}

Path Path::line(Point from, Point to)
{
    Path p;
    p.moveTo(from);
    p.lineTo(to);
    return p;
}

void Path::moveTo(Point p)
{
    m_elements.push_back({ Op::Move, { p } });
    m_hasCurrentPoint = true;
    m_current = m_subpathStart = p;
}

void Path::lineTo(Point p)
{
    // Without a current point, a line starts a new subpath at its end point instead of being
    // dropped.
    if (!m_hasCurrentPoint) {
        moveTo(p);
        return;
    }
    m_elements.push_back({ Op::Line, { p } });
    m_current = p;
}

void Path::curveTo(Point c1, Point c2, Point end)
{
    // Without a current point, the curve starts from its first control point.
    if (!m_hasCurrentPoint)
        moveTo(c1);
    m_elements.push_back({ Op::Curve, { c1, c2, end } });
    m_current = end;
}

void Path::quadCurveTo(Point c, Point end)
{
    if (!m_hasCurrentPoint)
        moveTo(c);
    Point p0 = m_current;
    // Quadratic to cubic: each cubic control point lies 2/3 of the way from an end point toward c.
    // Example: p0 (0,0), c (3,3), end (6,0) give c1 (2,2) and c2 (4,2).
    Point c1 { p0.x + 2.0 / 3.0 * (c.x - p0.x), p0.y + 2.0 / 3.0 * (c.y - p0.y) };
    Point c2 { end.x + 2.0 / 3.0 * (c.x - end.x), end.y + 2.0 / 3.0 * (c.y - end.y) };
    curveTo(c1, c2, end);
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    const double twoPi = 2 * std::numbers::pi;
    // Clockwise arcs get a sweep in [0, 2π], counter-clockwise ones in [−2π, 0]. Larger sweeps are
    // capped at a full turn, and smaller ones wrap by fmod. Example: from 0 to −π/2 clockwise,
    // fmod gives −π/2, which becomes 3π/2.
    double sweep = endAngle - startAngle;
    if (clockwise) {
        if (sweep >= twoPi) {
            sweep = twoPi;
        } else {
            sweep = std::fmod(sweep, twoPi);
            if (sweep < 0)
                sweep += twoPi;
        }
    } else {
        if (sweep <= -twoPi) {
            sweep = -twoPi;
        } else {
            sweep = std::fmod(sweep, twoPi);
            if (sweep > 0)
                sweep -= twoPi;
        }
    }
    Point start { center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle) };
    if (m_hasCurrentPoint)
        lineTo(start);
    else
        moveTo(start);
    // At most a quarter turn per cubic segment. The 1e-9 keeps an exact π/2 at one segment instead
    // of two. A zero sweep still emits one degenerate curve at the start point.
    int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = sweep / segments;
    // The handle length for a circular arc of `step` radians, applied along each end's tangent. A
    // 0 step gives 0.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = startAngle;
    for (int i = 0; i < segments; ++i) {
        double b = a + step;
        Point p0 { center.x + radius * std::cos(a), center.y + radius * std::sin(a) };
        Point p3 { center.x + radius * std::cos(b), center.y + radius * std::sin(b) };
        Point c1 { p0.x - k * radius * std::sin(a), p0.y + k * radius * std::cos(a) };
        Point c2 { p3.x + k * radius * std::sin(b), p3.y - k * radius * std::cos(b) };
        curveTo(c1, c2, p3);
        a = b;
    }
}

void Path::close()
{
    // Close without a current point is ignored. After a close, the current point returns to the
    // subpath start, and m_hasCurrentPoint stays true.
    if (!m_hasCurrentPoint)
        return;
    m_elements.push_back({ Op::Close, {} });
    m_current = m_subpathStart;
}

void Path::addRect(const Rect& r0)
{
    Rect r = r0.standardized();
    moveTo({ r.minX(), r.minY() });
    lineTo({ r.maxX(), r.minY() });
    lineTo({ r.maxX(), r.maxY() });
    lineTo({ r.minX(), r.maxY() });
    close();
}

void Path::addRoundedRect(const Rect& r0, double radius, unsigned corners)
{
    Rect r = r0.standardized();
    // The radius is limited to half the shorter side, so opposite corners never overlap. A 0
    // radius or an empty corner mask gives a plain rectangle.
    double rad = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (rad <= 0 || (corners & RectCornerAll) == 0) {
        addRect(r);
        return;
    }
    auto radiusOf = [&](unsigned corner) { return (corners & corner) ? rad : 0.0; };
    double tl = radiusOf(RectCornerTopLeft), tr = radiusOf(RectCornerTopRight);
    double br = radiusOf(RectCornerBottomRight), bl = radiusOf(RectCornerBottomLeft);
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    // Control points lie (1 − kappa) × r from the corner, which is kappa × r from each arc end.
    // For r = 10 that is about 5.52 along each tangent.
    double k = 1 - kappa;
    moveTo({ x0 + tl, y0 });
    lineTo({ x1 - tr, y0 });
    if (tr > 0)
        curveTo({ x1 - tr * k, y0 }, { x1, y0 + tr * k }, { x1, y0 + tr });
    lineTo({ x1, y1 - br });
    if (br > 0)
        curveTo({ x1, y1 - br * k }, { x1 - br * k, y1 }, { x1 - br, y1 });
    lineTo({ x0 + bl, y1 });
    if (bl > 0)
        curveTo({ x0 + bl * k, y1 }, { x0, y1 - bl * k }, { x0, y1 - bl });
    lineTo({ x0, y0 + tl });
    if (tl > 0)
        curveTo({ x0, y0 + tl * k }, { x0 + tl * k, y0 }, { x0 + tl, y0 });
    close();
}

void Path::addEllipse(const Rect& r0)
{
    Rect r = r0.standardized();
    double rx = r.width() / 2, ry = r.height() / 2, cx = r.midX(), cy = r.midY();
    double ox = rx * kappa, oy = ry * kappa;
    // The ellipse starts at the rightmost point and passes through the point at cy + ry first, in
    // four quarter curves.
    moveTo({ cx + rx, cy });
    curveTo({ cx + rx, cy + oy }, { cx + ox, cy + ry }, { cx, cy + ry });
    curveTo({ cx - ox, cy + ry }, { cx - rx, cy + oy }, { cx - rx, cy });
    curveTo({ cx - rx, cy - oy }, { cx - ox, cy - ry }, { cx, cy - ry });
    curveTo({ cx + ox, cy - ry }, { cx + rx, cy - oy }, { cx + rx, cy });
    close();
}

void Path::append(const Path& other)
{
    // Elements are replayed through the builders, so this path's current point and subpath start
    // stay correct. A Line with no current point here becomes a Move.
    for (auto& e : other.m_elements) {
        switch (e.op) {
        case Op::Move: moveTo(e.points[0]); break;
        case Op::Line: lineTo(e.points[0]); break;
        case Op::Curve: curveTo(e.points[0], e.points[1], e.points[2]); break;
        case Op::Close: close(); break;
        }
    }
}

void Path::addToCairo(cairo_t* cr) const
{
    // Any path already in the context is discarded first, so the context holds only this path.
    cairo_new_path(cr);
    for (auto& e : m_elements) {
        switch (e.op) {
        case Op::Move: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
        case Op::Line: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
        case Op::Curve:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case Op::Close: cairo_close_path(cr); break;
        }
    }
}

Rect Path::bounds() const
{
    // An empty path has no extents and returns Rect::null() instead of querying cairo.
    if (m_elements.empty())
        return Rect::null();
    cairo_t* cr = scratchContext();
    addToCairo(cr);
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    // Cleared so the shared scratch context does not carry this path into the next query.
    cairo_new_path(cr);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Path::contains(Point p, FillRule rule) const
{
    cairo_t* cr = scratchContext();
    addToCairo(cr);
    cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    bool inside = cairo_in_fill(cr, p.x, p.y);
    cairo_new_path(cr);
    return inside;
}

Path Path::transformed(const AffineTransform& t) const
{
    Path result = *this;
    for (auto& e : result.m_elements)
        for (auto& pt : e.points)
            pt = t.apply(pt);
    // Affine maps keep cubic curves as curves, so mapping every point, including control points,
    // is exact. The tracked points move too, so later builders continue from the transformed
    // position.
    result.m_current = t.apply(m_current);
    result.m_subpathStart = t.apply(m_subpathStart);
    return result;
}

}
