#pragma once

#include "platform/foundation/Date.h"
#include "platform/gfx/Color.h"

#include <optional>
#include <string>

// The text and colour of the time an activity has left, as the activity cards show it:
// "剩<d>天<h>小时" (or "剩<d>天") from one day on, green beyond five days; "剩<H>小时<m>分" (or
// "剩<H>小时") from one hour on; "剩<M>分钟" from five minutes on; "即将结束" below that or once
// ended; nothing without an end date. The parts are whole days, hours and minutes taken from the
// remaining seconds with exact remainders, so 26 hours reads "剩1天2小时". Spans of 2^53 days and
// more read as that many days; a span that is not a finite number (a broken end date) reads as
// no end date.
struct QVActivityRemainingTime {
    std::string text;
    gfx::Color color;

    static QVActivityRemainingTime forEndDate(const std::optional<fnd::Date>& endDate, fnd::Date now);
    // t seconds left (negative once ended).
    static QVActivityRemainingTime forSecondsLeft(double t);
};
