#include "platform/foundation/StringUtils.h"
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using fnd::Value;

namespace {

// "a", "中" (3 bytes, 1 unit), "😀" (4 bytes, 2 units), "b"
const std::string mixed = "a中😀b";

}

TEST(Text, Utf16LengthCountsSurrogatePairsTwice)
{
    EXPECT_EQ(fnd::utf16Length(""), 0u);
    EXPECT_EQ(fnd::utf16Length("abc"), 3u);
    EXPECT_EQ(fnd::utf16Length("中文"), 2u);
    EXPECT_EQ(fnd::utf16Length(mixed), 5u);
    EXPECT_EQ(fnd::utf16Length("👍🏻"), 4u); // emoji with a skin-tone modifier: two pairs
    // A stray continuation byte and a truncated sequence count one unit each, never crash.
    EXPECT_EQ(fnd::utf16Length("a\x80"
                               "b\xE4\xB8"),
        5u);
}

TEST(Text, Utf16RangesAddressCharacters)
{
    EXPECT_EQ(fnd::substringWithUtf16Range(mixed, 0, 2), "a中");
    EXPECT_EQ(fnd::substringWithUtf16Range(mixed, 2, 2), "😀");
    EXPECT_EQ(fnd::substringWithUtf16Range(mixed, 4, 1), "b");
    EXPECT_EQ(fnd::substringWithUtf16Range(mixed, 1, 0), "");
    // A range that cuts the emoji keeps it whole rather than leaving half a character.
    EXPECT_EQ(fnd::substringWithUtf16Range(mixed, 3, 2), "😀b");
    EXPECT_EQ(fnd::substringWithUtf16Range(mixed, 2, 1), "😀");
    EXPECT_EQ(fnd::substringWithUtf16Range(mixed, 3, 0), "");
    // Out of range is clamped instead of raising.
    EXPECT_EQ(fnd::substringWithUtf16Range(mixed, 4, 100), "b");
    EXPECT_EQ(fnd::substringWithUtf16Range(mixed, 9, 1), "");
    EXPECT_EQ(fnd::substringWithUtf16Range(mixed, 1, std::numeric_limits<std::size_t>::max()), "中😀b");

    // A text field replacing its selection: "中" -> "文字", deleting the emoji (both units).
    EXPECT_EQ(fnd::stringByReplacingUtf16Range(mixed, 1, 1, "文字"), "a文字😀b");
    EXPECT_EQ(fnd::stringByReplacingUtf16Range(mixed, 2, 2, ""), "a中b");
    // Inserting between the halves of a pair puts the text before the character, keeping it.
    EXPECT_EQ(fnd::stringByReplacingUtf16Range(mixed, 3, 0, "x"), "a中x😀b");
    EXPECT_EQ(fnd::stringByReplacingUtf16Range(mixed, 5, 0, "!"), mixed + "!");
    EXPECT_EQ(fnd::stringByReplacingUtf16Range(mixed, 0, 0, "!"), "!" + mixed);
    EXPECT_EQ(fnd::stringByReplacingUtf16Range("", 3, 2, "x"), "x");
}

TEST(Text, Trimming)
{
    struct Case {
        const char* text;
        const char* blanks;
        const char* whitespace;
    };
    const Case cases[] = {
        { "  a b \t", "a b", "a b" },
        { "\n a \n", "\n a \n", "a" },
        { "\u3000中文\u3000", "\u3000中文\u3000", "中文" },
        { "\u00A0x\u2003\u200A\r\n", "\u00A0x\u2003\u200A\r\n", "x" },
        { " \t ", "", "" },
        { "", "", "" },
        // Zero-width space is not white space; a character inside is kept.
        { "\u200Bx y\u200B", "\u200Bx y\u200B", "\u200Bx y\u200B" },
        // The ideographic space's last byte (0x80) must not be mistaken for the end of
        // another character.
        { "\u4e00\u3000", "\u4e00\u3000", "\u4e00" },
    };
    for (auto& c : cases) {
        EXPECT_EQ(fnd::trimmingBlanks(c.text), c.blanks) << c.text;
        EXPECT_EQ(fnd::trimmingWhitespaceAndNewlines(c.text), c.whitespace) << c.text;
    }
}

