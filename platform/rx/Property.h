#pragma once

#include "platform/rx/Signal.h"
#include "platform/rx/detail/PropertyCore.h"

namespace rx {

template<class T>
struct PropertyChange {
    T oldValue;
    T newValue;
    bool operator==(const PropertyChange&) const = default;
};

// An observable property, owned by the object it belongs to. signal() sends the current value on
// subscription and then the value of every assignment, equal or not (as key-value observation
// did). When the property is destroyed its Signals complete.
template<class T>
class Property {
public:
    explicit Property(T initial = T {}) : m_core(std::any(std::move(initial))) { }
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    T get() const { return m_core.getAs<T>(); }
    void set(T value)
    {
        m_core.set(std::any(std::move(value)), [](const std::any& old, const std::any& now) {
            return std::any(PropertyChange<T> { detail::unwrap<T>(old), detail::unwrap<T>(now) });
        });
    }
    Property& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

    // The current value, then each assigned value.
    Signal<T> signal() const { return Signal<T>(m_core.values()); }
    // The value about to be replaced, just before each assignment.
    Signal<T> priorSignal() const { return Signal<T>(m_core.prior()); }
    // Old and new value, after each assignment.
    Signal<PropertyChange<T>> changes() const { return Signal<PropertyChange<T>>(m_core.changes()); }

private:
    detail::PropertyCore m_core;
};

}
