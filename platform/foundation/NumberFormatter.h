#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fnd {

// Decimal number formatting as a zh-Hans-CN phone shows it: "," between groups of three
// digits, "." before the fraction, "-" for negatives, at most maximumFractionDigits digits after
// the point (rounded half to even) and trailing zeros dropped down to minimumFractionDigits.
//
// A double is rounded from its shortest decimal form, the digits that print back to the same
// double (0.135 is "0.135", not 0.13500000000000000888...), so
// 0.135 gives "0.14", 0.165 gives "0.16" and 2.675 gives "2.68". Rounding that reaches zero
// prints "0" without a sign. NaN prints "NaN", infinities "∞" and "-∞".
class NumberFormatter {
public:
    // Decimal style with grouping and zero to two fraction digits.
    NumberFormatter() = default;
    static std::shared_ptr<NumberFormatter> create() { return std::make_shared<NumberFormatter>(); }

    int maximumFractionDigits() const { return m_maximumFractionDigits; }
    // Lowers the minimum when it is above the new maximum. Clamped to 0...20.
    void setMaximumFractionDigits(int);
    int minimumFractionDigits() const { return m_minimumFractionDigits; }
    // Raises the maximum when it is below the new minimum. Clamped to 0...20.
    void setMinimumFractionDigits(int);
    bool usesGroupingSeparator() const { return m_usesGroupingSeparator; }
    void setUsesGroupingSeparator(bool);

    std::string stringFromNumber(double) const;
    std::string stringFromNumber(std::int64_t) const;
    std::string stringFromNumber(int n) const { return stringFromNumber(static_cast<std::int64_t>(n)); }
    // Integers print exactly; anything else as its doubleValue.
    std::string stringFromNumber(const Value&) const;

private:
    std::string finish(bool negative, std::string integerDigits, std::string fractionDigits) const;

    int m_maximumFractionDigits { 2 };
    int m_minimumFractionDigits { 0 };
    bool m_usesGroupingSeparator { true };
};

}
