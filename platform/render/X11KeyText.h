#pragma once

#include <optional>
#include <string>

struct SDL_SysWMmsg;

namespace render {

// What the key press in an X11 window-system message types in the keyboard layout the X server
// has: the key's keysym under the event's modifiers and layout group as XLookupString finds it
// (Shift, Caps Lock, AltGr and the layout's other levels, the active group; Xlib follows the
// server's keymap as it changes), as UTF-8. Empty for a key that types no character (a dead key,
// an arrow, Return, Tab) and for a key pressed with Control, Alt (Mod1) or the system key (Mod4)
// held. Nothing for a message that is not an X11 key press.
std::optional<std::string> x11KeyPressText(const SDL_SysWMmsg&);

}
