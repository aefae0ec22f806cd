#pragma once

#include "core/QVBaseViewController.h"
#include "platform/script/RootView.h"

#include <memory>

// The message list: its whole view is the script component "MessageView" of the current bundle,
// run with empty initial properties. Made from its class name.
class QVMsgListController : public QVBaseViewController {
    CM_PROPERTIES(QVMsgListController, QVBaseViewController);

public:
    static std::shared_ptr<QVMsgListController> create() { return std::shared_ptr<QVMsgListController>(new QVMsgListController); }

    std::shared_ptr<script::RootView> rootView() const { return m_rootView; }

    void loadView() override;
    void viewDidLoad() override;

protected:
    // The script's view lies between the bars: the component lays out from its top edge.
    QVMsgListController() { setEdgesForExtendedLayout(ui::RectEdgeNone); }

private:
    std::shared_ptr<script::RootView> m_rootView;
};
