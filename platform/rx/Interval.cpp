/*
 * Each subscription starts its own schedule on the scheduler, and the handle the scheduler returns
 * becomes the subscription's disposable, so disposing cancels that schedule.
 */
#include "platform/rx/Interval.h"

namespace rx {

Signal<fnd::Date> interval(dispatch::TimeInterval interval, std::shared_ptr<Scheduler> scheduler)
{
    return Signal<fnd::Date>::create([interval, scheduler](Subscriber<fnd::Date> s) {
        return scheduler->after(interval, interval, [s] { s.sendNext(fnd::Date::now()); });
    });
}

Signal<fnd::Date> timer(dispatch::TimeInterval delay, std::shared_ptr<Scheduler> scheduler)
{
    return Signal<fnd::Date>::create([delay, scheduler](Subscriber<fnd::Date> s) {
        return scheduler->after(delay, [s] {
            // The timer sends once and completes right away.
            s.sendNext(fnd::Date::now());
            s.sendCompleted();
        });
    });
}

}
