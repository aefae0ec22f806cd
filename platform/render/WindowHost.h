#pragma once

#include "platform/dispatch/RunLoop.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace render {

// Shows a ui::Window in an SDL2 window of 375 x 667 points (750 x 1334 pixels, scaled down
// to fit a smaller display) and feeds it input: the left mouse button presses, drags and
// releases as touches on the view hit, the wheel as scrollWheel on the view under the
// pointer, keys and text to the first responder. A frame timer on the main run loop (60 a
// second) reads SDL's events and draws the window when it changed. Under SDL's offscreen
// driver (SDL_VIDEODRIVER=offscreen) it runs without a display.
class WindowHost : public std::enable_shared_from_this<WindowHost> {
public:
    // nullptr (with the reason in lastError()) when SDL's video cannot start.
    static std::shared_ptr<WindowHost> create(std::shared_ptr<ui::Window>, const std::string& title = "Cratemill");
    static std::string lastError();
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    const std::shared_ptr<ui::Window>& window() const { return m_window; }

    // Starts the frame timer.
    void start();
    void stop();
    // start(), then runs the main loop until the SDL window is closed or the loop is quit.
    void run();

    // Handles the SDL events waiting now; false once the window was asked to close.
    bool pumpEvents();
    // Handles one event (also for tests that build events themselves).
    void handleEvent(const SDL_Event&);
    // Draws and shows a frame when the tree changed; returns whether it did.
    bool renderIfNeeded();
    int framesDrawn() const { return m_framesDrawn; }
    bool closeRequested() const { return m_closeRequested; }
    // The last frame, at 2 pixels per point.
    const std::shared_ptr<gfx::Canvas>& canvas() const { return m_canvas; }

    // Window pixels per point (2 unless scaled down to fit the display).
    double pixelsPerPoint() const { return m_pixelsPerPoint; }
    gfx::Point pointForWindowPixel(int x, int y) const;

    // The wheel's lines turned into points of scrolling.
    static constexpr double PointsPerWheelStep = 40;

private:
    WindowHost() = default;
    void tick();

    std::shared_ptr<ui::Window> m_window;
    SDL_Window* m_sdlWindow { nullptr };
    std::shared_ptr<gfx::Canvas> m_canvas;
    std::shared_ptr<ui::Touch> m_touch;
    dispatch::TimerId m_timer { 0 };
    double m_pixelsPerPoint { 2 };
    int m_framesDrawn { 0 };
    bool m_forceRedraw { true };
    // The keyboard as the last frame showed it (hidden: an empty frame).
    gfx::Rect m_keyboardDrawn;
    bool m_closeRequested { false };
};

}
