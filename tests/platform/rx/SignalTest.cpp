/*
 * Tests the basic contract of Signal. Each factory delivers its values and then at most one end
 * event, and events after the end are dropped. Every subscription runs the creation block afresh,
 * and disposal cancels the work once and stops delivery. The work is disposed before the end
 * reaches the subscriber, captured state is released after an end or a disposal, and no value
 * arrives after dispose returns, even while another thread is sending.
 */
#include "Recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace rx;

namespace {

struct ContractCase {
    const char* name;
    Signal<int> signal;
    std::vector<int> values;
    bool completed;
    bool failed;
};

}

TEST(Signal, BasicSignalsDeliverTheirEventsInOrder)
{
    auto manual = Signal<int>::create([](Subscriber<int> s) {
        s.sendNext(1);
        s.sendNext(2);
        s.sendCompleted();
        s.sendNext(3); // after the end: dropped
        s.sendError(testError());
        return nullptr;
    });
    auto failing = Signal<int>::create([](Subscriber<int> s) {
        s.sendNext(1);
        s.sendError(testError());
        s.sendCompleted();
        return nullptr;
    });
    // The "default" case shows that a default-constructed Signal behaves like empty.
    ContractCase cases[] = {
        { "just", Signal<int>::just(5), { 5 }, true, false },
        { "empty", Signal<int>::empty(), {}, true, false },
        { "error", Signal<int>::error(testError()), {}, false, true },
        { "never", Signal<int>::never(), {}, false, false },
        { "default", Signal<int>(), {}, true, false },
        { "manual", manual, { 1, 2 }, true, false },
        { "failing", failing, { 1 }, false, true },
        { "defer", Signal<int>::defer([] { return Signal<int>::just(9); }), { 9 }, true, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = record(c.signal);
        EXPECT_EQ(r->values, c.values);
        EXPECT_EQ(r->completions, c.completed ? 1 : 0);
        EXPECT_EQ(r->error.has_value(), c.failed);
        if (c.failed) {
            EXPECT_EQ(*r->error, testError());
        }
        // The subscription's disposable is disposed exactly when the signal has ended, so for
        // never it stays live.
        EXPECT_EQ(r->disposable->isDisposed(), c.completed || c.failed);
    }
}

TEST(Signal, IsColdAndDisposalCancelsTheWork)
{
    int started = 0;
    int cancelled = 0;
    std::optional<Subscriber<int>> last;
    auto signal = Signal<int>::create([&](Subscriber<int> s) {
        ++started;
        last = s;
        s.sendNext(started);
        return Disposable::create([&] { ++cancelled; });
    });
    // The two subscriptions run the creation block twice, and each receives its own started count.
    auto a = record(signal);
    auto b = record(signal);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(a->values, std::vector<int> { 1 });
    EXPECT_EQ(b->values, std::vector<int> { 2 });

    b->disposable->dispose();
    // The second dispose does nothing more, so the cleanup count stays at 1.
    b->disposable->dispose();
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(last->isDisposed());
    // The subscriber held by the work reports itself disposed and ignores these later events.
    last->sendNext(99);
    last->sendCompleted();
    EXPECT_EQ(b->values, std::vector<int> { 2 });
    EXPECT_FALSE(b->completed());
}

TEST(Signal, AnEndDisposesTheWorkBeforeTheEndIsDelivered)
{
    for (bool fail : { false, true }) {
        SCOPED_TRACE(fail ? "error" : "completion");
        std::optional<bool> workDisposedAtEnd;
        auto work = Disposable::create();
        std::optional<Subscriber<int>> sub;
        auto signal = Signal<int>::create([&](Subscriber<int> s) {
            sub = s;
            return work;
        });
        // Both end handlers record whether the work's disposable was already disposed at the
        // moment they ran.
        signal.subscribe({}, [&](const fnd::Error&) { workDisposedAtEnd = work->isDisposed(); },
            [&] { workDisposedAtEnd = work->isDisposed(); });
        EXPECT_FALSE(work->isDisposed());
        if (fail)
            sub->sendError(testError());
        else
            sub->sendCompleted();
        ASSERT_TRUE(workDisposedAtEnd.has_value());
        EXPECT_TRUE(*workDisposedAtEnd);
    }
}

TEST(Signal, DisposingFromInsideTheNextBlockStopsFurtherValues)
{
    std::optional<Subscriber<int>> sub;
    auto signal = Signal<int>::create([&](Subscriber<int> s) {
        sub = s;
        return nullptr;
    });
    std::vector<int> seen;
    bool completed = false;
    std::shared_ptr<Disposable> subscription;
    subscription = signal.map([](int v) { return v; }).subscribe(
        [&](int v) {
            seen.push_back(v);
            // Disposing from inside the handler stops the 2, the 3 and the completion, and also
            // disposes the source's subscriber.
            if (v == 1)
                subscription->dispose();
        },
        {}, [&] { completed = true; });
    for (int i = 0; i < 4; ++i)
        sub->sendNext(i);
    sub->sendCompleted();
    EXPECT_EQ(seen, (std::vector<int> { 0, 1 }));
    EXPECT_FALSE(completed);
    EXPECT_TRUE(sub->isDisposed());
}

TEST(Signal, ReleasesCapturedStateAfterCompletionAndAfterDisposal)
{
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> weakToken = token;
    std::optional<Subscriber<int>> sub;
    // The creation block and the work disposable it returns both capture token, so token expires
    // only once the signal and the stored subscriber are gone.
    auto signal = Signal<int>::create([&sub, token](Subscriber<int> s) {
        sub = s;
        return Disposable::create([token] { });
    });
    auto captured = std::make_shared<int>(1);
    std::weak_ptr<int> weakCaptured = captured;
    // map, filter and the next handler each capture the same pointer. After the reset below, these
    // captures are its only owners.
    auto d = signal.map([captured](int v) { return v + *captured; })
                 .filter([captured](int) { return true; })
                 .subscribeNext([captured](int) { });
    captured.reset();
    EXPECT_FALSE(weakCaptured.expired());
    sub->sendCompleted();
    EXPECT_TRUE(weakCaptured.expired()) << "the completed chain still holds its blocks";

    // Disposal releases too, while the work (held here through `sub`) lives on.
    auto again = std::make_shared<int>(2);
    std::weak_ptr<int> weakAgain = again;
    auto d2 = signal.takeUntil(Signal<Unit>::never()).subscribeNext([again](int) { });
    again.reset();
    EXPECT_FALSE(weakAgain.expired());
    d2->dispose();
    EXPECT_TRUE(weakAgain.expired());

    token.reset();
    // Dropping the last Signal and the stored subscriber releases the creation block and the work
    // disposable, the last holders of token.
    signal = Signal<int>();
    sub.reset();
    EXPECT_TRUE(weakToken.expired());
}

TEST(Signal, NoValueArrivesAfterDisposeReturnsWhileAnotherThreadSends)
{
    for (int round = 0; round < 50; ++round) {
        std::atomic<bool> stop { false };
        std::atomic<bool> disposed { false };
        std::atomic<int> late { 0 };
        std::atomic<int> delivered { 0 };
        std::optional<Subscriber<int>> sub;
        auto signal = Signal<int>::create([&](Subscriber<int> s) {
            sub = s;
            return nullptr;
        });
        auto d = signal.map([](int v) { return v * 2; }).subscribeNext([&](int) {
            ++delivered;
            if (disposed)
                ++late;
        });
        // The sender loops on another thread until told to stop, racing against dispose on this
        // thread.
        std::thread sender([&] {
            while (!stop)
                sub->sendNext(1);
        });
        // Spins until at least one value has arrived, so the dispose below happens while delivery
        // is under way.
        while (delivered == 0) { } // the sender is running
        d->dispose();
        // Set only after dispose returns, so any delivery that sees it is counted as late.
        disposed = true;
        stop = true;
        sender.join();
        EXPECT_EQ(late, 0);
    }
}

// The mirror case: the subscribing thread sends (a subscription passes its values without a lock
// while only its own thread uses it) and another thread disposes in the middle.
TEST(Signal, NoValueArrivesAfterAnotherThreadsDisposeReturnsWhileTheSubscribingThreadSends)
{
    for (int round = 0; round < 50; ++round) {
        std::atomic<bool> disposed { false };
        std::atomic<int> late { 0 };
        std::atomic<int> delivered { 0 };
        std::optional<Subscriber<int>> sub;
        auto signal = Signal<int>::create([&](Subscriber<int> s) {
            sub = s;
            return nullptr;
        });
        auto d = signal.map([](int v) { return v * 2; }).filter([](int v) { return v > 0; }).subscribeNext([&](int) {
            ++delivered;
            if (disposed)
                ++late;
        });
        std::thread disposer([&] {
            // Waits for 100 deliveries and then disposes from this second thread while the main
            // thread is still sending.
            while (delivered < 100) { }
            d->dispose();
            disposed = true;
        });
        // Keeps sending until disposal is seen and at least 200 values have been sent, so that
        // sends continue after dispose.
        for (int sent = 0; !disposed || sent < 200; ++sent)
            sub->sendNext(1);
        disposer.join();
        EXPECT_EQ(late, 0);
        EXPECT_GE(delivered, 100);
    }
}
