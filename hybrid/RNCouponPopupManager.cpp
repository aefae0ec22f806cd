/*
 * Exposes one script method that hands its first argument, an array of coupons, to the coupon
 * popup view.
 */
#include "hybrid/RNCouponPopupManager.h"

#include "orders/QVCouponPopupView.h"

CM_DEFINE_CLASS(RNCouponPopupManager)

std::vector<script::ExportedMethod> RNCouponPopupManager::exportedMethods()
{
    return { method("popupWithArgs", { script::ArgType::Array }, [this](const fnd::Value::Array& a) { popupWithArgs(a[0]); }) };
}

void RNCouponPopupManager::popupWithArgs(const fnd::Value& coupons)
{
    // A count of zero means there is nothing to show, so no popup view is built.
    if (coupons.count() == 0)
        return;
    QVCouponPopupView::initWithCouponData(coupons)->showPopup();
}
