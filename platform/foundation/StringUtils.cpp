/*
 * Converts between UTF-8 byte offsets and UTF-16 unit offsets, trims and compares text, parses
 * leading numbers, and does printf-style formatting over Values. Every UTF-8 walk goes through
 * decodeAt, which reads one sequence and reports a bad byte as a one-byte invalid step, so the
 * offset, length and trimming loops always advance and never split a valid multi-byte character.
 * formatWithArguments parses each conversion into a Spec, then hands strings to padded and numbers
 * to printed, which rebuilds a narrowed format string and calls snprintf twice.
 */
#include "platform/foundation/StringUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace fnd {

namespace {

// The result of reading one sequence: length is how far the caller advances, which is 1 for any
// invalid byte, so a scan always makes progress.
struct Decoded {
    char32_t codePoint;
    std::size_t length; // bytes
    bool valid;
};

// One UTF-8 sequence at i (i < text.size()). Invalid or truncated sequences read as one byte.
Decoded decodeAt(std::string_view text, std::size_t i)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80)
        return { b0, 1, true };
    std::size_t length;
    char32_t cp;
    char32_t minimum;
    // The lead byte's high bits give the sequence length and its low bits the first payload bits;
    // each continuation byte adds six more. For example C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        return { 0xFFFD, 1, false };
    }
    if (i + length > text.size())
        return { 0xFFFD, 1, false };
    for (std::size_t k = 1; k < length; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80)
            return { 0xFFFD, 1, false };
        cp = (cp << 6) | (b & 0x3F);
    }
    // minimum rejects overlong forms such as C0 80 for U+0000; surrogate code points and values
    // past U+10FFFF are rejected as well.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return { 0xFFFD, 1, false };
    return { cp, length, true };
}

// Two units for a valid code point outside the basic plane (a surrogate pair), one for everything
// else, invalid bytes included.
std::size_t unitsOf(const Decoded& d)
{
    return d.valid && d.codePoint >= 0x10000 ? 2 : 1;
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLeadingSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}

bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        auto d = decodeAt(text, i);
        if (!d.valid)
            return false;
        i += d.length;
    }
    return true;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::size_t utf16Length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto d = decodeAt(text, i);
        units += unitsOf(d);
        i += d.length;
    }
    return units;
}

// Sums the units of each character and stops once the count reaches the target or the text ends,
// which is how an offset past the end gives text.size().
std::size_t utf8OffsetOfUtf16Offset(std::string_view text, std::size_t utf16Offset, bool roundUp)
{
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < text.size() && units < utf16Offset) {
        auto d = decodeAt(text, i);
        std::size_t n = unitsOf(d);
        // The target falls between the halves of a pair. For "a😀b" and offset 2: after "a" units
        // is 1 and the emoji adds 2, so 3 > 2 and the result is byte 1 (before the emoji) or byte
        // 5 (after it).
        if (units + n > utf16Offset)
            return roundUp ? i + d.length : i; // inside a surrogate pair
        units += n;
        i += d.length;
    }
    return i;
}

namespace {

// The end of a UTF-16 range whose start is at byte begin; an empty range stays empty even when
// it points between the halves of a pair.
std::size_t utf8EndOfUtf16Range(std::string_view text, std::size_t begin, std::size_t location, std::size_t length)
{
    if (length == 0)
        return begin;
    // Guards location + length against wrapping around; such a range runs to the end of the text.
    if (length > std::numeric_limits<std::size_t>::max() - location)
        return text.size();
    // The start rounds down and the end rounds up, so a cut pair is taken whole; max keeps end
    // from lying before begin. For "a😀b" with location 2 and length 1, begin is 1 and end is byte
    // 5, giving the emoji.
    return std::max(begin, utf8OffsetOfUtf16Offset(text, location + length, true));
}

}

std::string substringWithUtf16Range(std::string_view text, std::size_t location, std::size_t length)
{
    std::size_t begin = utf8OffsetOfUtf16Offset(text, location, false);
    std::size_t end = utf8EndOfUtf16Range(text, begin, location, length);
    return std::string(text.substr(begin, end - begin));
}

std::string stringByReplacingUtf16Range(
    std::string_view text, std::size_t location, std::size_t length, std::string_view replacement)
{
    std::size_t begin = utf8OffsetOfUtf16Offset(text, location, false);
    std::size_t end = utf8EndOfUtf16Range(text, begin, location, length);
    std::string out;
    // begin <= end <= text.size() here, so the reserved size is exactly the result's length.
    out.reserve(text.size() - (end - begin) + replacement.size());
    out.append(text.substr(0, begin));
    out.append(replacement);
    out.append(text.substr(end));
    return out;
}

