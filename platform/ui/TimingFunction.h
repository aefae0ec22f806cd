#pragma once

namespace ui {

// How an animation's progress follows time: a cubic Bézier from (0, 0) to (1, 1), or a
// damped spring that settles at 1 by the end of the duration.
class TimingFunction {
public:
    enum class Name { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };

    TimingFunction() = default;
    explicit TimingFunction(Name);
    static TimingFunction controlPoints(double x1, double y1, double x2, double y2);
    // dampingRatio 1 settles without overshoot, smaller values oscillate; initialVelocity is in
    // whole distances per second.
    static TimingFunction spring(double dampingRatio, double initialVelocity);

    // The progress at a fraction (0...1) of the duration; `duration` matters for springs only.
    double progress(double timeFraction, double duration) const;
    bool isSpring() const { return m_spring; }

private:
    double bezier(double x) const;

    double m_x1 { 0.25 }, m_y1 { 0.1 }, m_x2 { 0.25 }, m_y2 { 1 };
    bool m_spring { false };
    double m_damping { 1 };
    double m_velocity { 0 };
};

}
