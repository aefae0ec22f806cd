#pragma once

#include <type_traits>
#include <utility>

namespace fnd {

class Value;

// How a stored property declared with CM_PROPERTIES keeps its value. The plain form is a member
// of type T whose setter returns early when nothing changes. A higher layer specialises this for
// a holder type (an observable property, say) so that such properties are declared in the same
// list and take part in the same property table:
//
//   using ValueType = ...;   what the getter gives, the setter takes and the table converts
//   using Member = ...;      the member that holds it (named m_<property>)
//   using GetResult = ...;   the getter's return type
//   static GetResult get(const Member&);
//   static void set(Member&, ValueType);
template<class T>
struct PropertyStorage {
    using ValueType = T;
    using Member = T;
    using GetResult = const T&;

    static const T& get(const T& member) { return member; }
    static void set(T& member, T value)
    {
        // Free-form values compare numbers by value (1 == true): always store them as given.
        if constexpr (!std::is_same_v<T, Value>) {
            if (member == value)
                return;
        }
        member = std::move(value);
    }
};

}
