/*
 * Parses XML property-list text into a Value. A private Reader walks a string_view with one
 * cursor. document() demands a single plist element wrapping one value, and value() recurses by
 * element name into strings, numbers, booleans, arrays and dictionaries. Between elements,
 * skipMisc() steps over blanks, comments, processing instructions and the DOCTYPE. parse strips a
 * UTF-8 byte order mark first, and read loads the file through StoreFile before parsing.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/StoreFile.h"
#include "platform/foundation/StringUtils.h"

#include <charconv>
#include <cstdint>

namespace fnd {

namespace {

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) { }

    std::optional<Value> document()
    {
        skipMisc();
        std::string name;
        bool empty = false;
        // The root must be a non-empty <plist> element; its attributes are ignored.
        if (!openTag(name, empty) || name != "plist" || empty)
            return std::nullopt;
        skipMisc();
        auto top = value(0);
        if (!top)
            return std::nullopt;
        skipMisc();
        if (!closeTag("plist"))
            return std::nullopt;
        skipMisc();
        // Anything after </plist> beyond what skipMisc skips fails the whole document.
        if (m_pos != m_text.size())
            return std::nullopt;
        return top;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    bool startsWith(std::string_view s) const { return m_text.substr(m_pos, s.size()) == s; }

    void skipSpace()
    {
        while (!atEnd() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }

    // Blanks, comments, processing instructions and the DOCTYPE between elements.
    void skipMisc()
    {
        for (;;) {
            skipSpace();
            std::string_view end;
            if (startsWith("<!--"))
                end = "-->";
            else if (startsWith("<?"))
                end = "?>";
            else if (startsWith("<!DOCTYPE"))
                end = ">";
            else
                return;
            // With no terminator, the cursor jumps to the end and m_broken is set, so the next
            // openTag or closeTag fails.
            auto found = m_text.find(end, m_pos);
            if (found == std::string_view::npos) {
                m_pos = m_text.size();
                m_broken = true;
                return;
            }
            m_pos = found + end.size();
        }
    }

    // "<name attr=...>" or "<name/>".
    bool openTag(std::string& name, bool& empty)
    {
        if (m_broken || !startsWith("<") || startsWith("</"))
            return false;
        // The tag runs to the first '>'. Everything after the first blank is skipped unparsed, and
        // a trailing '/' marks an empty element, so "<true/>" gives name "true" with empty set.
        auto close = m_text.find('>', m_pos);
        if (close == std::string_view::npos)
            return false;
        std::string_view inside = m_text.substr(m_pos + 1, close - m_pos - 1);
        empty = !inside.empty() && inside.back() == '/';
        if (empty)
            inside.remove_suffix(1);
        auto nameEnd = inside.find_first_of(" \t\r\n");
        name = std::string(inside.substr(0, nameEnd));
        m_pos = close + 1;
        return !name.empty();
    }

    bool closeTag(std::string_view name)
    {
        if (m_broken || !startsWith("</"))
            return false;
        // Whitespace is allowed before '>' but not after "</". A longer name such as "</dictx>"
        // when expecting "dict" fails at the '>' check.
        m_pos += 2;
        if (!startsWith(name))
            return false;
        m_pos += name.size();
        skipSpace();
        if (!startsWith(">"))
            return false;
        ++m_pos;
        return true;
    }

    // Character data up to the next "<", entities decoded; comments inside are dropped.
    std::optional<std::string> text()
    {
        std::string out;
        // Character data must end at a '<'. Running out of text returns nothing, because the
        // element's close tag is still due.
        while (!atEnd()) {
            if (startsWith("<!--")) {
                auto end = m_text.find("-->", m_pos);
                if (end == std::string_view::npos)
                    return std::nullopt;
                m_pos = end + 3;
                continue;
            }
            if (startsWith("<![CDATA[")) {
                auto end = m_text.find("]]>", m_pos);
                if (end == std::string_view::npos)
                    return std::nullopt;
                // CDATA content is copied verbatim, without entity decoding; 9 is the length of
                // "<![CDATA[".
                out.append(m_text.substr(m_pos + 9, end - m_pos - 9));
                m_pos = end + 3;
                continue;
            }
            char c = m_text[m_pos];
            if (c == '<')
                return out;
            if (c != '&') {
                out.push_back(c);
                ++m_pos;
                continue;
            }
            auto semicolon = m_text.find(';', m_pos);
            // An entity needs its ';' within 12 characters. Only the five predefined names and
            // numeric references are known; anything else fails the parse.
            if (semicolon == std::string_view::npos || semicolon - m_pos > 12)
                return std::nullopt;
            auto entity = m_text.substr(m_pos + 1, semicolon - m_pos - 1);
            m_pos = semicolon + 1;
            if (entity == "amp")
                out.push_back('&');
            else if (entity == "lt")
                out.push_back('<');
            else if (entity == "gt")
                out.push_back('>');
            else if (entity == "quot")
                out.push_back('"');
            else if (entity == "apos")
                out.push_back('\'');
            else if (!entity.empty() && entity.front() == '#') {
                std::uint32_t code = 0;
                auto digits = entity.substr(1);
                int base = 10;
                // Numeric references are decimal, or hexadecimal after 'x' or 'X', so "&#65;" and
                // "&#x41;" are both 65. The whole digit run must parse, and 0, values above
                // 0x10FFFF and surrogates are refused.
                if (!digits.empty() && (digits.front() == 'x' || digits.front() == 'X')) {
                    digits.remove_prefix(1);
                    base = 16;
                }
                auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
                if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || code == 0 || code > 0x10FFFF
                    || (code >= 0xD800 && code <= 0xDFFF))
                    return std::nullopt;
                appendUtf8(out, char32_t(code));
            } else {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // The text of a simple element whose open tag was read.
    std::optional<std::string> simple(const std::string& name, bool empty)
    {
        // An empty element such as "<string/>" or "<key/>" reads as the empty string.
        if (empty)
            return std::string();
        auto content = text();
        if (!content || !closeTag(name))
            return std::nullopt;
        return content;
    }

    std::optional<Value> value(int depth)
    {
        // Nesting deeper than Value::MaxJsonDepth fails; the root value is depth 0 and each array
        // or dictionary level adds one.
        if (depth > Value::MaxJsonDepth)
            return std::nullopt;
        std::string name;
        bool empty = false;
        if (!openTag(name, empty))
            return std::nullopt;
        // Booleans may be "<true/>" or have an explicit close tag; any text in between makes
        // closeTag fail.
        if (name == "true" || name == "false") {
            if (!empty && !closeTag(name))
                return std::nullopt;
            return Value(name == "true");
        }
        if (name == "string") {
            auto content = simple(name, empty);
            return content ? std::optional<Value>(Value(std::move(*content))) : std::nullopt;
        }
        if (name == "integer" || name == "real") {
            auto content = simple(name, empty);
            if (!content)
                return std::nullopt;
            std::string_view digits = *content;
            // Blanks, tabs and newlines around the number are trimmed, but carriage returns are
            // not. A leading '+' is dropped because from_chars rejects it, so " +42 " gives 42.
            while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\n' || digits.front() == '\t'))
                digits.remove_prefix(1);
            while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\n' || digits.back() == '\t'))
                digits.remove_suffix(1);
            if (!digits.empty() && digits.front() == '+')
                digits.remove_prefix(1);
            if (name == "integer") {
                std::int64_t n = 0;
                // The whole text must parse and fit in 64 bits; "12abc" or an out-of-range value
                // fails rather than truncating.
                auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
                if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
                    return std::nullopt;
                return Value(n);
            }
            double d = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
                return std::nullopt;
            return Value(d);
        }
        if (name == "array") {
            auto array = Value::array();
            if (empty)
                return array;
            // Elements are read until a close tag; a close tag naming anything but "array" fails
            // in closeTag.
            for (;;) {
                skipMisc();
                if (startsWith("</"))
                    return closeTag(name) ? std::optional<Value>(array) : std::nullopt;
                auto element = value(depth + 1);
                if (!element)
                    return std::nullopt;
                array.append(std::move(*element));
            }
        }
        if (name == "dict") {
            auto dictionary = Value::dictionary();
            if (empty)
                return dictionary;
            for (;;) {
                skipMisc();
                if (startsWith("</"))
                    return closeTag(name) ? std::optional<Value>(dictionary) : std::nullopt;
                std::string keyTag;
                bool keyEmpty = false;
                // Each member is a <key> element followed by one value, with comments allowed
                // between them; anything else fails the dictionary.
                if (!openTag(keyTag, keyEmpty) || keyTag != "key")
                    return std::nullopt;
                auto key = simple(keyTag, keyEmpty);
                if (!key)
                    return std::nullopt;
                skipMisc();
                auto member = value(depth + 1);
                if (!member)
                    return std::nullopt;
                dictionary.set(*key, std::move(*member));
            }
        }
        // Element names not handled above, such as data or date, fail the parse.
        return std::nullopt;
    }

    std::string_view m_text;
    std::size_t m_pos { 0 };
    // Set by skipMisc on an unterminated comment, processing instruction or DOCTYPE, and never
    // cleared.
    bool m_broken { false };
};

}

std::optional<Value> PropertyList::parse(std::string_view text)
{
    // Without this, the byte order mark would sit before the first '<' and the root tag check
    // would fail.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return Reader(text).document();
}

std::optional<Value> PropertyList::read(const std::string& path)
{
    std::string text;
    if (StoreFile::read(path, text) != StoreFile::ReadResult::Read)
        return std::nullopt;
    return parse(text);
}

}
