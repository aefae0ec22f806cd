#pragma once

#include <functional>
#include <memory>

namespace rx {
class Disposable;
}

// The script-bundle update schedule of the running application: at once, on the default global
// queue, the clean-up of superseded bundles followed by an update check; besides, a 300-second
// timer whose first tick comes at once, delivered on the background scheduler
// "com.tarnbrook.react.updateScheduler", where each tick checks for an update only while the
// application is active.
class RNUpdateSchedule {
public:
    static constexpr double kInterval = 300;
    static constexpr const char* kSchedulerLabel = "com.tarnbrook.react.updateScheduler";

    struct Actions {
        std::function<void()> cleanOldBundle;
        std::function<void()> checkBundleUpgrade;
    };

    // isActive tells, on the scheduler's thread, whether the application is active. Disposing of
    // the result stops the timer.
    static std::shared_ptr<rx::Disposable> start(std::function<bool()> isActive);
    // The same with other work in place of RNFilesManager's clean-up and RNVersionManager's check.
    static std::shared_ptr<rx::Disposable> start(std::function<bool()> isActive, Actions);
};
