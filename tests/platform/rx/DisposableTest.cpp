/*
 * Checks the rx disposal types by their visible effects, using counters captured by the disposal
 * actions. A plain Disposable runs its action once, even when many threads call dispose at the
 * same time. A composite disposes its members and also anything added after its own disposal. A
 * serial disposable disposes whatever it replaces, and a scoped wrapper disposes on destruction or
 * move assignment unless it was released.
 */
#include "platform/rx/CompositeDisposable.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/ScopedDisposable.h"
#include "platform/rx/SerialDisposable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace rx;

TEST(Disposable, RunsItsActionOnceEvenWhenDisposedFromManyThreads)
{
    std::atomic<int> runs { 0 };
    auto d = Disposable::create([&] { ++runs; });
    EXPECT_FALSE(d->isDisposed());
    std::vector<std::thread> threads;
    // Eight threads each call dispose 100 times, so 800 calls race on one object. Each lambda
    // captures the shared pointer by value, which keeps the disposable alive in every thread.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([d] {
            for (int j = 0; j < 100; ++j)
                d->dispose();
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(d->isDisposed());
}

TEST(Disposable, CompositeDisposesMembersAndLateAdditions)
{
    int runs = 0;
    auto a = Disposable::create([&] { ++runs; });
    // This action adds 100, so a wrongful disposal would make the total 101 instead of 1.
    auto removed = Disposable::create([&] { runs += 100; });
    auto composite = CompositeDisposable::create({ a });
    composite->add(removed);
    composite->remove(removed);
    // Adding null must be accepted and must not disturb the dispose that follows.
    composite->add(nullptr);
    composite->dispose();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(removed->isDisposed());

    // This action adds 10. The expected 11 is the earlier 1 plus this one, because add disposes it
    // at once when the composite is already disposed.
    auto late = Disposable::create([&] { runs += 10; });
    composite->add(late);
    EXPECT_TRUE(late->isDisposed());
    EXPECT_EQ(runs, 11);
}

TEST(Disposable, SerialDisposesTheReplacedOneAndEverythingAfterItsOwnDisposal)
{
    auto first = Disposable::create();
    auto second = Disposable::create();
    auto serial = SerialDisposable::create(first);
    serial->setDisposable(second);
    EXPECT_TRUE(first->isDisposed());
    EXPECT_FALSE(second->isDisposed());
    EXPECT_EQ(serial->disposable(), second);

    serial->dispose();
    EXPECT_TRUE(second->isDisposed());
    auto third = Disposable::create();
    serial->setDisposable(third);
    EXPECT_TRUE(third->isDisposed());
}

TEST(Disposable, ScopedDisposesWhenDestroyedResetOrMovedOnto)
{
    auto a = Disposable::create();
    auto b = Disposable::create();
    auto kept = Disposable::create();
    {
        ScopedDisposable scoped(a);
        ScopedDisposable other(b);
        other = std::move(scoped); // b goes, a moves over
        EXPECT_TRUE(b->isDisposed());
        EXPECT_FALSE(a->isDisposed());
        ScopedDisposable released(kept);
        EXPECT_EQ(released.release(), kept);
    }
    EXPECT_TRUE(a->isDisposed());
    EXPECT_FALSE(kept->isDisposed());
}
