#pragma once

#include "platform/foundation/StringUtils.h"
#include "platform/ui/TextRange.h"

#include <string>

namespace ui::detail {

// The range that deleting backward from a caret at `caret` removes: the whole character before
// it (both halves of a surrogate pair), or nothing at the start.
inline TextRange rangeBeforeCaret(const std::string& text, std::size_t caret)
{
    if (caret == 0)
        return { 0, 0 };
    std::size_t end = fnd::utf8OffsetOfUtf16Offset(text, caret, false);
    std::size_t start = end;
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80)
            break;
    }
    std::size_t units = fnd::utf16Length(std::string_view(text).substr(start, end - start));
    if (units == 0 || units > caret)
        units = 1;
    return { caret - units, units };
}

// Clamps a range to a text of `length` units.
inline TextRange clampRange(TextRange r, std::size_t length)
{
    if (r.location > length)
        r.location = length;
    if (r.length > length - r.location)
        r.length = length - r.location;
    return r;
}

}
