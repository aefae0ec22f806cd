#pragma once

#include <compare>
#include <cstddef>

namespace ui {

// A row (or item) in a section of a list.
struct IndexPath {
    std::ptrdiff_t section { 0 };
    std::ptrdiff_t row { 0 };

    static IndexPath forRow(std::ptrdiff_t row, std::ptrdiff_t section) { return { section, row }; }
    static IndexPath forItem(std::ptrdiff_t item, std::ptrdiff_t section) { return { section, item }; }
    std::ptrdiff_t item() const { return row; }

    auto operator<=>(const IndexPath&) const = default;
};

}
