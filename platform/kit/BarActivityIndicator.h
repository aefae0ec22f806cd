#pragma once

#include "platform/ui/View.h"

namespace kit {

// An activity indicator of vertical bars that shrink and grow in turn, one after another, in
// the view's tint colour, inside a square of drawingSize points centred in the view.
class BarActivityIndicator : public ui::View {
public:
    static constexpr int NumberOfBars = 5;
    static constexpr const char* ScaleAnimationKey = "barScale";
    // Seconds between the starts of two neighbouring bars, and of one shrink-and-grow pass.
    static constexpr double BarDelay = 0.1;
    static constexpr double PassDuration = 1.0;
    static constexpr double SmallestScale = 0.4;

    static std::shared_ptr<BarActivityIndicator> create(const gfx::Rect& frame = { 0, 0, 50, 30 });

    double drawingSize() const { return m_drawingSize; }
    void setDrawingSize(double);
    // Hidden while stopped (true at first).
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating || m_pausedOffWindow; }

    const std::vector<std::shared_ptr<ui::View>>& bars() const { return m_bars; }

    void layoutSubviews() override;
    void tintColorDidChange() override;
    void willMoveToWindow(const std::shared_ptr<ui::Window>& newWindow) override;

protected:
    BarActivityIndicator() = default;
    friend class ui::View;
    void didCreate() override;

private:
    double m_drawingSize { 30 };
    bool m_hidesWhenStopped { true };
    bool m_animating { false };
    // Set while an animating indicator is out of every window: its bars wait to move again.
    bool m_pausedOffWindow { false };
    std::vector<std::shared_ptr<ui::View>> m_bars;
};

}
