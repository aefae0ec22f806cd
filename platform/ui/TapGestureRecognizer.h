#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Recognises a tap: a touch that ends within 10 points of where it began, with the touch's tap
// count equal to numberOfTapsRequired (1 by default; any count for 1).
class TapGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<TapGestureRecognizer> create(Action = {});

    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int n) { m_tapsRequired = n < 1 ? 1 : n; }

    // For tests: recognises a tap without touches when the recognizer is enabled and attached.
    bool simulateTap();

    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;

protected:
    TapGestureRecognizer() = default;

private:
    int m_tapsRequired { 1 };
    gfx::Point m_start;
};

}
