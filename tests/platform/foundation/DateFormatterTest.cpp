#include "platform/foundation/DateFormatter.h"

#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using fnd::Date;
using fnd::DateFormatter;

namespace {

// 2016-05-01 10:20:30.25 in Shanghai (UTC+8), where the tests run.
constexpr double mayDay = 1462069230.25;

}

TEST(DateFormatter, FormatsInTheLocalZone)
{
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        { "yyyy-MM-dd HH:mm:ss", "2016-05-01 10:20:30" },
        { "yyyy-MM-dd", "2016-05-01" },
        { "yyyy.MM.dd", "2016.05.01" },
        { "MM-dd", "05-01" },
        { "HH:mm", "10:20" },
        { "M月d日", "5月1日" },
        { "yy/M/d H:m:s", "16/5/1 10:20:30" },
        { "HH:mm:ss.SSS", "10:20:30.250" },
        { "'at' HH 'o''clock'", "at 10 o'clock" },
        { "yyyyMMddHHmmss", "20160501102030" },
    };
    for (auto& c : cases)
        EXPECT_EQ(DateFormatter(c.format).stringFromDate(Date(mayDay)), c.expected) << c.format;

    // Dates no calendar routine can hold print clamped instead of overflowing a time_t.
    DateFormatter full("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(full.stringFromDate(Date(1e300)), "10000-01-01 07:59:59");
    EXPECT_EQ(full.stringFromDate(Date(-1e300)).substr(0, 5), "0001-");
    EXPECT_EQ(full.stringFromDate(Date(std::nan(""))), "1970-01-01 08:00:00");

    // Just before midnight UTC is already the next day here.
    EXPECT_EQ(DateFormatter("yyyy-MM-dd HH:mm").stringFromDate(Date(1462060800 - 60)), "2016-05-01 07:59");
}

TEST(DateFormatter, ParsesWholeTexts)
{
    struct Case {
        const char* format;
        const char* text;
        double expected;
    };
    const Case cases[] = {
        { "yyyy-MM-dd HH:mm:ss", "2016-05-01 10:20:30", 1462069230 },
        { "yyyy-MM-dd", "2016-05-01", 1462032000 },
        { "yyyy.MM.dd", "2016.05.01", 1462032000 },
        { "yyyy-MM-dd", "2016-5-1", 1462032000 },
        { "yyyyMMdd", "20160501", 1462032000 },
        { "yyyy年M月d日", "2016年5月1日", 1462032000 },
        { "HH:mm:ss.SSS", "10:20:30.25", 8430.25 }, // missing fields are 1970-01-01
        { "MM-dd", "05-01", 10339200 },
        { "yyyy-MM-dd", "2016-02-29", 1456675200 },
        // Shanghai kept summer time in 1988 (UTC+9): the zone's own rules apply.
        { "yyyy-MM-dd HH:mm:ss", "1988-07-01 12:00:00", 583729200 },
        { "yyyy-MM-dd HH:mm:ss", "1960-01-01 00:00:00", -315648000 },
    };
    for (auto& c : cases) {
        auto date = DateFormatter(c.format).dateFromString(c.text);
        ASSERT_TRUE(date) << c.format << " " << c.text;
        EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), c.expected) << c.format << " " << c.text;
    }
}

