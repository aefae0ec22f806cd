#include "platform/foundation/Regex.h"

#include <gtest/gtest.h>

using fnd::Regex;

TEST(Regex, WholeTextMatchAndSearch)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
        bool found;
    };
    const Case cases[] = {
        // The Chinese-name check, in both spellings of the range.
        { "^[\\u4e00-\\u9fa5]{2,8}$", "张三", true, true },
        { "[\\x{4e00}-\\x{9fa5}]+", "张三", true, true },
        { "[\\u4e00-\\u9fa5]+", "张三abc", false, true },
        { "[\\u4e00-\\u9fa5]+", "abc", false, false },
        { "[\\u4e00-\\u9fa5]", "😀", false, false },
        // Mobile numbers: the whole text must match, not just a part of it.
        { "1[3-9]\\d{9}", "13812345678", true, true },
        { "1[3-9]\\d{9}", "138123456789", false, true },
        { "1[3-9]\\d{9}", "x13812345678", false, true },
        // Alternation must still be tried to the end of the text.
        { "ab|abc", "abc", true, true },
        { "[A-Za-z0-9]{6,16}", "abc12", false, false },
        // Unicode classes: \d and \s understand more than ASCII with UCP.
        { "\\s+", "\u3000", true, true },
        { "\\w+", "中文", true, true },
        // An escaped backslash before "u" is a literal backslash and "u".
        { "\\\\u4e00", "\\u4e00", true, true },
        { ".", "中", true, true }, // one character, not one byte
        { "", "", true, true },
        // Invalid UTF-8 in the text never matches.
        { ".*", "\xFF", false, false },
    };
    for (auto& c : cases) {
        Regex regex(c.pattern);
        ASSERT_TRUE(regex.isValid()) << c.pattern << ": " << regex.errorMessage();
        EXPECT_EQ(regex.matches(c.text), c.matches) << c.pattern << " ~ " << c.text;
        EXPECT_EQ(regex.search(c.text), c.found) << c.pattern << " ~ " << c.text;
        EXPECT_EQ(Regex::matches(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
    }
}

TEST(Regex, InvalidPatternsMatchNothing)
{
    for (const char* pattern : { "[", "(abc", "a{2,1}", "\\u4e0", "*" }) {
        Regex regex(pattern);
        EXPECT_FALSE(regex.isValid()) << pattern;
        EXPECT_FALSE(regex.errorMessage().empty()) << pattern;
        EXPECT_FALSE(regex.matches(pattern)) << pattern;
        EXPECT_FALSE(regex.search("")) << pattern;
        EXPECT_TRUE(regex.allMatches("abc").empty()) << pattern;
        EXPECT_FALSE(Regex::matches(pattern, "")) << pattern;
    }
}

TEST(Regex, OptionsAndMatches)
{
    EXPECT_TRUE(Regex("abc", Regex::CaseInsensitive).matches("ABC"));
    EXPECT_FALSE(Regex("abc").matches("ABC"));
    EXPECT_TRUE(Regex("^b$", Regex::AnchorsMatchLines).search("a\nb\nc"));
    EXPECT_FALSE(Regex("^b$").search("a\nb\nc"));
    EXPECT_TRUE(Regex("a.b", Regex::DotMatchesLineSeparators).matches("a\nb"));

    auto match = Regex("(\\d+)元(优惠)?").firstMatch("满100元减20元");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->offset, 3u); // bytes: "满" is three
    EXPECT_EQ(match->length, 6u);
    EXPECT_EQ(match->groups, (std::vector<std::string> { "100元", "100", "" }));

    std::vector<std::string> numbers;
    for (auto& m : Regex("\\d+").allMatches("满100元减20元，共3件"))
        numbers.push_back(m.groups[0]);
    EXPECT_EQ(numbers, (std::vector<std::string> { "100", "20", "3" }));
    // Empty matches step over whole characters.
    EXPECT_EQ(Regex("x*").allMatches("中文").size(), 3u);
}

TEST(Regex, TranslatesUnicodeEscapes)
{
    EXPECT_EQ(Regex::translatedPattern("[\\u4e00-\\u9fa5]"), "[\\x{4e00}-\\x{9fa5}]");
    EXPECT_EQ(Regex::translatedPattern("\\U0001F600"), "\\x{0001F600}");
    EXPECT_EQ(Regex::translatedPattern("\\\\u4e00"), "\\\\u4e00");
    EXPECT_EQ(Regex::translatedPattern("\\u12"), "\\u12");
    EXPECT_EQ(Regex::translatedPattern("a\\"), "a\\");
}
