#pragma once

#include "platform/script/Module.h"

// Lets scripts show the coupon popup for coupons just received (main queue).
class RNCouponPopupManager : public script::Module {
    CM_PROPERTIES(RNCouponPopupManager, script::Module);

public:
    script::MethodQueue methodQueue() const override { return script::MethodQueue::Main; }
    std::vector<script::ExportedMethod> exportedMethods() override;

    // Shows QVCouponPopupView with the coupons; an empty array shows nothing.
    void popupWithArgs(const fnd::Value& coupons);
};
