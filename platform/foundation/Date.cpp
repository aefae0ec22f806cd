#include "platform/foundation/Date.h"

namespace fnd {

Date Date::now()
{
    return Date(dispatch::Clock::current()->wallTime());
}

TimeInterval Date::timeIntervalSinceNow() const
{
    return m_seconds - now().m_seconds;
}

}
