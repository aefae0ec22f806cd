#pragma once

namespace gfx {

// Distances inward from each edge of a rectangle, in points.
struct EdgeInsets {
    double top { 0 };
    double left { 0 };
    double bottom { 0 };
    double right { 0 };

    bool operator==(const EdgeInsets&) const = default;
    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    double horizontal() const { return left + right; }
    double vertical() const { return top + bottom; }
};

}
