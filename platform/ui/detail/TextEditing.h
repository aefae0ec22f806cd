#pragma once

#include "platform/foundation/StringUtils.h"
#include "platform/ui/TextRange.h"

#include <string>
#include <utility>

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

// What deleting backward removes: the selection, or else the character before the caret. The
// selection is clamped to the text first.
inline TextRange rangeToDeleteBackward(const std::string& text, TextRange& selection)
{
    selection = clampRange(selection, fnd::utf16Length(text));
    return selection.length > 0 ? selection : rangeBeforeCaret(text, selection.location);
}

// Replaces a clamped range of `text` and puts the caret after the replacement. Changes nothing
// and returns false when the text would stay the same.
inline bool replaceRange(std::string& text, TextRange& selection, TextRange range, const std::string& replacement)
{
    std::string changed = fnd::stringByReplacingUtf16Range(text, range.location, range.length, replacement);
    if (changed == text)
        return false;
    text = std::move(changed);
    selection = clampRange({ range.location + fnd::utf16Length(replacement), 0 }, fnd::utf16Length(text));
    return true;
}

}
