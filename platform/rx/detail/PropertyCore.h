#pragma once

#include "platform/rx/detail/SubjectCore.h"

namespace rx::detail {

// The state of an observable property: the value, and the subjects sent before and after each
// assignment. A subject is made when its Signal is first asked for (the values subject then
// starts with the current value, so that subscribers get it first): most properties are never
// observed, and cost no more than their value.
class PropertyCore {
public:
    explicit PropertyCore(std::any initial);
    ~PropertyCore();

    std::any get() const;
    // The value as T, without copying the std::any.
    template<class T>
    T getAs() const
    {
        std::lock_guard lock(m_valueLock);
        return *std::any_cast<T>(&m_value);
    }
    // Sends the old value on prior(), the new one on values(), then makeChange(old, new) on
    // changes(), each only once someone asked for that Signal. Assignments are serialised.
    void set(std::any value, const std::function<std::any(const std::any&, const std::any&)>& makeChange);

    AnySignal values() const;
    AnySignal prior() const;
    AnySignal changes() const;

private:
    const std::shared_ptr<SubjectCore>& subject(std::shared_ptr<SubjectCore>& slot, std::size_t capacity) const;

    mutable std::recursive_mutex m_setLock;
    // Guards the value and the subject slots; never held while anything is sent.
    mutable std::mutex m_valueLock;
    std::any m_value;
    mutable std::shared_ptr<SubjectCore> m_values;
    mutable std::shared_ptr<SubjectCore> m_prior;
    mutable std::shared_ptr<SubjectCore> m_changes;
};

}
