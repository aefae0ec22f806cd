#pragma once

#include "platform/ui/View.h"

namespace kit {

// An indeterminate spinner: an open arc (three quarters of a circle) of the given radius, colour
// and line width, centred in the view, turning once every `period` seconds while animating.
class CircleProgressView : public ui::View {
public:
    static constexpr const char* SpinAnimationKey = "circleSpin";

    static std::shared_ptr<CircleProgressView> create(const gfx::Rect& frame = { 0, 0, 40, 40 });

    double radius() const { return m_radius; }
    void setRadius(double);
    gfx::Color color() const { return m_color; }
    void setColor(const gfx::Color&);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double);
    double period() const { return m_period; }
    void setPeriod(double seconds);
    // Hidden while stopped (false at first).
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    gfx::Size sizeThatFits(gfx::Size) const override;
    void drawRect(gfx::Painter&, const gfx::Rect&) override;

protected:
    CircleProgressView() = default;
    friend class ui::View;

private:
    void addSpin();

    double m_radius { 15 };
    gfx::Color m_color { gfx::Color::gray() };
    double m_lineWidth { 2 };
    double m_period { 1.0 };
    bool m_hidesWhenStopped { false };
    bool m_animating { false };
};

}
