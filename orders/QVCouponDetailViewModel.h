#pragma once

#include "core/QVBaseViewModel.h"

#include "platform/foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>

// One coupon of the store, filled from an element of the coupon list's "coupons". useStatus 0: it
// can be used. cashCondition "approval": its value reaches the balance once the order is reviewed.
class QVCouponDetailViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVCouponDetailViewModel, QVBaseViewModel,
        (std::int64_t, useStatus, setUseStatus),
        (std::int64_t, couponId, setCouponId),
        (std::optional<std::string>, couponName, setCouponName),
        (double, full, setFull),
        (double, minus, setMinus),
        (std::optional<fnd::Date>, startTime, setStartTime),
        (std::optional<fnd::Date>, endTime, setEndTime),
        (std::optional<std::string>, cashCondition, setCashCondition));

    // useStatus 0.
    fnd::Value defaultValue() const override;
};
