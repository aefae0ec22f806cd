#pragma once

// Internal to platform/ui: the block animation being collected by View::animate, and the
// ticker that advances running animations on the main loop.

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/AnimationOptions.h"
#include "platform/ui/AnimationValue.h"
#include "platform/ui/TimingFunction.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace ui {
class Layer;
}

namespace ui::detail {

// The completion of one View::animate call: runs once, when all its animations have ended.
struct AnimationGroup {
    int pending { 0 };
    bool finished { true };
    std::function<void(bool)> completion;
};

struct AnimationTransaction {
    double duration { 0 };
    double delay { 0 };
    AnimationOptions options { AnimationOptions::None };
    TimingFunction timing;
    std::shared_ptr<AnimationGroup> group;
    // Set by View::performWithoutAnimation: changes are not animated.
    bool disabled { false };

    // The innermost transaction on this thread, or null.
    static AnimationTransaction* current();
    static void push(AnimationTransaction*);
    static void pop();
};

class AnimationTicker {
public:
    static AnimationTicker& shared();
    void add(const std::shared_ptr<Layer>&);
    // Runs one frame now (the timer calls it about 60 times a second).
    void tick();

private:
    void ensureTimer();

    std::vector<std::weak_ptr<Layer>> m_layers;
    dispatch::TimerId m_timer { 0 };
    // The clock the timer was scheduled under (a test's new clock comes with an emptied loop).
    std::weak_ptr<dispatch::Clock> m_timerClock;
};

}
