#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>

// Numbers of store replies that the application keeps or writes back to the server (ids,
// quantities): taken only when the reply holds them whole and in range, so that a damaged reply
// never stands in for what the server stored.

// A whole number from a JSON number or from text that is nothing but one; absent for anything
// else (booleans, other text, fractions, NaN and infinities).
std::optional<double> QVWholeNumber(const fnd::Value&);

// A whole number from `low` to `high`, as QVWholeNumber reads it.
bool QVWholeNumberIn(const fnd::Value&, double low, double high);

// An id the server gave: a whole number from 1 to 2^53 (ids beyond it do not survive a double).
std::optional<std::int64_t> QVServerId(const fnd::Value&);
