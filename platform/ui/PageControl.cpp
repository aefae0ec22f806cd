/*
 * Draws a centred row of page dots and turns taps into one-page steps. Each setter clamps or
 * compares its value and asks for a redraw only when something changed. When hidesForSinglePage
 * applies to zero or one page, drawing and hit testing are both skipped. touchesEnded stores the
 * step through setCurrentPage before calling the value-changed handler.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

namespace ui {

std::shared_ptr<PageControl> PageControl::create(const gfx::Rect& frame) { return make<PageControl>(frame); }

void PageControl::setNumberOfPages(int n)
{
    n = std::max(0, n);
    if (n == m_numberOfPages)
        return;
    m_numberOfPages = n;
    // Shrinking the page count pulls the current page back into range; with zero pages the range
    // collapses to 0 … 0.
    m_currentPage = std::clamp(m_currentPage, 0, std::max(0, n - 1));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page)
{
    page = std::clamp(page, 0, std::max(0, m_numberOfPages - 1));
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool v)
{
    if (v == m_hidesForSinglePage)
        return;
    m_hidesForSinglePage = v;
    setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(const gfx::Color& c)
{
    if (c == m_pageColor)
        return;
    m_pageColor = c;
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(const gfx::Color& c)
{
    if (c == m_currentColor)
        return;
    m_currentColor = c;
    setNeedsDisplay();
}

gfx::Size PageControl::sizeForNumberOfPages(int n)
{
    // Example: 3 pages give 3 × 7 + 2 × 9 = 39 points wide.
    double width = n > 0 ? n * DotDiameter + (n - 1) * DotSpacing : 0;
    return { width, 37 };
}

gfx::Rect PageControl::dotRect(int page) const
{
    gfx::Rect b = bounds();
    double width = sizeForNumberOfPages(m_numberOfPages).width;
    // Dots start half the row's width left of the bounds centre and step 16 points each, diameter
    // plus spacing.
    double x = b.midX() - width / 2 + page * (DotDiameter + DotSpacing);
    return { x, b.midY() - DotDiameter / 2, DotDiameter, DotDiameter };
}

void PageControl::drawRect(gfx::Painter& painter, const gfx::Rect&)
{
    if (isSuppressed())
        return;
    for (int i = 0; i < m_numberOfPages; ++i) {
        painter.setFillColor(i == m_currentPage ? m_currentColor : m_pageColor);
        painter.fillEllipse(dotRect(i));
    }
}

std::shared_ptr<View> PageControl::hitTest(gfx::Point p, const Event* event)
{
    if (isSuppressed())
        return nullptr;
    return View::hitTest(p, event);
}

void PageControl::touchesEnded(const TouchSet& touches, const Event&)
{
    if (touches.empty() || m_numberOfPages <= 0)
        return;
    auto self = std::static_pointer_cast<PageControl>(sharedView());
    gfx::Point p = touches.front()->locationInView(self);
    if (!bounds().contains(p))
        return;
    // A tap left of centre steps back; a tap at the centre or right of it steps forward. On the
    // first or last page the clamp leaves the page unchanged, so the handler is not called.
    int page = m_currentPage + (p.x < bounds().midX() ? -1 : 1);
    page = std::clamp(page, 0, m_numberOfPages - 1);
    if (page == m_currentPage)
        return;
    setCurrentPage(page);
    if (m_valueChanged)
        m_valueChanged(page);
}

}
