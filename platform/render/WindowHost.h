#pragma once

#include "platform/dispatch/RunLoop.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace render {

// Shows a ui::Window in an SDL2 window of 375 x 667 points (750 x 1334 pixels, scaled down to
// fit a smaller display, and drawn at the scale it is shown) and feeds it input: the left mouse
// button presses, drags and releases as touches on the view hit, the wheel as scrollWheel on
// the view under the pointer, keys and text to the first responder. A frame timer on the main
// run loop (60 a second, its first tick at once) reads SDL's events and draws the window when
// it changed. Under SDL's offscreen driver (SDL_VIDEODRIVER=offscreen) it runs without a
// display.
//
// The window may be resized: the screen is drawn as large as fits, centred, with black bars
// beside it, and input is mapped through the same rectangle (contentRect), so that a click
// lands where it is seen.
//
// Text: the system's text input (and with it the input method) runs only while the first
// responder takes text (Responder::acceptsTextInput) and an input method may compose for it
// (Responder::allowsInputMethod), restarted when another input takes over or when the
// responder drops its composition itself (Window::resetInputMethod: stopping and starting
// SDL's text input makes IBus and fcitx drop theirs), and its rectangle, where the input
// method puts its candidate window, follows the caret. Committed text (SDL_TEXTINPUT: at most
// 31 bytes an event, so a long commit comes in several, and a character may be split between
// two) reaches the first responder as whole characters; an input method's composition
// (SDL_TEXTEDITING, or SDL_TEXTEDITING_EXT for long ones) becomes its marked text, and an empty
// composition ends it.
//
// A responder that takes text but no input method (a secret entry, a keyboard for numbers or
// addresses; SDL 2 cannot tell an input method that a field is a password) edits with SDL's
// text input off, so that no keystroke reaches the input method, and types the characters of
// its keys (SDL_KEYDOWN). On X11 a key types exactly what the X server's keyboard layout gives
// for it with its modifiers (Shift, Caps Lock, AltGr, the layout's group; the X event comes
// just before SDL's key down as a SDL_SYSWMEVENT, see x11KeyPressText); dead keys type nothing.
// Where no layout can be asked (other display servers, SDL's offscreen driver, key downs that
// come without their X event) it types SDL's key code, the layout's unshifted character: upper
// case with shift or caps lock for letters, the US layout's shifted characters where the layout
// agrees with it on the key, the keypad's digits with num lock. Nothing types with control, alt
// or the system key held. Compositions and commits that still arrive for it are ignored.
class WindowHost : public std::enable_shared_from_this<WindowHost> {
public:
    // nullptr (with the reason in lastError()) when SDL's video cannot start.
    static std::shared_ptr<WindowHost> create(std::shared_ptr<ui::Window>, const std::string& title = "Cratemill");
    static std::string lastError();
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    const std::shared_ptr<ui::Window>& window() const { return m_window; }
    SDL_Window* sdlWindow() const { return m_sdlWindow; }

    // Starts the frame timer.
    void start();
    void stop();
    // start(), then runs the main loop until the SDL window is closed or the loop is quit.
    void run();

    // Handles the SDL events waiting now; false once the window was asked to close.
    bool pumpEvents();
    // Handles one event (also for tests that build events themselves). The text of an
    // SDL_TEXTEDITING_EXT event stays the caller's to free.
    void handleEvent(const SDL_Event&);
    // Starts or stops the system's text input for the first responder and places its
    // rectangle at the caret; pumpEvents and the frame timer call it.
    void syncTextInput();
    bool isTextInputActive() const { return m_textInputOn; }
    // The calls that drive the system's text input: SDL's (SDL_StartTextInput,
    // SDL_StopTextInput, SDL_SetTextInputRect with the rectangle in window pixels) unless
    // replaced, as tests do to record them. Replacing them leaves SDL's text input as it is.
    struct TextInputCalls {
        std::function<void()> start;
        std::function<void()> stop;
        std::function<void(const gfx::Rect&)> setRect;
    };
    void setTextInputCalls(TextInputCalls calls) { m_textInputCalls = std::move(calls); }
    // The caret's rectangle last handed to SDL, in window pixels (empty while text input is off).
    const gfx::Rect& textInputRect() const { return m_textInputRect; }
    // Draws and shows a frame when the tree changed; returns whether it did.
    bool renderIfNeeded();
    int framesDrawn() const { return m_framesDrawn; }
    bool closeRequested() const { return m_closeRequested; }
    // The last frame as the window shows it: the window's size in pixels, the screen at
    // contentRect() (pixelsPerPoint() pixels to a point), black beside it. Mostly the window's
    // own pixels: read it before the next frame, and not after the host. Null before a frame.
    const std::shared_ptr<gfx::Canvas>& canvas() const { return m_canvas; }

    // Where the screen is drawn in the window, in window pixels, and how many of them a point
    // takes (2 unless scaled down to fit the display or resized).
    gfx::Rect contentRect() const;
    double pixelsPerPoint() const;
    gfx::Point pointForWindowPixel(int x, int y) const;
    gfx::Rect windowPixelsForRect(const gfx::Rect& points) const;

    // The wheel's lines turned into points of scrolling.
    static constexpr double PointsPerWheelStep = 40;

private:
    WindowHost() = default;
    void tick();
    void deliverText(const char* bytes);
    void setMarkedText(const std::string& text, int cursor);
    // The responder edits but types with keys (no input method).
    std::shared_ptr<ui::Responder> keyTypingResponder() const;
    void resetInputMethod(const ui::Responder&);

    std::shared_ptr<ui::Window> m_window;
    SDL_Window* m_sdlWindow { nullptr };
    std::shared_ptr<gfx::Canvas> m_canvas;
    // The window's pixels that m_canvas draws into; null for a canvas of its own.
    void* m_canvasPixels { nullptr };
    std::shared_ptr<ui::Touch> m_touch;
    dispatch::TimerId m_timer { 0 };
    int m_framesDrawn { 0 };
    bool m_forceRedraw { true };
    // The keyboard as the last frame showed it (hidden: an empty frame).
    gfx::Rect m_keyboardDrawn;
    bool m_closeRequested { false };
    // Text input: whether SDL's runs, for which responder, and the bytes of a character whose
    // end has not come yet.
    bool m_textInputOn { true };
    std::weak_ptr<ui::Responder> m_textResponder;
    gfx::Rect m_textInputRect;
    std::string m_pendingText;
    TextInputCalls m_textInputCalls;
    // What the X event of a key press just handled types; for the key down that follows it.
    std::optional<std::string> m_layoutKeyText;
};

}
