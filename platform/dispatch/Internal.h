#pragma once

// Shared by the implementation files of this folder only; not part of its public contract.

#include "platform/dispatch/RunLoop.h"

#include <chrono>
#include <cmath>

namespace dispatch::internal {

// One sequence for every timer of the main loop and the queues, so that ids never collide.
TimerId newTimerId();

// A wait of at most an hour, so that far or infinite due times never overflow the real clock.
inline std::chrono::nanoseconds waitDuration(TimeInterval seconds)
{
    if (!(seconds > 0))
        return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::fmin(seconds, 3600.0) * 1e9));
}

// Delays and intervals that are negative or not a number count as zero.
inline TimeInterval sanitizedDelay(TimeInterval delay)
{
    return delay > 0 ? delay : 0;
}

}
