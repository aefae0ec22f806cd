#include "platform/ui/RefreshControl.h"

#include "platform/gfx/Painter.h"
#include "platform/gfx/Path.h"

#include <algorithm>
#include <numbers>

namespace ui {

std::shared_ptr<RefreshControl> RefreshControl::create(const gfx::Rect& frame)
{
    return View::make<RefreshControl>(frame);
}

RefreshControl::~RefreshControl()
{
    if (m_enabledBinding)
        m_enabledBinding->dispose();
}

void RefreshControl::setTintColor(const gfx::Color& color)
{
    if (color == m_tintColor)
        return;
    m_tintColor = color;
    setNeedsDisplay();
}

void RefreshControl::beginRefreshing()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    setNeedsDisplay();
}

void RefreshControl::endRefreshing()
{
    if (!m_refreshing)
        return;
    m_refreshing = false;
    setNeedsDisplay();
}

void RefreshControl::pullToRefresh()
{
    if (m_refreshing || !isEnabled())
        return;
    auto keepAlive = sharedView();
    beginRefreshing();
    sendActionsForControlEvents(ControlEventValueChanged);
    if (auto execute = m_execute)
        execute();
}

void RefreshControl::bind(std::shared_ptr<void> command, rx::Signal<bool> enabled, std::function<void()> execute)
{
    if (m_enabledBinding)
        m_enabledBinding->dispose();
    m_enabledBinding.reset();
    m_command = std::move(command);
    m_execute = std::move(execute);
    if (!m_command)
        return;
    std::weak_ptr<RefreshControl> weak = std::static_pointer_cast<RefreshControl>(sharedView());
    m_enabledBinding = enabled.subscribeNext([weak](bool value) {
        if (auto self = weak.lock())
            self->setEnabled(value);
    });
}

void RefreshControl::drawRect(gfx::Painter& painter, const gfx::Rect&)
{
    if (!m_refreshing)
        return;
    auto box = bounds();
    double radius = std::max(0.0, std::min(box.width(), box.height()) / 2 - 2);
    gfx::Path arc;
    arc.addArc({ box.x() + box.width() / 2, box.y() + box.height() / 2 }, radius, -std::numbers::pi / 2, std::numbers::pi, true);
    painter.setStrokeColor(m_tintColor);
    painter.setLineWidth(2);
    painter.stroke(arc);
}

}
