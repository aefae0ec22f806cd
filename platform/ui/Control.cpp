/*
 * Keeps a control's enabled, selected and highlighted flags, plus a list of actions, each with a
 * token and an event bitmask. Touch callbacks become events that sendActionsForControlEvents hands
 * to the matching actions in the order they were added. A touch sets m_tracking and highlights the
 * control, moves update the highlight, and the end or cancel clears both before sending the
 * closing event. bindCommand joins an enabled subscription and a TouchUpInside action; both are
 * torn down on the next bind and the enabled subscription also in the destructor.
 * signalForControlEvents adds and removes one action per subscriber.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

// How far outside its bounds a finger may go and still count as on the control.
constexpr double TouchMargin = 70;

}

std::shared_ptr<Control> Control::create(const gfx::Rect& frame) { return make<Control>(frame); }

Control::Control() = default;

Control::~Control()
{
    // Stops the bound Command's enabled signal from driving this control once it is destroyed.
    if (m_commandEnabled)
        m_commandEnabled->dispose();
}

void Control::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // These flags are written directly rather than through setHighlighted, so stateDidChange runs
    // once. With m_tracking cleared, the rest of an ongoing touch goes to View's handlers and
    // sends no events.
    if (!enabled) {
        m_highlighted = false;
        m_tracking = false;
    }
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
}

unsigned Control::state() const
{
    // Example: a disabled, selected control gives 2 | 4 = 6.
    unsigned s = ControlStateNormal;
    if (m_highlighted)
        s |= ControlStateHighlighted;
    if (!m_enabled)
        s |= ControlStateDisabled;
    if (m_selected)
        s |= ControlStateSelected;
    return s;
}

void Control::setContentHorizontalAlignment(ControlContentHorizontalAlignment a)
{
    if (m_horizontalAlignment == a)
        return;
    m_horizontalAlignment = a;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ControlContentVerticalAlignment a)
{
    if (m_verticalAlignment == a)
        return;
    m_verticalAlignment = a;
    setNeedsLayout();
}

Control::ActionToken Control::addTarget(Action action, unsigned events)
{
    // Tokens start at 1, so 0 means nothing was added, and removeTarget(0) removes nothing.
    if (!action || !events)
        return 0;
    ActionToken token = m_nextToken++;
    // hasOwner tells an action without an owner apart from one whose owner is gone, since both
    // hold an expired weak_ptr.
    m_targets.push_back({ token, false, {}, std::move(action), events });
    return token;
}

Control::ActionToken Control::addTarget(std::weak_ptr<const void> owner, Action action, unsigned events)
{
    if (!action || !events)
        return 0;
    ActionToken token = m_nextToken++;
    m_targets.push_back({ token, true, std::move(owner), std::move(action), events });
    return token;
}

void Control::removeTarget(ActionToken token)
{
    std::erase_if(m_targets, [token](const Target& t) { return t.token == token; });
}

void Control::removeTargetsOfOwner(const std::shared_ptr<const void>& owner, unsigned events)
{
    for (auto& t : m_targets)
        if (t.hasOwner && !t.owner.owner_before(owner) && !owner.owner_before(t.owner))
            t.events &= ~events;
    std::erase_if(m_targets, [](const Target& t) { return t.events == 0; });
}

unsigned Control::allControlEvents() const
{
    unsigned events = 0;
    for (auto& t : m_targets)
        if (!t.hasOwner || !t.owner.expired())
            events |= t.events;
    return events;
}

void Control::sendActionsForControlEvents(unsigned events)
{
    // Holds the control alive in case an action drops the last outside reference to it.
    auto keep = sharedView();
    std::erase_if(m_targets, [](const Target& t) { return t.hasOwner && t.owner.expired(); });
    // Actions added or removed by an action take effect from the next event.
    auto targets = m_targets;
    for (auto& t : targets) {
        if (!(t.events & events))
            continue;
        std::shared_ptr<const void> owner;
        // The lock keeps the owner alive for the call and skips an owner released by an earlier
        // action in this same loop.
        if (t.hasOwner && !(owner = t.owner.lock()))
            continue;
        t.action(*this);
    }
}

rx::Signal<std::shared_ptr<Control>> Control::signalForControlEvents(unsigned events)
{
    // Captured weakly so that a subscription does not keep the control alive.
    std::weak_ptr<Control> weak = std::static_pointer_cast<Control>(sharedView());
    return rx::Signal<std::shared_ptr<Control>>::create([weak, events](rx::Subscriber<std::shared_ptr<Control>> s)
                                                            -> std::shared_ptr<rx::Disposable> {
        auto self = weak.lock();
        // Subscribing after the control is gone completes at once with no disposable.
        if (!self) {
            s.sendCompleted();
            return nullptr;
        }
        // Each subscriber gets its own action token, and disposing that subscriber removes only
        // that action.
        auto token = self->addTarget([s](Control& c) { s.sendNext(std::static_pointer_cast<Control>(c.sharedView())); }, events);
        return rx::Disposable::create([weak, token] {
            if (auto c = weak.lock())
                c->removeTarget(token);
        });
    }).takeUntil(m_lifetime);
}

void Control::bindCommand(std::shared_ptr<void> command, rx::Signal<bool> enabled, std::function<void()> execute)
{
    // Any earlier binding is torn down first, so an old Command's enabled signal and its execute
    // action no longer reach this control.
    if (m_commandEnabled) {
        m_commandEnabled->dispose();
        m_commandEnabled.reset();
    }
    if (m_commandAction) {
        removeTarget(m_commandAction);
        m_commandAction = 0;
    }
    m_command = std::move(command);
    if (!m_command)
        return;
    std::weak_ptr<Control> weak = std::static_pointer_cast<Control>(sharedView());
    m_commandEnabled = enabled.subscribeNext([weak](const bool& on) {
        if (auto c = weak.lock())
            c->setEnabled(on);
    });
    // The token is kept so the next bindCommand can remove exactly this action.
    m_commandAction = addTarget([execute = std::move(execute)](Control&) { execute(); }, ControlEventTouchUpInside);
}

bool Control::tap()
{
    if (!m_enabled || !isUserInteractionEnabled())
        return false;
    // A window's own hidden flag only says whether it is on screen; headless trees never show it.
    for (const View* v = this; v && !dynamic_cast<const Window*>(v); v = v->superview().get())
        if (v->isHidden() || v->alpha() < 0.01)
            return false;
    // Highlighting wraps TouchDown just as a real touch does, so state changes are seen by actions
    // and stateDidChange.
    auto keep = sharedView();
    setHighlighted(true);
    sendActionsForControlEvents(ControlEventTouchDown);
    setHighlighted(false);
    // A TouchDown action that disabled the control skips TouchUpInside, yet the tap still counts
    // as having happened.
    if (!m_enabled)
        return true;
    sendActionsForControlEvents(ControlEventTouchUpInside);
    return true;
}

bool Control::isTouchInside(const Touch& touch) const
{
    gfx::Point p = touch.locationInView(std::const_pointer_cast<View>(sharedView()));
    // A negative inset grows the bounds by the margin on every side. Example: a 100x44 control
    // accepts points from -70 to 170 across and from -70 to 114 down.
    return bounds().insetBy(-TouchMargin, -TouchMargin).contains(p);
}

void Control::touchesBegan(const TouchSet& touches, const Event& event)
{
    // A disabled control neither tracks nor highlights; the touch goes to View's handling.
    if (!m_enabled) {
        View::touchesBegan(touches, event);
        return;
    }
    auto keep = sharedView();
    m_tracking = true;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEventTouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event)
{
    // Not tracking means the touch began while the control was disabled, or it was disabled
    // mid-touch.
    if (!m_tracking) {
        View::touchesMoved(touches, event);
        return;
    }
    // Only the first touch decides the highlight.
    if (!touches.empty())
        setHighlighted(isTouchInside(*touches.front()));
}

void Control::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (!m_tracking) {
        View::touchesEnded(touches, event);
        return;
    }
    auto keep = sharedView();
    // Tracking and highlight are cleared before the event is sent, so an action sees the control
    // as idle.
    m_tracking = false;
    setHighlighted(false);
    bool inside = !touches.empty() && isTouchInside(*touches.front());
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (!m_tracking) {
        View::touchesCancelled(touches, event);
        return;
    }
    auto keep = sharedView();
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

}
