#pragma once

#include "platform/foundation/PropertyStorage.h"
#include "platform/rx/Property.h"

#include <utility>

namespace rx {

// Declares a stored property of CM_PROPERTIES as observable:
//
//   CM_PROPERTIES(Goods, QVBaseViewModel,
//       (rx::Observed<std::string>, title, setTitle));
//   rx::Signal<std::string> titleSignal() const { return m_title.signal(); }
//
// The member m_title is an rx::Property<std::string>; the getter returns the value, the setter
// assigns it and every assignment, equal or not, reaches the observers. The property table sees a
// plain std::string property.
template<class T>
struct Observed { };

}

namespace fnd {

template<class T>
struct PropertyStorage<rx::Observed<T>> {
    using ValueType = T;
    using Member = rx::Property<T>;
    using GetResult = T;

    static T get(const Member& member) { return member.get(); }
    static void set(Member& member, T value) { member.set(std::move(value)); }
};

}
