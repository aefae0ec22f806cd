/*
 * Recognises taps from touch callbacks. touchesBegan records the first touch's window position;
 * touchesMoved fails once that touch strays more than TapSlop from it; touchesEnded recognises
 * when the end point is still within TapSlop and the tap count matches.
 */
#include "platform/ui/TapGestureRecognizer.h"

namespace ui {

namespace {

constexpr double TapSlop = 10;

}

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(Action action)
{
    std::shared_ptr<TapGestureRecognizer> r(new TapGestureRecognizer);
    r->addTarget(std::move(action));
    return r;
}

bool TapGestureRecognizer::simulateTap()
{
    if (!isEnabled() || !view() || state() != GestureRecognizerState::Possible)
        return false;
    // keep holds a reference for the rest of the call, so the recognizer survives whatever
    // setState and reset set off.
    auto keep = shared_from_this();
    setState(GestureRecognizerState::Recognized);
    // The state is read back rather than assumed, and read before reset returns the recognizer to
    // its starting state.
    bool recognized = state() == GestureRecognizerState::Recognized;
    reset();
    return recognized;
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    if (touches.empty())
        return;
    setLastTouch(touches.front());
    m_start = touches.front()->locationInWindow();
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    if (!touches.empty() && touches.front()->locationInWindow().distanceTo(m_start) > TapSlop)
        setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&)
{
    if (touches.empty() || state() != GestureRecognizerState::Possible)
        return;
    auto& touch = *touches.front();
    // With one tap required any tap count passes; otherwise the counts must be equal, e.g. 2
    // required fails when the touch's tap count is 3.
    bool countMatches = m_tapsRequired == 1 || touch.tapCount() == m_tapsRequired;
    if (touch.locationInWindow().distanceTo(m_start) > TapSlop || !countMatches) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    setState(GestureRecognizerState::Recognized);
}

}
