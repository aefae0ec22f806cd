#pragma once

#include "platform/foundation/Value.h"

// A controller that keeps the launch phase open behind a screen it presented (the tab bar while
// the store's details are completed). The presented screen ends that phase when it is done.
class QVLaunchMaskHolder {
public:
    virtual ~QVLaunchMaskHolder() = default;
    // Ends the launch phase: {"registCoupons": [...]}, or absent.
    virtual void hideMaskView(const fnd::Value& info = {}) = 0;
};
