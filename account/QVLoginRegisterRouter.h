#pragma once

#include "account/QVRegisterViewModel.h"

#include "platform/ui/ViewController.h"

#include <memory>

// Opens the sign-up and find-password screens of the "LoginRegister" storyboard with a form model.
class QVLoginRegisterRouter {
public:
    // "QVRegisterMobileController" with the model, pushed (animated) on the controller's
    // navigation controller.
    static void toRegisterMobileControllerWithViewModel(const std::shared_ptr<QVRegisterViewModel>&, const std::shared_ptr<ui::ViewController>& from);
    // The same with "QVRegisterPasswdController".
    static void toRegisterPasswdControllerWithViewModel(const std::shared_ptr<QVRegisterViewModel>&, const std::shared_ptr<ui::ViewController>& from);
    // "QVRegisterMobileController" with the model as the root of a new navigation controller with
    // an opaque bar, presented (animated) from the controller.
    static void toFindPasswdControllerWithViewModel(const std::shared_ptr<QVRegisterViewModel>&, const std::shared_ptr<ui::ViewController>& from);

    QVLoginRegisterRouter() = delete;
};
