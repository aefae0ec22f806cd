#pragma once

#include <optional>
#include <vector>

// The first element, in order, for which `predicate` is true; the predicate is not called after
// the first match. Nothing for an empty vector or when nothing matches.
template<class T, class Predicate>
std::optional<T> qv_firstWhere(const std::vector<T>& elements, Predicate&& predicate)
{
    for (auto& element : elements) {
        if (predicate(element))
            return element;
    }
    return std::nullopt;
}
