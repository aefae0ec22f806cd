#include "orders/QVCouponController.h"

CM_DEFINE_CLASS(QVCouponController)
