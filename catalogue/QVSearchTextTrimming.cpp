#include "catalogue/QVSearchTextTrimming.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

// The code point that starts at `at` and its length in bytes; an invalid sequence reads as one
// byte that is no space.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t at)
{
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::uint8_t lead = byte(at);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return { 0xFFFD, 1 };
    char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return { 0xFFFD, 1 };
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    return { c, length };
}

// Tab and the space separators (general category Zs).
bool isHorizontalSpace(char32_t c)
{
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F
        || c == 0x205F || c == 0x3000;
}

}

std::string trimmingSearchText(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto [c, length] = decode(text, begin);
        if (!isHorizontalSpace(c))
            break;
        begin += length;
    }
    std::size_t end = begin;
    for (std::size_t at = begin; at < text.size();) {
        auto [c, length] = decode(text, at);
        at += length;
        if (!isHorizontalSpace(c))
            end = at;
    }
    return std::string(text.substr(begin, end - begin));
}
