/*
 * Reads whole numbers out of JSON values: QVWholeNumber accepts a non-boolean number or text that
 * parses completely, and QVWholeNumberIn and QVServerId build range checks on it.
 */
#include "core/QVServerNumbers.h"

#include <charconv>
#include <cmath>

namespace {

constexpr double LargestId = 9007199254740992.0; // 2^53

}

std::optional<double> QVWholeNumber(const fnd::Value& v)
{
    std::optional<double> d;
    if (v.isNumber() && !v.isBool())
        d = v.asNumber();
    else if (auto text = v.asString()) {
        double parsed = 0;
        // from_chars must consume the whole text, so "12abc" is refused while "12" gives 12.
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), parsed);
        if (ec == std::errc() && end == text->data() + text->size())
            d = parsed;
    }
    if (!d || !std::isfinite(*d) || *d != std::floor(*d))
        return std::nullopt;
    return d;
}

bool QVWholeNumberIn(const fnd::Value& v, double low, double high)
{
    auto d = QVWholeNumber(v);
    return d && *d >= low && *d <= high;
}

std::optional<std::int64_t> QVServerId(const fnd::Value& v)
{
    if (!QVWholeNumberIn(v, 1, LargestId))
        return std::nullopt;
    return static_cast<std::int64_t>(*QVWholeNumber(v));
}
