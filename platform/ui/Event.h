#pragma once

#include "platform/ui/Touch.h"

#include <memory>
#include <vector>

namespace ui {

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// What came with a touch callback: the time and every touch on the screen.
struct Event {
    double timestamp { 0 };
    TouchSet allTouches;
};

// A key that is not text (text arrives through insertText).
struct KeyPress {
    enum class Key { Return, Tab, Escape, Backspace, Delete, Left, Right, Up, Down, Home, End, PageUp, PageDown, Other };
    Key key { Key::Other };
    bool shift { false };
    bool control { false };
    bool alt { false };
};

}
