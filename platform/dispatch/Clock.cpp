#include "platform/dispatch/Clock.h"

#include <atomic>
#include <chrono>

namespace dispatch {

namespace {

// Never destroyed: worker threads post to the main loop, which reads the clock, until the
// process has ended.
std::shared_ptr<Clock>& slot()
{
    static auto* clock = new std::shared_ptr<Clock>(std::make_shared<RealClock>());
    return *clock;
}

}

std::shared_ptr<Clock> Clock::current()
{
    return std::atomic_load(&slot());
}

void Clock::setCurrent(std::shared_ptr<Clock> clock)
{
    std::atomic_store(&slot(), clock ? std::move(clock) : std::make_shared<RealClock>());
}

TimeInterval RealClock::now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TimeInterval RealClock::wallTime() const
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}
