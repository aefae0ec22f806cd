#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// A style number given as a double, truncated toward zero to a 32-bit integer. NaN gives 0 and
// values beyond the 32-bit range saturate (both then fall back to the default style).
inline std::int32_t styleNumberFromDouble(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}
