#pragma once

// The type-erased machinery under rx::Signal<T>. Values travel as std::any; the typed layer in
// Signal.h only wraps and unwraps them, so that each operator is compiled once, here.

#include "platform/dispatch/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/rx/detail/HomeThreadLock.h"

#include <any>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace rx {
class Scheduler;
}

namespace rx::detail {

inline constexpr std::size_t SubjectCapacityUnlimited = static_cast<std::size_t>(-1);

struct Observer {
    std::function<void(const std::any&)> next;
    std::function<void(const fnd::Error&)> error;
    std::function<void()> completed;
};

// One subscription. Sends are serialised; after an error, a completion or disposal nothing more
// is delivered, the subscription's disposables are disposed and its callbacks are released.
// A disposal that returns has waited for a delivery running on another thread.
//
// Values pass under a HomeThreadLock, so a subscription that lives on the thread that made it
// delivers without atomic operations. Callbacks released while a delivery is running (a
// subscriber that ends or disposes its own subscription from inside a callback) are kept until
// that delivery has returned.
class SubscriberCore : public std::enable_shared_from_this<SubscriberCore> {
public:
    static std::shared_ptr<SubscriberCore> create(Observer);

    void sendNext(const std::any& value)
    {
        if (m_stopped.load(std::memory_order_relaxed))
            return;
        std::lock_guard lock(m_sendLock);
        if (m_stopped.load(std::memory_order_relaxed))
            return;
        // The observer stays put while it runs: whatever releases it meanwhile parks it in m_retired.
        const Observer* observer = m_observer.get();
        if (!observer || !observer->next)
            return;
        Delivery delivery(*this);
        observer->next(value);
    }
    void sendError(const fnd::Error&);
    void sendCompleted();

    bool isStopped() const { return m_stopped.load(); }
    void addDisposable(std::shared_ptr<Disposable> d) { m_disposable->add(std::move(d)); }
    const std::shared_ptr<CompositeDisposable>& disposable() const { return m_disposable; }

private:
    SubscriberCore() = default;
    struct Delivery {
        SubscriberCore& core;
        explicit Delivery(SubscriberCore& c) : core(c) { ++core.m_delivering; }
        ~Delivery()
        {
            if (--core.m_delivering == 0 && core.m_retired)
                core.dropRetired();
        }
    };
    void dropRetired();
    std::shared_ptr<const Observer> takeObserverForEnd();
    void releaseObserver();
    // With the lock held: gives up the observer, parking it while a delivery still runs it.
    std::shared_ptr<const Observer> detachObserverLocked();

    HomeThreadLock m_sendLock;
    std::shared_ptr<const Observer> m_observer;
    // Deliveries running (nested ones included) and the observer released meanwhile; both under m_sendLock.
    int m_delivering { 0 };
    std::shared_ptr<const Observer> m_retired;
    std::atomic<bool> m_stopped { false };
    std::shared_ptr<CompositeDisposable> m_disposable;
};

using SubscriberPtr = std::shared_ptr<SubscriberCore>;

// An observer that forwards everything to `s`.
Observer forwardTo(const SubscriberPtr& s);

class AnySignal {
public:
    using DidSubscribe = std::function<std::shared_ptr<Disposable>(const SubscriberPtr&)>;
    using Extract = std::function<AnySignal(const std::any&)>;

    // A null signal completes at once.
    AnySignal() = default;
    explicit AnySignal(DidSubscribe didSubscribe);

    bool isNull() const { return !m_didSubscribe; }
    std::shared_ptr<Disposable> subscribe(Observer) const;

    static AnySignal just(std::any);
    static AnySignal empty();
    static AnySignal error(fnd::Error);
    static AnySignal never();
    static AnySignal defer(std::function<AnySignal()>);

    // An operator that handles each value itself, on the thread and in the delivery it arrives
    // in: makeNext(downstream), called on every subscription, gives the function that receives
    // this signal's values and sends what it will downstream; errors and the completion pass
    // straight through. Operators lifted one onto another share a single subscription to the
    // signal below them, each handing its values to the next one by a plain call.
    using Next = std::function<void(const std::any&)>;
    struct Downstream {
        SubscriberPtr subscriber; // the subscription, or
        Next next;                // the next lifted operator
        void send(const std::any& value) const
        {
            if (subscriber)
                subscriber->sendNext(value);
            else
                next(value);
        }
    };
    using MakeNext = std::function<Next(Downstream)>;
    AnySignal lift(MakeNext makeNext) const;
    AnySignal map(std::function<std::any(const std::any&)>) const;
    AnySignal filter(std::function<bool(const std::any&)>) const;
    AnySignal flattenMap(Extract) const;
    AnySignal concat(const AnySignal&) const;
    AnySignal concatSignals(Extract) const;
    AnySignal switchToLatest(Extract) const;
    AnySignal then(std::function<AnySignal()>) const;
    AnySignal catchError(std::function<AnySignal(const fnd::Error&)>) const;
    AnySignal doNext(std::function<void(const std::any&)>) const;
    AnySignal doError(std::function<void(const fnd::Error&)>) const;
    AnySignal doCompleted(std::function<void()>) const;
    AnySignal take(std::size_t) const;
    AnySignal skip(std::size_t) const;
    AnySignal takeUntil(const AnySignal& trigger) const;
    AnySignal distinctUntilChanged(std::function<bool(const std::any&, const std::any&)> equal) const;
    AnySignal startWith(std::any) const;
    AnySignal ignoreValues() const;
    AnySignal retry(int count) const;
    AnySignal timeout(dispatch::TimeInterval, std::shared_ptr<Scheduler>) const;
    AnySignal delay(dispatch::TimeInterval, std::shared_ptr<Scheduler>) const;
    AnySignal deliverOn(std::shared_ptr<Scheduler>) const;
    AnySignal subscribeOn(std::shared_ptr<Scheduler>) const;
    // Subscribes once to this signal through a replay subject of the given capacity, now or on
    // the first subscription.
    AnySignal replay(std::size_t capacity, bool lazily) const;

    // Values are std::vector<std::any>, one slot per signal.
    static AnySignal combineLatest(std::vector<AnySignal>);
    static AnySignal zip(std::vector<AnySignal>);
    static AnySignal merge(std::vector<AnySignal>);

private:
    // A signal made by lift(): the signal below the lifted operators, and the operators in order.
    struct Lifted {
        std::shared_ptr<const DidSubscribe> source;
        std::vector<std::shared_ptr<const MakeNext>> operators;
    };

    static std::shared_ptr<Disposable> subscribe(const std::shared_ptr<const DidSubscribe>&, Observer);

    std::shared_ptr<const DidSubscribe> m_didSubscribe;
    std::shared_ptr<const Lifted> m_lifted;
};

}
