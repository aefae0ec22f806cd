/*
 * Tests schedulers and time-based operators on a fixture with a virtual clock. Tests move the
 * clock with advance, or wait on a condition with runUntil. Covered are the main-thread
 * scheduler's deferred and cancellable blocks, delayed and repeating timers, timeout, delay,
 * interval and timer. A labelled background scheduler is also checked: it runs blocks one at a
 * time and hands results back to the main thread.
 */
#include "Recorder.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/rx/Errors.h"
#include "platform/rx/Interval.h"
#include "platform/rx/Scheduler.h"
#include "platform/rx/Subject.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace rx;

namespace {

class SchedulerTest : public VirtualClockFixture {
protected:
    dispatch::RunLoop& loop() { return dispatch::RunLoop::main(); }
    // Fetched once per fixture so tests can compare it by identity with currentScheduler.
    std::shared_ptr<Scheduler> main = Scheduler::mainThreadScheduler();
};

}

TEST_F(SchedulerTest, MainThreadSchedulerRunsOnALaterPassAndCanBeCancelled)
{
    std::vector<std::string> log;
    main->schedule([&] {
        log.push_back("first");
        EXPECT_EQ(Scheduler::currentScheduler(), main);
    });
    // This block is disposed before the loop runs, so it never appears in the log.
    auto cancelled = main->schedule([&] { log.push_back("cancelled"); });
    main->schedule([&] { log.push_back("second"); });
    // This entry is appended synchronously and so comes first, since scheduled blocks run only
    // when the loop is pumped.
    log.push_back("inline");
    cancelled->dispose();
    loop().runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string> { "inline", "first", "second" }));

    // The immediate scheduler runs the block inside schedule itself, without any loop pass.
    auto immediate = Scheduler::immediateScheduler();
    bool ran = false;
    immediate->schedule([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(SchedulerTest, DelayedAndRepeatingBlocksFollowTheVirtualClock)
{
    std::vector<double> fired;
    auto once = main->after(2, [&] { fired.push_back(clock->now()); });
    auto dropped = main->after(1, [&] { fired.push_back(-1); });
    dropped->dispose();
    // At 1.9 seconds the 2-second timer is not yet due; the extra 0.1 brings the clock to exactly
    // 2.
    advance(1.9);
    EXPECT_TRUE(fired.empty());
    advance(0.1);
    EXPECT_EQ(fired, std::vector<double> { 2 });

    std::vector<double> ticks;
    auto repeating = main->after(1, 3, [&] { ticks.push_back(clock->now()); });
    // The clock ends at 12.5, past the fourth tick and short of the fifth at 15.
    advance(10.5); // 1 + 3k: at 3, 6, 9, 12 (since now = 2)
    EXPECT_EQ(ticks, (std::vector<double> { 3, 6, 9, 12 }));
    repeating->dispose();
    advance(10);
    EXPECT_EQ(ticks.size(), 4u);
}

TEST_F(SchedulerTest, TimeoutFailsWithTheRecognisableErrorOnlyWhenTimeRunsOut)
{
    bool cancelled = false;
    // This signal never sends. Its disposable records whether timeout cancels the underlying work.
    auto slow = Signal<int>::create([&](Subscriber<int>) { return Disposable::create([&] { cancelled = true; }); });
    auto timedOut = record(slow.timeout(15, main));
    advance(14.9);
    EXPECT_FALSE(timedOut->error);
    advance(0.1);
    ASSERT_TRUE(timedOut->error);
    EXPECT_TRUE(isTimeoutError(*timedOut->error));
    EXPECT_EQ(timedOut->error->domain(), "RACSignalErrorDomain");
    EXPECT_EQ(timedOut->error->code(), 1);
    EXPECT_TRUE(cancelled) << "the timed-out work is no longer listened to";

    auto subject = Subject<int>::create();
    auto inTime = record(subject->signal().timeout(15, main));
    advance(5);
    subject->sendNext(1);
    subject->sendCompleted();
    // The source completed well before its 15-second limit, so moving past the deadline must not
    // produce a timeout error.
    advance(20);
    EXPECT_EQ(inTime->values, std::vector<int> { 1 });
    EXPECT_TRUE(inTime->completed());
    EXPECT_FALSE(inTime->error);
}

TEST_F(SchedulerTest, DelayHoldsValuesAndCompletionButNotErrors)
{
    auto subject = Subject<int>::create();
    auto delayed = record(subject->signal().delay(0.8, main));
    subject->sendNext(1);
    advance(0.5);
    subject->sendNext(2);
    subject->sendCompleted();
    // At 0.8 seconds the first value is due. The 2 and the completion were sent at 0.5, so they
    // are due at 1.3.
    advance(0.3);
    EXPECT_EQ(delayed->values, std::vector<int> { 1 });
    EXPECT_FALSE(delayed->completed());
    advance(0.5);
    EXPECT_EQ(delayed->values, (std::vector<int> { 1, 2 }));
    EXPECT_TRUE(delayed->completed());

    // The error is forwarded at once, without waiting out the 5-second delay.
    auto failing = record(Signal<int>::error(testError()).delay(5, main));
    EXPECT_TRUE(failing->error);

    // Disposing cancels values still on their way.
    auto other = Subject<int>::create();
    auto cancelled = record(other->signal().delay(1)); // on the main thread: the main-thread scheduler
    other->sendNext(1);
    cancelled->disposable->dispose();
    advance(2);
    EXPECT_TRUE(cancelled->values.empty());
}

TEST_F(SchedulerTest, IntervalAndTimerSendDatesFromTheClock)
{
    // Ticks fall at 300, 600 and 900. Advancing 299 and then 601 reaches 900, and take(3)
    // completes after the third tick.
    auto ticks = record(interval(300, main).take(3));
    advance(299);
    EXPECT_TRUE(ticks->values.empty());
    advance(601);
    ASSERT_EQ(ticks->values.size(), 3u);
    EXPECT_DOUBLE_EQ(ticks->values[0].timeIntervalSince1970(), dispatch::VirtualClock::StartWallTime + 300);
    EXPECT_DOUBLE_EQ(ticks->values[2].timeIntervalSince1970(), dispatch::VirtualClock::StartWallTime + 900);
    EXPECT_TRUE(ticks->completed());

    auto once = record(timer(2, main));
    advance(2);
    EXPECT_EQ(once->values.size(), 1u);
    EXPECT_TRUE(once->completed());

    // Ticks at 1 and 2 arrive before the disposal; none arrive after it.
    auto stopped = record(interval(1, main));
    advance(2);
    stopped->disposable->dispose();
    advance(5);
    EXPECT_EQ(stopped->values.size(), 2u);
}

TEST_F(SchedulerTest, BackgroundSchedulerIsSerialLabelledAndDeliversBackToMain)
{
    auto background = Scheduler::scheduler(Scheduler::Priority::Background, "com.example.test");
    EXPECT_EQ(background->label(), "com.example.test");
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> concurrent { 0 };
    std::atomic<int> overlaps { 0 };
    std::atomic<bool> wasCurrent { true };
    // Each block counts how many blocks are running at once, so any overlap leaves overlaps above
    // zero.
    for (int i = 0; i < 50; ++i)
        background->schedule([&, i] {
            if (++concurrent > 1)
                ++overlaps;
            if (Scheduler::currentScheduler() != background)
                wasCurrent = false;
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            --concurrent;
        });
    // Background work reports back by posting to the main loop, which is what runUntil waits for.
    bool drained = false;
    // This block is queued after the 50 on the same serial scheduler, so once drained is true all
    // 50 have run.
    background->schedule([&] { main->schedule([&] { drained = true; }); });
    ASSERT_TRUE(runUntil([&] { return drained; }));
    ASSERT_EQ(order.size(), 50u);
    EXPECT_EQ(overlaps, 0);
    EXPECT_TRUE(wasCurrent);
    // Serial execution also keeps the order in which blocks were submitted.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);

    // Work subscribed on the background scheduler, results delivered on the main thread.
    std::thread::id workThread;
    std::vector<bool> onMain;
    auto work = Signal<int>::create([&](Subscriber<int> s) {
        workThread = std::this_thread::get_id();
        s.sendNext(1);
        s.sendNext(2);
        s.sendCompleted();
        return nullptr;
    });
    bool done = false;
    // subscribeOn runs the work's creation block on the background thread. deliverOn hands each
    // value and the completion to the main loop.
    work.subscribeOn(background).deliverOn(main).subscribeNext(
        [&](int) { onMain.push_back(dispatch::RunLoop::main().isMainThread()); }, [&] { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(onMain, (std::vector<bool> { true, true }));
}

TEST_F(SchedulerTest, BackgroundTimersFollowTheVirtualClock)
{
    auto background = Scheduler::scheduler(Scheduler::Priority::Background, "com.example.ticks");
    int ticks = 0;
    std::atomic<bool> onLabelled { true };
    // Start-up schedule: one value at once, then one every 300 seconds, handled on a labelled scheduler.
    auto ticking = interval(300, Scheduler::scheduler())
                       .startWith(fnd::Date::now())
                       .deliverOn(background)
                       .doNext([&](const fnd::Date&) {
                           if (Scheduler::currentScheduler() != background)
                               onLabelled = false;
                       })
                       .deliverOn(main)
                       .subscribeNext([&](const fnd::Date&) { ++ticks; });
    // The first tick comes from startWith without any advance of the clock. Each later tick needs
    // a 300-second advance.
    ASSERT_TRUE(runUntil([&] { return ticks == 1; }, 1));
    advance(300);
    ASSERT_TRUE(runUntil([&] { return ticks == 2; }, 1));
    // One period at a time: a jump over two periods releases the second tick only when the first
    // has run on its worker, which may be after the jump has ended.
    advance(300);
    ASSERT_TRUE(runUntil([&] { return ticks == 3; }, 1));
    advance(300);
    ASSERT_TRUE(runUntil([&] { return ticks == 4; }, 1));
    // After disposal, 900 more seconds would be three more periods, yet the count must stay at 4.
    ticking->dispose();
    advance(900);
    loop().runUntilIdle();
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(onLabelled);
}
