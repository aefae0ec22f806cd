#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The mobile-number screen of sign-up and find-password; its form model is the screen's viewModel. For now a placeholder that shows its title.
class QVRegisterMobileController : public QVPlaceholderController {
    CM_PROPERTIES(QVRegisterMobileController, QVPlaceholderController);

public:
    static std::shared_ptr<QVRegisterMobileController> create() { return std::shared_ptr<QVRegisterMobileController>(new QVRegisterMobileController); }

protected:
    QVRegisterMobileController() : QVPlaceholderController("注册") { }
};
