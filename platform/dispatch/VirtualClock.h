#pragma once

#include "platform/dispatch/Clock.h"

#include <atomic>
#include <memory>

namespace dispatch {

// A clock that only moves when told to. Tests install one and advance it instead of sleeping.
// now() starts at 0; wallTime() starts at StartWallTime and moves along with now().
class VirtualClock final : public Clock {
public:
    // 2026-01-01 00:00:00 UTC.
    static constexpr TimeInterval StartWallTime = 1767225600;

    static std::shared_ptr<VirtualClock> create();
    // Creates a fresh clock and makes it Clock::current(). Clock::setCurrent(nullptr) goes back to
    // the real clock.
    static std::shared_ptr<VirtualClock> install();

    TimeInterval now() const override;
    TimeInterval wallTime() const override;
    bool isVirtual() const override { return true; }

    // Moves time forward by the given seconds, stopping at every due timer in time order: due
    // background-queue tasks are handed to their workers, due main-loop timers run (on this, the
    // main, thread), each time followed by the main loop's ready tasks. A repeating timer ticks once
    // for every interval passed, each tick at its own time. Ends at the target time with the ready
    // tasks run. Pending background work does not hold it back.
    // Called off the main thread, it only moves time and wakes the main loop.
    void advance(TimeInterval seconds);
    // Changes the date only; now() and timers are untouched.
    void setWallTime(TimeInterval secondsSince1970);

private:
    friend class RunLoop;

    VirtualClock() = default;
    bool isCurrent() const;
    void setNow(TimeInterval);
    // Moves to the earliest due timer (main loop or background queue) not later than limit and
    // hands out due background tasks. Returns false, having moved to limit, when none is due by then.
    bool stepTowards(TimeInterval limit);

    std::atomic<TimeInterval> m_now { 0 };
    std::atomic<TimeInterval> m_wallAtZero { StartWallTime };
};

}
