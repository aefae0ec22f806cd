/*
 * Records one touch's window location, its location before the last move, its time and its tap
 * count, and converts those points into any view's bounds space through the window.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/Window.h"

namespace ui {

std::shared_ptr<Touch> Touch::create(std::shared_ptr<Window> window, std::shared_ptr<View> view, gfx::Point location,
    int tapCount, double timestamp)
{
    std::shared_ptr<Touch> t(new Touch());
    t->m_window = window;
    t->m_view = view;
    // Previous starts equal to the location, so a touch that has not moved reports no movement.
    t->m_location = t->m_previous = location;
    t->m_tapCount = tapCount;
    t->m_timestamp = timestamp;
    return t;
}

void Touch::moveTo(gfx::Point location, double timestamp)
{
    m_previous = m_location;
    m_location = location;
    m_timestamp = timestamp;
}

gfx::Point Touch::locationInView(const std::shared_ptr<View>& view) const
{
    auto w = window();
    // With no view, or once the window is gone, the window-space point is returned unconverted.
    if (!view || !w)
        return m_location;
    return view->convertPointFromView(m_location, w);
}

gfx::Point Touch::previousLocationInView(const std::shared_ptr<View>& view) const
{
    auto w = window();
    if (!view || !w)
        return m_previous;
    return view->convertPointFromView(m_previous, w);
}

}
