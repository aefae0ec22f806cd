/*
 * Builds the coupon-receiving screen in two steps: loadSceneView makes a content view that resizes
 * with the screen and records it on the controller, then viewDidLoad creates the script root view
 * with the activity id and pins it inside that view.
 */
#include "orders/QVGetCouponController.h"

#include "platform/ui/ConstraintMaker.h"
#include "scriptbundle/RNRootViewFactory.h"
#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVGetCouponController)

void QVGetCouponController::loadSceneView(ui::ViewController& controller, ui::View& view)
{
    controller.setTitle("领取优惠券");
    auto content = ui::View::create(view.bounds());
    content->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view.addSubview(content);
    // Only a controller of this class records the view; with any other, loadReactComponent later
    // finds no content and shows nothing.
    if (auto self = dynamic_cast<QVGetCouponController*>(&controller))
        self->setReactContentView(content);
}

void QVGetCouponController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    loadReactComponent();
}

void QVGetCouponController::loadReactComponent()
{
    auto content = reactContentView();
    if (!content)
        return;
    auto rootView = RNRootViewFactory::rootViewWithModuleName("ReceiveCouponView", fnd::Value::dictionary({ { "actId", actId() } }));
    rootView->setBackgroundColor(C2());
    m_rootView = rootView;
    content->addSubview(rootView);
    rootView->makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview(); });
}
