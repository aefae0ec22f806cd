#pragma once

#include "platform/ui/View.h"

#include <memory>

// The view that hosts the on-screen keyboard while one is shown, else null. Windows are looked
// through from the last to the first for it (their direct subviews in order); on this platform
// the keyboard's host view is usually in no window, and then it is answered as it stands.
std::shared_ptr<ui::View> keyboardView();
