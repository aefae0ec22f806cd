#pragma once

#include "core/QVBaseViewController.h"
#include "platform/script/RootView.h"

#include <cstdint>
#include <memory>

// The coupon-receiving screen of a promotion activity: the script component "ReceiveCouponView"
// of the current bundle, run with {"actId": actId}. actId is set before the view loads.
class QVGetCouponController : public QVBaseViewController {
    CM_PROPERTIES(QVGetCouponController, QVBaseViewController, (std::int64_t, actId, setActId));

public:
    static std::shared_ptr<QVGetCouponController> create() { return std::shared_ptr<QVGetCouponController>(new QVGetCouponController); }

    // The area that holds the component (weak: the view owns it).
    std::shared_ptr<ui::View> reactContentView() const { return m_reactContentView.lock(); }
    void setReactContentView(const std::shared_ptr<ui::View>& view) { m_reactContentView = view; }
    std::shared_ptr<script::RootView> rootView() const { return m_rootView.lock(); }

    // The "PromoteSales" scene: the title and a content view filling the screen.
    static void loadSceneView(ui::ViewController&, ui::View&);

    void viewDidLoad() override;
    // Makes the root view, adds it to reactContentView and pins its edges there.
    void loadReactComponent();

protected:
    // The script's view lies between the bars: the component lays out from its top edge.
    QVGetCouponController() { setEdgesForExtendedLayout(ui::RectEdgeNone); }

private:
    std::weak_ptr<ui::View> m_reactContentView;
    std::weak_ptr<script::RootView> m_rootView;
};
