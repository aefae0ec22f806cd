#pragma once

#include "platform/dispatch/RunLoop.h"

#include <functional>
#include <memory>

namespace ui::detail {

// One controller transition: its animations run on the view animation system and its finish
// step runs once, when the duration has passed on the clock, or at once when not animated or
// when finishNow() is called (a new transition first finishes the one in flight).
class Transition : public std::enable_shared_from_this<Transition> {
public:
    // `setup` places the views where the transition starts, `animations` where it ends.
    static std::shared_ptr<Transition> run(bool animated, double duration, const std::function<void()>& animations,
        std::function<void()> finish);
    ~Transition();

    void finishNow();
    bool isFinished() const { return !m_finish; }

private:
    Transition() = default;

    std::function<void()> m_finish;
    dispatch::TimerId m_timer { 0 };
};

}
