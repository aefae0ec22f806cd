/*
 * Tracks one touch in window coordinates. touchesBegan records the start point and time, and each
 * move goes through track, which updates the current point and the velocity over the last step.
 * The state goes from Possible to Began once the touch is 10 points from the start, then to
 * Changed, then to Ended or Failed on lift. simulatePan drives the same track and state path from
 * a list of translations timed on the dispatch clock, then resets.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include "platform/dispatch/Clock.h"

namespace ui {

namespace {

constexpr double PanThreshold = 10;

}

std::shared_ptr<PanGestureRecognizer> PanGestureRecognizer::create(Action action)
{
    std::shared_ptr<PanGestureRecognizer> r(new PanGestureRecognizer);
    r->addTarget(std::move(action));
    return r;
}

// Translation is current minus start. setTranslation moves the start so that the next read returns
// the given value. Example: with current at (50, 20), setTranslation((0, 0)) puts the start at
// (50, 20).
gfx::Point PanGestureRecognizer::translationInView(const std::shared_ptr<View>&) const { return m_current - m_start; }

void PanGestureRecognizer::setTranslation(gfx::Point translation, const std::shared_ptr<View>&)
{
    m_start = m_current - translation;
}

void PanGestureRecognizer::track(gfx::Point location, double time)
{
    // A zero or negative time step keeps the previous velocity instead of dividing by zero.
    double dt = time - m_lastTime;
    if (dt > 0)
        m_velocity = { (location.x - m_last.x) / dt, (location.y - m_last.y) / dt };
    m_last = location;
    m_lastTime = time;
    m_current = location;
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    if (touches.empty())
        return;
    setLastTouch(touches.front());
    m_start = m_current = m_last = touches.front()->locationInWindow();
    m_lastTime = touches.front()->timestamp();
    m_velocity = {};
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    if (touches.empty())
        return;
    auto& touch = *touches.front();
    track(touch.locationInWindow(), touch.timestamp());
    if (state() == GestureRecognizerState::Possible) {
        // Measured from the start, not from the previous point, so slow moves add up to the
        // threshold.
        if (m_current.distanceTo(m_start) >= PanThreshold)
            setState(GestureRecognizerState::Began);
    } else {
        setState(GestureRecognizerState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&)
{
    if (!touches.empty())
        track(touches.front()->locationInWindow(), touches.front()->timestamp());
    // A touch that lifts before crossing the threshold fails instead of ending.
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Ended);
    else
        setState(GestureRecognizerState::Failed);
}

void PanGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    m_start = m_current = m_last = {};
    m_velocity = {};
    m_lastTime = 0;
}

bool PanGestureRecognizer::simulatePan(const std::vector<gfx::Point>& translations, double interval)
{
    if (!isEnabled() || !view() || translations.empty() || state() != GestureRecognizerState::Possible)
        return false;
    auto keep = shared_from_this();
    double time = dispatch::Clock::current()->now();
    // Starts at the origin, so each given point is both a location and a translation.
    m_start = m_last = m_current = {};
    m_lastTime = time;
    for (std::size_t i = 0; i < translations.size(); ++i) {
        time += interval;
        track(translations[i], time);
        setState(i == 0 ? GestureRecognizerState::Began : GestureRecognizerState::Changed);
        // Stops early if the state became Failed or Cancelled during setState.
        if (state() == GestureRecognizerState::Failed || state() == GestureRecognizerState::Cancelled)
            break;
    }
    bool began = state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed;
    if (began)
        setState(GestureRecognizerState::Ended);
    // Clears points and velocity whether or not the pan began.
    reset();
    return began;
}

}
