#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/VirtualClock.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <limits>
#include <thread>
#include <vector>

using namespace dispatch;

namespace {

std::string at(const std::string& name, TimeInterval time)
{
    return name + "@" + std::to_string(static_cast<int>(time));
}

class RunLoopTest : public VirtualClockFixture {
protected:
    std::function<void()> record(std::string name)
    {
        return [this, name] { log.push_back(at(name, clock->now())); };
    }

    RunLoop& loop = RunLoop::main();
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

}

TEST_F(RunLoopTest, PostedTasksAndZeroDelaysRunFirstInFirstOut)
{
    loop.post(record("a"));
    loop.postAfter(0, record("b"));
    loop.post([this] {
        log.push_back("c@0");
        loop.post(record("f")); // posted meanwhile: still part of this idle pass, after the others
    });
    loop.postAfter(-3, record("d"));
    loop.post(record("e"));

    EXPECT_EQ(loop.runUntilIdle(), 6u);
    EXPECT_EQ(log, (Log { "a@0", "b@0", "c@0", "d@0", "e@0", "f@0" }));
    EXPECT_EQ(loop.runUntilIdle(), 0u);
}

TEST_F(RunLoopTest, AdvanceRunsTimersInTimeOrderEachAtItsOwnTime)
{
    loop.postAfter(5, record("x"));
    loop.postAfter(1, record("a"));
    loop.postAfter(5, record("y")); // same due time: after x, scheduled first
    loop.postAfter(10, [this] {
        log.push_back(at("t", clock->now()));
        loop.post(record("posted"));
        loop.postAfter(5, record("later"));
    });
    loop.postAfter(12, record("u"));

    advance(4);
    EXPECT_EQ(log, (Log { "a@1" }));
    EXPECT_EQ(clock->now(), 4);

    advance(16);
    EXPECT_EQ(log, (Log { "a@1", "x@5", "y@5", "t@10", "posted@10", "u@12", "later@15" }));
    EXPECT_EQ(clock->now(), 20);
}

TEST_F(RunLoopTest, RepeatingTimerTicksOncePerIntervalPassed)
{
    TimerId id = loop.scheduleRepeating(60, record("tick"));
    EXPECT_NE(id, 0u);

    advance(300);
    EXPECT_EQ(log, (Log { "tick@60", "tick@120", "tick@180", "tick@240", "tick@300" }));

    log.clear();
    advance(59);
    EXPECT_TRUE(log.empty());
    advance(1);
    EXPECT_EQ(log, (Log { "tick@360" }));

    loop.cancel(id);
    advance(600);
    EXPECT_EQ(log, (Log { "tick@360" }));
}

TEST_F(RunLoopTest, CancelStopsTimersAlsoFromInsideATick)
{
    int ticks = 0;
    TimerId repeating = 0;
    repeating = loop.scheduleRepeating(10, [&] {
        if (++ticks == 3)
            loop.cancel(repeating);
    });

    TimerId victim = 0;
    loop.postAfter(5, [&] { loop.cancel(victim); });
    victim = loop.postAfter(5, record("victim")); // due at the same time, scheduled after its canceller
    TimerId early = loop.postAfter(2, record("cancelled before due"));
    loop.cancel(early);
    loop.cancel(early); // twice, and unknown ids, are harmless
    loop.cancel(0);
    loop.cancel(987654321);

    advance(100);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(RunLoopTest, RunUntilChecksTheConditionAfterEveryTask)
{
    bool done = false;
    loop.post([&] { done = true; });
    loop.post(record("after"));

    EXPECT_TRUE(runUntil([&] { return done; }, 10));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(clock->now(), 0); // nothing made it jump

    loop.runUntilIdle();
    EXPECT_EQ(log, (Log { "after@0" }));
}

TEST_F(RunLoopTest, RunUntilJumpsToDueTimersWhenIdleAndStopsAtTheLimit)
{
    struct Case {
        TimeInterval goal; // when the timer that fulfils the condition is due
        TimeInterval limit;
        bool holds;
        TimeInterval endsAt;
        Log log;
    };
    const Case cases[] = {
        { 120, 300, true, 120, { "other@10", "goal@120" } },
        { 400, 300, false, 300, { "other@10" } },
        { 300, 300, true, 300, { "other@10", "goal@300" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goal);
        loop.resetForTesting();
        clock = VirtualClock::install();
        log.clear();

        bool done = false;
        loop.postAfter(10, record("other"));
        loop.postAfter(c.goal, [&] {
            log.push_back(at("goal", clock->now()));
            done = true;
        });
        EXPECT_EQ(runUntil([&] { return done; }, c.limit), c.holds);
        EXPECT_EQ(clock->now(), c.endsAt);
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(RunLoopTest, RunUntilWithoutTimersOrLimitReturnsInsteadOfHanging)
{
    EXPECT_FALSE(runUntil([] { return false; }, std::numeric_limits<double>::infinity()));
    EXPECT_EQ(clock->now(), 0);
}

namespace {

// Lets a helper thread wait until the main loop has started evaluating a runUntil() condition.
struct ConditionProbe {
    std::mutex mutex;
    std::condition_variable changed;
    int evaluations = 0;

    void evaluated()
    {
        std::lock_guard lock(mutex);
        ++evaluations;
        changed.notify_all();
    }
    bool waitForFirstEvaluation()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return evaluations > 0; });
    }
};

// Gives a loop that wrongly jumps time ample chance to do so before the result arrives.
void letAWrongLoopMisbehave()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}

TEST_F(RunLoopTest, RunUntilWaitsForPendingBackgroundWorkInsteadOfJumping)
{
    enum class Work { Token, QueueTask };
    for (Work kind : { Work::Token, Work::QueueTask }) {
        SCOPED_TRACE(kind == Work::Token ? "token" : "queue task");
        ConditionProbe probe;
        std::atomic<bool> probeSeen { false };
        bool timeoutFired = false;
        bool result = false;
        loop.postAfter(5, [&] { timeoutFired = true; });

        auto deliver = [&] {
            probeSeen = probe.waitForFirstEvaluation();
            letAWrongLoopMisbehave();
            RunLoop::main().post([&] { result = true; });
        };
        std::thread helper;
        if (kind == Work::Token) {
            helper = std::thread([&, token = BackgroundWork::hold()]() mutable {
                deliver();
                token.release();
            });
        } else {
            Queue::global().post(deliver);
        }

        EXPECT_TRUE(runUntil([&] {
            probe.evaluated();
            return result;
        }, 60));
        EXPECT_TRUE(probeSeen);
        EXPECT_FALSE(timeoutFired);
        EXPECT_EQ(clock->now(), 0);
        if (helper.joinable())
            helper.join();
        loop.resetForTesting();
    }
}

TEST_F(RunLoopTest, RunUntilJumpsOnceBackgroundWorkEndsWithoutAResult)
{
    ConditionProbe probe;
    bool timeoutFired = false;
    loop.postAfter(5, [&] { timeoutFired = true; });

    std::thread helper([&, token = BackgroundWork::hold()]() mutable {
        probe.waitForFirstEvaluation();
        letAWrongLoopMisbehave();
        token.release(); // nothing posted: only the end of the work can wake the loop
    });
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(runUntil([&] {
        probe.evaluated();
        return timeoutFired;
    }, 60));
    EXPECT_EQ(clock->now(), 5);
    // Woken by the end itself, not by the loop's safety cap on waiting for background work.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    helper.join();
}

TEST_F(RunLoopTest, AdvanceMovesOnWhileBackgroundWorkIsPending)
{
    auto transfer = BackgroundWork::hold();
    auto copy = transfer;
    bool timedOut = false;
    loop.postAfter(20, [&] { timedOut = true; });

    advance(20);
    EXPECT_TRUE(timedOut);

    // Copies share one unit of work.
    transfer.release();
    EXPECT_EQ(BackgroundWork::pending(), 1u);
    copy.release();
    EXPECT_EQ(BackgroundWork::pending(), 0u);
}

TEST_F(RunLoopTest, NestedRunUntilIdleRunsTheRestInOrder)
{
    loop.post([this] {
        log.push_back("outer start");
        loop.post(record("b"));
        loop.post(record("c"));
        log.push_back("nested ran " + std::to_string(loop.runUntilIdle()));
        log.push_back("outer end");
    });
    loop.post(record("a"));
    loop.runUntilIdle();
    EXPECT_EQ(log, (Log { "outer start", "a@0", "b@0", "c@0", "nested ran 3", "outer end" }));
}

TEST_F(RunLoopTest, ResetForTestingDropsTasksTimersAndAPendingQuit)
{
    loop.post(record("task"));
    loop.postAfter(1, record("timer"));
    loop.scheduleRepeating(1, record("tick"));
    loop.quit();

    loop.resetForTesting();
    advance(10);
    EXPECT_TRUE(log.empty());

    // The dropped quit does not end this run early.
    loop.post([this] {
        log.push_back("ran");
        loop.quit();
    });
    loop.run();
    EXPECT_EQ(log, (Log { "ran" }));
}

namespace {

// The main loop on the real clock, as the application runs it.
class RealClockRunLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setCurrent(nullptr);
        loop.resetForTesting();
    }
    void TearDown() override
    {
        loop.resetForTesting();
        Clock::setCurrent(nullptr);
    }

    RunLoop& loop = RunLoop::main();
};

// A clock that only the test moves, but that the loop treats as a real one.
class ManualClock final : public Clock {
public:
    TimeInterval now() const override { return time; }
    TimeInterval wallTime() const override { return time; }
    std::atomic<TimeInterval> time { 0 };
};

}

