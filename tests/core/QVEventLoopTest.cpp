/*
 * Tests QVEventLoop as a debouncer on the virtual clock. start schedules one run of the event
 * after the interval, and another start before that run pushes the delay back to a full interval
 * again. cancel drops the pending run and leaves the loop usable. The pending run does not keep
 * the loop alive. The fixture's makeLoop records the clock time of each run.
 */
#include "core/QVEventLoop.h"

#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class QVEventLoopTest : public VirtualClockFixture {
protected:
    // A loop that records the virtual time of each run.
    std::shared_ptr<QVEventLoop> makeLoop(dispatch::TimeInterval interval)
    {
        return QVEventLoop::initWithEvent([this] { runs.push_back(clock->now()); }, interval);
    }

    std::vector<dispatch::TimeInterval> runs;
};

TEST_F(QVEventLoopTest, RestartingPostponesTheSingleRunToAFullDelayAfterTheLastStart)
{
    auto loop = makeLoop(0.8);
    loop->start();
    advance(0.3);
    loop->start();
    advance(0.3);
    loop->start();
    advance(0.79);
    EXPECT_TRUE(runs.empty()) << "0.79 s after the third start";
    advance(0.01);
    ASSERT_EQ(runs.size(), 1u);
    // Started at 0, 0.3 and 0.6, so the single run lands 0.8 after the last start, at 1.4.
    EXPECT_DOUBLE_EQ(runs[0], 1.4);
    // The scheduling handle is cleared once the run has happened, so a later start begins from an
    // idle loop.
    EXPECT_EQ(loop->schedulerDisposable(), nullptr) << "idle again after the run";

    advance(5);
    EXPECT_EQ(runs.size(), 1u) << "one start, one run";

    loop->start();
    advance(0.8);
    EXPECT_EQ(runs.size(), 2u) << "the loop works again after it has run";
}

TEST_F(QVEventLoopTest, CancelStopsAPendingRunAndLeavesTheLoopUsable)
{
    auto loop = makeLoop(0.8);
    loop->cancel(); // nothing pending: no effect
    loop->start();
    advance(0.5);
    loop->cancel();
    advance(2);
    EXPECT_TRUE(runs.empty());

    loop->start();
    advance(0.8);
    ASSERT_EQ(runs.size(), 1u);
    // Cancelled at 0.5, then the clock reaches 2.5 and a new start runs 0.8 later, at 3.3.
    EXPECT_DOUBLE_EQ(runs[0], 3.3);
}

TEST_F(QVEventLoopTest, AReleasedLoopRunsNothing)
{
    auto loop = makeLoop(0.8);
    loop->start();
    std::weak_ptr<QVEventLoop> weak = loop;
    loop.reset();
    EXPECT_TRUE(weak.expired()) << "the pending run does not keep the loop alive";
    advance(1);
    EXPECT_TRUE(runs.empty());
}

TEST_F(QVEventLoopTest, TheEventMayRestartOrReleaseItsOwnLoop)
{
    std::shared_ptr<QVEventLoop> loop;
    int count = 0;
    loop = QVEventLoop::initWithEvent([&] {
        ++count;
        if (count < 3)
            loop->start(); // schedules the next run from inside this one
        else
            loop.reset(); // the loop goes away while its event runs
    }, 1);
    loop->start();
    // Runs come at 1 and 2, each started from inside the one before. The third is due at 3, so at
    // 2.5 the count is 2.
    advance(2.5);
    EXPECT_EQ(count, 2);
    advance(0.5);
    EXPECT_EQ(count, 3);
    // The third run released the loop from inside its own event, and later time brings no more
    // runs.
    EXPECT_EQ(loop, nullptr);
    advance(5);
    EXPECT_EQ(count, 3);
}

TEST_F(QVEventLoopTest, AnEmptyEventIsSkippedAndAReplacedEventRunsInstead)
{
    auto loop = QVEventLoop::initWithEvent({}, 0.2);
    loop->start();
    advance(1); // no event set: nothing to call, nothing breaks
    int calls = 0;
    loop->setEventHandle([&] { ++calls; });
    // The new interval applies to the start after it: the run comes at 0.5 s, not 0.2 s.
    loop->setTimeInterVal(0.5);
    loop->start();
    advance(0.4);
    EXPECT_EQ(calls, 0) << "the new delay counts";
    advance(0.1);
    EXPECT_EQ(calls, 1);
}

}
