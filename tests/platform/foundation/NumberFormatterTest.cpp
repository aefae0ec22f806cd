/*
 * Pins down NumberFormatter's output. By default it is a decimal style with comma grouping and up
 * to two fraction digits, with trailing zeros dropped and no negative zero. Halves are rounded to
 * even on the shortest decimal form of the double rather than on its binary value. Minimum and
 * maximum fraction digits and grouping are settings. Integers and Values are formatted too, with
 * 64-bit integers printed in full.
 */
#include "platform/foundation/NumberFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using fnd::NumberFormatter;
using fnd::Value;

TEST(NumberFormatter, DecimalStyleWithTwoFractionDigits)
{
    struct Case {
        double number;
        const char* expected;
    };
    // Example: 999999.995 rounds up at the second fraction digit, and the carry turns every 9 into
    // 0, giving 1000000 and a new group, 1,000,000. -0.001 rounds to zero and is printed without a
    // sign.
    const Case cases[] = {
        { 0, "0" },
        { 1234.5, "1,234.5" },
        { 1.10, "1.1" },
        { 2.00, "2" },
        { 999, "999" },
        { 1000, "1,000" },
        { 1234567.891, "1,234,567.89" },
        { -1234.5, "-1,234.5" },
        { 0.5, "0.5" },
        { 0.001, "0" },
        { -0.001, "0" }, // no "-0"
        { -0.0, "0" },
        { 0.999, "1" },
        { 999999.995, "1,000,000" }, // a carry through every digit and a new group
        // Half to even on the shortest decimal form of the double.
        { 0.125, "0.12" },
        { 0.135, "0.14" },
        { 0.145, "0.14" },
        { 0.165, "0.16" }, // printf("%.2f") gives 0.17 from 0.16500000000000000777
        { 2.675, "2.68" }, // printf("%.2f") gives 2.67 from 2.67499999999999982236
        { 1.005, "1" },
        { 0.1251, "0.13" }, // more than a half
        { 1e20, "100,000,000,000,000,000,000" },
        { 1.5e-7, "0" },
        { std::nan(""), "NaN" },
        { std::numeric_limits<double>::infinity(), "∞" },
        { -std::numeric_limits<double>::infinity(), "-∞" },
    };
    NumberFormatter formatter;
    for (auto& c : cases)
        EXPECT_EQ(formatter.stringFromNumber(c.number), c.expected) << c.number;
}

TEST(NumberFormatter, FractionDigitsAndGroupingAreSettings)
{
    struct Case {
        int minimum;
        int maximum;
        bool grouping;
        double number;
        const char* expected;
    };
    // With no fraction digits, 2.5 gives 2 and 3.5 gives 4, half to even. With three, 0.0005
    // rounds down to 0 and 0.0015 rounds up to 0.002 by the same rule.
    const Case cases[] = {
        { 2, 2, true, 1234.5, "1,234.50" },
        { 2, 2, true, 3, "3.00" },
        { 2, 2, false, 1234.5, "1234.50" },
        { 0, 0, true, 2.5, "2" },
        { 0, 0, true, 3.5, "4" },
        { 0, 0, false, 1234567.5, "1234568" },
        { 0, 3, true, 0.0005, "0" },
        { 0, 3, true, 0.0015, "0.002" },
        { 1, 4, true, 12.3456789, "12.3457" },
        { 1, 4, true, 12, "12.0" },
    };
    for (auto& c : cases) {
        NumberFormatter formatter;
        formatter.setMaximumFractionDigits(c.maximum);
        formatter.setMinimumFractionDigits(c.minimum);
        formatter.setUsesGroupingSeparator(c.grouping);
        EXPECT_EQ(formatter.stringFromNumber(c.number), c.expected)
            << c.number << " min " << c.minimum << " max " << c.maximum;
    }

    // Minimum and maximum keep each other consistent.
    NumberFormatter formatter;
    // Setting a minimum of 4 above the default maximum lifts the maximum to 4. Lowering the
    // maximum to 1 then pulls the minimum down to 1, so 2.0 prints with exactly one fraction
    // digit.
    formatter.setMinimumFractionDigits(4);
    EXPECT_EQ(formatter.maximumFractionDigits(), 4);
    formatter.setMaximumFractionDigits(1);
    EXPECT_EQ(formatter.minimumFractionDigits(), 1);
    EXPECT_EQ(formatter.stringFromNumber(2.0), "2.0");
}

TEST(NumberFormatter, IntegersAndValuesPrintExactly)
{
    NumberFormatter formatter;
    // 9007199254740993 cannot be held exactly by a double, so printing it in full shows the
    // integer is not passed through one. The int64 minimum has no positive int64 counterpart, yet
    // must also print in full.
    EXPECT_EQ(formatter.stringFromNumber(std::int64_t { 9007199254740993 }), "9,007,199,254,740,993");
    EXPECT_EQ(formatter.stringFromNumber(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808");
    EXPECT_EQ(formatter.stringFromNumber(-12), "-12");
    EXPECT_EQ(formatter.stringFromNumber(Value(9007199254740993LL)), "9,007,199,254,740,993");
    EXPECT_EQ(formatter.stringFromNumber(Value(1234.567)), "1,234.57");
    // A string value is read as a number, true as 1 and an empty Value as 0.
    EXPECT_EQ(formatter.stringFromNumber(Value("88.8")), "88.8");
    EXPECT_EQ(formatter.stringFromNumber(Value(true)), "1");
    EXPECT_EQ(formatter.stringFromNumber(Value()), "0");
}
