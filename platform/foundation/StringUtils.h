#pragma once

#include "platform/foundation/Value.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text helpers over UTF-8 strings; lengths and ranges are counted in UTF-16 units.
namespace fnd {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool isValidUtf8(std::string_view text);
// Appends the UTF-8 bytes of a code point (at most U+10FFFF).
void appendUtf8(std::string& out, char32_t codePoint);

// UTF-16 units: lengths and ranges of texts are measured in UTF-16 code units (a Chinese
// character is one unit, an emoji outside the basic plane is two). Invalid UTF-8 bytes count
// as one unit each.
std::size_t utf16Length(std::string_view text);
// The byte offset of a UTF-16 offset. An offset past the end gives text.size(); an offset that
// falls between the two halves of a surrogate pair gives the start of that character when
// roundUp is false and its end when roundUp is true.
std::size_t utf8OffsetOfUtf16Offset(std::string_view text, std::size_t utf16Offset, bool roundUp = false);
// The text inside a UTF-16 range. The range is clamped to the text, and a range that cuts a
// surrogate pair takes in the whole character; an
// empty range stays empty (inside a pair it stands before the character).
std::string substringWithUtf16Range(std::string_view text, std::size_t location, std::size_t length);
// The text with a UTF-16 range replaced, clamped and widened like substringWithUtf16Range.
std::string stringByReplacingUtf16Range(
    std::string_view text, std::size_t location, std::size_t length, std::string_view replacement);

// Blanks and tabs only (" \t") at both ends.
std::string trimmingBlanks(std::string_view text);
// All Unicode white space and line breaks at both ends (U+0009–U+000D, U+0020, U+0085, U+00A0,
// U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string trimmingWhitespaceAndNewlines(std::string_view text);
bool isUnicodeWhitespace(char32_t c);

// Numeric comparison: runs of ASCII digits compare by their value ("1.10" > "1.9", "a2" < "a10",
// "007" == "7"); every other character compares by code point, and a text that is a prefix of
// the other is the smaller. Used to order version strings.
std::strong_ordering compareNumerically(std::string_view a, std::string_view b);
// The same as -1, 0 or 1.
int numericCompare(std::string_view a, std::string_view b);

// The integer value of a text: leading white space, an optional sign, then digits up
// to the first other character ("12abc" -> 12, "abc" -> 0). Overflow clamps to the limits.
std::int64_t leadingInteger(std::string_view text);
// The decimal value of a text: leading white space, sign, digits, fraction and exponent, up to
// the first other character ("3.5kg" -> 3.5, "-.5" -> -0.5, "abc" -> 0).
double leadingDecimal(std::string_view text);

// printf-style formatting over Values, safe for any argument list. Understands
//   %@            the argument's stringValue (arrays and dictionaries as their JSON text)
//   %d %i %u %x %X %o with h, hh, l, ll, q, z, j, t length modifiers (the argument's integerValue)
//   %f %F %e %E %g %G  (the argument's doubleValue)
//   %s            like %@;   %c  a character code;   %%  a percent sign
// with the flags "-+ 0#", a width and a precision. An argument that is missing prints nothing;
// a conversion it does not understand is copied as it stands; extra arguments are ignored.
std::string formatWithArguments(std::string_view format, const std::vector<Value>& arguments);

template<class... Args>
std::string format(std::string_view fmt, Args&&... args)
{
    return formatWithArguments(fmt, std::vector<Value> { Value(std::forward<Args>(args))... });
}

}
