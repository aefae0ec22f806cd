/*
 * Runs a recognizer's state machine and its actions, attaches recognizers to views, and routes
 * each touch through a table keyed by that touch. When a touch begins,
 * routeTouchToGestureRecognizers gathers the enabled recognizers from the hit view up through its
 * superviews and stores them weakly for that touch. Every later phase of the touch is forwarded to
 * those still active. The first to recognise fails the others unless the two may run together. The
 * return value tells the caller whether the hit view should still get the touch. When the touch
 * ends or is cancelled, its entry is dropped and every recognizer that saw it is reset.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/Control.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/detail/GestureRouting.h"

#include <algorithm>
#include <map>

namespace ui {

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Only a gesture already under way is cancelled; a recognizer still in Possible is simply
    // skipped by the touch path from now on.
    if (!enabled && (m_state == GestureRecognizerState::Began || m_state == GestureRecognizerState::Changed))
        setState(GestureRecognizerState::Cancelled);
}

GestureRecognizer::ActionToken GestureRecognizer::addTarget(Action action)
{
    if (!action)
        return 0;
    ActionToken token = m_nextToken++;
    m_targets.push_back({ token, std::move(action) });
    return token;
}

void GestureRecognizer::removeTarget(ActionToken token)
{
    std::erase_if(m_targets, [token](const Target& t) { return t.token == token; });
}

rx::Signal<std::shared_ptr<GestureRecognizer>> GestureRecognizer::rac_gestureSignal()
{
    // shared_from_this requires the recognizer to be owned by a shared_ptr before this is called.
    std::weak_ptr<GestureRecognizer> weak = std::static_pointer_cast<GestureRecognizer>(shared_from_this());
    using Out = std::shared_ptr<GestureRecognizer>;
    return rx::Signal<Out>::create([weak](rx::Subscriber<Out> s) -> std::shared_ptr<rx::Disposable> {
        auto self = weak.lock();
        if (!self) {
            s.sendCompleted();
            return nullptr;
        }
        auto token = self->addTarget([s](GestureRecognizer& g) {
            s.sendNext(std::static_pointer_cast<GestureRecognizer>(g.shared_from_this()));
        });
        return rx::Disposable::create([weak, token] {
            if (auto g = weak.lock())
                g->removeTarget(token);
        });
    }).takeUntil(m_lifetime);
}

gfx::Point GestureRecognizer::locationInView(const std::shared_ptr<View>& view) const
{
    auto touch = lastTouch();
    // With no touch seen since the last reset, the default point is returned.
    if (!touch)
        return {};
    return touch->locationInView(view);
}

void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    // A cancel before recognising means Failed, which runs no actions; one after recognising means
    // Cancelled, which does.
    if (m_state == GestureRecognizerState::Began || m_state == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Cancelled);
    else if (m_state == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void GestureRecognizer::reset()
{
    m_state = GestureRecognizerState::Possible;
    m_lastTouch.reset();
}

void GestureRecognizer::setState(GestureRecognizerState state)
{
    // Only moving from Possible to Began or to Ended (which Recognized equals) asks the delegate.
    // Other moves out of Possible, such as to Failed, do not.
    bool leavingPossible = m_state == GestureRecognizerState::Possible
        && (state == GestureRecognizerState::Began || state == GestureRecognizerState::Ended);
    if (leavingPossible) {
        if (auto d = delegate(); d && !d->shouldBegin(*this))
            state = GestureRecognizerState::Failed;
    }
    m_state = state;
    // Failed and Possible are silent; Began, Changed, Ended and Cancelled each run the actions.
    if (state != GestureRecognizerState::Failed && state != GestureRecognizerState::Possible)
        sendActions();
}

void GestureRecognizer::sendActions()
{
    auto keep = shared_from_this();
    // Works on a copy so actions can add or remove targets while this loop runs, and `keep`
    // survives an action that drops the last reference.
    auto targets = m_targets;
    for (auto& t : targets)
        t.action(*this);
}

// Attaching.

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    if (!recognizer)
        return;
    // Moving a recognizer to another view detaches it from the old one first, which also resets
    // it.
    if (auto old = recognizer->view(); old && old.get() != this)
        old->removeGestureRecognizer(recognizer);
    // Adding a recognizer to a view it is already on does nothing.
    if (std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer) != m_gestureRecognizers.end())
        return;
    recognizer->m_view = sharedView();
    m_gestureRecognizers.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    auto it = std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer);
    if (it == m_gestureRecognizers.end())
        return;
    // Detaching puts the recognizer back into Possible and forgets its touch.
    recognizer->reset();
    recognizer->m_view.reset();
    m_gestureRecognizers.erase(it);
}

// The touch path.

namespace detail {

namespace {

struct Routing {
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
    bool viewCancelled { false };
};

// A single function-local table shared by all touches. owner_less keeps ordering by control block,
// so an entry can still be found or erased after its touch has expired.
std::map<std::weak_ptr<Touch>, Routing, std::owner_less<std::weak_ptr<Touch>>>& routings()
{
    static std::map<std::weak_ptr<Touch>, Routing, std::owner_less<std::weak_ptr<Touch>>> table;
    return table;
}

bool isActive(GestureRecognizerState s)
{
    return s == GestureRecognizerState::Possible || s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed;
}

bool hasRecognized(GestureRecognizerState s)
{
    return s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed || s == GestureRecognizerState::Ended;
}

bool simultaneous(GestureRecognizer& a, GestureRecognizer& b)
{
    auto da = a.delegate(), db = b.delegate();
    return (da && da->shouldRecognizeSimultaneously(a, b)) || (db && db->shouldRecognizeSimultaneously(b, a));
}

}

bool routeTouchToGestureRecognizers(const std::shared_ptr<Touch>& touch, const Event& event)
{
    auto& table = routings();
    auto hit = touch->view();
    // A touch that hit no view bypasses the recognizers and is delivered.
    if (!hit)
        return true;
    TouchSet touches { touch };
    std::weak_ptr<Touch> key = touch;

    if (touch->phase() == Touch::Phase::Began) {
        // Entries for touches that expired without an end phase are swept when a new touch begins.
        std::erase_if(table, [](const auto& entry) { return entry.first.expired(); });
        Routing routing;
        bool hitIsControl = dynamic_cast<Control*>(hit.get()) != nullptr;
        // The hit view's recognizers come first, then each superview's, and this order decides who
        // gets the touch first.
        for (auto v = hit; v; v = v->superview()) {
            for (auto& r : v->gestureRecognizers()) {
                if (!r->isEnabled())
                    continue;
                // A control keeps its own taps.
                if (hitIsControl && v != hit && dynamic_cast<TapGestureRecognizer*>(r.get()))
                    continue;
                if (auto d = r->delegate(); d && !d->shouldReceiveTouch(*r, *touch))
                    continue;
                routing.recognizers.push_back(r);
            }
        }
        // With no recognizers no entry is made, so the later phases of this touch also return
        // true.
        if (routing.recognizers.empty())
            return true;
        table[key] = routing;
    }

    auto it = table.find(key);
    if (it == table.end())
        return true;
    auto keepTouch = touch;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    for (auto& w : it->second.recognizers)
        if (auto r = w.lock())
            recognizers.push_back(r);

    for (auto& r : recognizers) {
        // A recognizer that has ended, been cancelled or failed gets no more of this touch.
        if (!r->isEnabled() || !isActive(r->state()))
            continue;
        // The state is compared before and after the call to catch the moment of recognising.
        bool wasRecognized = hasRecognized(r->state());
        switch (touch->phase()) {
        case Touch::Phase::Began:
            r->touchesBegan(touches, event);
            break;
        case Touch::Phase::Moved:
        case Touch::Phase::Stationary:
            r->touchesMoved(touches, event);
            break;
        case Touch::Phase::Ended:
            r->touchesEnded(touches, event);
            break;
        case Touch::Phase::Cancelled:
            r->touchesCancelled(touches, event);
            break;
        }
        if (!wasRecognized && hasRecognized(r->state())) {
            // The first to recognise makes the others fail, unless they may go together.
            for (auto& other : recognizers)
                if (other != r && other->state() == GestureRecognizerState::Possible && !simultaneous(*r, *other))
                    other->touchesCancelled(touches, event);
        }
    }

    bool deliver = true;
    auto& routing = table[key];
    // Once the view has been cancelled, it sees none of the touch's later phases.
    if (routing.viewCancelled) {
        deliver = false;
    } else {
        for (auto& r : recognizers) {
            if (r->cancelsTouchesInView() && hasRecognized(r->state())) {
                routing.viewCancelled = true;
                deliver = false;
                // The hit view receives touchesCancelled only once per touch, because
                // viewCancelled is set before it.
                hit->touchesCancelled(touches, event);
                break;
            }
        }
    }

    if (touch->phase() == Touch::Phase::Ended || touch->phase() == Touch::Phase::Cancelled) {
        // Every recognizer that saw the touch is reset, so the next touch starts them all in
        // Possible.
        table.erase(key);
        for (auto& r : recognizers)
            r->reset();
    }
    return deliver;
}

}

}
