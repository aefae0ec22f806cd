#pragma once

#include "platform/rx/detail/SubjectCore.h"

namespace rx::detail {

// The state of an observable property: the value (kept as the last value of a replay subject,
// so that subscribers get it first), and the subjects sent before and after each assignment.
class PropertyCore {
public:
    explicit PropertyCore(std::any initial);
    ~PropertyCore();

    std::any get() const;
    // Sends the old value on prior(), the new one on values(), then makeChange(old, new) on changes().
    void set(std::any value, const std::function<std::any(const std::any&, const std::any&)>& makeChange);

    AnySignal values() const { return m_values->signal(); }
    AnySignal prior() const { return m_prior->signal(); }
    AnySignal changes() const { return m_changes->signal(); }

private:
    mutable std::recursive_mutex m_setLock;
    std::shared_ptr<SubjectCore> m_values = SubjectCore::create(1);
    std::shared_ptr<SubjectCore> m_prior = SubjectCore::create(0);
    std::shared_ptr<SubjectCore> m_changes = SubjectCore::create(0);
};

}
