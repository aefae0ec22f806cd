#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The password step of sign-up; its form model is the screen's viewModel. For now a placeholder that shows its title.
class QVRegisterPasswdController : public QVPlaceholderController {
    CM_PROPERTIES(QVRegisterPasswdController, QVPlaceholderController);

public:
    static std::shared_ptr<QVRegisterPasswdController> create() { return std::shared_ptr<QVRegisterPasswdController>(new QVRegisterPasswdController); }

protected:
    QVRegisterPasswdController() : QVPlaceholderController("设置密码") { }
};
