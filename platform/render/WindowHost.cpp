#include "platform/render/WindowHost.h"

#include "platform/foundation/StringUtils.h"
#include "platform/render/Renderer.h"
#include "platform/render/X11KeyText.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace render {

namespace {

std::string& errorText()
{
    static std::string text;
    return text;
}

ui::KeyPress::Key keyFor(SDL_Keycode key)
{
    using K = ui::KeyPress::Key;
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return K::Return;
    case SDLK_TAB:
        return K::Tab;
    case SDLK_ESCAPE:
        return K::Escape;
    case SDLK_BACKSPACE:
        return K::Backspace;
    case SDLK_DELETE:
        return K::Delete;
    case SDLK_LEFT:
        return K::Left;
    case SDLK_RIGHT:
        return K::Right;
    case SDLK_UP:
        return K::Up;
    case SDLK_DOWN:
        return K::Down;
    case SDLK_HOME:
        return K::Home;
    case SDLK_END:
        return K::End;
    case SDLK_PAGEUP:
        return K::PageUp;
    case SDLK_PAGEDOWN:
        return K::PageDown;
    default:
        return K::Other;
    }
}

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that starts none.
std::size_t sequenceLength(unsigned char c)
{
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0 && c >= 0xC2)
        return 2;
    if ((c & 0xF0) == 0xE0)
        return 3;
    if ((c & 0xF8) == 0xF0 && c <= 0xF4)
        return 4;
    return 0;
}

// Takes the whole characters from the front of `pending`, leaving an unfinished last one there;
// bytes that cannot be part of a character are dropped.
std::string takeWholeCharacters(std::string& pending)
{
    std::string out;
    std::size_t i = 0;
    while (i < pending.size()) {
        std::size_t length = sequenceLength(static_cast<unsigned char>(pending[i]));
        if (length == 0) {
            ++i;
            continue;
        }
        std::size_t have = 1;
        while (have < length && i + have < pending.size() && (static_cast<unsigned char>(pending[i + have]) & 0xC0) == 0x80)
            ++have;
        if (have == length) {
            out.append(pending, i, length);
            i += length;
        } else if (i + have == pending.size()) {
            break; // its end comes with the next event
        } else {
            i += have; // cut short by something else: dropped
        }
    }
    pending.erase(0, i);
    return out;
}

// The capital of a small letter (Latin, Greek, Cyrillic), or 0 for anything else.
char32_t capitalOf(char32_t c)
{
    if (c >= U'a' && c <= U'z')
        return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) // à .. þ, not ÷
        return c - 0x20;
    if (c == 0xFF) // ÿ
        return 0x178;
    if (c == 0x3C2) // final sigma
        return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3C9) // α .. ω
        return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) // а .. я
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) // ѐ .. џ
        return c - 0x50;
    return 0;
}

// What shift makes of the keys of the US layout that type no letter.
char32_t usShifted(SDL_Scancode scancode, char32_t unshifted)
{
    struct Key {
        SDL_Scancode scancode;
        char32_t unshifted;
        char32_t shifted;
    };
    static constexpr Key keys[] = {
        { SDL_SCANCODE_1, '1', '!' }, { SDL_SCANCODE_2, '2', '@' }, { SDL_SCANCODE_3, '3', '#' },
        { SDL_SCANCODE_4, '4', '$' }, { SDL_SCANCODE_5, '5', '%' }, { SDL_SCANCODE_6, '6', '^' },
        { SDL_SCANCODE_7, '7', '&' }, { SDL_SCANCODE_8, '8', '*' }, { SDL_SCANCODE_9, '9', '(' },
        { SDL_SCANCODE_0, '0', ')' }, { SDL_SCANCODE_MINUS, '-', '_' }, { SDL_SCANCODE_EQUALS, '=', '+' },
        { SDL_SCANCODE_LEFTBRACKET, '[', '{' }, { SDL_SCANCODE_RIGHTBRACKET, ']', '}' },
        { SDL_SCANCODE_BACKSLASH, '\\', '|' }, { SDL_SCANCODE_SEMICOLON, ';', ':' },
        { SDL_SCANCODE_APOSTROPHE, '\'', '"' }, { SDL_SCANCODE_GRAVE, '`', '~' }, { SDL_SCANCODE_COMMA, ',', '<' },
        { SDL_SCANCODE_PERIOD, '.', '>' }, { SDL_SCANCODE_SLASH, '/', '?' }, { SDL_SCANCODE_SPACE, ' ', ' ' },
    };
    for (const Key& key : keys)
        if (key.scancode == scancode)
            return key.unshifted == unshifted ? key.shifted : 0;
    return 0;
}

