#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace dispatch;

namespace {

class QueueTest : public VirtualClockFixture {
protected:
    // Called on a worker: hands a line back to the main loop.
    void report(std::string line)
    {
        RunLoop::main().post([this, line] { log.push_back(line); });
    }

    std::vector<std::string> log;
};

int currentNiceness()
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

}

TEST_F(QueueTest, DefaultQueueRunsTasksSideBySideOffTheMainThread)
{
    // Each task waits for the other: both finish only if they run at the same time.
    std::mutex mutex;
    std::condition_variable arrived;
    int present = 0;
    auto meet = [&](const char* name) {
        bool offMain = !RunLoop::main().isMainThread();
        std::unique_lock lock(mutex);
        ++present;
        arrived.notify_all();
        bool met = arrived.wait_for(lock, std::chrono::seconds(10), [&] { return present == 2; });
        lock.unlock();
        report(std::string(name) + (met ? " met" : " alone") + (offMain ? " off main" : " on main"));
    };
    Queue::global().post([&] { meet("a"); });
    Queue::global().post([&] { meet("b"); });

    EXPECT_TRUE(runUntil([&] { return log.size() == 2; }));
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string> { "a met off main", "b met off main" }));
}

TEST_F(QueueTest, DelayedTasksAreHandedOverAsTheClockPassesTheirTimes)
{
    auto& queue = Queue::global(Priority::Background);
    std::atomic<bool> earlyRan { false }, lateRan { false }, cancelledRan { false };
    queue.postAfter(30, [&] {
        lateRan = true;
        report("late");
    });
    queue.postAfter(10, [&] {
        earlyRan = true;
        report("early");
    });
    TimerId cancelled = queue.postAfter(15, [&] { cancelledRan = true; });
    queue.cancel(cancelled);

    advance(5);
    EXPECT_EQ(BackgroundWork::pending(), 0u); // nothing released, so nothing can be running
    EXPECT_FALSE(earlyRan || lateRan);

    // A main-loop timer in between sees the early task handed over and the late one still waiting.
    bool earlyHandedOver = false, lateHandedOver = true;
    RunLoop::main().postAfter(15, [&] {
        earlyHandedOver = earlyRan || BackgroundWork::pending() > 0;
        lateHandedOver = lateRan;
    });
    advance(25);
    EXPECT_TRUE(earlyHandedOver);
    EXPECT_FALSE(lateHandedOver);

    EXPECT_TRUE(runUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(clock->now(), 30);
    EXPECT_FALSE(cancelledRan);
}

TEST_F(QueueTest, RunUntilJumpsToADelayedTaskThenWaitsForItsResult)
{
    bool mainTimerFired = false;
    Queue::global().postAfter(10, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // some work; the loop must wait
        report("done");
    });
    RunLoop::main().postAfter(11, [&] { mainTimerFired = true; });

    EXPECT_TRUE(runUntil([&] { return !log.empty(); }));
    EXPECT_EQ(clock->now(), 10);
    EXPECT_FALSE(mainTimerFired);
}

TEST_F(QueueTest, BackgroundWorkersRunAtALowerPriority)
{
    // Holds when the tests themselves run niced ("nice -n 10 ctest") as well.
    if (currentNiceness() >= 19)
        GTEST_SKIP() << "the process already runs at the lowest priority";
    std::atomic<int> normal { 0 }, background { 0 };
    Queue::global().post([&] {
        normal = currentNiceness();
        report("default");
    });
    Queue::global(Priority::Background).post([&] {
        background = currentNiceness();
        report("background");
    });
    EXPECT_TRUE(runUntil([&] { return log.size() == 2; }));
    EXPECT_GT(background.load(), normal.load());
    EXPECT_EQ(background.load(), std::min(normal.load() + 10, 19)) << "ten steps below the process's own priority";
}

TEST_F(QueueTest, ResetForTestingDropsWhatHasNotStarted)
{
    std::atomic<bool> ran { false };
    Queue::global().postAfter(5, [&] { ran = true; });
    Queue::global(Priority::Background).postAfter(5, [&] { ran = true; });

    Queue::resetForTesting();
    advance(10);
    EXPECT_EQ(BackgroundWork::pending(), 0u);
    EXPECT_FALSE(ran);
}

TEST(RealClockDelays, FireWithoutAnyoneAdvancingTheClock)
{
    Clock::setCurrent(nullptr);
    auto& loop = RunLoop::main();
    loop.resetForTesting();

    std::atomic<bool> queued { false };
    bool quitByTimer = false;
    Queue::global(Priority::Background).postAfter(0.01, [&] {
        queued = true;
        RunLoop::main().post([] { });
    });
    EXPECT_TRUE(loop.runUntil([&] { return queued.load(); }, 30));

    loop.postAfter(0.01, [&] {
        quitByTimer = true;
        loop.quit();
    });
    loop.run();
    EXPECT_TRUE(quitByTimer);

    Queue::resetForTesting();
    loop.resetForTesting();
}
