#pragma once

#include "core/QVBaseViewController.h"
#include "platform/script/RootView.h"

#include <memory>

// The activity reminders: the script component "ActivityMessageView" of the current bundle,
// without initial properties, filling the screen's view. Made from its class name.
class QVActivityMsgListController : public QVBaseViewController {
    CM_PROPERTIES(QVActivityMsgListController, QVBaseViewController);

public:
    static std::shared_ptr<QVActivityMsgListController> create() { return std::shared_ptr<QVActivityMsgListController>(new QVActivityMsgListController); }

    std::shared_ptr<script::RootView> rootView() const { return m_rootView.lock(); }

    void viewDidLoad() override;

protected:
    // The script's view lies between the bars: the component lays out from its top edge.
    QVActivityMsgListController() { setEdgesForExtendedLayout(ui::RectEdgeNone); }

private:
    std::weak_ptr<script::RootView> m_rootView;
};
