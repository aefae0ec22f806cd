#pragma once

#include <cstddef>

namespace ui {

// A range of text in UTF-16 code units, as text input and its delegates address text: a
// Chinese character is one unit, an emoji outside the basic plane two.
struct TextRange {
    std::size_t location { 0 };
    std::size_t length { 0 };

    std::size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

}
