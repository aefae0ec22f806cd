#pragma once

#include "platform/rx/Disposable.h"
#include "platform/rx/Event.h"
#include "platform/rx/Lifetime.h"
#include "platform/rx/Scheduler.h"
#include "platform/rx/Subscriber.h"
#include "platform/rx/Unit.h"
#include "platform/rx/detail/AnySignal.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace rx {

template<class T>
class Signal;

namespace detail {

template<class T>
struct IsSignal : std::false_type { };
template<class T>
struct IsSignal<Signal<T>> : std::true_type { };

template<class T>
const T& unwrap(const std::any& value)
{
    return *std::any_cast<T>(&value);
}

template<class T>
AnySignal::Extract extractSignal()
{
    return [](const std::any& v) { return unwrap<T>(v).erased(); };
}

}

template<class T>
concept SignalType = detail::IsSignal<T>::value;

// A cold stream of values of type T that ends with at most one error or completion.
//
// Each subscription runs the work again; disposing of the subscription cancels it. After an error
// or a completion the work is disposed and nothing more is delivered. Values are delivered on the
// thread the work sends from (use deliverOn to move them). A Signal is a cheap, copyable handle;
// a default-constructed Signal completes at once.
template<class T>
class Signal {
public:
    using ValueType = T;
    using NextBlock = std::function<void(const T&)>;
    using ErrorBlock = std::function<void(const fnd::Error&)>;
    using CompletedBlock = std::function<void()>;

    Signal() = default;
    explicit Signal(detail::AnySignal any) : m_any(std::move(any)) { }

    // The work runs on every subscription; the Disposable it returns (may be null) is disposed
    // when the subscription ends or is disposed.
    static Signal create(std::function<std::shared_ptr<Disposable>(Subscriber<T>)> didSubscribe)
    {
        return Signal(detail::AnySignal([didSubscribe = std::move(didSubscribe)](const detail::SubscriberPtr& s) {
            return didSubscribe(Subscriber<T>(s));
        }));
    }
    // One value, then completion.
    static Signal just(T value) { return Signal(detail::AnySignal::just(std::any(std::move(value)))); }
    static Signal empty() { return Signal(detail::AnySignal::empty()); }
    static Signal error(fnd::Error e) { return Signal(detail::AnySignal::error(std::move(e))); }
    static Signal never() { return Signal(detail::AnySignal::never()); }
    // Makes the Signal anew on each subscription.
    static Signal defer(std::function<Signal()> make)
    {
        return Signal(detail::AnySignal::defer([make = std::move(make)] { return make().erased(); }));
    }
    static Signal merge(const std::vector<Signal>& signals) { return Signal(detail::AnySignal::merge(erase(signals))); }

    // Subscribing.
    std::shared_ptr<Disposable> subscribe(NextBlock next, ErrorBlock error, CompletedBlock completed) const
    {
        detail::Observer o;
        if (next)
            o.next = [next = std::move(next)](const std::any& v) { next(detail::unwrap<T>(v)); };
        o.error = std::move(error);
        o.completed = std::move(completed);
        return m_any.subscribe(std::move(o));
    }
    std::shared_ptr<Disposable> subscribeNext(NextBlock next) const { return subscribe(std::move(next), {}, {}); }
    std::shared_ptr<Disposable> subscribeNext(NextBlock next, CompletedBlock completed) const
    {
        return subscribe(std::move(next), {}, std::move(completed));
    }
    std::shared_ptr<Disposable> subscribeNext(NextBlock next, ErrorBlock error) const
    {
        return subscribe(std::move(next), std::move(error), {});
    }
    std::shared_ptr<Disposable> subscribeNext(NextBlock next, ErrorBlock error, CompletedBlock completed) const
    {
        return subscribe(std::move(next), std::move(error), std::move(completed));
    }
    std::shared_ptr<Disposable> subscribeError(ErrorBlock error) const { return subscribe({}, std::move(error), {}); }
    std::shared_ptr<Disposable> subscribeCompleted(CompletedBlock completed) const
    {
        return subscribe({}, {}, std::move(completed));
    }
    std::shared_ptr<Disposable> subscribeError(ErrorBlock error, CompletedBlock completed) const
    {
        return subscribe({}, std::move(error), std::move(completed));
    }
    // Forwards every event to another subscriber (inside Signal::create, or into a Subject).
    std::shared_ptr<Disposable> subscribe(const Subscriber<T>& subscriber) const
    {
        return m_any.subscribe(detail::forwardTo(subscriber.core()));
    }

