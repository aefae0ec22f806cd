/*
 * Implements the type-erased signal that the typed Signal wraps. Each AnySignal holds a shared
 * work function that runs on every subscription with a new SubscriberCore. Each operator returns a
 * new AnySignal whose work subscribes to its source with an Observer that, through forwardTo,
 * passes events to the downstream subscriber s and overrides only the events it changes. Values
 * travel as std::any. Subscriptions are torn down through composite and serial disposables, and
 * Slot drops finished inner work. State shared between callbacks sits behind a mutex or atomics,
 * since sources may send from several threads. map and filter chain through lift into one source
 * subscription.
 */
#include "platform/rx/detail/AnySignal.h"

#include "platform/rx/Errors.h"
#include "platform/rx/Scheduler.h"
#include "platform/rx/SerialDisposable.h"
#include "platform/rx/detail/SubjectCore.h"

#include <atomic>
#include <deque>
#include <optional>

namespace rx::detail {

namespace {

// Error and completion are still forwarded to s; only next is replaced.
Observer withNext(const SubscriberPtr& s, std::function<void(const std::any&)> next)
{
    auto o = forwardTo(s);
    o.next = std::move(next);
    return o;
}

// Adds a slot to `composite` for work that removes itself when done, so that long-lived
// subscriptions do not pile up finished disposables.
struct Slot {
    std::shared_ptr<CompositeDisposable> owner;
    std::shared_ptr<SerialDisposable> holder = SerialDisposable::create();
    // The holder joins the composite at once, so disposing the composite reaches the work even
    // before it is set on the holder.
    explicit Slot(std::shared_ptr<CompositeDisposable> c) : owner(std::move(c)) { owner->add(holder); }
    void finished() const { owner->remove(holder); }
};

}

// Copies of an AnySignal share one immutable work function. A default AnySignal has none and
// completes at once.
AnySignal::AnySignal(DidSubscribe didSubscribe)
    : m_didSubscribe(std::make_shared<const DidSubscribe>(std::move(didSubscribe)))
{
}

std::shared_ptr<Disposable> AnySignal::subscribe(Observer observer) const
{
    return subscribe(m_didSubscribe, std::move(observer));
}

std::shared_ptr<Disposable> AnySignal::subscribe(const std::shared_ptr<const DidSubscribe>& didSubscribe, Observer observer)
{
    // Every subscription gets its own SubscriberCore, so running the work again starts from a
    // clean state.
    auto s = SubscriberCore::create(std::move(observer));
    if (!didSubscribe) {
        s->sendCompleted();
        return s->disposable();
    }
    // Keep the work alive while it starts, even if it ends the subscription at once.
    auto work = didSubscribe;
    // The work's disposable joins the subscriber's, so it is disposed when the subscription ends
    // or its handle is disposed.
    s->addDisposable((*work)(s));
    return s->disposable();
}

AnySignal AnySignal::just(std::any value)
{
    // Nothing is left to cancel after sending synchronously, so it returns no disposable.
    return AnySignal([value = std::move(value)](const SubscriberPtr& s) {
        s->sendNext(value);
        s->sendCompleted();
        return nullptr;
    });
}

AnySignal AnySignal::empty()
{
    return AnySignal([](const SubscriberPtr& s) {
        s->sendCompleted();
        return nullptr;
    });
}

AnySignal AnySignal::error(fnd::Error error)
{
    return AnySignal([error = std::move(error)](const SubscriberPtr& s) {
        s->sendError(error);
        return nullptr;
    });
}

AnySignal AnySignal::never()
{
    return AnySignal([](const SubscriberPtr&) { return nullptr; });
}

AnySignal AnySignal::defer(std::function<AnySignal()> make)
{
    // make runs on each subscription, not when the signal is built.
    return AnySignal([make = std::move(make)](const SubscriberPtr& s) { return make().subscribe(forwardTo(s)); });
}

// For source.map(f).filter(p), the result holds the source plus [f, p]. On subscription p's Next
// is built first to send to s, then f's Next to send into p's, and the source is subscribed once
// with f's Next.
AnySignal AnySignal::lift(MakeNext makeNext) const
{
    auto lifted = std::make_shared<Lifted>();
    // The chain is copied, not shared, so lifting again leaves the earlier signal's chain
    // unchanged.
    if (m_lifted) {
        *lifted = *m_lifted;
    } else {
        lifted->source = m_didSubscribe;
    }
    lifted->operators.push_back(std::make_shared<const MakeNext>(std::move(makeNext)));
    AnySignal signal([lifted](const SubscriberPtr& s) {
        // The last operator sends to the subscription, each one before it to the next one.
        Downstream downstream { s, {} };
        Next first;
        for (auto it = lifted->operators.rbegin(); it != lifted->operators.rend(); ++it) {
            first = (**it)(std::move(downstream));
            downstream = Downstream { nullptr, first };
        }
        // Only values pass through the operators; errors and completion go straight to s.
        return subscribe(lifted->source, withNext(s, std::move(first)));
    });
    // Recorded so that a further lift extends this chain instead of subscribing to this signal.
    signal.m_lifted = std::move(lifted);
    return signal;
}

AnySignal AnySignal::map(std::function<std::any(const std::any&)> f) const
{
    return lift([f = std::move(f)](Downstream downstream) -> Next {
        return [downstream = std::move(downstream), f](const std::any& v) { downstream.send(f(v)); };
    });
}

AnySignal AnySignal::filter(std::function<bool(const std::any&)> predicate) const
{
    return lift([predicate = std::move(predicate)](Downstream downstream) -> Next {
        return [downstream = std::move(downstream), predicate](const std::any& v) {
            if (predicate(v))
                downstream.send(v);
        };
    });
}

// active counts the outer signal plus each running inner one. If the outer sends two values and
// then completes, active goes 1, 2, 3, then 2, and completion comes only when both inner signals
// have brought it to 0.
AnySignal AnySignal::flattenMap(Extract f) const
{
    auto source = *this;
    return AnySignal([source, f = std::move(f)](const SubscriberPtr& s) -> std::shared_ptr<Disposable> {
        struct State {
            std::mutex mutex;
            int active { 1 }; // the outer signal counts as one
        };
        auto state = std::make_shared<State>();
        auto composite = CompositeDisposable::create();
        auto oneDone = [state, s] {
            bool last;
            {
                std::lock_guard lock(state->mutex);
                last = --state->active == 0;
            }
            if (last)
                s->sendCompleted();
        };
        Observer outer = forwardTo(s);
        outer.next = [s, f, state, composite, oneDone](const std::any& v) {
            AnySignal inner = f(v);
            {
                std::lock_guard lock(state->mutex);
                // Counted before subscribing; an inner signal that completes synchronously would
                // otherwise drop the count from 1 to 0 and complete while the outer signal is
                // still running.
                ++state->active;
            }
            Slot slot(composite);
            // An inner error is forwarded as is and ends the whole subscription.
            Observer o = forwardTo(s);
            o.completed = [slot, oneDone] {
                slot.finished();
                oneDone();
            };
            slot.holder->setDisposable(inner.subscribe(std::move(o)));
        };
        outer.completed = oneDone;
        // The outer subscription sits in the same composite, so one dispose stops the outer and
        // every inner signal.
        composite->add(source.subscribe(std::move(outer)));
        return composite;
    });
}

AnySignal AnySignal::concat(const AnySignal& next) const
{
    auto source = *this;
    return AnySignal([source, next](const SubscriberPtr& s) -> std::shared_ptr<Disposable> {
        auto serial = SerialDisposable::create();
        Observer o = forwardTo(s);
        // The next signal is subscribed only when the source completes; a source error is
        // forwarded and next never starts.
        o.completed = [s, next, serial] { serial->setDisposable(next.subscribe(forwardTo(s))); };
        auto first = source.subscribe(std::move(o));
        auto composite = CompositeDisposable::create({ first, serial });
        return composite;
    });
}

// Inner signals wait in a queue and run one at a time, in order. Completion comes once the outer
// signal has completed and the queue is empty.
AnySignal AnySignal::concatSignals(Extract f) const
{
    auto source = *this;
    return AnySignal([source, f = std::move(f)](const SubscriberPtr& s) -> std::shared_ptr<Disposable> {
        struct State : std::enable_shared_from_this<State> {
            std::mutex mutex;
            std::deque<AnySignal> queue;
            bool active { false };
            bool outerDone { false };
            SubscriberPtr s;
            std::shared_ptr<SerialDisposable> current = SerialDisposable::create();
            // Starts the next queued signal; loops instead of recursing for signals that end at once.
            void drain()
            {
                for (;;) {
                    AnySignal next;
                    {
                        std::lock_guard lock(mutex);
                        if (active)
                            return;
                        if (queue.empty()) {
                            if (!outerDone)
                                return;
                            // Leaving active set keeps later drain calls from sending the
                            // completion again.
                            active = true; // nothing more will start
                            break;
                        }
                        next = std::move(queue.front());
                        queue.pop_front();
                        active = true;
                    }
                    auto self = shared_from_this();
                    // 0: subscribing, 1: ended while subscribing, 2: subscribe returned first.
                    auto phase = std::make_shared<std::atomic<int>>(0);
                    Observer o = forwardTo(s);
                    o.completed = [self, phase] {
                        {
                            std::lock_guard lock(self->mutex);
                            // Cleared before drain runs, so drain can start the next queued
                            // signal.
                            self->active = false;
                        }
                        int expected = 0;
                        if (!phase->compare_exchange_strong(expected, 1))
                            self->drain();
                    };
                    current->setDisposable(next.subscribe(std::move(o)));
                    int expected = 0;
                    if (phase->compare_exchange_strong(expected, 2))
                        return;
                }
                s->sendCompleted();
            }
        };
        auto state = std::make_shared<State>();
        state->s = s;
        Observer outer = forwardTo(s);
        outer.next = [state, f](const std::any& v) {
            {
                std::lock_guard lock(state->mutex);
                state->queue.push_back(f(v));
            }
            // Returns at once if an inner signal is still running; its completion starts this one
            // later.
            state->drain();
        };
        outer.completed = [state] {
            {
                std::lock_guard lock(state->mutex);
                state->outerDone = true;
            }
            state->drain();
        };
        auto outerDisposable = source.subscribe(std::move(outer));
        auto current = state->current;
        std::weak_ptr<State> weak = state;
        // Clearing the queue keeps queued signals from starting after disposal; the weak pointer
        // keeps this disposable from holding the state alive.
        return CompositeDisposable::create({ outerDisposable, current, Disposable::create([weak] {
            if (auto st = weak.lock()) {
                std::lock_guard lock(st->mutex);
                st->queue.clear();
            }
        }) });
    });
}

// Each outer value bumps a generation number, and an inner signal's events pass only while its
// generation is still the latest, so a superseded inner signal is silenced even if it sends before
// it is disposed.
AnySignal AnySignal::switchToLatest(Extract f) const
{
    auto source = *this;
    return AnySignal([source, f = std::move(f)](const SubscriberPtr& s) -> std::shared_ptr<Disposable> {
        struct State {
            std::mutex mutex;
            std::uint64_t generation { 0 };
            bool innerActive { false };
            bool outerDone { false };
        };
        auto state = std::make_shared<State>();
        auto inner = SerialDisposable::create();
        Observer outer = forwardTo(s);
        outer.next = [s, f, state, inner](const std::any& v) {
            AnySignal next = f(v);
            std::uint64_t generation;
            {
                std::lock_guard lock(state->mutex);
                generation = ++state->generation;
                state->innerActive = true;
            }
            auto isCurrent = [state, generation] {
                std::lock_guard lock(state->mutex);
                return state->generation == generation;
            };
            // Stop the previous inner signal before the next one can send.
            inner->setDisposable(nullptr);
            // Built by hand instead of from forwardTo so that every event checks the generation.
            Observer o;
            o.next = [s, isCurrent](const std::any& value) {
                if (isCurrent())
                    s->sendNext(value);
            };
            o.error = [s, isCurrent](const fnd::Error& e) {
                if (isCurrent())
                    s->sendError(e);
            };
            // A superseded inner signal's completion is ignored; the current one ends the stream
            // only if the outer signal has already completed.
            o.completed = [s, state, generation] {
                bool end;
                {
                    std::lock_guard lock(state->mutex);
                    if (state->generation != generation)
                        return;
                    state->innerActive = false;
                    end = state->outerDone;
                }
                if (end)
                    s->sendCompleted();
            };
            auto d = next.subscribe(std::move(o));
            // Another outer value may have arrived during subscribe; a stale subscription is
            // disposed instead of replacing the newer one.
            if (isCurrent())
                inner->setDisposable(d);
            else
                d->dispose();
        };
        // If an inner signal is still running, its completion sends the end instead.
        outer.completed = [s, state] {
            bool end;
            {
                std::lock_guard lock(state->mutex);
                state->outerDone = true;
                end = !state->innerActive;
            }
            if (end)
                s->sendCompleted();
        };
        auto outerDisposable = source.subscribe(std::move(outer));
        return CompositeDisposable::create({ outerDisposable, inner });
    });
}

AnySignal AnySignal::then(std::function<AnySignal()> block) const
{
    // The block runs per subscription and only after this signal completes; an error skips it.
    return ignoreValues().concat(defer(std::move(block)));
}

AnySignal AnySignal::catchError(std::function<AnySignal(const fnd::Error&)> handler) const
{
    auto source = *this;
    return AnySignal([source, handler = std::move(handler)](const SubscriberPtr& s) -> std::shared_ptr<Disposable> {
        auto serial = SerialDisposable::create();
        Observer o = forwardTo(s);
        // The source's error is not passed on; the replacement's events, including its error, are.
        o.error = [s, handler, serial](const fnd::Error& e) {
            serial->setDisposable(handler(e).subscribe(forwardTo(s)));
        };
        auto first = source.subscribe(std::move(o));
        return CompositeDisposable::create({ first, serial });
    });
}

AnySignal AnySignal::doNext(std::function<void(const std::any&)> block) const
{
    auto source = *this;
    return AnySignal([source, block = std::move(block)](const SubscriberPtr& s) {
        return source.subscribe(withNext(s, [s, block](const std::any& v) {
            block(v);
            s->sendNext(v);
        }));
    });
}

AnySignal AnySignal::doError(std::function<void(const fnd::Error&)> block) const
{
    auto source = *this;
    return AnySignal([source, block = std::move(block)](const SubscriberPtr& s) {
        Observer o = forwardTo(s);
        o.error = [s, block](const fnd::Error& e) {
            block(e);
            s->sendError(e);
        };
        return source.subscribe(std::move(o));
    });
}

AnySignal AnySignal::doCompleted(std::function<void()> block) const
{
    auto source = *this;
    return AnySignal([source, block = std::move(block)](const SubscriberPtr& s) {
        Observer o = forwardTo(s);
        o.completed = [s, block] {
            block();
            s->sendCompleted();
        };
        return source.subscribe(std::move(o));
    });
}

AnySignal AnySignal::take(std::size_t count) const
{
    // A count of zero completes without subscribing to the source.
    if (count == 0)
        return empty();
    auto source = *this;
    return AnySignal([source, count](const SubscriberPtr& s) {
        auto taken = std::make_shared<std::atomic<std::size_t>>(0);
        return source.subscribe(withNext(s, [s, taken, count](const std::any& v) {
            // The atomic increment gives each value its own number. With count 2 and values a, b,
            // c: a sends, b sends and completes, c is dropped.
            auto n = ++*taken;
            if (n > count)
                return;
            s->sendNext(v);
            if (n == count)
                s->sendCompleted();
        }));
    });
}

AnySignal AnySignal::skip(std::size_t count) const
{
    auto source = *this;
    return AnySignal([source, count](const SubscriberPtr& s) {
        auto seen = std::make_shared<std::atomic<std::size_t>>(0);
        return source.subscribe(withNext(s, [s, seen, count](const std::any& v) {
            // With count 2, the third value is the first one sent.
            if (++*seen > count)
                s->sendNext(v);
        }));
    });
}

AnySignal AnySignal::takeUntil(const AnySignal& trigger) const
{
    auto source = *this;
    return AnySignal([source, trigger](const SubscriberPtr& s) -> std::shared_ptr<Disposable> {
        // A trigger value or completion ends the result; a trigger error is ignored.
        auto stop = [s] { s->sendCompleted(); };
        auto triggerDisposable = trigger.subscribe(Observer { [stop](const std::any&) { stop(); }, nullptr, stop });
        // The trigger is subscribed first; if it fired synchronously, the source is never
        // subscribed.
        if (s->isStopped())
            return triggerDisposable;
        auto sourceDisposable = source.subscribe(forwardTo(s));
        return CompositeDisposable::create({ triggerDisposable, sourceDisposable });
    });
}

AnySignal AnySignal::distinctUntilChanged(std::function<bool(const std::any&, const std::any&)> equal) const
{
    auto source = *this;
    return AnySignal([source, equal = std::move(equal)](const SubscriberPtr& s) {
        auto last = std::make_shared<std::optional<std::any>>();
        return source.subscribe(withNext(s, [s, equal, last](const std::any& v) {
            // The first value always passes, since nothing is stored yet.
            if (*last && equal(**last, v))
                return;
            *last = v;
            s->sendNext(v);
        }));
    });
}

AnySignal AnySignal::startWith(std::any value) const
{
    return just(std::move(value)).concat(*this);
}

AnySignal AnySignal::ignoreValues() const
{
    // Built on filter, so it joins a lifted chain.
    return filter([](const std::any&) { return false; });
}

AnySignal AnySignal::retry(int count) const
{
    auto source = *this;
    return AnySignal([source, count](const SubscriberPtr& s) -> std::shared_ptr<Disposable> {
        struct State : std::enable_shared_from_this<State> {
            AnySignal source;
            SubscriberPtr s;
            int remaining;
            std::shared_ptr<SerialDisposable> serial = SerialDisposable::create();
            void go()
            {
                auto self = shared_from_this();
                Observer o = forwardTo(s);
                o.error = [self](const fnd::Error& e) {
                    // remaining is only decremented while positive, so a negative count never
                    // reaches 0 and retries forever. With count 2, the first two errors
                    // resubscribe and the third is forwarded.
                    if (self->remaining == 0) {
                        self->s->sendError(e);
                        return;
                    }
                    if (self->remaining > 0)
                        --self->remaining;
                    self->go();
                };
                // Setting the new subscription disposes the one that failed.
                serial->setDisposable(source.subscribe(std::move(o)));
            }
        };
        auto state = std::make_shared<State>();
        state->source = source;
        state->s = s;
        state->remaining = count;
        auto serial = state->serial;
        state->go();
        return serial;
    });
}

AnySignal AnySignal::timeout(dispatch::TimeInterval interval, std::shared_ptr<Scheduler> scheduler) const
{
    auto source = *this;
    return AnySignal([source, interval, scheduler](const SubscriberPtr& s) -> std::shared_ptr<Disposable> {
        auto composite = CompositeDisposable::create();
        // Weak, so the blocks stored inside the composite do not keep it alive.
        std::weak_ptr<CompositeDisposable> weak = composite;
        // Whichever comes first, the timer or the source's end, disposes the composite, which
        // cancels the other.
        composite->add(scheduler->after(interval, [weak, s] {
            if (auto c = weak.lock())
                c->dispose();
            s->sendError(timeoutError());
        }));
        Observer o = forwardTo(s);
        o.error = [weak, s](const fnd::Error& e) {
            if (auto c = weak.lock())
                c->dispose();
            s->sendError(e);
        };
        o.completed = [weak, s] {
            if (auto c = weak.lock())
                c->dispose();
            s->sendCompleted();
        };
        composite->add(source.subscribe(std::move(o)));
        return composite;
    });
}

// Each value and the completion are scheduled interval seconds later; errors come from forwardTo
// and pass at once.
AnySignal AnySignal::delay(dispatch::TimeInterval interval, std::shared_ptr<Scheduler> scheduler) const
{
    auto source = *this;
    return AnySignal([source, interval, scheduler](const SubscriberPtr& s) -> std::shared_ptr<Disposable> {
        auto composite = CompositeDisposable::create();
        auto later = [composite, scheduler, interval](std::function<void()> block) {
            // Each pending block has its own slot and takes it out of the composite when it fires.
            Slot slot(composite);
            slot.holder->setDisposable(scheduler->after(interval, [slot, block] {
                slot.finished();
                block();
            }));
        };
        Observer o = forwardTo(s);
        // The value is captured by copy, so the source may go on sending before the delayed send.
        o.next = [s, later](const std::any& v) { later([s, v] { s->sendNext(v); }); };
        o.completed = [s, later] { later([s] { s->sendCompleted(); }); };
        composite->add(source.subscribe(std::move(o)));
        return composite;
    });
}

AnySignal AnySignal::deliverOn(std::shared_ptr<Scheduler> scheduler) const
{
    auto source = *this;
    return AnySignal([source, scheduler](const SubscriberPtr& s) {
        // A stopped subscriber drops whatever was still on its way, so pending blocks need no
        // cancelling of their own.
        return source.subscribe(Observer {
            [s, scheduler](const std::any& v) { scheduler->schedule([s, v] { s->sendNext(v); }); },
            [s, scheduler](const fnd::Error& e) { scheduler->schedule([s, e] { s->sendError(e); }); },
            [s, scheduler] { scheduler->schedule([s] { s->sendCompleted(); }); },
        });
    });
}

// The source is subscribed inside the scheduled block. The scheduled disposable cancels the block
// if it has not started, and the serial one holds the subscription once it exists.
AnySignal AnySignal::subscribeOn(std::shared_ptr<Scheduler> scheduler) const
{
    auto source = *this;
    return AnySignal([source, scheduler](const SubscriberPtr& s) -> std::shared_ptr<Disposable> {
        auto serial = SerialDisposable::create();
        std::weak_ptr<SerialDisposable> weak = serial;
        auto scheduled = scheduler->schedule([source, s, weak] {
            auto d = source.subscribe(forwardTo(s));
            // If the handle is already gone when the block runs, the new subscription is disposed
            // at once.
            if (auto target = weak.lock())
                target->setDisposable(d);
            else
                d->dispose();
        });
        return CompositeDisposable::create({ scheduled, serial });
    });
}

AnySignal AnySignal::replay(std::size_t capacity, bool lazily) const
{
    auto subject = SubjectCore::create(capacity);
    if (!lazily) {
        // Subscribed now and its disposable is not kept, so disposing a subscriber's handle does
        // not stop the shared subscription.
        subscribe(subject->asObserver());
        return subject->signal();
    }
    auto source = *this;
    auto connected = std::make_shared<std::atomic<bool>>(false);
    return AnySignal([source, subject, connected](const SubscriberPtr& s) {
        // The exchange lets only the first subscriber connect the source. Values the source sends
        // synchronously are held in the subject, up to its capacity, for the subscriber that
        // connects next.
        if (!connected->exchange(true))
            source.subscribe(subject->asObserver());
        return subject->signal().subscribe(forwardTo(s));
    });
}

AnySignal AnySignal::combineLatest(std::vector<AnySignal> signals)
{
    // No signals completes at once.
    if (signals.empty())
        return empty();
    // With two signals: A sends 1 (B still missing, nothing sent), B sends x to give [1, x], then
    // A sends 2 to give [2, x]. The result completes when every signal has completed; any error is
    // forwarded at once.
    return AnySignal([signals](const SubscriberPtr& s) -> std::shared_ptr<Disposable> {
        struct State {
            std::mutex mutex;
            std::vector<std::optional<std::any>> latest;
            std::size_t missing;
            std::size_t running;
        };
        auto state = std::make_shared<State>();
        state->latest.resize(signals.size());
        state->missing = signals.size();
        state->running = signals.size();
        auto composite = CompositeDisposable::create();
        for (std::size_t i = 0; i < signals.size(); ++i) {
            Observer o = forwardTo(s);
            o.next = [s, state, i](const std::any& v) {
                std::vector<std::any> values;
                {
                    std::lock_guard lock(state->mutex);
                    if (!state->latest[i])
                        --state->missing;
                    state->latest[i] = v;
                    if (state->missing > 0)
                        return;
                    values.reserve(state->latest.size());
                    for (auto& slot : state->latest)
                        values.push_back(*slot);
                }
                // Sent outside the lock, with a snapshot of the latest values.
                s->sendNext(std::any(std::move(values)));
            };
            o.completed = [s, state] {
                bool end;
                {
                    std::lock_guard lock(state->mutex);
                    end = --state->running == 0;
                }
                if (end)
                    s->sendCompleted();
            };
            composite->add(signals[i].subscribe(std::move(o)));
        }
        return composite;
    });
}

AnySignal AnySignal::zip(std::vector<AnySignal> signals)
{
    if (signals.empty())
        return empty();
    // Each signal queues its values; once every queue holds one, the fronts are popped together. A
    // sends 1 and 2, B sends x to give [1, x]; A completes with 2 still queued, then B sends y to
    // give [2, y], and A is now done and empty, so the result completes.
    return AnySignal([signals](const SubscriberPtr& s) -> std::shared_ptr<Disposable> {
        struct State {
            std::mutex mutex;
            std::vector<std::deque<std::any>> queues;
            std::vector<bool> completed;
        };
        auto state = std::make_shared<State>();
        state->queues.resize(signals.size());
        state->completed.resize(signals.size(), false);
        // Ends once a finished signal has no value left to pair.
        auto exhausted = [state] {
            for (std::size_t i = 0; i < state->queues.size(); ++i)
                if (state->completed[i] && state->queues[i].empty())
                    return true;
            return false;
        };
        auto composite = CompositeDisposable::create();
        for (std::size_t i = 0; i < signals.size(); ++i) {
            Observer o = forwardTo(s);
            o.next = [s, state, i, exhausted](const std::any& v) {
                std::vector<std::any> values;
                bool end;
                {
                    std::lock_guard lock(state->mutex);
                    state->queues[i].push_back(v);
                    for (auto& q : state->queues)
                        if (q.empty())
                            return;
                    for (auto& q : state->queues) {
                        values.push_back(std::move(q.front()));
                        q.pop_front();
                    }
                    end = exhausted();
                }
                s->sendNext(std::any(std::move(values)));
                if (end)
                    s->sendCompleted();
            };
            o.completed = [s, state, i, exhausted] {
                bool end;
                {
                    std::lock_guard lock(state->mutex);
                    state->completed[i] = true;
                    end = exhausted();
                }
                if (end)
                    s->sendCompleted();
            };
            composite->add(signals[i].subscribe(std::move(o)));
        }
        return composite;
    });
}

AnySignal AnySignal::merge(std::vector<AnySignal> signals)
{
    auto holder = std::make_shared<std::vector<AnySignal>>(std::move(signals));
    // The outer signal sends each signal as a value and then completes, and flattenMap subscribes
    // to each one. It stops early if an inner signal already ended the subscriber. An empty vector
    // completes at once.
    AnySignal outer([holder](const SubscriberPtr& s) {
        for (auto& signal : *holder) {
            if (s->isStopped())
                break;
            s->sendNext(std::any(signal));
        }
        s->sendCompleted();
        return nullptr;
    });
    return outer.flattenMap([](const std::any& v) { return std::any_cast<AnySignal>(v); });
}

}