std::string trimmingBlanks(std::string_view text)
{
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

bool isUnicodeWhitespace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

std::string trimmingWhitespaceAndNewlines(std::string_view text)
{
    std::size_t begin = 0;
    // An invalid byte counts as content and is never trimmed, at either end.
    while (begin < text.size()) {
        auto d = decodeAt(text, begin);
        if (!d.valid || !isUnicodeWhitespace(d.codePoint))
            break;
        begin += d.length;
    }
    // Walk forwards remembering where the last non-space character ended, so that multi-byte
    // sequences are never split.
    std::size_t end = begin;
    for (std::size_t i = begin; i < text.size();) {
        auto d = decodeAt(text, i);
        i += d.length;
        if (!d.valid || !isUnicodeWhitespace(d.codePoint))
            end = i;
    }
    return std::string(text.substr(begin, end - begin));
}

std::strong_ordering compareNumerically(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // A run is compared by value only when both sides stand at a digit; a digit against any
        // other byte falls through to the byte comparison below.
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            // Compare the digit runs by value without converting them, so that any length works.
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            std::size_t runA = i;
            while (runA < a.size() && isAsciiDigit(a[runA]))
                ++runA;
            std::size_t runB = j;
            while (runB < b.size() && isAsciiDigit(b[runB]))
                ++runB;
            // With leading zeros skipped, the longer run is the larger number, and runs of equal
            // length compare digit by digit as text. For "1.10" against "1.9" the second runs are
            // "10" and "9", lengths 2 > 1, so the first is greater.
            if (auto c = (runA - i) <=> (runB - j); c != 0)
                return c;
            if (auto c = a.substr(i, runA - i).compare(b.substr(j, runB - j)); c != 0)
                return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
            i = runA;
            j = runB;
            continue;
        }
        // UTF-8 byte order is code point order.
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[j]);
        if (ca != cb)
            return ca <=> cb;
        ++i;
        ++j;
    }
    // The loop ended because one side ran out: the side with text left is the greater, so a prefix
    // is the smaller.
    return (a.size() - i == 0 && b.size() - j == 0) ? std::strong_ordering::equal
        : (a.size() - i == 0)                         ? std::strong_ordering::less
                                                      : std::strong_ordering::greater;
}

