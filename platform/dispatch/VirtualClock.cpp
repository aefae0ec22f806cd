/*
 * Keeps virtual time as an atomic count of seconds that setNow() only ever raises, and wall time
 * as an offset added to it. stepTowards() looks at the earliest due time of both the main loop and
 * the background queues and jumps to whichever is earlier, or to the limit when neither is due by
 * then. advance() repeats that step, running the main loop's ready work after each one, until no
 * timer is due by the target.
 */
#include "platform/dispatch/VirtualClock.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace dispatch {

std::shared_ptr<VirtualClock> VirtualClock::create()
{
    // The constructor is private, which is why this uses new instead of make_shared.
    return std::shared_ptr<VirtualClock>(new VirtualClock);
}

std::shared_ptr<VirtualClock> VirtualClock::install()
{
    auto clock = create();
    Clock::setCurrent(clock);
    return clock;
}

TimeInterval VirtualClock::now() const
{
    return m_now.load();
}

TimeInterval VirtualClock::wallTime() const
{
    return m_wallAtZero.load() + m_now.load();
}

void VirtualClock::setWallTime(TimeInterval secondsSince1970)
{
    // Stores the offset from the current now(), so wallTime() returns the given date at once: now
    // 30 and a date of 1000 store 970.
    m_wallAtZero.store(secondsSince1970 - m_now.load());
}

bool VirtualClock::isCurrent() const
{
    return Clock::current().get() == this;
}

void VirtualClock::setNow(TimeInterval time)
{
    // Time never runs backwards.
    TimeInterval current = m_now.load();
    // A failed compare-exchange reloads current; the loop ends once time has been stored or
    // another thread has already stored a later one.
    while (time > current && !m_now.compare_exchange_weak(current, time)) { }
}

bool VirtualClock::stepTowards(TimeInterval limit)
{
    std::optional<TimeInterval> next;
    if (auto* loop = RunLoop::existing())
        next = loop->nextTimerDue();
    if (auto queued = Queue::nextDelayedDue())
        next = next ? std::min(*next, *queued) : *queued;

    bool due = next && *next <= limit;
    TimeInterval target = due ? *next : limit;
    // An infinite limit with nothing due leaves time where it is.
    if (std::isfinite(target))
        setNow(target);
    Queue::releaseDue();
    return due;
}

void VirtualClock::advance(TimeInterval seconds)
{
    TimeInterval target = now() + (seconds > 0 ? seconds : 0);
    // Timers of another clock are not ours to fire; off the main thread nothing may run them.
    if (!isCurrent() || !RunLoop::isMainThreadNow()) {
        setNow(target);
        if (isCurrent()) {
            Queue::releaseDue();
            if (auto* loop = RunLoop::existing())
                loop->wake();
        }
        return;
    }

    auto& loop = RunLoop::main();
    loop.runUntilIdle();
    while (true) {
        TimeInterval before = now();
        bool due = stepTowards(target);
        std::size_t ran = loop.runUntilIdle();
        if (!due)
            break;
        // A timer is due but the loop may run nothing (nested too deeply): do not spin on it.
        if (ran == 0 && now() == before && loop.nextTimerDue().value_or(target + 1) <= before) {
            setNow(target);
            Queue::releaseDue();
            break;
        }
    }
}

}
