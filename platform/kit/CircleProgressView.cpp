/*
 * Draws a spinner arc and turns it through the ui::detail spin helpers, keyed by SpinAnimationKey.
 * Each appearance setter returns early on an unchanged value and otherwise asks for a redraw.
 * startAnimating and stopAnimating act only when m_animating changes, so repeated calls do
 * nothing.
 */
#include "platform/kit/CircleProgressView.h"

#include "platform/gfx/Path.h"
#include "platform/ui/detail/Spin.h"

#include <numbers>

namespace kit {

std::shared_ptr<CircleProgressView> CircleProgressView::create(const gfx::Rect& frame)
{
    return ui::View::make<CircleProgressView>(frame);
}

void CircleProgressView::setRadius(double radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    setNeedsDisplay();
}

void CircleProgressView::setColor(const gfx::Color& color)
{
    if (m_color == color)
        return;
    m_color = color;
    setNeedsDisplay();
}

void CircleProgressView::setLineWidth(double width)
{
    if (m_lineWidth == width)
        return;
    m_lineWidth = width;
    setNeedsDisplay();
}

void CircleProgressView::setPeriod(double seconds)
{
    // A non-positive period is ignored and the old one kept. While spinning, addSpin is called so
    // the running spin gets the new period; a stopped view picks it up at the next startAnimating,
    // which passes m_period.
    if (m_period == seconds || seconds <= 0)
        return;
    m_period = seconds;
    if (m_animating)
        addSpin();
}

void CircleProgressView::setHidesWhenStopped(bool hides)
{
    if (m_hidesWhenStopped == hides)
        return;
    m_hidesWhenStopped = hides;
    // While animating the view stays visible; the flag then takes effect through stopAnimating,
    // which hands it to stopSpinning.
    if (!m_animating)
        setHidden(hides);
}

void CircleProgressView::addSpin() { ui::detail::addSpin(*this, SpinAnimationKey, m_period); }

void CircleProgressView::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    ui::detail::startSpinning(*this, SpinAnimationKey, m_period);
}

void CircleProgressView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    ui::detail::stopSpinning(*this, SpinAnimationKey, m_hidesWhenStopped);
}

gfx::Size CircleProgressView::sizeThatFits(gfx::Size) const
{
    // Half the line width lies outside the radius on each side, so with the defaults the side is 2
    // * 15 + 2 = 32; the proposed size is ignored.
    double side = 2 * m_radius + m_lineWidth;
    return { side, side };
}

void CircleProgressView::drawRect(gfx::Painter& painter, const gfx::Rect&)
{
    auto area = bounds();
    gfx::Point centre { area.x() + area.width() / 2, area.y() + area.height() / 2 };
    gfx::Path arc;
    arc.addArc(centre, m_radius, -std::numbers::pi / 2, std::numbers::pi, true);
    painter.setStrokeColor(m_color);
    painter.setLineWidth(m_lineWidth);
    painter.setLineCap(gfx::LineCap::Round);
    painter.stroke(arc);
}

}
