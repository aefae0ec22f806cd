#pragma once

#include "platform/gfx/Point.h"

#include <memory>

namespace ui {

class View;
class Window;

// One finger (or the mouse) on the screen, from the press to the release. The window host
// makes one per press and updates it as it moves.
class Touch {
public:
    enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

    static std::shared_ptr<Touch> create(std::shared_ptr<Window> window, std::shared_ptr<View> view,
        gfx::Point locationInWindow, int tapCount, double timestamp);

    Phase phase() const { return m_phase; }
    int tapCount() const { return m_tapCount; }
    double timestamp() const { return m_timestamp; }
    // The view hit when the touch began, for the whole touch.
    std::shared_ptr<View> view() const { return m_view.lock(); }
    std::shared_ptr<Window> window() const { return m_window.lock(); }
    gfx::Point locationInWindow() const { return m_location; }
    gfx::Point previousLocationInWindow() const { return m_previous; }
    // In a view's bounds space (null: the window's).
    gfx::Point locationInView(const std::shared_ptr<View>&) const;
    gfx::Point previousLocationInView(const std::shared_ptr<View>&) const;

    void moveTo(gfx::Point locationInWindow, double timestamp);
    void setPhase(Phase phase) { m_phase = phase; }

private:
    Touch() = default;

    Phase m_phase { Phase::Began };
    int m_tapCount { 1 };
    double m_timestamp { 0 };
    std::weak_ptr<View> m_view;
    std::weak_ptr<Window> m_window;
    gfx::Point m_location;
    gfx::Point m_previous;
};

}
