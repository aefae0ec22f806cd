#include "home/QVActivityRemainingTime.h"

#include "platform/foundation/StringUtils.h"
#include "ui/UIColor+TRBK.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

QVActivityRemainingTime QVActivityRemainingTime::forEndDate(const std::optional<fnd::Date>& endDate, fnd::Date now)
{
    if (!endDate)
        return { std::string(), C7() };
    return forSecondsLeft(endDate->timeIntervalSinceDate(now));
}

QVActivityRemainingTime QVActivityRemainingTime::forSecondsLeft(double t)
{
    constexpr double Day = 86400;
    constexpr double Hour = 3600;
    constexpr double Minute = 60;
    // Beyond this many days a double no longer holds every whole number of days (and the count
    // would soon not fit an integer): longer spans read as this many days.
    constexpr double MaxDays = 9007199254740992.0; // 2^53
    // A span that is not a number comes from an end date that is not one: shown as none.
    if (!std::isfinite(t))
        return { std::string(), C7() };
    auto whole = [](double v) { return std::int64_t(std::floor(v)); };
    if (t >= Day) {
        auto days = std::floor(t / Day);
        auto d = whole(std::min(days, MaxDays));
        auto h = days >= MaxDays ? 0 : whole(std::fmod(t, Day) / Hour);
        auto text = h == 0 ? fnd::format("剩%@天", d) : fnd::format("剩%@天%@小时", d, h);
        return { text, t > 5 * Day ? C11() : C7() };
    }
    if (t >= Hour) {
        auto hours = whole(t / Hour);
        auto m = whole(std::fmod(t, Hour) / Minute);
        auto text = m == 0 ? fnd::format("剩%@小时", hours) : fnd::format("剩%@小时%@分", hours, m);
        return { text, C7() };
    }
    if (t >= 5 * Minute)
        return { fnd::format("剩%@分钟", whole(t / Minute)), C7() };
    return { "即将结束", C7() };
}