    // Transforming values. map and filter are lifted operators (see AnySignal::lift): a run of
    // them shares one subscription below it and hands values on by plain calls.
    template<class F, class U = std::decay_t<std::invoke_result_t<F, const T&>>>
    Signal<U> map(F f) const
    {
        return Signal<U>(m_any.lift([f = std::move(f)](detail::AnySignal::Downstream downstream) -> detail::AnySignal::Next {
            return [downstream = std::move(downstream), f](const std::any& v) { downstream.send(std::any(U(f(detail::unwrap<T>(v))))); };
        }));
    }
    template<class U>
    Signal<U> mapReplace(U value) const
    {
        return Signal<U>(m_any.map([value = std::move(value)](const std::any&) { return std::any(value); }));
    }
    template<class P>
        requires std::is_invocable_r_v<bool, P, const T&>
    Signal filter(P predicate) const
    {
        return Signal(m_any.lift([p = std::move(predicate)](detail::AnySignal::Downstream downstream) -> detail::AnySignal::Next {
            return [downstream = std::move(downstream), p](const std::any& v) {
                if (p(detail::unwrap<T>(v)))
                    downstream.send(v);
            };
        }));
    }
    // Subscribes to the Signal made for each value at once; ends when this Signal and every made
    // Signal have completed, or with the first error.
    template<class F, class S = std::decay_t<std::invoke_result_t<F, const T&>>>
        requires SignalType<S>
    S flattenMap(F f) const
    {
        return S(m_any.flattenMap([f = std::move(f)](const std::any& v) { return f(detail::unwrap<T>(v)).erased(); }));
    }
    // For each tuple value, calls f with the tuple's elements (combineLatest + map).
    template<class F>
    auto reduceEach(F f) const
    {
        return map([f = std::move(f)](const T& tuple) { return std::apply(f, tuple); });
    }
    // Forgets values equal (==) to the one before.
    Signal distinctUntilChanged() const
        requires std::equality_comparable<T>
    {
        return Signal(m_any.distinctUntilChanged(
            [](const std::any& a, const std::any& b) { return detail::unwrap<T>(a) == detail::unwrap<T>(b); }));
    }
    Signal<Event<T>> materialize() const
    {
        auto source = *this;
        return Signal<Event<T>>::create([source](Subscriber<Event<T>> s) {
            return source.subscribe(
                [s](const T& v) { s.sendNext(Event<T>::next(v)); },
                [s](const fnd::Error& e) {
                    s.sendNext(Event<T>::failure(e));
                    s.sendCompleted();
                },
                [s] {
                    s.sendNext(Event<T>::completed());
                    s.sendCompleted();
                });
        });
    }

    // Combining in time.
    Signal concat(const Signal& next) const { return Signal(m_any.concat(next.m_any)); }
    Signal startWith(T value) const { return Signal(m_any.startWith(std::any(std::move(value)))); }
    Signal merge(const Signal& other) const { return Signal(detail::AnySignal::merge({ m_any, other.m_any })); }
    // Ignores this Signal's values; on completion continues with the Signal the block makes.
    template<class F, class S = std::decay_t<std::invoke_result_t<F>>>
        requires SignalType<S>
    S then(F block) const
    {
        return S(m_any.then([block = std::move(block)] { return block().erased(); }));
    }
    Signal ignoreValues() const { return Signal(m_any.ignoreValues()); }

    // Side effects, run before the event is passed on.
    Signal doNext(std::function<void(const T&)> block) const
    {
        return Signal(m_any.doNext([block = std::move(block)](const std::any& v) { block(detail::unwrap<T>(v)); }));
    }
    Signal doError(std::function<void(const fnd::Error&)> block) const { return Signal(m_any.doError(std::move(block))); }
    Signal doCompleted(std::function<void()> block) const { return Signal(m_any.doCompleted(std::move(block))); }

    // Errors.
    // On an error, continues with the Signal the handler makes.
    Signal catchError(std::function<Signal(const fnd::Error&)> handler) const
    {
        return Signal(m_any.catchError([h = std::move(handler)](const fnd::Error& e) { return h(e).erased(); }));
    }
    Signal catchTo(const Signal& replacement) const
    {
        return catchError([replacement](const fnd::Error&) { return replacement; });
    }
    // Subscribes again after an error, at most `count` times (a negative count: forever).
    Signal retry(int count = -1) const { return Signal(m_any.retry(count)); }

    // Taking part of a Signal.
    Signal take(std::size_t count) const { return Signal(m_any.take(count)); }
    Signal skip(std::size_t count) const { return Signal(m_any.skip(count)); }
    // Completes when the trigger sends a value or completes.
    template<class U>
    Signal takeUntil(const Signal<U>& trigger) const
    {
        return Signal(m_any.takeUntil(trigger.erased()));
    }
    // Completes when the owner of the Lifetime is destroyed.
    Signal takeUntil(const Lifetime& lifetime) const { return Signal(m_any.takeUntil(lifetime.endedSignal())); }