// The character a key types without an input method where the keyboard layout cannot be asked
// (a display server other than X11, SDL's offscreen driver), or nothing. SDL's key code is the
// character the layout puts on the key unshifted (the digits on the number row); shifted keys
// other than letters follow the US layout.
std::string characterForKey(const SDL_Keysym& key)
{
    if (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI | KMOD_MODE))
        return {};
    bool numLock = key.mod & KMOD_NUM;
    switch (key.sym) {
    case SDLK_KP_DIVIDE:
        return "/";
    case SDLK_KP_MULTIPLY:
        return "*";
    case SDLK_KP_MINUS:
        return "-";
    case SDLK_KP_PLUS:
        return "+";
    case SDLK_KP_PERIOD:
        return numLock ? "." : "";
    case SDLK_KP_0:
        return numLock ? "0" : "";
    case SDLK_KP_1:
    case SDLK_KP_2:
    case SDLK_KP_3:
    case SDLK_KP_4:
    case SDLK_KP_5:
    case SDLK_KP_6:
    case SDLK_KP_7:
    case SDLK_KP_8:
    case SDLK_KP_9:
        return numLock ? std::string(1, char('1' + (key.sym - SDLK_KP_1))) : "";
    default:
        break;
    }
    if ((key.sym & SDLK_SCANCODE_MASK) || key.sym < 0x20 || key.sym == 0x7F || key.sym > 0x10FFFF)
        return {};
    char32_t c = char32_t(key.sym);
    bool shift = key.mod & KMOD_SHIFT;
    if (char32_t capital = capitalOf(c)) {
        if (shift != bool(key.mod & KMOD_CAPS))
            c = capital;
    } else if (shift) {
        c = usShifted(key.scancode, c);
        if (!c)
            return {};
    }
    std::string out;
    fnd::appendUtf8(out, c);
    return out;
}

}

std::string WindowHost::lastError() { return errorText(); }

std::shared_ptr<WindowHost> WindowHost::create(std::shared_ptr<ui::Window> window, const std::string& title)
{
    if (!window)
        return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        errorText() = SDL_GetError();
        return nullptr;
    }
    gfx::Rect screen = ui::Screen::mainScreen().bounds();
    double scale = ui::Screen::mainScreen().scale();
    double fit = scale;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        // Leave room for the desktop's panels.
        fit = std::min({ scale, (mode.h - 80) / screen.height(), (mode.w - 40) / screen.width() });
        fit = std::max(fit, 0.25);
    }
    int w = static_cast<int>(std::lround(screen.width() * fit));
    int h = static_cast<int>(std::lround(screen.height() * fit));
    // The frames are drawn by Cairo in memory: the window's surface is a plain framebuffer (shared
    // memory on X11), never a GL texture, so that no GL driver is loaded (software GL alone would
    // take tens of megabytes and a good part of the start).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Long compositions come whole, in SDL_TEXTEDITING_EXT.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_Window* sdl = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
        SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!sdl) {
        errorText() = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    ui::Pasteboard::generalPasteboard().setStore({
        [] {
            std::optional<std::string> text;
            if (SDL_HasClipboardText()) {
                char* raw = SDL_GetClipboardText();
                if (raw)
                    text = std::string(raw);
                SDL_free(raw);
            }
            return text;
        },
        [](const std::string& text) { SDL_SetClipboardText(text.c_str()); },
    });
    std::shared_ptr<WindowHost> host(new WindowHost());
    host->m_window = std::move(window);
    host->m_sdlWindow = sdl;
    host->m_textInputCalls = {
        [] { SDL_StartTextInput(); },
        [] { SDL_StopTextInput(); },
        [](const gfx::Rect& rect) {
            SDL_Rect sdlRect { int(rect.x()), int(rect.y()), int(rect.width()), int(rect.height()) };
            SDL_SetTextInputRect(&sdlRect);
        },
    };
    std::weak_ptr<WindowHost> weak = host;
    host->m_window->setInputMethodResetHandler([weak](const ui::Responder& responder) {
        if (auto self = weak.lock())
            self->resetInputMethod(responder);
    });
    // On X11 every key press comes as the X event too, just before SDL's key down for it, so that
    // keys typed without an input method take their characters from the X server's layout.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0)
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // SDL starts with text input on; it runs only while an input edits.
    host->m_textInputOn = SDL_IsTextInputActive();
    host->syncTextInput();
    return host;
}

