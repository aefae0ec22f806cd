#pragma once

#include "platform/foundation/Date.h"
#include "platform/rx/Signal.h"

namespace rx {

// Sends the current date every `interval` seconds on the scheduler, the first one interval after
// subscription; never completes. Disposing stops the timer.
Signal<fnd::Date> interval(dispatch::TimeInterval interval, std::shared_ptr<Scheduler> scheduler);
// Sends the current date once, `delay` seconds after subscription, then completes.
Signal<fnd::Date> timer(dispatch::TimeInterval delay, std::shared_ptr<Scheduler> scheduler);

}
