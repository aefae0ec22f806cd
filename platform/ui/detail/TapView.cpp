/*
 * A view that runs its tap action when a touch ends inside it.
 */
#include "platform/ui/detail/TapView.h"

#include "platform/ui/Touch.h"

namespace ui::detail {

std::shared_ptr<TapView> TapView::create(const gfx::Rect& frame, std::function<void()> onTap)
{
    auto view = View::make<TapView>(frame);
    view->m_onTap = std::move(onTap);
    return view;
}

void TapView::touchesEnded(const TouchSet& touches, const Event&)
{
    if (touches.empty() || !m_onTap)
        return;
    auto self = sharedView();
    if (!pointInside(touches.front()->locationInView(self)))
        return;
    // Copied first, so the action can replace itself through setOnTap while it is running.
    auto tap = m_onTap;
    tap();
}

}
