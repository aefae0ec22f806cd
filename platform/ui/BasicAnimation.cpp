/*
 * Computes an animation's timing: how long it runs in total, and how far between its from and to
 * values it is at a given elapsed time. Repeats, autoreversing and the timing curve are all folded
 * into that fraction.
 */
#include "platform/ui/BasicAnimation.h"

#include <algorithm>

namespace ui {

std::shared_ptr<BasicAnimation> BasicAnimation::animationWithKeyPath(std::string keyPath)
{
    auto a = std::make_shared<BasicAnimation>();
    a->m_keyPath = std::move(keyPath);
    return a;
}

double BasicAnimation::activeDuration() const
{
    // A negative duration counts as 0, and autoreversing doubles a pass. A repeat count of 0 or
    // below means one pass, so duration 0.5 with autoreverse and count 1.5 gives 1.5 seconds.
    double pass = std::max(0.0, m_duration) * (m_autoreverses ? 2 : 1);
    if (std::isinf(m_repeatCount))
        return HUGE_VAL;
    double count = m_repeatCount > 0 ? m_repeatCount : 1;
    return pass * count;
}

double BasicAnimation::progressAt(double elapsed) const
{
    double d = std::max(0.0, m_duration);
    if (d <= 0)
        return 1;
    elapsed = std::clamp(elapsed, 0.0, activeDuration());
    double pass = d * (m_autoreverses ? 2 : 1);
    double local;
    // Without this branch, fmod at the very end would wrap to 0. With duration 1 and count 2,
    // elapsed 2 gives frac 0, so local is 1 and progress is complete.
    if (elapsed >= activeDuration()) {
        // The end of the last pass: a whole number of passes ends where a pass ends.
        double passes = elapsed / pass;
        double frac = passes - std::floor(passes);
        local = frac < 1e-9 ? pass : frac * pass;
    } else {
        local = std::fmod(elapsed, pass);
    }
    // The back half of an autoreversing pass is folded: with duration 1, local 1.5 becomes 0.5.
    if (m_autoreverses && local > d)
        local = pass - local;
    return m_timing.progress(local / d, d);
}

}
