/*
 * Draws a path with an optional fill and stroke. Each style setter stores its value and asks for a
 * redraw, and drawContents paints from those stored values.
 */
#include "platform/ui/ShapeLayer.h"

namespace ui {

std::shared_ptr<ShapeLayer> ShapeLayer::create() { return std::shared_ptr<ShapeLayer>(new ShapeLayer()); }

void ShapeLayer::setPath(gfx::Path path)
{
    // Assigned without comparing, so every call redraws, even with an equal path.
    m_path = std::move(path);
    setNeedsDisplay();
}

void ShapeLayer::setFillColor(std::optional<gfx::Color> c)
{
    // An equal value returns early, so setting the same value again causes no redraw.
    if (c == m_fillColor)
        return;
    m_fillColor = c;
    setNeedsDisplay();
}

void ShapeLayer::setStrokeColor(std::optional<gfx::Color> c)
{
    if (c == m_strokeColor)
        return;
    m_strokeColor = c;
    setNeedsDisplay();
}

void ShapeLayer::setLineWidth(double w)
{
    if (w == m_lineWidth)
        return;
    m_lineWidth = w;
    setNeedsDisplay();
}

void ShapeLayer::setLineDashPattern(std::vector<double> dash)
{
    if (dash == m_dash)
        return;
    m_dash = std::move(dash);
    setNeedsDisplay();
}

void ShapeLayer::setLineDashPhase(double phase)
{
    if (phase == m_dashPhase)
        return;
    m_dashPhase = phase;
    setNeedsDisplay();
}

void ShapeLayer::setFillRule(gfx::FillRule rule)
{
    if (rule == m_fillRule)
        return;
    m_fillRule = rule;
    setNeedsDisplay();
}

void ShapeLayer::setLineCap(gfx::LineCap cap)
{
    if (cap == m_lineCap)
        return;
    m_lineCap = cap;
    setNeedsDisplay();
}

void ShapeLayer::drawContents(gfx::Painter& p, const LayerState&) const
{
    // The fill is painted before the stroke so the stroke lies on top; a fill that is nullopt or
    // fully transparent is skipped.
    if (m_path.isEmpty())
        return;
    if (m_fillColor && m_fillColor->alpha > 0) {
        p.setFillColor(*m_fillColor);
        p.fill(m_path, m_fillRule);
    }
    // A stroke needs a color with nonzero alpha and a positive width; the stroke color starts as
    // nullopt, so by default only the fill is drawn.
    if (m_strokeColor && m_strokeColor->alpha > 0 && m_lineWidth > 0) {
        p.setStrokeColor(*m_strokeColor);
        p.setLineWidth(m_lineWidth);
        p.setLineCap(m_lineCap);
        p.setLineDash(m_dash, m_dashPhase);
        p.stroke(m_path);
    }
}

}
