#pragma once

#include "core/QVBaseViewController.h"
#include "platform/script/RootView.h"

#include <memory>

// The store-name editing screen: the script component "ShopInfoView" of the current bundle fills
// it; the "确定" button only tells the component "complete". Made from its class name.
class QVShopEditInfoController : public QVBaseViewController {
    CM_PROPERTIES(QVShopEditInfoController, QVBaseViewController);

public:
    static std::shared_ptr<QVShopEditInfoController> create() { return std::shared_ptr<QVShopEditInfoController>(new QVShopEditInfoController); }

    std::shared_ptr<script::RootView> rootView() const { return m_rootView.lock(); }

    void viewDidLoad() override;
    // Sends the application event "complete", without a body, to the component.
    void onCompleteBtnClicked();

protected:
    // The script's view lies between the bars: the component lays out from its top edge.
    QVShopEditInfoController() { setEdgesForExtendedLayout(ui::RectEdgeNone); }

private:
    std::weak_ptr<script::RootView> m_rootView;
};
