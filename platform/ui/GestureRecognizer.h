#pragma once

#include "platform/foundation/Object.h"
#include "platform/gfx/Point.h"
#include "platform/rx/Lifetime.h"
#include "platform/rx/Signal.h"
#include "platform/ui/Event.h"
#include "platform/ui/GestureRecognizerDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class View;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

// Watches the touches that start on its view (or the view's subviews) and reports a gesture
// through its actions: continuous gestures at Began, every Changed and at Ended or Cancelled,
// discrete ones once at Recognized. Recognizers see a touch before the view it hit; once one
// recognises with cancelsTouchesInView, that view receives touchesCancelled and no more of the
// touch. A tap recognizer on a superview of a control leaves single taps to the control.
// After a touch ends every recognizer that saw it is back in the possible state.
class GestureRecognizer : public fnd::Object {
public:
    using Action = std::function<void(GestureRecognizer&)>;
    using ActionToken = std::uint64_t;

    ~GestureRecognizer() override;

    GestureRecognizerState state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    // Turning a recognizer off during a gesture cancels it.
    void setEnabled(bool);
    std::shared_ptr<View> view() const { return m_view.lock(); }
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool v) { m_cancelsTouchesInView = v; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { m_delegate = std::move(d); }

    ActionToken addTarget(Action);
    void removeTarget(ActionToken);
    // The recognizer on every action; completes when the recognizer goes.
    rx::Signal<std::shared_ptr<GestureRecognizer>> rac_gestureSignal();

    // Where the latest touch is, in a view's bounds space (null: the window's).
    gfx::Point locationInView(const std::shared_ptr<View>&) const;

    // Called by the touch path.
    virtual void touchesBegan(const TouchSet&, const Event&) { }
    virtual void touchesMoved(const TouchSet&, const Event&) { }
    virtual void touchesEnded(const TouchSet&, const Event&) { }
    virtual void touchesCancelled(const TouchSet&, const Event&);
    // Back to the possible state, forgetting the touch.
    virtual void reset();

protected:
    GestureRecognizer() = default;
    // Moves to a state and runs the actions. Leaving the possible state asks the delegate's
    // shouldBegin first (a refusal ends in Failed).
    void setState(GestureRecognizerState);
    void setLastTouch(const std::shared_ptr<Touch>& t) { m_lastTouch = t; }
    std::shared_ptr<Touch> lastTouch() const { return m_lastTouch.lock(); }

private:
    friend class View;
    struct Target {
        ActionToken token;
        Action action;
    };
    void sendActions();

    GestureRecognizerState m_state { GestureRecognizerState::Possible };
    bool m_enabled { true };
    bool m_cancelsTouchesInView { true };
    std::weak_ptr<View> m_view;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    std::weak_ptr<Touch> m_lastTouch;
    std::vector<Target> m_targets;
    ActionToken m_nextToken { 1 };
    rx::Lifetime m_lifetime;
};

}
