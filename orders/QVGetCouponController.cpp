#include "orders/QVGetCouponController.h"

CM_DEFINE_CLASS(QVGetCouponController)
