#pragma once

#include "platform/ui/Event.h"

#include <memory>

namespace ui::detail {

// Gives the touch to the gesture recognizers of its view and the view's superviews (chosen when
// the touch begins). Returns whether the view should still receive the touch callback; when a
// recognizer has just taken the touch over, the view has already been sent touchesCancelled.
bool routeTouchToGestureRecognizers(const std::shared_ptr<Touch>&, const Event&);

}
