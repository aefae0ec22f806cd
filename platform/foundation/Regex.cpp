#include "platform/foundation/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <map>
#include <mutex>

namespace fnd {

// Owns one compiled pattern and frees it once; it cannot be copied, so sharing goes only through
// the shared pointer.
struct Regex::Code {
    explicit Code(pcre2_code* c)
        : code(c)
    {
    }
    ~Code() { pcre2_code_free(code); }
    Code(const Code&) = delete;
    Code& operator=(const Code&) = delete;

    pcre2_code* code;
};

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Sized from the pattern, so its offset vector has a pair for the whole match and one for every
// capture group.
struct MatchData {
    explicit MatchData(pcre2_code* code)
        : data(pcre2_match_data_create_from_pattern(code, nullptr))
    {
    }
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;

    pcre2_match_data* data;
};

}

std::string Regex::translatedPattern(std::string_view pattern)
{
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '\\' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        char next = pattern[i + 1];
        std::size_t digits = next == 'u' ? 4 : next == 'U' ? 8 : 0;
        bool escape = digits > 0 && i + 2 + digits <= pattern.size();
        for (std::size_t k = 0; escape && k < digits; ++k)
            escape = isHexDigit(pattern[i + 2 + k]);
        if (escape) {
            out += "\\x{";
            out.append(pattern.substr(i + 2, digits));
            out += '}';
            i += 1 + digits;
        } else {
            // Any other escape, "\\" included, is copied whole so that its second character is
            // never taken for the start of another escape.
            out += c;
            out += next;
            ++i;
        }
    }
    return out;
}

Regex::Regex(std::string_view pattern, unsigned options)
    : m_pattern(pattern)
{
    std::string translated = translatedPattern(pattern);
    // Both pattern and subject are taken as UTF-8, and \w, \d and similar classes follow Unicode
    // properties.
    uint32_t flags = PCRE2_UTF | PCRE2_UCP;
    if (options & CaseInsensitive)
        flags |= PCRE2_CASELESS;
    if (options & DotMatchesLineSeparators)
        flags |= PCRE2_DOTALL;
    if (options & AnchorsMatchLines)
        flags |= PCRE2_MULTILINE;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(), flags,
        &errorCode, &errorOffset, nullptr);
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(errorCode, message, sizeof message);
        m_error = reinterpret_cast<const char*>(message);
        m_error += " at offset " + std::to_string(errorOffset);
        return;
    }
    m_code = std::make_shared<const Code>(code);
}

bool Regex::matches(std::string_view text) const
{
    if (!m_code)
        return false;
    MatchData md(m_code->code);
    // Anchored at both ends, so the match must cover the whole text. Invalid UTF-8 in the text
    // makes pcre2_match fail, which gives false.
    int rc = pcre2_match(m_code->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
        PCRE2_ANCHORED | PCRE2_ENDANCHORED, md.data, nullptr);
    return rc >= 0;
}

bool Regex::search(std::string_view text) const
{
    return firstMatch(text).has_value();
}

namespace {

// rc is one more than the highest group that was set. Groups at or past it, and unset ones, are
// stored as empty strings, so every group still gets a slot.
std::optional<Regex::Match> matchAt(pcre2_code* code, std::string_view text, std::size_t startOffset, uint32_t options)
{
    MatchData md(code);
    int rc = pcre2_match(
        code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), startOffset, options, md.data, nullptr);
    if (rc < 0)
        return std::nullopt;
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(md.data);
    uint32_t pairs = pcre2_get_ovector_count(md.data);
    Regex::Match match;
    match.offset = ovector[0];
    match.length = ovector[1] - ovector[0];
    for (uint32_t g = 0; g < pairs; ++g) {
        PCRE2_SIZE begin = ovector[2 * g];
        PCRE2_SIZE end = ovector[2 * g + 1];
        if (begin == PCRE2_UNSET || end < begin || static_cast<int>(g) >= rc)
            match.groups.emplace_back();
        else
            match.groups.emplace_back(text.substr(begin, end - begin));
    }
    return match;
}

}

std::optional<Regex::Match> Regex::firstMatch(std::string_view text, std::size_t startOffset) const
{
    // A start equal to the text size is allowed, so an empty match at the very end can be found.
    if (!m_code || startOffset > text.size())
        return std::nullopt;
    return matchAt(m_code->code, text, startOffset, 0);
}

std::vector<Regex::Match> Regex::allMatches(std::string_view text) const
{
    std::vector<Match> out;
    if (!m_code)
        return out;
    std::size_t offset = 0;
    // The text's UTF-8 is checked by the first search only; later ones start on character
    // boundaries of the same text.
    uint32_t options = 0;
    while (offset <= text.size()) {
        auto match = matchAt(m_code->code, text, offset, options);
        if (!match)
            break;
        options = PCRE2_NO_UTF_CHECK;
        std::size_t end = match->offset + match->length;
        // For example, "x*" on "ab" matches empty at 0, 1 and 2, giving three matches. For a
        // two-byte character the continuation byte is skipped too, so the next search starts on a
        // boundary.
        if (match->length == 0) {
            // Step over one whole character after an empty match.
            end = match->offset + 1;
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                ++end;
        }
        out.push_back(std::move(*match));
        offset = end;
    }
    return out;
}

bool Regex::matches(std::string_view pattern, std::string_view text)
{
    static std::mutex mutex;
    // Patterns that fail to compile are cached too, and they match nothing. At 64 entries the
    // whole cache is dropped rather than evicting one.
    static std::map<std::string, Regex, std::less<>> cache;
    std::optional<Regex> regex;
    {
        std::lock_guard lock(mutex);
        auto it = cache.find(pattern);
        if (it == cache.end()) {
            if (cache.size() >= 64)
                cache.clear();
            it = cache.emplace(std::string(pattern), Regex(pattern)).first;
        }
        // Copied out under the lock. The copy shares the compiled code, so matching runs unlocked
        // and a later clear of the cache does not affect it.
        regex = it->second;
    }
    return regex->matches(text);
}

}
