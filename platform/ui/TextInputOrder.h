#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {

// The text inputs of a screen (text fields and text views that could become first responder
// now: in a window, shown, taking touches), in reading order: top to bottom, then left to
// right, by their frames in the window. The screen is the view of the nearest controller
// around the input (or its window).
std::vector<std::shared_ptr<View>> textInputsInOrder(const View& screen);
// The view whose text inputs go together with `input`.
std::shared_ptr<View> screenViewOf(const View& input);
// The text input after `from` on its screen; null when `from` is the last.
std::shared_ptr<View> nextTextInput(const View& from);
// Whether the view is a text field or a text view.
bool isTextInput(const View&);

}
