#pragma once

#include "platform/dispatch/Clock.h"

#include <compare>

namespace fnd {

using TimeInterval = dispatch::TimeInterval;

// A point in time, in seconds since 1970-01-01 00:00:00 UTC.
class Date {
public:
    constexpr Date() = default;
    constexpr explicit Date(TimeInterval secondsSince1970)
        : m_seconds(secondsSince1970)
    {
    }

    // Reads the current clock, so that tests move dates with the virtual clock.
    static Date now();
    static constexpr Date dateWithTimeIntervalSince1970(TimeInterval s) { return Date(s); }

    constexpr TimeInterval timeIntervalSince1970() const { return m_seconds; }
    constexpr TimeInterval timeIntervalSinceDate(Date other) const { return m_seconds - other.m_seconds; }
    TimeInterval timeIntervalSinceNow() const;
    constexpr Date dateByAddingTimeInterval(TimeInterval s) const { return Date(m_seconds + s); }

    constexpr auto operator<=>(const Date&) const = default;

private:
    TimeInterval m_seconds { 0 };
};

}
