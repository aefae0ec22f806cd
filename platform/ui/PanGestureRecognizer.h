#pragma once

#include "platform/ui/GestureRecognizer.h"

#include <vector>

namespace ui {

// Recognises a drag: Began once the touch has moved 10 points from where it began, Changed on
// every later move, Ended when it lifts. Translation is the distance moved since the touch
// began (or since setTranslation), in points; velocity is in points per second over the
// latest move, read on the clock.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<PanGestureRecognizer> create(Action = {});

    // The view argument is accepted but unused: translations are in window points
    // and the views here are not scaled or rotated.
    gfx::Point translationInView(const std::shared_ptr<View>& = nullptr) const;
    void setTranslation(gfx::Point, const std::shared_ptr<View>& = nullptr);
    gfx::Point velocityInView(const std::shared_ptr<View>& = nullptr) const { return m_velocity; }

    // For tests: a whole pan without touches, Began at the first translation, Changed at each
    // later one and Ended, the steps `interval` seconds apart. Returns whether it began.
    bool simulatePan(const std::vector<gfx::Point>& translations, double interval = 1.0 / 60);

    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void reset() override;

protected:
    PanGestureRecognizer() = default;

private:
    void track(gfx::Point location, double time);

    gfx::Point m_start;
    gfx::Point m_current;
    gfx::Point m_last;
    double m_lastTime { 0 };
    gfx::Point m_velocity;
};

}
