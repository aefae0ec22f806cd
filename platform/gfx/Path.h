#pragma once

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"

#include <cairo.h>
#include <vector>

namespace gfx {

enum class FillRule { NonZero, EvenOdd };

// Which corners a rounded rectangle rounds (combine with |).
enum RectCorner : unsigned {
    RectCornerTopLeft = 1,
    RectCornerTopRight = 2,
    RectCornerBottomLeft = 4,
    RectCornerBottomRight = 8,
    RectCornerAll = 15,
};

// A shape made of subpaths of lines and cubic curves, in points. Arcs, ellipses and rounded
// corners are stored as curves, so a transformed path stays exact.
class Path {
public:
    enum class Op { Move, Line, Curve, Close };
    struct Element {
        Op op;
        Point points[3];
    };

    static Path rect(const Rect&);
    // Corners not named keep square; the radius is limited to half the shorter side.
    static Path roundedRect(const Rect&, double radius, unsigned corners = RectCornerAll);
    static Path ellipse(const Rect&);
    static Path line(Point from, Point to);

    void moveTo(Point);
    // Without a current point, a line or curve starts a new subpath at its end.
    void lineTo(Point);
    void curveTo(Point control1, Point control2, Point end);
    void quadCurveTo(Point control, Point end);
    // Angles in radians from the positive x axis; clockwise as seen on screen (y down). With a
    // current point, a straight line joins it to the arc's start.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void close();
    void addRect(const Rect&);
    void addRoundedRect(const Rect&, double radius, unsigned corners = RectCornerAll);
    void addEllipse(const Rect&);
    void append(const Path&);

    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<Element>& elements() const { return m_elements; }
    // The box around the drawn shape (curves' control points not included); null when empty.
    Rect bounds() const;
    bool contains(Point, FillRule = FillRule::NonZero) const;
    Path transformed(const AffineTransform&) const;

    // Replaces the cairo context's current path with this one.
    void addToCairo(cairo_t*) const;

private:
    std::vector<Element> m_elements;
    bool m_hasCurrentPoint { false };
    Point m_current;
    Point m_subpathStart;
};

}
