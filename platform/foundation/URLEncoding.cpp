/*
 * Percent-escapes whole URLs and single components, undoes escapes, and builds query strings from
 * a dictionary Value. Each escape goes through appendEscape, one "%XX" per byte, so a character
 * above 0x7F becomes one escape per UTF-8 byte: "é" gives "%C3%A9". queryString flattens nested
 * dictionaries and arrays through appendPairs and escapes each finished key and value with
 * escapingComponent.
 */
#include "platform/foundation/URLEncoding.h"

#include <string_view>

namespace fnd {

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendEscape(std::string& out, unsigned char c)
{
    static const char digits[] = "0123456789ABCDEF";
    out += '%';
    out += digits[c >> 4];
    out += digits[c & 0x0F];
}

bool isValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        auto b0 = static_cast<unsigned char>(s[i]);
        std::size_t length;
        char32_t cp;
        if (b0 < 0x80) {
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            length = 2;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            length = 3;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            length = 4;
            cp = b0 & 0x07;
        } else {
            return false;
        }
        if (i + length > s.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Indexed by sequence length: a two-byte sequence must carry at least U+0080, so C0 80 is
        // rejected as overlong.
        static const char32_t minimum[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Recurses with the bracketed key so that only leaves become pairs; an empty dictionary or array
// adds nothing. For {"a": {"b": 1}} the pair is "a%5Bb%5D=1".
void appendPairs(std::string& out, const std::string& key, const Value& value)
{
    if (auto dictionary = value.asDictionary()) {
        for (auto& [subkey, subvalue] : *dictionary)
            appendPairs(out, key + "[" + subkey + "]", subvalue);
        return;
    }
    if (auto array = value.asArray()) {
        for (auto& element : *array)
            appendPairs(out, key + "[]", element);
        return;
    }
    // '&' goes between pairs, never before the first.
    if (!out.empty())
        out += '&';
    out += URLEncoding::escapingComponent(key);
    // A null leaf gives the bare key with no '='.
    if (value.isNull())
        return;
    out += '=';
    out += URLEncoding::escapingComponent(value.stringValue());
}

}

std::string URLEncoding::escapingURLString(std::string_view url)
{
    static constexpr std::string_view kept = "-._~:/?#[]@!$&'()*+,;=";
    std::string out;
    out.reserve(url.size());
    for (std::size_t i = 0; i < url.size(); ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        if (c == '%') {
            // A '%' followed by two hex digits is kept as an existing escape, so escaping twice
            // changes nothing; any other '%' becomes "%25", as in "50%" -> "50%25".
            if (i + 2 < url.size() && hexValue(url[i + 1]) >= 0 && hexValue(url[i + 2]) >= 0)
                out += '%';
            else
                appendEscape(out, c);
        } else if (isUnreserved(c) || (c < 0x80 && kept.find(static_cast<char>(c)) != std::string_view::npos)) {
            out += static_cast<char>(c);
        } else {
            appendEscape(out, c);
        }
    }
    return out;
}

std::string URLEncoding::escapingComponent(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c))
            out += ch;
        else
            appendEscape(out, c);
    }
    return out;
}

std::optional<std::string> URLEncoding::removingPercentEncoding(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0)
            return std::nullopt;
        // Escapes may together make up a multi-byte sequence, so UTF-8 is checked on the whole
        // result only.
        out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    if (!isValidUtf8(out))
        return std::nullopt;
    return out;
}

std::string URLEncoding::queryString(const Value& parameters)
{
    std::string out;
    if (!parameters.isDictionary())
        return out;
    for (auto& [key, value] : parameters.members())
        appendPairs(out, key, value);
    return out;
}

}
