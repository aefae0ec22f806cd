/*
 * Maps an animation's time fraction to its progress. It can follow a cubic Bézier, whose x is
 * solved by bisection, or a damped spring, whose stiffness comes from the duration so that it has
 * all but settled by the end.
 */
#include "platform/ui/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace ui {

TimingFunction::TimingFunction(Name name)
{
    // Each name is built through controlPoints, so its x values pass through the same clamp.
    switch (name) {
    case Name::Linear:
        *this = controlPoints(0, 0, 1, 1);
        break;
    case Name::EaseIn:
        *this = controlPoints(0.42, 0, 1, 1);
        break;
    case Name::EaseOut:
        *this = controlPoints(0, 0, 0.58, 1);
        break;
    case Name::EaseInEaseOut:
        *this = controlPoints(0.42, 0, 0.58, 1);
        break;
    case Name::Default:
        *this = controlPoints(0.25, 0.1, 0.25, 1);
        break;
    }
}

TimingFunction TimingFunction::controlPoints(double x1, double y1, double x2, double y2)
{
    TimingFunction f;
    // Clamping x1 and x2 to 0...1 keeps the curve's x monotonic, which the bisection in bezier
    // relies on; y values stay free so a curve may overshoot.
    f.m_x1 = std::clamp(x1, 0.0, 1.0);
    f.m_y1 = y1;
    f.m_x2 = std::clamp(x2, 0.0, 1.0);
    f.m_y2 = y2;
    return f;
}

TimingFunction TimingFunction::spring(double dampingRatio, double initialVelocity)
{
    TimingFunction f = controlPoints(0, 0, 1, 1);
    f.m_spring = true;
    // A non-finite ratio falls back to 1; the clamp keeps it above zero, which the divisions in
    // progress need, and at most 1.
    f.m_damping = std::clamp(std::isfinite(dampingRatio) ? dampingRatio : 1.0, 0.01, 1.0);
    f.m_velocity = std::isfinite(initialVelocity) ? initialVelocity : 0.0;
    return f;
}

double TimingFunction::bezier(double x) const
{
    // With both control points on the diagonal the curve is the line y = x, so no solving is
    // needed.
    if (m_x1 == m_y1 && m_x2 == m_y2)
        return x;
    auto curve = [](double p1, double p2, double t) {
        double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // Find t with curveX(t) = x by bisection (the curve's x is monotonic for x1, x2 in 0...1).
    double lo = 0, hi = 1, t = x;
    // Sixty halvings shrink the interval to 2^-60 of its length, below a double's spacing near 1.
    for (int i = 0; i < 60; ++i) {
        t = (lo + hi) / 2;
        if (curve(m_x1, m_x2, t) < x)
            lo = t;
        else
            hi = t;
    }
    return curve(m_y1, m_y2, t);
}

double TimingFunction::progress(double fraction, double duration) const
{
    // The negated test also sends NaN to 0; fractions at or past 1 snap to exactly 1.
    if (!(fraction > 0))
        return 0;
    if (fraction >= 1)
        return 1;
    if (!m_spring)
        return bezier(fraction);
    // A damped oscillator stiff enough for its envelope to fall to 1/1000 by the end.
    double T = duration > 0 ? duration : 1;
    double t = fraction * T;
    double zeta = m_damping;
    // omega makes zeta*omega*T equal ln 1000, so the envelope exp(-zeta*omega*t) is 1/1000 at t =
    // T; for example T = 0.5 and zeta = 0.5 give omega of about 27.6.
    double omega = std::log(1000.0) / (zeta * T);
    double v0 = m_velocity;
    // The damping is clamped to at most 1, so this is the critically damped case; its slope at t =
    // 0 is v0, as in the branch below.
    if (zeta >= 1)
        return 1 - std::exp(-omega * t) * (1 + (omega - v0) * t);
    double wd = omega * std::sqrt(1 - zeta * zeta);
    double envelope = std::exp(-zeta * omega * t);
    return 1 - envelope * (std::cos(wd * t) + ((zeta * omega - v0) / wd) * std::sin(wd * t));
}

}