TEST(DateFormatter, RejectsTextsThatDoNotMatchExactly)
{
    struct Case {
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        { "yyyy-MM-dd HH:mm:ss", "2016-05-01" },
        { "yyyy-MM-dd HH:mm:ss", "2016-05-01 10:20:30x" },
        { "yyyy-MM-dd HH:mm:ss", "2016-05-01 10:20:30 " },
        { "yyyy-MM-dd HH:mm:ss", " 2016-05-01 10:20:30" },
        { "yyyy-MM-dd HH:mm:ss", "2016-05-01 24:00:00" },
        { "yyyy-MM-dd HH:mm:ss", "2016-05-01 10:60:00" },
        { "yyyy-MM-dd HH:mm:ss", "2016-05-01 10:20:60" },
        { "yyyy-MM-dd", "2016-13-40" },
        { "yyyy-MM-dd", "2016-00-10" },
        { "yyyy-MM-dd", "2016-02-30" },
        { "yyyy-MM-dd", "2015-02-29" },
        { "yyyy-MM-dd", "2016-04-31" },
        { "yyyy-MM-dd", "0000-01-01" },
        { "yyyy-MM-dd", "2016/05/01" },
        { "yyyy-MM-dd", "2016-005-01" },
        { "yyyy-MM-dd", "-2016-05-01" },
        { "yyyy-MM-dd", "2016-+5-01" },
        { "yyyy-MM-dd", "" },
        { "yyyyMMdd", "2016051" },
        { "yyyyMMdd", "201605011" },
        { "yy-MM-dd", "2016-05-01" },
        { "M月d日", "5月1" },
    };
    for (auto& c : cases)
        EXPECT_FALSE(DateFormatter(c.format).dateFromString(c.text)) << c.format << " [" << c.text << "]";
}

TEST(DateFormatter, RoundTripsAndChangesFormat)
{
    auto formatter = DateFormatter::create("yyyy-MM-dd HH:mm:ss");
    for (double t : { 0.0, 1462069230.0, 951782400.0 /* 2000-02-29 08:00 */, 4102444799.0, -1.0 }) {
        auto text = formatter->stringFromDate(Date(t));
        auto back = formatter->dateFromString(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(back->timeIntervalSince1970(), t) << text;
    }

    formatter->setDateFormat("yyyy.MM.dd");
    EXPECT_EQ(formatter->dateFormat(), "yyyy.MM.dd");
    EXPECT_EQ(formatter->stringFromDate(Date(mayDay)), "2016.05.01");
    EXPECT_FALSE(formatter->dateFromString("2016-05-01"));
}

// "yy" reads a year from 80 years before to 19 after the local year of the clock, so the test
// sets the clock: the same text reads as another century once the local year has turned, which
// here is eight hours before it turns in UTC.
class DateFormatterTwoDigitYearTest : public VirtualClockFixture { };

TEST_F(DateFormatterTwoDigitYearTest, ReadsTheCenturyAroundTheLocalYearOfTheClock)
{
    constexpr double lastSecondOf2026 = 1798732799; // 2026-12-31 23:59:59 here, 15:59:59 UTC
    constexpr double firstSecondOf2027 = lastSecondOf2026 + 1;
    struct Case {
        double now;
        const char* text;
        const char* read;
    };
    const Case cases[] = {
        { mayDay, "16-05-01", "2016-05-01 00:00:00" },
        { mayDay, "36-05-01", "1936-05-01 00:00:00" },
        { mayDay, "35-12-31", "2035-12-31 00:00:00" },
        { lastSecondOf2026, "46-01-01", "1946-01-01 00:00:00" },
        { lastSecondOf2026, "45-12-31", "2045-12-31 00:00:00" },
        { lastSecondOf2026, "16-05-01", "2016-05-01 00:00:00" },
        { firstSecondOf2027, "46-01-01", "2046-01-01 00:00:00" },
        { firstSecondOf2027, "47-01-01", "1947-01-01 00:00:00" },
        { firstSecondOf2027, "16-05-01", "2016-05-01 00:00:00" },
    };
    DateFormatter reader("yy-MM-dd");
    DateFormatter writer("yyyy-MM-dd HH:mm:ss");
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + writer.stringFromDate(Date(c.now)));
        clock->setWallTime(c.now);
        auto date = reader.dateFromString(c.text);
        ASSERT_TRUE(date);
        EXPECT_EQ(writer.stringFromDate(*date), c.read);
    }
    clock->setWallTime(mayDay);
    EXPECT_DOUBLE_EQ(reader.dateFromString("16-05-01")->timeIntervalSince1970(), 1462032000);
}
