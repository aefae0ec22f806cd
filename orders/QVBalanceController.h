#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The balance page. For now a placeholder that shows its title.
class QVBalanceController : public QVPlaceholderController {
    CM_PROPERTIES(QVBalanceController, QVPlaceholderController);

public:
    static std::shared_ptr<QVBalanceController> create() { return std::shared_ptr<QVBalanceController>(new QVBalanceController); }

protected:
    QVBalanceController() : QVPlaceholderController("我的余额") { }
};
