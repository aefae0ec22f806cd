/*
 * Runs a transition's animations and calls its finish step once, either from a main-loop timer or
 * from finishNow.
 */
#include "platform/ui/detail/Transition.h"

#include "platform/ui/View.h"

namespace ui::detail {

std::shared_ptr<Transition> Transition::run(bool animated, double duration, const std::function<void()>& animations,
    std::function<void()> finish)
{
    // Made with new because the constructor is private.
    std::shared_ptr<Transition> transition(new Transition);
    transition->m_finish = std::move(finish);
    if (!animated) {
        if (animations)
            View::performWithoutAnimation(animations);
        transition->finishNow();
        return transition;
    }
    if (animations)
        View::animate(duration, 0, AnimationOptions::CurveEaseInOut, animations);
    // The timer holds the transition until it has finished.
    transition->m_timer = dispatch::RunLoop::main().postAfter(duration, [transition] {
        // Zeroed first, so that finishNow does not try to cancel the timer that is running now.
        transition->m_timer = 0;
        transition->finishNow();
    });
    return transition;
}

Transition::~Transition() = default;

void Transition::finishNow()
{
    if (m_timer) {
        dispatch::RunLoop::main().cancel(m_timer);
        m_timer = 0;
    }
    // Cleared before the call, so a finishNow reached from inside finish finds nothing left to
    // run.
    auto finish = std::move(m_finish);
    m_finish = nullptr;
    if (finish)
        finish();
}

}
