/*
 * Geometry for rectangles that may have negative sizes or be null. Most operations work on the
 * standardized form, so the result has a positive size. Set operations and insets produce the null
 * rectangle when nothing is left. The null rectangle is recognised by its infinite origin, and
 * callers test it before reading edges.
 */
#include "platform/gfx/Rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gfx {

// The size is zero, but isNull looks only at the origin, so any rectangle with an infinite x or y
// counts as null.
Rect Rect::null()
{
    double inf = std::numeric_limits<double>::infinity();
    return Rect(inf, inf, 0, 0);
}

bool Rect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

// Example: Rect(10, 0, -4, 5) becomes origin (6, 0) with width 4.
Rect Rect::standardized() const
{
    Rect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

double Rect::minX() const { return standardized().origin.x; }
double Rect::minY() const { return standardized().origin.y; }
// The max edges add the absolute size to the standardized min, so Rect(10, 0, -4, 5) gives minX 6
// and maxX 10.
double Rect::maxX() const { return minX() + std::abs(size.width); }
double Rect::maxY() const { return minY() + std::abs(size.height); }
double Rect::midX() const { return minX() + std::abs(size.width) / 2; }
double Rect::midY() const { return minY() + std::abs(size.height) / 2; }

Rect Rect::insetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Insetting past the middle gives null: a width of 10 with dx 6 leaves -2.
    if (r.size.width < 0 || r.size.height < 0)
        return null();
    return r;
}

Rect Rect::inset(const EdgeInsets& e) const
{
    Rect r = standardized();
    return Rect(r.origin.x + e.left, r.origin.y + e.top, r.size.width - e.left - e.right,
        r.size.height - e.top - e.bottom);
}

Rect Rect::offsetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

Rect Rect::unionWith(const Rect& o) const
{
    // Null is the identity for union, so the other rectangle is returned standardized.
    if (isNull())
        return o.standardized();
    if (o.isNull())
        return standardized();
    double x0 = std::min(minX(), o.minX());
    double y0 = std::min(minY(), o.minY());
    double x1 = std::max(maxX(), o.maxX());
    double y1 = std::max(maxY(), o.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::intersection(const Rect& o) const
{
    if (isNull() || o.isNull())
        return null();
    double x0 = std::max(minX(), o.minX());
    double y0 = std::max(minY(), o.minY());
    double x1 = std::min(maxX(), o.maxX());
    double y1 = std::min(maxY(), o.maxY());
    // Rectangles that only touch give a zero-width overlap, not null; intersects then answers
    // false through isEmpty.
    if (x1 < x0 || y1 < y0)
        return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::intersects(const Rect& o) const
{
    Rect i = intersection(o);
    return !i.isNull() && !i.isEmpty();
}

bool Rect::contains(const Point& p) const
{
    if (isNull())
        return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& o) const
{
    if (isNull() || o.isNull())
        return false;
    return o.minX() >= minX() && o.maxX() <= maxX() && o.minY() >= minY() && o.maxY() <= maxY();
}

Rect Rect::integral() const
{
    if (isNull())
        return *this;
    // Example: (0.5, 1.2, 2, 1) floors to (0, 1) and ceils to (3, 3), giving (0, 1, 3, 2).
    double x0 = std::floor(minX());
    double y0 = std::floor(minY());
    double x1 = std::ceil(maxX());
    double y1 = std::ceil(maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}
