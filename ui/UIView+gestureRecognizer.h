#pragma once

#include "platform/ui/View.h"

#include <memory>

// Removes every gesture recognizer attached to the view.
void removeAllGestureRecognizer(const std::shared_ptr<ui::View>&);