    // Time and threads.
    // Fails with rx::timeoutError() unless the Signal ends within `interval` seconds, counted on
    // the scheduler from subscription.
    Signal timeout(dispatch::TimeInterval interval, std::shared_ptr<Scheduler> scheduler) const
    {
        return Signal(m_any.timeout(interval, std::move(scheduler)));
    }
    // Values and the completion come `interval` seconds later on the scheduler (default: the current
    // scheduler, else a background one); an error comes at once.
    Signal delay(dispatch::TimeInterval interval, std::shared_ptr<Scheduler> scheduler = {}) const
    {
        if (!scheduler)
            scheduler = Scheduler::currentScheduler();
        if (!scheduler)
            scheduler = Scheduler::scheduler();
        return Signal(m_any.delay(interval, std::move(scheduler)));
    }
    Signal deliverOn(std::shared_ptr<Scheduler> scheduler) const { return Signal(m_any.deliverOn(std::move(scheduler))); }
    Signal subscribeOn(std::shared_ptr<Scheduler> scheduler) const
    {
        return Signal(m_any.subscribeOn(std::move(scheduler)));
    }

    // Sharing one subscription: replay() and replayLast() subscribe now, replayLazily() on the first
    // subscription; later subscribers receive every value (replayLast: the latest) and the end.
    Signal replay() const { return Signal(m_any.replay(detail::SubjectCapacityUnlimited, false)); }
    Signal replayLazily() const { return Signal(m_any.replay(detail::SubjectCapacityUnlimited, true)); }
    Signal replayLast() const { return Signal(m_any.replay(1, false)); }

    // Signals of Signals.
    // Follows the latest inner Signal only; completes when this Signal and the latest inner one have.
    T switchToLatest() const
        requires SignalType<T>
    {
        return T(m_any.switchToLatest(detail::extractSignal<T>()));
    }
    // Subscribes to every inner Signal at once (merge).
    T flatten() const
        requires SignalType<T>
    {
        return T(m_any.flattenMap(detail::extractSignal<T>()));
    }
    // Subscribes to the inner Signals one after the other.
    T concat() const
        requires SignalType<T>
    {
        return T(m_any.concatSignals(detail::extractSignal<T>()));
    }

    const detail::AnySignal& erased() const { return m_any; }

private:
    static std::vector<detail::AnySignal> erase(const std::vector<Signal>& signals)
    {
        std::vector<detail::AnySignal> result;
        result.reserve(signals.size());
        for (auto& s : signals)
            result.push_back(s.m_any);
        return result;
    }

    detail::AnySignal m_any;
};

namespace detail {

template<class... Ts, std::size_t... I>
std::tuple<Ts...> toTuple(const std::vector<std::any>& values, std::index_sequence<I...>)
{
    return std::tuple<Ts...>(unwrap<Ts>(values[I])...);
}

template<class T>
std::vector<T> toVector(const std::vector<std::any>& values)
{
    std::vector<T> result;
    result.reserve(values.size());
    for (auto& v : values)
        result.push_back(unwrap<T>(v));
    return result;
}

}

// Sends a tuple of the latest values once every Signal has sent, then on every value; completes
// when all have completed; fails with the first error.
template<class... Ts>
    requires(sizeof...(Ts) >= 2)
Signal<std::tuple<Ts...>> combineLatest(const Signal<Ts>&... signals)
{
    return Signal<std::tuple<Ts...>>(detail::AnySignal::combineLatest({ signals.erased()... }).map([](const std::any& v) {
        return std::any(detail::toTuple<Ts...>(detail::unwrap<std::vector<std::any>>(v), std::index_sequence_for<Ts...> {}));
    }));
}

// The same over any number of Signals of one type; no Signals: completes at once.
template<class T>
Signal<std::vector<T>> combineLatest(const std::vector<Signal<T>>& signals)
{
    std::vector<detail::AnySignal> erased;
    for (auto& s : signals)
        erased.push_back(s.erased());
    return Signal<std::vector<T>>(detail::AnySignal::combineLatest(std::move(erased)).map([](const std::any& v) {
        return std::any(detail::toVector<T>(detail::unwrap<std::vector<std::any>>(v)));
    }));
}

// Pairs the n-th values of every Signal; completes once a completed Signal has no value left to pair.
template<class... Ts>
    requires(sizeof...(Ts) >= 2)
Signal<std::tuple<Ts...>> zip(const Signal<Ts>&... signals)
{
    return Signal<std::tuple<Ts...>>(detail::AnySignal::zip({ signals.erased()... }).map([](const std::any& v) {
        return std::any(detail::toTuple<Ts...>(detail::unwrap<std::vector<std::any>>(v), std::index_sequence_for<Ts...> {}));
    }));
}

template<class T>
Signal<std::vector<T>> zip(const std::vector<Signal<T>>& signals)
{
    std::vector<detail::AnySignal> erased;
    for (auto& s : signals)
        erased.push_back(s.erased());
    return Signal<std::vector<T>>(detail::AnySignal::zip(std::move(erased)).map([](const std::any& v) {
        return std::any(detail::toVector<T>(detail::unwrap<std::vector<std::any>>(v)));
    }));
}

template<class T>
Signal<T> merge(const std::vector<Signal<T>>& signals)
{
    return Signal<T>::merge(signals);
}

}
