/*
 * Shows the script component "ActivityMessageView" as a subview filling the screen's view.
 */
#include "hybrid/QVActivityMsgListController.h"

#include "platform/ui/ConstraintMaker.h"
#include "scriptbundle/RNRootViewFactory.h"
#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVActivityMsgListController)

void QVActivityMsgListController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    setTitle("活动提醒");
    // No initial properties are passed to the component.
    auto rootView = RNRootViewFactory::rootViewWithModuleName("ActivityMessageView");
    rootView->setBackgroundColor(C2());
    // Only a weak pointer is kept, since the view hierarchy holds the root view.
    m_rootView = rootView;
    view()->addSubview(rootView);
    rootView->makeConstraints([](ui::ConstraintMaker& make) { make.edges.equalToSuperview(); });
}