int numericCompare(std::string_view a, std::string_view b)
{
    auto c = compareNumerically(a, b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::int64_t leadingInteger(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && isLeadingSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // Accumulate as a negative number so that the minimum itself is reachable.
    std::int64_t value = 0;
    const std::int64_t minimum = std::numeric_limits<std::int64_t>::min();
    for (; i < s.size() && isAsciiDigit(s[i]); ++i) {
        int digit = s[i] - '0';
        // value * 10 - digit would drop below the minimum exactly when value < (minimum + digit) /
        // 10, since division truncates toward zero, which rounds this negative quotient up.
        if (value < (minimum + digit) / 10)
            return negative ? minimum : std::numeric_limits<std::int64_t>::max();
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // A positive text that reached the minimum, such as "9223372036854775808", has no positive
    // counterpart and clamps to the maximum.
    return value == minimum ? std::numeric_limits<std::int64_t>::max() : -value;
}

double leadingDecimal(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && isLeadingSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // The span handed to from_chars starts after the sign, and the sign is applied to the result
    // at the end.
    std::size_t digitsStart = i;
    std::size_t digits = 0;
    while (i < s.size() && isAsciiDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isAsciiDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    // With no digit in either the integer or the fraction part, as in "-", "." or "e5", nothing is
    // parsed.
    if (digits == 0)
        return 0;
    // An exponent is included only when a digit follows its optional sign, so "2e" and "2e+" parse
    // as 2.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-'))
            ++k;
        if (k < s.size() && isAsciiDigit(s[k])) {
            while (k < s.size() && isAsciiDigit(s[k]))
                ++k;
            i = k;
        }
    }
    double result = 0;
    // Only the scanned span [digitsStart, i) is parsed, so conversion ends where the scan ended.
    auto [ptr, ec] = std::from_chars(s.data() + digitsStart, s.data() + i, result, std::chars_format::general);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the result alone: give 0 for an underflow and infinity for an overflow.
        bool tiny = false;
        auto e = s.substr(digitsStart, i - digitsStart).find_first_of("eE");
        if (e != std::string_view::npos)
            tiny = s[digitsStart + e + 1] == '-';
        result = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        return 0;
    }
    return negative ? -result : result;
}

namespace {

struct Spec {
    std::string flags;
    std::string width;
    std::string precision; // including the '.', empty when none
    char conversion { 0 };
};

std::string textOf(const Value& v)
{
    if (v.isArray() || v.isDictionary())
        return v.dump();
    return v.stringValue();
}

// Pads or cuts text as printf does for %s (width and precision count bytes).
std::string padded(std::string text, const Spec& spec)
{
    // With precision ".1" and "é" (C3 A9), byte 1 is a continuation byte, so p steps back to 0 and
    // the result is empty rather than a lone C3.
    if (!spec.precision.empty()) {
        std::size_t p = static_cast<std::size_t>(leadingInteger(std::string_view(spec.precision).substr(1)));
        if (p < text.size()) {
            // Never cut a UTF-8 sequence in half.
            while (p > 0 && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80)
                --p;
            text.resize(p);
        }
    }
    // Padding uses spaces, on the right with the '-' flag and on the left otherwise.
    std::size_t width = spec.width.empty() ? 0 : static_cast<std::size_t>(leadingInteger(spec.width));
    if (text.size() < width) {
        std::string pad(width - text.size(), ' ');
        text = spec.flags.find('-') != std::string::npos ? text + pad : pad + text;
    }
    return text;
}

template<class T>
std::string printed(const Spec& spec, const char* length, T value)
{
    std::string flags = spec.flags;
    // C printf leaves '#' undefined for these conversions, so it is dropped before the format
    // reaches snprintf.
    if (spec.conversion == 'd' || spec.conversion == 'i' || spec.conversion == 'c')
        std::erase(flags, '#');
    // The length modifier comes from the caller, not the format: integers always go as long long
    // and doubles with none, so "%hd" with 70000 becomes "%lld" and prints 70000.
    std::string f = "%" + flags + spec.width + spec.precision + length + spec.conversion;
    // The first call only measures; the second writes into a buffer one byte longer for the
    // terminator, which resize then drops. A count of zero or less gives empty text.
    int n = std::snprintf(nullptr, 0, f.c_str(), value);
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), f.c_str(), value);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}

std::string formatWithArguments(std::string_view format, const std::vector<Value>& arguments)
{
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t next = 0;
    // Arguments are taken in order, one per conversion that uses one; once they run out, argument
    // gives null and the conversion prints nothing.
    auto argument = [&]() -> const Value* { return next < arguments.size() ? &arguments[next++] : nullptr; };

    for (std::size_t i = 0; i < format.size();) {
        char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        std::size_t start = i++;
        Spec spec;
        while (i < format.size() && std::string_view("-+ 0#").find(format[i]) != std::string_view::npos) {
            if (spec.flags.find(format[i]) == std::string::npos)
                spec.flags += format[i];
            ++i;
        }
        // Widths and precisions are capped at four digits so that no format can ask snprintf
        // for gigabytes.
        auto digitsInto = [&](std::string& field) {
            while (i < format.size() && isAsciiDigit(format[i])) {
                field += format[i++];
                // A fifth digit turns the field into "9999", so "%123456d" gets width 9999.
                if (field.size() > 4)
                    field.assign(4, '9');
            }
        };
        digitsInto(spec.width);
        if (i < format.size() && format[i] == '.') {
            ++i;
            std::string digits;
            digitsInto(digits);
            spec.precision.push_back('.');
            spec.precision += digits;
        }
        // Length modifiers are skipped: the conversion letter decides the value's kind, and
        // printed supplies its own modifier.
        while (i < format.size() && std::string_view("hlqzjtL").find(format[i]) != std::string_view::npos)
            ++i;
        // A format that ends inside a conversion, such as "abc%5", keeps that tail as it stands.
        if (i >= format.size()) {
            out.append(format.substr(start));
            break;
        }
        spec.conversion = format[i++];
        switch (spec.conversion) {
        // "%%" takes no argument; anything written in between, as in "%5%", is dropped.
        case '%':
            out += '%';
            break;
        case '@':
        case 's':
            if (auto v = argument())
                out += padded(textOf(*v), spec);
            break;
        case 'd':
        case 'i':
            if (auto v = argument())
                out += printed(spec, "ll", static_cast<long long>(v->integerValue()));
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            if (auto v = argument())
                out += printed(spec, "ll", static_cast<unsigned long long>(v->integerValue()));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            if (auto v = argument())
                out += printed(spec, "", v->doubleValue());
            break;
        case 'c':
            if (auto v = argument()) {
                auto code = v->integerValue();
                // Only codes 1 to 127 print; any other code prints nothing but still uses up its
                // argument.
                if (code > 0 && code < 0x80)
                    out += padded(std::string(1, static_cast<char>(code)), spec);
            }
            break;
        default:
            // An unknown conversion such as "%y" is copied with its flags and width and takes no
            // argument.
            out.append(format.substr(start, i - start));
            break;
        }
    }
    return out;
}

}
