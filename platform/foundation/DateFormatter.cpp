#include "platform/foundation/DateFormatter.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace fnd {

namespace {

bool isFieldLetter(char c)
{
    return c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'm' || c == 's' || c == 'S';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

void appendPadded(std::string& out, long long value, int width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0)
        out += '-';
    if (static_cast<int>(digits.size()) < width)
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

bool isLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static const int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

int currentLocalYear()
{
    std::time_t now = static_cast<std::time_t>(std::floor(Date::now().timeIntervalSince1970()));
    std::tm local {};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

}

DateFormatter::DateFormatter(std::string format)
    : m_format(std::move(format))
{
    tokenize();
}

std::shared_ptr<DateFormatter> DateFormatter::create(std::string format)
{
    return std::make_shared<DateFormatter>(std::move(format));
}

void DateFormatter::setDateFormat(std::string format)
{
    if (format == m_format)
        return;
    m_format = std::move(format);
    tokenize();
}

void DateFormatter::tokenize()
{
    m_tokens.clear();
    auto appendLiteral = [&](std::string_view text) {
        if (m_tokens.empty() || m_tokens.back().field)
            m_tokens.push_back({});
        m_tokens.back().literal += text;
    };
    const std::string& f = m_format;
    for (std::size_t i = 0; i < f.size();) {
        char c = f[i];
        if (isFieldLetter(c)) {
            std::size_t j = i;
            while (j < f.size() && f[j] == c)
                ++j;
            m_tokens.push_back({ c, static_cast<int>(j - i), {} });
            i = j;
        } else if (c == '\'') {
            if (i + 1 < f.size() && f[i + 1] == '\'') {
                appendLiteral("'");
                i += 2;
                continue;
            }
            // Quoted text up to the closing quote; '' inside stands for one quote.
            ++i;
            std::string text;
            while (i < f.size()) {
                if (f[i] == '\'') {
                    if (i + 1 < f.size() && f[i + 1] == '\'') {
                        text += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += f[i++];
            }
            if (!text.empty())
                appendLiteral(text);
        } else {
            appendLiteral(std::string_view(&f[i], 1));
            ++i;
        }
    }
}

std::string DateFormatter::stringFromDate(Date date) const
{
    // Times outside years 1 to 9999 (and NaN) are brought inside them before any conversion.
    double seconds = date.timeIntervalSince1970();
    if (std::isnan(seconds))
        seconds = 0;
    seconds = std::clamp(seconds, -62135596800.0, 253402300799.0);
    double whole = std::floor(seconds);
    std::time_t t = static_cast<std::time_t>(whole);
    std::tm local {};
    localtime_r(&t, &local);
    double fraction = seconds - whole;

    std::string out;
    for (auto& token : m_tokens) {
        switch (token.field) {
        case 0:
            out += token.literal;
            break;
        case 'y': {
            long long year = local.tm_year + 1900LL;
            if (token.count == 2)
                appendPadded(out, year % 100, 2);
            else
                appendPadded(out, year, token.count);
            break;
        }
        case 'M':
            appendPadded(out, local.tm_mon + 1, std::min(token.count, 2));
            break;
        case 'd':
            appendPadded(out, local.tm_mday, token.count);
            break;
        case 'H':
            appendPadded(out, local.tm_hour, token.count);
            break;
        case 'm':
            appendPadded(out, local.tm_min, token.count);
            break;
        case 's':
            appendPadded(out, local.tm_sec, token.count);
            break;
        case 'S': {
            int digits = std::min(token.count, 9);
            long long scale = 1;
            for (int k = 0; k < digits; ++k)
                scale *= 10;
            long long value = static_cast<long long>(std::floor(fraction * static_cast<double>(scale)));
            appendPadded(out, std::min(value, scale - 1), digits);
            for (int k = digits; k < token.count; ++k)
                out += '0';
            break;
        }
        }
    }
    return out;
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const
{
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    double fraction = 0;
    bool twoDigitYear = false;

    std::size_t p = 0;
    for (std::size_t t = 0; t < m_tokens.size(); ++t) {
        const Token& token = m_tokens[t];
        if (!token.field) {
            if (text.substr(p, token.literal.size()) != token.literal)
                return std::nullopt;
            p += token.literal.size();
            continue;
        }
        bool abutting = (t + 1 < m_tokens.size() && m_tokens[t + 1].field) || (t > 0 && m_tokens[t - 1].field);
        std::size_t minDigits = 1;
        std::size_t maxDigits;
        switch (token.field) {
        case 'y':
            maxDigits = static_cast<std::size_t>(std::min(std::max(token.count, 4), 9));
            if (token.count == 2)
                minDigits = maxDigits = 2;
            break;
        case 'S':
            maxDigits = 9;
            break;
        default:
            maxDigits = static_cast<std::size_t>(std::min(std::max(token.count, 2), 9));
            break;
        }
        if (abutting)
            minDigits = maxDigits = static_cast<std::size_t>(std::min(token.count, 9));

        std::size_t start = p;
        long long value = 0;
        while (p < text.size() && p - start < maxDigits && isDigit(text[p]))
            value = value * 10 + (text[p++] - '0');
        std::size_t digits = p - start;
        if (digits < minDigits)
            return std::nullopt;

        switch (token.field) {
        case 'y':
            year = static_cast<int>(value);
            twoDigitYear = token.count == 2;
            break;
        case 'M':
            month = static_cast<int>(value);
            break;
        case 'd':
            day = static_cast<int>(value);
            break;
        case 'H':
            hour = static_cast<int>(value);
            break;
        case 'm':
            minute = static_cast<int>(value);
            break;
        case 's':
            second = static_cast<int>(value);
            break;
        case 'S':
            fraction = static_cast<double>(value) / std::pow(10.0, static_cast<double>(digits));
            break;
        }
    }
    if (p != text.size())
        return std::nullopt;

    if (twoDigitYear) {
        int startYear = currentLocalYear() - 80;
        int candidate = startYear / 100 * 100 + year;
        if (candidate < startYear)
            candidate += 100;
        year = candidate;
    }
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23
        || minute > 59 || second > 59)
        return std::nullopt;

    std::tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    std::time_t t = std::mktime(&local);
    return Date(static_cast<double>(t) + fraction);
}

}
