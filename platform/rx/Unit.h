#pragma once

namespace rx {

// The value of a Signal that only says "something happened".
struct Unit {
    constexpr bool operator==(const Unit&) const = default;
};

}
