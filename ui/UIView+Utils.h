#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>

// Visits the view's direct subviews in order: one that is a target is handed to `block` and not
// looked into; any other is searched the same way. The view itself is not tested.
void forEachView(const std::shared_ptr<ui::View>& view, const std::function<bool(const ui::View&)>& isTarget,
    const std::function<void(const std::shared_ptr<ui::View>&)>& block);

// For every window of the application, removes from its superview each target view that
// forEachView finds.
void removeAllTargetView(const std::function<bool(const ui::View&)>& isTarget);

// The targets are the views of class T (or of a subclass).
template<class T>
void forEachView(const std::shared_ptr<ui::View>& view, const std::function<void(const std::shared_ptr<ui::View>&)>& block)
{
    forEachView(view, [](const ui::View& v) { return dynamic_cast<const T*>(&v) != nullptr; }, block);
}

template<class T>
void removeAllTargetView()
{
    removeAllTargetView([](const ui::View& v) { return dynamic_cast<const T*>(&v) != nullptr; });
}