TEST(Text, NumericComparison)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        { "1.10", "1.9", 1 },
        { "10", "9", 1 },
        { "a2", "a10", -1 },
        { "2.0.1", "2.0.1", 0 },
        { "2.0", "2.0.1", -1 },
        { "1.2.10", "1.2.9", 1 },
        { "007", "7", 0 },
        { "v1.0b", "v1.0a", 1 },
        { "", "", 0 },
        { "", "0", -1 },
        { "abc", "abd", -1 },
        { "版本2", "版本10", -1 },
        // Runs longer than any integer type still compare by value.
        { "123456789012345678901234567890", "123456789012345678901234567891", -1 },
        { "99999999999999999999999", "100000000000000000000000", -1 },
    };
    for (auto& c : cases) {
        EXPECT_EQ(fnd::numericCompare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(fnd::numericCompare(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }

    std::vector<std::string> versions { "1.10.0", "1.9.2", "1.2", "1.10", "10.0", "2.0" };
    std::sort(versions.begin(), versions.end(),
        [](const std::string& a, const std::string& b) { return fnd::compareNumerically(a, b) < 0; });
    EXPECT_EQ(versions, (std::vector<std::string> { "1.2", "1.9.2", "1.10", "1.10.0", "2.0", "10.0" }));
}

TEST(Text, LeadingNumbers)
{
    struct Case {
        const char* text;
        std::int64_t integer;
        double decimal;
    };
    const Case cases[] = {
        { "12abc", 12, 12 },
        { "abc", 0, 0 },
        { "", 0, 0 },
        { "  -42.7kg", -42, -42.7 },
        { "\t+3", 3, 3 },
        { "-.5", 0, -0.5 },
        { "5.", 5, 5 },
        { "1e3x", 1, 1000 },
        { "2e", 2, 2 },
        { "- 3", 0, 0 },
        { "0x1A", 0, 0 },
        { "9223372036854775807", std::numeric_limits<std::int64_t>::max(), 9223372036854775807.0 },
        { "99999999999999999999", std::numeric_limits<std::int64_t>::max(), 1e20 },
        { "-9223372036854775808", std::numeric_limits<std::int64_t>::min(), -9223372036854775808.0 },
        { "-99999999999999999999", std::numeric_limits<std::int64_t>::min(), -1e20 },
        { "1e999", 1, std::numeric_limits<double>::infinity() },
        { "1e-999", 1, 0 },
    };
    for (auto& c : cases) {
        EXPECT_EQ(fnd::leadingInteger(c.text), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(fnd::leadingDecimal(c.text), c.decimal) << c.text;
    }
    // Value's lenient reader goes through the same reading.
    EXPECT_EQ(Value("99999999999999999999").integerValue(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Value(" -7 apples").integerValue(), -7);
}

TEST(Text, FormatConversions)
{
    struct Case {
        const char* format;
        std::vector<Value> arguments;
        const char* expected;
    };
    const Case cases[] = {
        { "%@ 共%d件", { Value("订单"), Value(3) }, "订单 共3件" },
        { "%@/%@", { Value(12), Value(0.5) }, "12/0.5" },
        { "%02d:%02d", { Value(7), Value(5) }, "07:05" },
        { "%ld|%lld|%i|%u", { Value(-1), Value(1234567890123LL), Value(4), Value(5) }, "-1|1234567890123|4|5" },
        { "¥%.2f", { Value(12.345) }, "¥12.35" },
        { "%.2f", { Value(2.675) }, "2.67" }, // printf's rounding of the binary value
        { "%.0f", { Value(2.5) }, "2" },
        { "%f", { Value(1) }, "1.000000" },
        { "%.2f", { Value("3.14159") }, "3.14" }, // texts read as numbers
        { "%d", { Value("42abc") }, "42" },
        { "%s-%s", { Value("a"), Value("b") }, "a-b" },
        { "100%%", {}, "100%" },
        { "%5s|%-5s|%.2s", { Value("ab"), Value("cd"), Value("xyz") }, "   ab|cd   |xy" },
        { "%x %X %o", { Value(255), Value(255), Value(8) }, "ff FF 10" },
        { "%c", { Value(65) }, "A" },
        { "%@", { Value() }, "" },
        { "%@", { Value::array({ 1, "a" }) }, "[1,\"a\"]" },
    };
    for (auto& c : cases)
        EXPECT_EQ(fnd::formatWithArguments(c.format, c.arguments), c.expected) << c.format;

    EXPECT_EQ(fnd::format("%@的%@", std::string("我"), "订单"), "我的订单");
    EXPECT_EQ(fnd::format("第%d页，共%.1f%%", 2, 37.25), "第2页，共37.2%");
}

TEST(Text, FormatNeverReadsPastItsArguments)
{
    // Missing arguments print nothing; extra ones are ignored.
    EXPECT_EQ(fnd::format("%@ and %d and %s and %f"), " and  and  and ");
    EXPECT_EQ(fnd::format("%d-%d", 1), "1-");
    EXPECT_EQ(fnd::format("%d", 1, 2, 3), "1");
    // Hostile or broken conversions stay text; huge widths are capped.
    EXPECT_EQ(fnd::format("%n%k%", 1), "%n%k%");
    EXPECT_EQ(fnd::format("50%"), "50%");
    EXPECT_EQ(fnd::format("%999999999d", 1).size(), 9999u);
    // A cut that would split a character stops before it.
    EXPECT_EQ(fnd::format("%.4s", "中文"), "中");
}
