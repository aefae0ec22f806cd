#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The coupon-receiving screen of a promotion activity; actId is set before the view loads. For now a placeholder that shows its title.
class QVGetCouponController : public QVPlaceholderController {
    CM_PROPERTIES(QVGetCouponController, QVPlaceholderController, (std::int64_t, actId, setActId));

public:
    static std::shared_ptr<QVGetCouponController> create() { return std::shared_ptr<QVGetCouponController>(new QVGetCouponController); }

protected:
    QVGetCouponController() : QVPlaceholderController("领取优惠券") { }
};
