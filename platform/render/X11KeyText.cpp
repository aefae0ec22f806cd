#include "platform/render/X11KeyText.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#include <xkbcommon/xkbcommon.h>
#endif

namespace render {

std::optional<std::string> x11KeyPressText(const SDL_SysWMmsg& message)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != KeyPress)
        return std::nullopt;
    // Shortcuts type nothing.
    XKeyEvent key = message.msg.x11.event.xkey;
    if (key.state & (ControlMask | Mod1Mask | Mod4Mask))
        return std::string();
    // The string XLookupString fills is Latin-1; the keysym says which character it is.
    KeySym sym = NoSymbol;
    char latin1[32];
    XLookupString(&key, latin1, sizeof latin1, &sym, nullptr);
    char utf8[8] = {};
    if (sym == NoSymbol || xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(sym), utf8, sizeof utf8) <= 0)
        return std::string();
    std::string text(utf8);
    // Backspace, Tab, Return, Escape and Delete are keys, not text.
    if (text.size() == 1 && (static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7F))
        return std::string();
    return text;
#else
    (void)message;
    return std::nullopt;
#endif
}

}
