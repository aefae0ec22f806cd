/*
 * Exercises Signal operators in three ways: table-driven cases over fixed inputs, Subjects driven
 * by hand, and counters captured in creation blocks. Two helpers build cold signals that emit
 * synchronously when subscribed, so most results are already in the Recorder when record returns.
 * The tests that use Subjects interleave their sends to pin down two things: the order of values,
 * and the moment a flattened, switched or combined signal counts as ended.
 */
#include "Recorder.h"

#include "platform/rx/Subject.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>

using namespace rx;

namespace {

// Each subscriber gets the captured values replayed and then a completion. The block returns no
// cleanup because it has already finished when it returns.
Signal<int> values(std::vector<int> vs)
{
    return Signal<int>::create([vs](Subscriber<int> s) {
        for (int v : vs)
            s.sendNext(v);
        s.sendCompleted();
        return nullptr;
    });
}

// Sends 1, then fails with the default test error (code 7), and never completes.
Signal<int> oneThenError()
{
    return Signal<int>::create([](Subscriber<int> s) {
        s.sendNext(1);
        s.sendError(testError());
        return nullptr;
    });
}

}

TEST(SignalOperators, ValueTransformsKeepOrderAndEnd)
{
    struct Case {
        const char* name;
        std::function<Signal<int>(Signal<int>)> op;
        std::vector<int> expected;
    };
    std::vector<int> sideEffects;
    // Each expected output is traced from the input 1, 2, 2, 3, 1. filter removes both 2s, and
    // distinctUntilChanged drops only the second 2. skip(3) leaves 3, 1, and concat appends 7, 8
    // once the source completes.
    Case cases[] = {
        { "map", [](Signal<int> s) { return s.map([](int v) { return v * 10; }); }, { 10, 20, 20, 30, 10 } },
        { "filter", [](Signal<int> s) { return s.filter([](int v) { return v != 2; }); }, { 1, 3, 1 } },
        { "distinctUntilChanged", [](Signal<int> s) { return s.distinctUntilChanged(); }, { 1, 2, 3, 1 } },
        { "take", [](Signal<int> s) { return s.take(2); }, { 1, 2 } },
        { "take0", [](Signal<int> s) { return s.take(0); }, {} },
        { "skip", [](Signal<int> s) { return s.skip(3); }, { 3, 1 } },
        { "startWith", [](Signal<int> s) { return s.startWith(0); }, { 0, 1, 2, 2, 3, 1 } },
        { "ignoreValues", [](Signal<int> s) { return s.ignoreValues(); }, {} },
        { "concat", [](Signal<int> s) { return s.concat(values({ 7, 8 })); }, { 1, 2, 2, 3, 1, 7, 8 } },
        { "doNext", [&](Signal<int> s) { return s.doNext([&](int v) { sideEffects.push_back(v); }); }, { 1, 2, 2, 3, 1 } },
        { "mapReplace", [](Signal<int> s) { return s.mapReplace(4); }, { 4, 4, 4, 4, 4 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh source, so the cases share no state other than sideEffects.
        auto r = record(c.op(values({ 1, 2, 2, 3, 1 })));
        EXPECT_EQ(r->values, c.expected);
        EXPECT_EQ(r->completions, 1);
        EXPECT_FALSE(r->error);
    }
    // Only the doNext case writes here, and it sees every value once, in order.
    EXPECT_EQ(sideEffects, (std::vector<int> { 1, 2, 2, 3, 1 }));
}

TEST(SignalOperators, ErrorsPassThroughEveryOperatorThatDoesNotHandleThem)
{
    struct Case {
        const char* name;
        std::function<Signal<int>(Signal<int>)> op;
        std::vector<int> expected;
    };
    int doErrorCalls = 0;
    int doCompletedCalls = 0;
    // skip(5) drops the only 1. then records nothing because it starts its follow-up only on
    // completion, which never comes. flattenMap turns the 1 into an inner signal sending 1, 1
    // before the outer error arrives.
    Case cases[] = {
        { "map", [](Signal<int> s) { return s.map([](int v) { return v; }); }, { 1 } },
        { "filter", [](Signal<int> s) { return s.filter([](int) { return true; }); }, { 1 } },
        { "skip", [](Signal<int> s) { return s.skip(5); }, {} },
        { "take", [](Signal<int> s) { return s.take(5); }, { 1 } },
        { "concat", [](Signal<int> s) { return s.concat(values({ 9 })); }, { 1 } },
        { "then", [](Signal<int> s) { return s.then([] { return values({ 9 }); }); }, {} },
        { "flattenMap", [](Signal<int> s) { return s.flattenMap([](int v) { return values({ v, v }); }); }, { 1, 1 } },
        { "takeUntil", [](Signal<int> s) { return s.takeUntil(Signal<Unit>::never()); }, { 1 } },
        { "doError", [&](Signal<int> s) { return s.doError([&](const fnd::Error&) { ++doErrorCalls; }); }, { 1 } },
        { "doCompleted", [&](Signal<int> s) { return s.doCompleted([&] { ++doCompletedCalls; }); }, { 1 } },
        { "replay", [](Signal<int> s) { return s.replay(); }, { 1 } },
        { "merge", [](Signal<int> s) { return s.merge(Signal<int>::never()); }, { 1 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = record(c.op(oneThenError()));
        EXPECT_EQ(r->values, c.expected);
        ASSERT_TRUE(r->error);
        EXPECT_EQ(*r->error, testError());
        EXPECT_FALSE(r->completed());
    }
    // doError runs exactly once, in its own case. doCompleted never runs because the source fails
    // instead of completing.
    EXPECT_EQ(doErrorCalls, 1);
    EXPECT_EQ(doCompletedCalls, 0);
}

TEST(SignalOperators, CatchAndRetryRecoverFromErrors)
{
    // The error code 7 becomes the value 7, so the output is the source's 1, then 7, then a
    // completion.
    auto caught = record(oneThenError().catchError([](const fnd::Error& e) { return Signal<int>::just(static_cast<int>(e.code())); }));
    EXPECT_EQ(caught->values, (std::vector<int> { 1, 7 }));
    EXPECT_TRUE(caught->completed());

    auto replaced = record(oneThenError().catchTo(values({ 5 })));
    EXPECT_EQ(replaced->values, (std::vector<int> { 1, 5 }));
    EXPECT_TRUE(replaced->completed());

    int attempts = 0;
    // Each subscription increments attempts and sends the new count. Attempts 1 and 2 fail with
    // their own number as the error code, and attempt 3 completes.
    auto flaky = Signal<int>::create([&](Subscriber<int> s) {
        ++attempts;
        s.sendNext(attempts);
        if (attempts < 3)
            s.sendError(testError(attempts));
        else
            s.sendCompleted();
        return nullptr;
    });
    // retry(5) needs only two resubscriptions: the values 1, 2 and 3 come from three attempts, and
    // the third attempt completes.
    auto retried = record(flaky.retry(5));
    EXPECT_EQ(retried->values, (std::vector<int> { 1, 2, 3 }));
    EXPECT_TRUE(retried->completed());

    // The counter is reset so that the next retry sequence starts again at attempt 1.
    attempts = 0;
    // retry(1) allows a single resubscription. Attempt 1 fails and attempt 2 fails again, so the
    // error with code 2 is delivered.
    auto exhausted = record(flaky.retry(1));
    EXPECT_EQ(exhausted->values, (std::vector<int> { 1, 2 }));
    ASSERT_TRUE(exhausted->error);
    EXPECT_EQ(exhausted->error->code(), 2);
}

TEST(SignalOperators, MaterializeTurnsEventsIntoValues)
{
    // The source's error becomes a failure event value, and the materialized signal itself
    // completes normally.
    auto r = record(oneThenError().materialize());
    ASSERT_EQ(r->values.size(), 2u);
    EXPECT_EQ(r->values[0], Event<int>::next(1));
    EXPECT_EQ(r->values[1], Event<int>::failure(testError()));
    EXPECT_TRUE(r->completed());
}

TEST(SignalOperators, TakeUntilEndsOnTheTriggersValueOrCompletionAndDisposesTheSource)
{
    // The same check runs twice: once with the trigger sending a value, once with the trigger
    // completing.
    for (bool byCompletion : { false, true }) {
        SCOPED_TRACE(byCompletion ? "trigger completes" : "trigger sends");
        auto source = Subject<int>::create();
        auto trigger = Subject<std::string>::create();
        auto r = record(source->signal().takeUntil(trigger->signal()));
        source->sendNext(1);
        if (byCompletion)
            trigger->sendCompleted();
        else
            trigger->sendNext("stop");
        // This value is sent after takeUntil has ended, so it must not reach the recorder, and the
        // recorder's subscription must already be disposed.
        source->sendNext(2);
        EXPECT_EQ(r->values, std::vector<int> { 1 });
        EXPECT_EQ(r->completions, 1);
        EXPECT_TRUE(r->disposable->isDisposed());
    }

    auto source = Subject<int>::create();
    std::shared_ptr<Recorder<int>> r;
    {
        // Leaving this block destroys the Lifetime, and that ends the takeUntil result with a
        // completion.
        Lifetime owner;
        r = record(source->signal().takeUntil(owner));
        source->sendNext(1);
    }
    source->sendNext(2);
    EXPECT_EQ(r->values, std::vector<int> { 1 });
    EXPECT_TRUE(r->completed());
}

TEST(SignalOperators, FlattenMapAndMergeEndWhenEverySignalHasEnded)
{
    auto outer = Subject<int>::create();
    std::map<int, std::shared_ptr<Subject<int>>> inners;
    auto r = record(outer->signal().flattenMap([&](int key) {
        inners[key] = Subject<int>::create();
        return inners[key]->signal();
    }));
    outer->sendNext(1);
    outer->sendNext(2);
    inners[2]->sendNext(20);
    inners[1]->sendNext(10);
    // The outer signal completes while both inner signals are still open, so the flattened signal
    // keeps going. It completes only when inner 2, the last one open, completes.
    outer->sendCompleted();
    inners[1]->sendCompleted();
    EXPECT_FALSE(r->completed());
    inners[2]->sendNext(21);
    inners[2]->sendCompleted();
    // Values follow the order in which the inner signals sent them, not the order in which they
    // were created.
    EXPECT_EQ(r->values, (std::vector<int> { 20, 10, 21 }));
    EXPECT_EQ(r->completions, 1);

    auto a = Subject<int>::create();
    auto b = Subject<int>::create();
    auto merged = record(merge(std::vector { a->signal(), b->signal() }));
    a->sendNext(1);
    b->sendNext(2);
    a->sendCompleted();
    b->sendNext(3);
    EXPECT_FALSE(merged->completed());
    b->sendCompleted();
    EXPECT_EQ(merged->values, (std::vector<int> { 1, 2, 3 }));
    EXPECT_TRUE(merged->completed());

    auto nested = Subject<Signal<int>>::create();
    auto c = Subject<int>::create();
    auto flat = record(nested->signal().flatten());
    // The second inner signal is already complete when it is added, so completion of the flattened
    // signal waits only for c.
    nested->sendNext(c->signal());
    nested->sendNext(values({ 4 }));
    c->sendNext(5);
    nested->sendCompleted();
    EXPECT_FALSE(flat->completed());
    c->sendCompleted();
    EXPECT_EQ(flat->values, (std::vector<int> { 4, 5 }));
    EXPECT_TRUE(flat->completed());
}

TEST(SignalOperators, ThenAndConcatOfSignalsRunOneAfterAnother)
{
    int started = 0;
    // defer counts the actual subscriptions. This shows that then subscribes to its follow-up only
    // after the first signal completes.
    auto counted = [&](int v) {
        return Signal<int>::defer([&started, v] {
            ++started;
            return values({ v });
        });
    };
    auto first = Subject<int>::create();
    auto r = record(first->signal().then([&] { return counted(5); }));
    // then discards the first signal's own value 1, so only the follow-up's 5 is recorded.
    first->sendNext(1);
    EXPECT_EQ(started, 0);
    first->sendCompleted();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(r->values, std::vector<int> { 5 });
    EXPECT_TRUE(r->completed());

    // Signals of Signals taken one after the other: the second starts when the first completes.
    auto outer = Subject<Signal<int>>::create();
    auto slow = Subject<int>::create();
    auto queued = record(outer->signal().concat());
    // The two cold signals wait behind slow. Once slow completes they run in turn, giving 1, 2, 3,
    // 4, but the concatenation stays open until outer itself completes.
    outer->sendNext(slow->signal());
    outer->sendNext(values({ 2, 3 }));
    outer->sendNext(values({ 4 }));
    slow->sendNext(1);
    EXPECT_EQ(queued->values, std::vector<int> { 1 });
    slow->sendCompleted();
    EXPECT_EQ(queued->values, (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_FALSE(queued->completed());
    outer->sendCompleted();
    EXPECT_TRUE(queued->completed());
}

TEST(SignalOperators, SwitchToLatestFollowsOnlyTheNewestInnerSignal)
{
    auto outer = Subject<Signal<int>>::create();
    auto a = Subject<int>::create();
    auto b = Subject<int>::create();
    bool aDisposed = false;
    // Wraps a so the test can see when switchToLatest disposes its subscription to the previous
    // inner signal.
    auto aWatched = Signal<int>::create([&](Subscriber<int> s) {
        auto d = a->signal().subscribe(s);
        return Disposable::create([&, d] {
            aDisposed = true;
            d->dispose();
        });
    });
    auto r = record(outer->signal().switchToLatest());
    outer->sendNext(aWatched);
    a->sendNext(1);
    outer->sendNext(b->signal());
    EXPECT_TRUE(aDisposed);
    // The subscription to a was disposed when b arrived, so this 2 is dropped.
    a->sendNext(2);
    b->sendNext(3);
    outer->sendCompleted();
    EXPECT_FALSE(r->completed()) << "the latest inner Signal is still running";
    b->sendCompleted();
    EXPECT_EQ(r->values, (std::vector<int> { 1, 3 }));
    EXPECT_TRUE(r->completed());

    auto outer2 = Subject<Signal<int>>::create();
    auto failing = record(outer2->signal().switchToLatest());
    // An error from the latest inner signal fails the whole switched signal.
    outer2->sendNext(oneThenError());
    EXPECT_EQ(failing->values, std::vector<int> { 1 });
    ASSERT_TRUE(failing->error);
}

TEST(SignalOperators, CombineLatestAndZip)
{
    auto a = Subject<int>::create();
    auto b = Subject<std::string>::create();
    // Three combiners subscribe to the same two Subjects, so every send below reaches all three.
    auto latest = record(combineLatest(a->signal(), b->signal()));
    auto reduced = record(combineLatest(a->signal(), b->signal()).reduceEach([](int n, const std::string& s) {
        return s + std::to_string(n);
    }));
    auto zipped = record(zip(a->signal(), b->signal()));
    a->sendNext(1);
    a->sendNext(2);
    EXPECT_TRUE(latest->values.empty()) << "nothing until every Signal has sent";
    b->sendNext("x");
    a->sendNext(3);
    b->sendNext("y");
    using P = std::tuple<int, std::string>;
    // combineLatest emits only once both Subjects have a value, and then pairs each new value with
    // the other's latest: (2, x), (3, x), (3, y). zip pairs by position instead: 1 with x and 2
    // with y, while 3 waits for a partner.
    EXPECT_EQ(latest->values, (std::vector<P> { { 2, "x" }, { 3, "x" }, { 3, "y" } }));
    EXPECT_EQ(reduced->values, (std::vector<std::string> { "x2", "x3", "y3" }));
    EXPECT_EQ(zipped->values, (std::vector<P> { { 1, "x" }, { 2, "y" } }));

    // zip stays open while a's 3 is unpaired and b may still send. combineLatest stays open until
    // both Subjects have completed.
    a->sendCompleted();
    EXPECT_FALSE(latest->completed());
    EXPECT_FALSE(zipped->completed()) << "3 may still be paired";
    b->sendNext("z");
    EXPECT_EQ(zipped->values.back(), (P { 3, "z" }));
    EXPECT_TRUE(zipped->completed());
    b->sendCompleted();
    EXPECT_TRUE(latest->completed());

    // values({1, 2}) emits both values before the second signal is subscribed, so only 2 is ever
    // paired with 5.
    auto vectorLatest = record(combineLatest(std::vector { values({ 1, 2 }), values({ 5 }) }));
    EXPECT_EQ(vectorLatest->values, (std::vector<std::vector<int>> { { 2, 5 } }));
    EXPECT_TRUE(vectorLatest->completed());
    // With no signals, combineLatest sends nothing and completes at once.
    auto none = record(combineLatest(std::vector<Signal<int>> {}));
    EXPECT_TRUE(none->values.empty());
    EXPECT_TRUE(none->completed());

    auto failing = record(combineLatest(oneThenError(), Signal<int>::never()));
    EXPECT_TRUE(failing->error);
}

TEST(SignalOperators, ReplayVariantsShareOneSubscription)
{
    int runs = 0;
    auto source = Signal<int>::create([&](Subscriber<int> s) {
        ++runs;
        s.sendNext(1);
        s.sendNext(2);
        s.sendCompleted();
        return nullptr;
    });

    // replay subscribes to the source as soon as it is called, so runs is already 1 before any
    // recorder exists.
    auto replayed = source.replay();
    EXPECT_EQ(runs, 1);
    auto r1 = record(replayed);
    auto r2 = record(replayed);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(r2->values, (std::vector<int> { 1, 2 }));
    EXPECT_TRUE(r2->completed());

    runs = 0;
    // replayLazily waits for the first subscriber before subscribing to the source. The second
    // subscriber reuses that one run.
    auto lazy = source.replayLazily();
    EXPECT_EQ(runs, 0);
    record(lazy);
    auto late = record(lazy);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(late->values, (std::vector<int> { 1, 2 }));

    auto subject = Subject<int>::create();
    // replayLast keeps only the most recent value, so a subscriber arriving after 1 and 2 gets 2
    // and then the live 3.
    auto last = subject->signal().replayLast();
    subject->sendNext(1);
    subject->sendNext(2);
    auto r3 = record(last);
    subject->sendNext(3);
    EXPECT_EQ(r3->values, (std::vector<int> { 2, 3 }));
}
