#pragma once

#include <cstdint>

// A page of a paged list: the offset of its first row (location) and the number of rows (length).
struct PageRange {
    std::uint64_t location { 0 };
    std::uint64_t length { 0 };
};
