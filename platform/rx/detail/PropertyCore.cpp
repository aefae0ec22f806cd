#include "platform/rx/detail/PropertyCore.h"

namespace rx::detail {

PropertyCore::PropertyCore(std::any initial)
    : m_value(std::move(initial))
{
}

PropertyCore::~PropertyCore()
{
    if (m_prior)
        m_prior->sendCompleted();
    if (m_values)
        m_values->sendCompleted();
    if (m_changes)
        m_changes->sendCompleted();
}

std::any PropertyCore::get() const
{
    std::lock_guard lock(m_valueLock);
    return m_value;
}

const std::shared_ptr<SubjectCore>& PropertyCore::subject(std::shared_ptr<SubjectCore>& slot, std::size_t capacity) const
{
    std::lock_guard lock(m_valueLock);
    if (!slot) {
        slot = SubjectCore::create(capacity);
        // The values subject starts with the value; nobody subscribes to it before this returns.
        if (capacity > 0)
            slot->sendNext(m_value);
    }
    return slot;
}

AnySignal PropertyCore::values() const
{
    return subject(m_values, 1)->signal();
}

AnySignal PropertyCore::prior() const
{
    return subject(m_prior, 0)->signal();
}

AnySignal PropertyCore::changes() const
{
    return subject(m_changes, 0)->signal();
}

void PropertyCore::set(std::any value, const std::function<std::any(const std::any&, const std::any&)>& makeChange)
{
    std::lock_guard lock(m_setLock);
    // The value about to be replaced goes out first, while get() still reads it.
    std::shared_ptr<SubjectCore> prior;
    {
        std::lock_guard valueLock(m_valueLock);
        prior = m_prior;
    }
    if (prior)
        prior->sendNext(get());

    // The subjects are read together with the assignment, so that a values subject made meanwhile
    // either starts with the old value and receives the new one, or starts with the new one.
    std::any old;
    std::shared_ptr<SubjectCore> values;
    std::shared_ptr<SubjectCore> changes;
    {
        std::lock_guard valueLock(m_valueLock);
        values = m_values;
        changes = m_changes;
        if (changes)
            old = std::move(m_value);
        if (values || changes)
            m_value = value;
        else
            m_value = std::move(value);
    }
    if (values)
        values->sendNext(value);
    if (changes)
        changes->sendNext(makeChange(old, value));
}

}
