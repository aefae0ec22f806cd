/*
 * Holds one Signal event as a plain value: kind tells which of value and error is set, and a
 * default Event is a completion with neither. Equality is memberwise, so it relies on
 * fnd::Error's.
 */
#pragma once

#include "platform/foundation/Error.h"

#include <optional>

namespace rx {

// One event of a Signal as a value (Signal::materialize).
template<class T>
struct Event {
    enum class Kind { Next, Error, Completed };

    Kind kind { Kind::Completed };
    std::optional<T> value;
    std::optional<fnd::Error> error;

    static Event next(T v) { return Event { Kind::Next, std::move(v), std::nullopt }; }
    static Event failure(fnd::Error e) { return Event { Kind::Error, std::nullopt, std::move(e) }; }
    static Event completed() { return Event {}; }

    bool operator==(const Event&) const = default;
};

}
