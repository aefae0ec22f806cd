#pragma once

#include "platform/foundation/Date.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// Formats and parses dates with a pattern in the local time zone, in the zh-Hans-CN locale.
//
// Pattern letters: y (yyyy four digits, yy the last two), M/MM month, d/dd day, H/HH hour 0–23,
// m/mm minute, s/ss second, S... fractions of a second. Any other character is literal text,
// so "M月d日" and "yyyy.MM.dd" work; text between single quotes is literal, '' is a quote.
//
// Parsing is strict: the whole text must match the pattern, numbers must be in range and the
// date must exist (no 2016-02-30). A number field takes one to two digits (years one to four,
// "yy" exactly two, fractions one to nine); a field right next to another number field
// ("yyyyMMdd") takes exactly as many digits as it has letters. Fields the pattern lacks default to
// 1970-01-01 00:00:00. "yy" reads a year from 80 years before to 19 years after the local year
// of Date::now() (the platform clock).
class DateFormatter {
public:
    explicit DateFormatter(std::string format = "yyyy-MM-dd HH:mm:ss");
    static std::shared_ptr<DateFormatter> create(std::string format = "yyyy-MM-dd HH:mm:ss");

    const std::string& dateFormat() const { return m_format; }
    void setDateFormat(std::string format);

    // Dates outside the years 1 to 9999 (UTC) are clamped into them before printing.
    std::string stringFromDate(Date date) const;
    std::optional<Date> dateFromString(std::string_view text) const;

private:
    struct Token {
        char field { 0 }; // 0 for literal text
        int count { 0 };
        std::string literal;
    };

    void tokenize();

    std::string m_format;
    std::vector<Token> m_tokens;
};

}
