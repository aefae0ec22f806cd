#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"

#include <functional>
#include <memory>

namespace dispatch {

enum class Priority { Default, Background };

// A global concurrent queue: tasks run on a shared pool of worker threads. Thread-safe.
class Queue {
public:
    static Queue& global(Priority = Priority::Default);

    void post(std::function<void()> task);
    // The delay is measured on the current clock; a virtual clock releases the task when advanced.
    TimerId postAfter(TimeInterval delay, std::function<void()> task);
    void cancel(TimerId);

    virtual ~Queue() = default;

protected:
    Queue() = default;
};

}