WindowHost::~WindowHost()
{
    stop();
    // It may draw into the window's pixels, which go with the window.
    m_canvas.reset();
    m_window->setInputMethodResetHandler({});
    if (m_sdlWindow) {
        SDL_StopTextInput();
        ui::Pasteboard::generalPasteboard().setStore({});
        SDL_DestroyWindow(m_sdlWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

void WindowHost::start()
{
    if (m_timer)
        return;
    std::weak_ptr<WindowHost> weak = weak_from_this();
    m_timer = dispatch::RunLoop::main().scheduleRepeating(1.0 / 60.0, [weak] {
        if (auto self = weak.lock())
            self->tick();
    });
    // The first frame goes up as soon as the loop runs, not one frame interval later.
    dispatch::RunLoop::main().post([weak, timer = m_timer] {
        auto self = weak.lock();
        if (self && self->m_timer == timer)
            self->tick();
    });
}

void WindowHost::stop()
{
    if (!m_timer)
        return;
    dispatch::RunLoop::main().cancel(m_timer);
    m_timer = 0;
}

void WindowHost::run()
{
    start();
    dispatch::RunLoop::main().run();
    stop();
}

void WindowHost::tick()
{
    auto keep = shared_from_this();
    if (!pumpEvents()) {
        dispatch::RunLoop::main().quit();
        return;
    }
    renderIfNeeded();
}

gfx::Rect WindowHost::contentRect() const
{
    gfx::Rect screen = ui::Screen::mainScreen().bounds();
    int w = 0, h = 0;
    if (m_sdlWindow)
        SDL_GetWindowSize(m_sdlWindow, &w, &h);
    if (w <= 0 || h <= 0)
        return { 0, 0, screen.width() * 2, screen.height() * 2 };
    double k = std::min(w / screen.width(), h / screen.height());
    double cw = screen.width() * k, ch = screen.height() * k;
    return { std::floor((w - cw) / 2), std::floor((h - ch) / 2), cw, ch };
}

double WindowHost::pixelsPerPoint() const { return contentRect().width() / ui::Screen::mainScreen().bounds().width(); }

gfx::Point WindowHost::pointForWindowPixel(int x, int y) const
{
    gfx::Rect content = contentRect();
    double k = pixelsPerPoint();
    return { (x - content.x()) / k, (y - content.y()) / k };
}

gfx::Rect WindowHost::windowPixelsForRect(const gfx::Rect& points) const
{
    gfx::Rect content = contentRect();
    double k = pixelsPerPoint();
    return { content.x() + points.x() * k, content.y() + points.y() * k, points.width() * k, points.height() * k };
}

bool WindowHost::pumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handleEvent(event);
        if (event.type == SDL_TEXTEDITING_EXT)
            SDL_free(event.editExt.text);
    }
    syncTextInput();
    return !m_closeRequested;
}

void WindowHost::syncTextInput()
{
    auto responder = m_window->firstResponder();
    if (responder && !responder->acceptsTextInput())
        responder.reset();
    // Only an input that an input method may compose for has the system's text input; the
    // others type with keys.
    bool composing = responder && responder->allowsInputMethod();
    // Another input takes over: the input method starts afresh for it.
    if (m_textInputOn && (!composing || responder != m_textResponder.lock())) {
        m_textInputCalls.stop();
        m_textInputOn = false;
    }
    m_textResponder = responder;
    if (!composing) {
        m_pendingText.clear();
        m_textInputRect = {};
        return;
    }
    if (!m_textInputOn) {
        m_pendingText.clear();
        m_textInputRect = {};
        m_textInputCalls.start();
        m_textInputOn = true;
    }
    auto caret = responder->caretRectInWindow();
    if (!caret)
        return;
    gfx::Rect pixels = windowPixelsForRect(*caret);
    gfx::Rect rect { std::floor(pixels.x()), std::floor(pixels.y()), std::max(1.0, std::ceil(pixels.width())), std::ceil(pixels.height()) };
    if (rect == m_textInputRect)
        return;
    m_textInputRect = rect;
    m_textInputCalls.setRect(rect);
}

void WindowHost::resetInputMethod(const ui::Responder& responder)
{
    if (!m_textInputOn || m_textResponder.lock().get() != &responder)
        return;
    // SDL drops the text events still queued and resets the input method, whose composition
    // then ends; the next composition starts afresh.
    m_textInputCalls.stop();
    m_textInputCalls.start();
    m_pendingText.clear();
    m_textInputRect = {};
    syncTextInput();
}

std::shared_ptr<ui::Responder> WindowHost::keyTypingResponder() const
{
    auto responder = m_window->firstResponder();
    if (responder && responder->acceptsTextInput() && !responder->allowsInputMethod())
        return responder;
    return nullptr;
}

void WindowHost::deliverText(const char* bytes)
{
    m_pendingText += bytes;
    std::string whole = takeWholeCharacters(m_pendingText);
    if (whole.empty())
        return;
    if (auto responder = m_window->firstResponder())
        responder->insertText(whole);
}

void WindowHost::setMarkedText(const std::string& text, int cursor)
{
    auto responder = m_window->firstResponder();
    if (!responder)
        return;
    if (text.empty())
        responder->unmarkText();
    else
        responder->setMarkedText(text, static_cast<std::size_t>(std::max(0, cursor)));
}

void WindowHost::handleEvent(const SDL_Event& event)
{
    auto window = m_window;
    // The X server's text for a key press holds for SDL's key down that follows it at once.
    std::optional<std::string> layoutText = std::exchange(m_layoutKeyText, std::nullopt);
    switch (event.type) {
    case SDL_SYSWMEVENT:
        if (event.syswm.msg)
            m_layoutKeyText = x11KeyPressText(*event.syswm.msg);
        break;
    case SDL_QUIT:
        m_closeRequested = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            m_closeRequested = true;
        m_forceRedraw = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            if (m_touch)
                window->touchCancel(m_touch);
            m_touch = window->touchDown(pointForWindowPixel(event.button.x, event.button.y), std::max<int>(1, event.button.clicks));
        }
        break;
    case SDL_MOUSEMOTION:
        if (m_touch && (event.motion.state & SDL_BUTTON_LMASK))
            window->touchMove(m_touch, pointForWindowPixel(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && m_touch) {
            auto touch = std::move(m_touch);
            window->touchUp(touch, pointForWindowPixel(event.button.x, event.button.y));
        }
        break;
    case SDL_MOUSEWHEEL: {
        // Where the pointer was when the wheel turned.
        int mx = event.wheel.mouseX, my = event.wheel.mouseY;
        double flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        double dx = event.wheel.preciseX * flip * PointsPerWheelStep;
        double dy = -event.wheel.preciseY * flip * PointsPerWheelStep;
        window->layoutIfNeeded();
        if (auto hit = window->hitTest(pointForWindowPixel(mx, my)))
            hit->scrollWheel(dx, dy);
        break;
    }
    case SDL_TEXTINPUT:
        // An input that types with keys takes no text from an input method.
        if (keyTypingResponder()) {
            m_pendingText.clear();
            break;
        }
        deliverText(event.text.text);
        break;
    case SDL_TEXTEDITING:
        if (!keyTypingResponder())
            setMarkedText(event.edit.text, event.edit.start);
        break;
    case SDL_TEXTEDITING_EXT:
        if (!keyTypingResponder())
            setMarkedText(event.editExt.text ? event.editExt.text : "", event.editExt.start);
        break;
    case SDL_KEYDOWN: {
        auto responder = window->firstResponder();
        if (!responder)
            break;
        if (event.key.keysym.sym == SDLK_BACKSPACE) {
            responder->deleteBackward();
            break;
        }
        if (keyTypingResponder()) {
            std::string typed = layoutText ? *layoutText : characterForKey(event.key.keysym);
            if (!typed.empty()) {
                responder->insertText(typed);
                break;
            }
        }
        ui::KeyPress press;
        press.key = keyFor(event.key.keysym.sym);
        press.shift = event.key.keysym.mod & KMOD_SHIFT;
        press.control = event.key.keysym.mod & KMOD_CTRL;
        press.alt = event.key.keysym.mod & KMOD_ALT;
        responder->keyPressed(press);
        break;
    }
    default:
        break;
    }
}

namespace {

// Whether Cairo can draw into the window's surface as it is: 32-bit words laid out as Cairo's
// (0xAARRGGBB, or the same with the top byte unused).
bool hasCairosLayout(const SDL_Surface& target)
{
    Uint32 format = target.format ? target.format->format : Uint32(SDL_PIXELFORMAT_UNKNOWN);
    return (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) && target.pixels && target.w > 0 && target.h > 0;
}

}

bool WindowHost::renderIfNeeded()
{
    m_window->layoutIfNeeded();
    auto& keyboard = ui::Keyboard::shared();
    bool keyboardShown = Renderer::isKeyboardShownIn(*m_window);
    gfx::Rect keyboardFrame = keyboardShown ? keyboard.frame() : gfx::Rect {};
    bool keyboardChanged = keyboardFrame != m_keyboardDrawn || (keyboardShown && keyboard.hostView()->layer()->needsRedraw());
    if (!m_window->needsRedraw() && !m_forceRedraw && !keyboardChanged)
        return false;
    m_keyboardDrawn = keyboardFrame;
    m_window->didRedraw();
    m_forceRedraw = false;

    // The frame is drawn at the window's own scale (contentRect), black beside the screen, and
    // straight into the window's pixels where Cairo can draw into them, else into a canvas of the
    // window's size that is then copied in. A resize gives the window new pixels (and frees the
    // old ones) when its surface is next asked for, here.
    SDL_Surface* target = SDL_GetWindowSurface(m_sdlWindow);
    const gfx::Rect screen = ui::Screen::mainScreen().bounds();
    const gfx::Rect content = contentRect();
    const double k = pixelsPerPoint();
    const bool straight = target && hasCairosLayout(*target);
    if (straight) {
        if (!m_canvas || m_canvasPixels != target->pixels || m_canvas->pixelWidth() != target->w || m_canvas->pixelHeight() != target->h) {
            m_canvas = gfx::Canvas::createOverPixels(static_cast<unsigned char*>(target->pixels), target->w, target->h, target->pitch, 1);
            m_canvasPixels = m_canvas ? target->pixels : nullptr;
        }
    } else {
        int w = target ? target->w : static_cast<int>(std::lround(content.maxX()));
        int h = target ? target->h : static_cast<int>(std::lround(content.maxY()));
        if (!m_canvas || m_canvasPixels || m_canvas->pixelWidth() != w || m_canvas->pixelHeight() != h) {
            m_canvas = gfx::Canvas::create({ double(w), double(h) }, 1);
            m_canvasPixels = nullptr;
        }
    }
    if (!m_canvas)
        return false;
    m_canvas->clear(gfx::Color::black());
    {
        gfx::Painter painter = m_canvas->painter();
        painter.translate(content.x(), content.y());
        painter.scale(k, k);
        painter.clipToRect(gfx::Rect(0, 0, screen.width(), screen.height()));
        Renderer::drawLayerContents(painter, *m_window->layer());
        Renderer::drawKeyboard(painter, *m_window);
    }
    ++m_framesDrawn;
    cairo_surface_flush(m_canvas->surface());
    if (!target)
        return true;
    if (!straight) {
        // The canvas is opaque (drawn over black): its words copy as they are, converted to the
        // window's format.
        cairo_surface_t* source = m_canvas->surface();
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(source),
            cairo_image_surface_get_width(source), cairo_image_surface_get_height(source), 32,
            cairo_image_surface_get_stride(source), SDL_PIXELFORMAT_ARGB8888);
        if (!frame)
            return true;
        SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(frame, nullptr, target, nullptr);
        SDL_FreeSurface(frame);
    }
    SDL_UpdateWindowSurface(m_sdlWindow);
    return true;
}

}
