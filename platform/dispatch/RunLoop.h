#pragma once

#include "platform/dispatch/Clock.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace dispatch {

// Identifies a delayed or repeating task so that it can be cancelled; 0 is never handed out.
using TimerId = std::uint64_t;

// The main run loop: screens, view models, Signal deliveries and network completions run here.
// post() and postAfter() may be called from any thread; everything else belongs to the main thread.
class RunLoop {
public:
    static RunLoop& main();

    void post(std::function<void()> task);
    TimerId postAfter(TimeInterval delay, std::function<void()> task);
    // The first tick comes one interval from now.
    TimerId scheduleRepeating(TimeInterval interval, std::function<void()> task);
    void cancel(TimerId);

    // Runs every task that is ready now (tasks posted meanwhile included), without waiting.
    // Returns the number of tasks run.
    std::size_t runUntilIdle();
    // Runs tasks until the condition holds or the time limit (read on the current clock) passes.
    // Under a virtual clock, time jumps to the next due timer whenever nothing else is ready.
    bool runUntil(const std::function<bool()>& condition, TimeInterval limit);
    // Runs until quit() is called.
    void run();
    void quit();

    bool isMainThread() const;

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

private:
    RunLoop();
    ~RunLoop();
    struct State;
    std::unique_ptr<State> m_state;
};

}
