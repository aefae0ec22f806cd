/*
 * Makes the script component "MessageView" the screen's whole view, held strongly.
 */
#include "hybrid/QVMsgListController.h"

#include "scriptbundle/RNRootViewFactory.h"
#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVMsgListController)

void QVMsgListController::loadView()
{
    // Empty initial properties.
    m_rootView = RNRootViewFactory::rootViewWithModuleName("MessageView", fnd::Value::dictionary());
    m_rootView->setBackgroundColor(C2());
    setView(m_rootView);
}

void QVMsgListController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    setTitle("消息");
}
