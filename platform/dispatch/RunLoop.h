#pragma once

#include "platform/dispatch/Clock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace dispatch {

// Identifies a delayed or repeating task so that it can be cancelled; 0 is never handed out.
using TimerId = std::uint64_t;

// The main run loop: screens, view models, Signal deliveries and network completions run here.
// post() and postAfter() may be called from any thread; everything else belongs to the main thread
// (cancel() and quit() are safe from any thread as well).
//
// Order: a posted task is ready from the moment it is posted, a timer from its due time; the loop
// always runs the earliest ready thing, ties in the order they were posted or scheduled. So posted
// tasks run first in first out, timers due at the same time run in the order scheduled, and a task
// that keeps posting itself never holds back a timer that has become due.
class RunLoop {
public:
    // The main thread is the thread that first calls main().
    static RunLoop& main();

    // An empty task is ignored (postAfter() then returns 0).
    void post(std::function<void()> task);
    TimerId postAfter(TimeInterval delay, std::function<void()> task);
    // The same at an absolute time on the current clock's now() scale; a past time is due at once.
    TimerId postAt(TimeInterval due, std::function<void()> task);
    // The first tick comes one interval from now; the timer keeps ticking until cancelled, also
    // from inside its own tick. Intervals below a millisecond count as one millisecond.
    TimerId scheduleRepeating(TimeInterval interval, std::function<void()> task);
    void cancel(TimerId);

    // Runs every task that is ready now (tasks posted meanwhile included), without waiting.
    // Returns the number of tasks run.
    std::size_t runUntilIdle();
    // Runs tasks until the condition holds or the time limit (read on the current clock) passes.
    // The condition is checked before waiting and after every task.
    // Under a virtual clock, time jumps to the next due timer whenever nothing else is ready and no
    // background work is pending (see BackgroundWork); while some is, it waits in real time for a
    // post instead, at most about 20 real seconds in all, then gives up and returns false.
    bool runUntil(const std::function<bool()>& condition, TimeInterval limit);
    // Runs until quit() is called. Under a virtual clock time does not jump here; timers fire when a
    // test advances the clock. A quit() that comes while the loop is not running ends the next run().
    void run();
    void quit();

    // Running loops may nest (a task may call runUntilIdle()); beyond a depth of 32 the inner call
    // returns at once without running anything.

    bool isMainThread() const;

    // Drops every pending task and timer, and a pending quit (test fixtures, between tests).
    void resetForTesting();

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

private:
    friend class VirtualClock;
    friend class BackgroundWork;

    RunLoop();
    ~RunLoop();

    bool runOne();
    std::optional<TimeInterval> nextTimerDue() const;
    void wake();
    // These touch the loop only if main() has been called already.
    static RunLoop* existing();
    static bool isMainThreadNow();

    struct State;
    std::unique_ptr<State> m_state;
};

}
