/*
 * A recursive depth-first walk that stops descending at each target. removeAllTargetView runs it
 * on each window with removal as the block, so a target nested inside another target goes with its
 * parent and is never visited.
 */
#include "ui/UIView+Utils.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

void forEachView(const std::shared_ptr<ui::View>& view, const std::function<bool(const ui::View&)>& isTarget,
    const std::function<void(const std::shared_ptr<ui::View>&)>& block)
{
    if (!view)
        return;
    // A copy: the block may remove what it is given.
    auto subviews = view->subviews();
    for (auto& subview : subviews) {
        if (isTarget(*subview))
            block(subview);
        else
            forEachView(subview, isTarget, block);
    }
}

void removeAllTargetView(const std::function<bool(const ui::View&)>& isTarget)
{
    for (auto& window : ui::Application::sharedApplication()->windows())
        forEachView(window, isTarget, [](const std::shared_ptr<ui::View>& v) { v->removeFromSuperview(); });
}
