/*
 * Starts the bundle update work: a one-off clean-up and check on a global queue, then a repeating
 * check driven by an rx interval.
 */
#include "scriptbundle/RNUpdateSchedule.h"

#include "scriptbundle/RNFilesManager.h"
#include "scriptbundle/RNVersionManager.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Date.h"
#include "platform/rx/Interval.h"
#include "platform/rx/Scheduler.h"
#include "platform/rx/Signal.h"

std::shared_ptr<rx::Disposable> RNUpdateSchedule::start(std::function<bool()> isActive)
{
    return start(std::move(isActive), Actions {
        [] { RNFilesManager::defaultManager()->cleanOldBundle(); },
        [] { RNVersionManager::defaultManager()->checkBundleUpgrade(); },
    });
}

std::shared_ptr<rx::Disposable> RNUpdateSchedule::start(std::function<bool()> isActive, Actions actions)
{
    // The lambda holds its own copy of actions, taken before checkBundleUpgrade is moved into the
    // timer subscriber below.
    dispatch::Queue::global(dispatch::Priority::Default).post([actions] {
        if (actions.cleanOldBundle)
            actions.cleanOldBundle();
        if (actions.checkBundleUpgrade)
            actions.checkBundleUpgrade();
    });

    // Ticks are produced on one background scheduler and handled on the labelled one.
    auto timerScheduler = rx::Scheduler::scheduler(rx::Scheduler::Priority::Background);
    auto updateScheduler = rx::Scheduler::scheduler(rx::Scheduler::Priority::Background, kSchedulerLabel);
    return rx::interval(kInterval, timerScheduler)
        .startWith(fnd::Date::now())
        .deliverOn(updateScheduler)
        .subscribeNext([isActive = std::move(isActive), check = std::move(actions.checkBundleUpgrade)](const fnd::Date&) {
            // A missing isActive or check makes every tick do nothing.
            if (isActive && isActive() && check)
                check();
        });
}
