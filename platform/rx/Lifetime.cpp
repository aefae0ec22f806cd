/*
 * Backs Lifetime with a subject that replays one value, kept in shared state; the destructor sends
 * Unit, then completes, so late subscribers still receive the ending.
 */
#include "platform/rx/Lifetime.h"

#include "platform/rx/Signal.h"
#include "platform/rx/detail/SubjectCore.h"

namespace rx {

class LifetimeState {
public:
    std::shared_ptr<detail::SubjectCore> subject = detail::SubjectCore::create(1);
};

Lifetime::Lifetime()
    : m_state(std::make_shared<LifetimeState>())
{
}

Lifetime::~Lifetime()
{
    m_state->subject->sendNext(std::any(Unit {}));
    m_state->subject->sendCompleted();
}

detail::AnySignal Lifetime::endedSignal() const
{
    return m_state->subject->signal();
}

Signal<Unit> Lifetime::ended() const
{
    return Signal<Unit>(endedSignal());
}

}
