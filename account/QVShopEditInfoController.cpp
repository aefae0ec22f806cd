/*
 * Shows the script component "ShopInfoView" filling the screen and wires the "确定" bar button to
 * send it "complete". The root view is held weakly, so the send is skipped once that view is gone.
 */
#include "account/QVShopEditInfoController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationItem.h"
#include "scriptbundle/RNRootViewFactory.h"
#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVShopEditInfoController)

void QVShopEditInfoController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    setTitle("修改商店名称");
    // The button's closure holds the controller weakly, so the bar button does not keep the
    // controller alive.
    std::weak_ptr<QVShopEditInfoController> weak = std::dynamic_pointer_cast<QVShopEditInfoController>(shared_from_this());
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::create("确定", ui::BarButtonItemStyle::Plain, [weak](auto&&...) {
        if (auto self = weak.lock())
            self->onCompleteBtnClicked();
    }));
    auto rootView = RNRootViewFactory::rootViewWithModuleName("ShopInfoView");
    rootView->setBackgroundColor(C2());
    m_rootView = rootView;
    view()->addSubview(rootView);
    rootView->makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview(); });
}

void QVShopEditInfoController::onCompleteBtnClicked()
{
    if (auto rootView = m_rootView.lock())
        rootView->sendAppEvent("complete");
}
