/*
 * Turns doubles, 64-bit integers and Values into decimal text. Each stringFromNumber overload
 * reduces its number to a sign, a run of integer digits and a run of fraction digits. It then
 * hands them to finish. finish applies the fraction-digit limits with half-to-even rounding,
 * strips leading zeros, drops the sign of a zero result and inserts grouping commas. The setters
 * keep the minimum no greater than the maximum, which finish relies on.
 */
#include "platform/foundation/NumberFormatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace fnd {

void NumberFormatter::setMaximumFractionDigits(int digits)
{
    // Clamping happens before the equality test. Lowering the maximum drags the minimum down with
    // it: minimum 3 followed by maximum 1 leaves both at 1.
    digits = std::clamp(digits, 0, 20);
    if (digits == m_maximumFractionDigits)
        return;
    m_maximumFractionDigits = digits;
    m_minimumFractionDigits = std::min(m_minimumFractionDigits, digits);
}

void NumberFormatter::setMinimumFractionDigits(int digits)
{
    digits = std::clamp(digits, 0, 20);
    if (digits == m_minimumFractionDigits)
        return;
    m_minimumFractionDigits = digits;
    m_maximumFractionDigits = std::max(m_maximumFractionDigits, digits);
}

void NumberFormatter::setUsesGroupingSeparator(bool uses)
{
    if (uses == m_usesGroupingSeparator)
        return;
    m_usesGroupingSeparator = uses;
}

std::string NumberFormatter::stringFromNumber(double d) const
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d < 0 ? "-∞" : "∞";

    // The shortest digits that read back as d, as "d.ddde±x".
    char buf[64];
    // Scientific format without a precision gives the shortest digits that round-trip. Only the
    // magnitude is printed; the sign travels separately through signbit. For example, 1234.5 gives
    // "1.2345e+03".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
    if (ec != std::errc())
        return "0";
    std::string_view text(buf, static_cast<std::size_t>(end - buf));
    auto e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.')
            digits += c;
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // from_chars does not accept a leading '+', so it is removed before the exponent is parsed.
    if (!exponentText.empty() && exponentText[0] == '+')
        exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    // digits × 10^(exponent + 1 - digits.size()): split at the decimal point.
    long point = exponent + 1;
    std::string integerDigits;
    std::string fractionDigits;
    // Worked cases: 0.135 has digits "135" and point 0, giving "0" and "135". 1234.5 has "12345"
    // and point 4, giving "1234" and "5". 1e5 has "1" and point 6, which pads to "100000".
    if (point <= 0) {
        integerDigits = "0";
        fractionDigits = std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        integerDigits = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        integerDigits = digits.substr(0, static_cast<std::size_t>(point));
        fractionDigits = digits.substr(static_cast<std::size_t>(point));
    }
    return finish(std::signbit(d), std::move(integerDigits), std::move(fractionDigits));
}

std::string NumberFormatter::stringFromNumber(std::int64_t n) const
{
    // Through the unsigned magnitude so that the minimum has one too.
    std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return finish(n < 0, std::to_string(magnitude), {});
}

std::string NumberFormatter::stringFromNumber(const Value& v) const
{
    if (v.type() == Value::Type::Integer || v.type() == Value::Type::Bool)
        return stringFromNumber(v.integerValue());
    return stringFromNumber(v.doubleValue());
}

std::string NumberFormatter::finish(bool negative, std::string integerDigits, std::string fractionDigits) const
{
    auto maximum = static_cast<std::size_t>(m_maximumFractionDigits);
    if (fractionDigits.size() > maximum) {
        // Half to even on the decimal digits.
        std::string_view dropped = std::string_view(fractionDigits).substr(maximum);
        bool up;
        // Rounds up when the first dropped digit is above 5, or is 5 with a non-zero digit after
        // it. An exact half looks at the last kept digit, which is an integer digit when none are
        // kept. So "135" to two digits becomes "14" (3 is odd), while "165" stays "16".
        if (dropped[0] != '5') {
            up = dropped[0] > '5';
        } else if (dropped.find_first_not_of('0', 1) != std::string_view::npos) {
            up = true;
        } else {
            char last = maximum > 0 ? fractionDigits[maximum - 1] : integerDigits.back();
            up = (last - '0') % 2 == 1;
        }
        fractionDigits.resize(maximum);
        if (up) {
            // The carry runs from the last kept fraction digit into the integer digits. Nines
            // overflow into a new leading 1: 99.996 to two digits becomes "100".
            std::size_t i = fractionDigits.size();
            bool carry = true;
            while (carry && i > 0) {
                --i;
                if (fractionDigits[i] == '9') {
                    fractionDigits[i] = '0';
                } else {
                    ++fractionDigits[i];
                    carry = false;
                }
            }
            for (std::size_t k = integerDigits.size(); carry && k > 0; --k) {
                if (integerDigits[k - 1] == '9') {
                    integerDigits[k - 1] = '0';
                } else {
                    ++integerDigits[k - 1];
                    carry = false;
                }
            }
            if (carry)
                integerDigits.insert(integerDigits.begin(), '1');
        }
    }
    auto minimum = static_cast<std::size_t>(m_minimumFractionDigits);
    // Trailing zeros are dropped only down to the minimum, and a short fraction is padded up to
    // it; minimum 2 turns "5" into "50".
    while (fractionDigits.size() > minimum && fractionDigits.back() == '0')
        fractionDigits.pop_back();
    if (fractionDigits.size() < minimum)
        fractionDigits.append(minimum - fractionDigits.size(), '0');

    auto firstNonZero = integerDigits.find_first_not_of('0');
    // An all-zero string has no non-zero digit, so npos is capped at size - 1 and a single "0"
    // remains.
    integerDigits.erase(0, std::min(firstNonZero, integerDigits.size() - 1));

    // A value that rounds to zero, such as -0.001 with two digits, prints "0" without a minus.
    bool zero = integerDigits == "0" && fractionDigits.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (negative && !zero)
        out += '-';
    for (std::size_t i = 0; i < integerDigits.size(); ++i) {
        // A comma goes before each digit that starts a multiple of three remaining digits, so
        // "1234567" becomes "1,234,567".
        if (m_usesGroupingSeparator && i > 0 && (integerDigits.size() - i) % 3 == 0)
            out += ',';
        out += integerDigits[i];
    }
    if (!fractionDigits.empty()) {
        out += '.';
        out += fractionDigits;
    }
    return out;
}

}
