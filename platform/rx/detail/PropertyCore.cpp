#include "platform/rx/detail/PropertyCore.h"

namespace rx::detail {

PropertyCore::PropertyCore(std::any initial)
{
    m_values->sendNext(initial);
}

PropertyCore::~PropertyCore()
{
    m_prior->sendCompleted();
    m_values->sendCompleted();
    m_changes->sendCompleted();
}

std::any PropertyCore::get() const
{
    return *m_values->latest();
}

void PropertyCore::set(std::any value, const std::function<std::any(const std::any&, const std::any&)>& makeChange)
{
    std::lock_guard lock(m_setLock);
    auto old = get();
    m_prior->sendNext(old);
    m_values->sendNext(value);
    m_changes->sendNext(makeChange(old, value));
}

}
