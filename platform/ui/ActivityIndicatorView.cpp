/*
 * Draws a spinner of twelve spokes sized by its style and turns it through the shared spin helpers
 * under one animation key. m_animating records whether startAnimating ran without a matching stop.
 * Hiding follows it through m_hidesWhenStopped, and didMoveToWindow adds the spin again when the
 * view is animating but its layer has lost the animation.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/ui/detail/Spin.h"

#include <cmath>
#include <numbers>

namespace ui {

namespace {

gfx::Color styleColor(ActivityIndicatorView::Style style)
{
    // Only Gray gets gray; White and WhiteLarge both draw white.
    return style == ActivityIndicatorView::Style::Gray ? gfx::Color::gray() : gfx::Color::white();
}

double styleSide(ActivityIndicatorView::Style style) { return style == ActivityIndicatorView::Style::WhiteLarge ? 37 : 20; }

}

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(Style style)
{
    double side = styleSide(style);
    return make<ActivityIndicatorView>({ 0, 0, side, side }, style);
}

ActivityIndicatorView::ActivityIndicatorView(Style style) : m_style(style), m_color(styleColor(style)) { }

void ActivityIndicatorView::didCreate() { setHidden(m_hidesWhenStopped && !m_animating); }

void ActivityIndicatorView::setActivityIndicatorViewStyle(Style style)
{
    if (style == m_style)
        return;
    m_style = style;
    m_color = styleColor(style);
    double side = styleSide(style);
    setBounds({ 0, 0, side, side });
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(const gfx::Color& color)
{
    if (color == m_color)
        return;
    m_color = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool v)
{
    if (v == m_hidesWhenStopped)
        return;
    m_hidesWhenStopped = v;
    // While animating, the new flag takes effect only at the next stopAnimating, which passes it
    // to stopSpinning.
    if (!m_animating)
        setHidden(v);
}

void ActivityIndicatorView::addSpin() { detail::addSpin(*this, SpinAnimationKey, 1.0); }

void ActivityIndicatorView::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    detail::startSpinning(*this, SpinAnimationKey, 1.0);
}

void ActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    detail::stopSpinning(*this, SpinAnimationKey, m_hidesWhenStopped);
}

void ActivityIndicatorView::didMoveToWindow()
{
    // A spinner put back on screen keeps turning.
    if (m_animating && !layer()->animationForKey(SpinAnimationKey))
        addSpin();
}

gfx::Size ActivityIndicatorView::sizeThatFits(gfx::Size) const
{
    double side = styleSide(m_style);
    return { side, side };
}

void ActivityIndicatorView::drawRect(gfx::Painter& painter, const gfx::Rect&)
{
    gfx::Rect b = bounds();
    double radius = std::min(b.width(), b.height()) / 2;
    // For a 20-point view the radius is 10, so each spoke runs from 4.5 to 9 points out and is 1.8
    // points wide.
    double inner = radius * 0.45;
    painter.setLineWidth(radius * 0.18);
    painter.setLineCap(gfx::LineCap::Round);
    for (int i = 0; i < 12; ++i) {
        // Spoke 0 sits at −π/2, and each step adds π/6, so the twelve spokes go once round the
        // circle.
        double angle = i * std::numbers::pi / 6 - std::numbers::pi / 2;
        gfx::Point c = b.center();
        gfx::Point from { c.x + std::cos(angle) * inner, c.y + std::sin(angle) * inner };
        gfx::Point to { c.x + std::cos(angle) * (radius - radius * 0.1), c.y + std::sin(angle) * (radius - radius * 0.1) };
        // Alpha rises with i, from 0.25 + 0.75/12 ≈ 0.31 of the colour's alpha for spoke 0 to the
        // full alpha for spoke 11.
        painter.setStrokeColor(m_color.withAlpha(m_color.alpha * (0.25 + 0.75 * (i + 1) / 12.0)));
        painter.stroke(gfx::Path::line(from, to));
    }
}

}
