/*
 * Registers the coupon-receiving scene, whose view is built by the controller's own static
 * loadSceneView, then runs the finance and order-screen registrations.
 */
#include "orders/OrdersScenes.h"

#include "orders/FinanceScenes.h"
#include "orders/OrderScreensScenes.h"
#include "orders/QVGetCouponController.h"
#include "platform/ui/Storyboard.h"

void registerOrdersScenes()
{
    using ui::Storyboard;
    Storyboard::registerScene("PromoteSales", "QVGetCouponController", [] { return QVGetCouponController::create(); },
        QVGetCouponController::loadSceneView);
    registerFinanceScenes();
    registerOrderScreensScenes();
}