TEST_F(RealClockRunLoopTest, PostsFromOtherThreadsWakeTheLoopAndKeepTheirOrder)
{
    constexpr int Threads = 4;
    constexpr int PerThread = 500;
    std::vector<std::vector<int>> seen(Threads);
    int total = 0;
    bool allOnMain = true;
    std::atomic<bool> posterOnMain { false };

    std::vector<std::thread> posters;
    for (int t = 0; t < Threads; ++t) {
        posters.emplace_back([&, t] {
            if (loop.isMainThread())
                posterOnMain = true;
            for (int i = 0; i < PerThread; ++i) {
                loop.post([&, t, i] {
                    seen[t].push_back(i);
                    allOnMain = allOnMain && loop.isMainThread();
                    ++total;
                });
            }
        });
    }
    EXPECT_TRUE(loop.runUntil([&] { return total == Threads * PerThread; }, 30));
    for (auto& poster : posters)
        poster.join();

    EXPECT_TRUE(allOnMain);
    EXPECT_FALSE(posterOnMain);
    for (int t = 0; t < Threads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(PerThread));
        EXPECT_TRUE(std::is_sorted(seen[t].begin(), seen[t].end())) << "thread " << t;
    }
}

TEST_F(RealClockRunLoopTest, RunSleepsUntilAnotherThreadPostsAndQuits)
{
    bool ranOnMain = false;
    std::thread other([&] {
        loop.post([&] {
            ranOnMain = loop.isMainThread();
            loop.quit();
        });
    });
    loop.run();
    other.join();
    EXPECT_TRUE(ranOnMain);
}

TEST_F(RealClockRunLoopTest, ATaskThatKeepsPostingItselfDoesNotStarveADueTimer)
{
    auto manual = std::make_shared<ManualClock>();
    Clock::setCurrent(manual);

    int spins = 0;
    bool timerFired = false;
    loop.postAfter(1, [&] {
        timerFired = true;
        loop.quit();
    });
    std::function<void()> spin = [&] {
        if (++spins == 3)
            manual->time = 10; // the timer is overdue from here on
        if (spins < 1000)
            loop.post(spin);
        else
            loop.quit();
    };
    loop.post(spin);
    loop.run();

    EXPECT_TRUE(timerFired);
    EXPECT_EQ(spins, 3);
}
