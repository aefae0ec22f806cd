#pragma once

#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Size.h"

namespace gfx {

// An origin and a size in points. Operations read a rectangle with a negative width or height
// as its standardized form (origin moved so that the size is positive); the null
// rectangle (infinite origin) is what an empty intersection gives.
struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) { }
    Rect(double x, double y, double w, double h) : origin { x, y }, size { w, h } { }

    static Rect null();

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }

    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    Point center() const { return { midX(), midY() }; }

    bool isNull() const;
    // True for the null rectangle and for a zero width or height.
    bool isEmpty() const;

    Rect standardized() const;
    // Each edge moved inward by dx / dy (outward when negative).
    Rect insetBy(double dx, double dy) const;
    Rect inset(const EdgeInsets&) const;
    Rect offsetBy(double dx, double dy) const;
    Rect unionWith(const Rect&) const;
    // The overlap, or the null rectangle when they do not meet.
    Rect intersection(const Rect&) const;
    bool intersects(const Rect&) const;
    // A point on the minimum edges is inside, one on the maximum edges is not.
    bool contains(const Point&) const;
    bool contains(const Rect&) const;
    // The smallest rectangle with whole-number edges that holds this one.
    Rect integral() const;

    bool operator==(const Rect&) const = default;
};

}
