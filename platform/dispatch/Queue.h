#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"

#include <functional>
#include <memory>
#include <optional>

namespace dispatch {

enum class Priority { Default, Background };

// A global concurrent queue: tasks run on a shared pool of worker threads. Thread-safe.
// Default has four workers; Background has two of its own at a lower scheduling priority: ten nice
// steps below the process's own (at most the lowest priority, nice 19).
// A task counts as pending BackgroundWork from the moment it is posted (or, when delayed, released)
// until it has returned.
class Queue {
public:
    static Queue& global(Priority = Priority::Default);

    void post(std::function<void()> task);
    // The delay is measured on the current clock; a virtual clock releases the task when advanced.
    TimerId postAfter(TimeInterval delay, std::function<void()> task);
    // The same at an absolute time on the current clock's now() scale; a past time is due at once.
    TimerId postAt(TimeInterval due, std::function<void()> task);
    // Cancels a delayed task, or one that has not started yet.
    void cancel(TimerId);

    // Drops the tasks of both global queues that have not started yet, then waits (at most ten
    // real seconds) for running ones to return (test fixtures, between tests).
    static void resetForTesting();

    virtual ~Queue();

protected:
    Queue();

private:
    friend class VirtualClock;

    void start(int threads, int niceness);
    // The earliest due time of a delayed task on either global queue.
    static std::optional<TimeInterval> nextDelayedDue();
    // Hands delayed tasks that are due on the current clock to their workers.
    static void releaseDue();

    struct State;
    std::unique_ptr<State> m_state;
};

}
