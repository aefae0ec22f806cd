#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The activity reminders, made from its class name. For now a placeholder that shows its title.
class QVActivityMsgListController : public QVPlaceholderController {
    CM_PROPERTIES(QVActivityMsgListController, QVPlaceholderController);

public:
    static std::shared_ptr<QVActivityMsgListController> create() { return std::shared_ptr<QVActivityMsgListController>(new QVActivityMsgListController); }

protected:
    QVActivityMsgListController() : QVPlaceholderController("活动提醒") { }
};
