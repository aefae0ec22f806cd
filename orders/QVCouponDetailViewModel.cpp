/*
 * A coupon starts at useStatus 0, the usable state, unless its data says otherwise.
 */
#include "orders/QVCouponDetailViewModel.h"

CM_DEFINE_CLASS(QVCouponDetailViewModel)

fnd::Value QVCouponDetailViewModel::defaultValue() const
{
    return fnd::Value::dictionary({ { "useStatus", 0 } });
}
