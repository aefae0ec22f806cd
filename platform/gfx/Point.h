/*
 * A position in points as a value type, with componentwise addition and subtraction, memberwise
 * equality and straight-line distance.
 */
#pragma once

#include <cmath>

namespace gfx {

// A position in points; y grows downwards.
struct Point {
    double x { 0 };
    double y { 0 };

    Point operator+(const Point& o) const { return { x + o.x, y + o.y }; }
    Point operator-(const Point& o) const { return { x - o.x, y - o.y }; }
    bool operator==(const Point&) const = default;

    double distanceTo(const Point& o) const { return std::hypot(x - o.x, y - o.y); }
};

}
