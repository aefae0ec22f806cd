#pragma once

#include <memory>

namespace dispatch {

// Seconds, as a double, everywhere a delay, interval or date offset is given.
using TimeInterval = double;

// Where every delay, timer, timeout and animation reads the time. The process uses the real
// clock; tests install a VirtualClock and advance it instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic seconds from an arbitrary origin; timers are due against this.
    virtual TimeInterval now() const = 0;
    // Seconds since 1970-01-01 00:00:00 UTC; dates read this.
    virtual TimeInterval wallTime() const = 0;
    virtual bool isVirtual() const { return false; }

    static std::shared_ptr<Clock> current();
    // Replaces the clock of the whole process (tests only; call before any timer is scheduled).
    static void setCurrent(std::shared_ptr<Clock>);
};

class RealClock final : public Clock {
public:
    TimeInterval now() const override;
    TimeInterval wallTime() const override;
};

}
