#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The message list, made from its class name. For now a placeholder that shows its title.
class QVMsgListController : public QVPlaceholderController {
    CM_PROPERTIES(QVMsgListController, QVPlaceholderController);

public:
    static std::shared_ptr<QVMsgListController> create() { return std::shared_ptr<QVMsgListController>(new QVMsgListController); }

protected:
    QVMsgListController() : QVPlaceholderController("消息") { }
};
