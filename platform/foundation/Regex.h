#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// A regular expression over UTF-8 text (PCRE2 with Unicode characters and properties), compiled
// once and shared by copies. Besides PCRE2's own syntax it accepts the "\uXXXX" and
// "\UXXXXXXXX" escapes, so "[\u4e00-\u9fa5]" is a range of Chinese characters.
//
// A pattern that does not compile gives a regex that is not valid and matches nothing.
// Text that is not valid UTF-8 matches nothing.
class Regex {
public:
    enum Option : unsigned {
        None = 0,
        CaseInsensitive = 1 << 0,
        DotMatchesLineSeparators = 1 << 1,
        AnchorsMatchLines = 1 << 2,
    };

    struct Match {
        std::size_t offset { 0 }; // bytes
        std::size_t length { 0 }; // bytes
        // The whole match first, then each group; a group that took no part is empty.
        std::vector<std::string> groups;
    };

    explicit Regex(std::string_view pattern, unsigned options = None);

    bool isValid() const { return m_code != nullptr; }
    const std::string& pattern() const { return m_pattern; }
    // Why the pattern did not compile; empty when it did.
    const std::string& errorMessage() const { return m_error; }

    // The whole text matches (an anchored match, not a search).
    bool matches(std::string_view text) const;
    // Some part of the text matches.
    bool search(std::string_view text) const;
    std::optional<Match> firstMatch(std::string_view text, std::size_t startOffset = 0) const;
    std::vector<Match> allMatches(std::string_view text) const;

    // Whole-text match with a pattern compiled once per process and kept in a small cache.
    static bool matches(std::string_view pattern, std::string_view text);

    // "\uXXXX" and "\UXXXXXXXX" become "\x{XXXX}"; everything else is left as it stands.
    static std::string translatedPattern(std::string_view pattern);

private:
    struct Code;

    std::string m_pattern;
    std::string m_error;
    std::shared_ptr<const Code> m_code;
};

}
