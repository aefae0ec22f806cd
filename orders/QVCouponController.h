#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The coupon pages. For now a placeholder that shows its title.
class QVCouponController : public QVPlaceholderController {
    CM_PROPERTIES(QVCouponController, QVPlaceholderController);

public:
    static std::shared_ptr<QVCouponController> create() { return std::shared_ptr<QVCouponController>(new QVCouponController); }

protected:
    QVCouponController() : QVPlaceholderController("我的优惠券") { }
};
