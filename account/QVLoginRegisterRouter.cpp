/*
 * Builds the sign-up and find-password screens from the "LoginRegister" storyboard and hands each
 * the shared form model by key-value coding. It then pushes the screen on the caller's navigation
 * stack or presents it inside a new navigation controller. Every route goes through
 * screenWithModel, so one model travels from the mobile step to the password step.
 */
#include "account/QVLoginRegisterRouter.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/NavigationController.h"
#include "ui/QVMainRouter.h"

namespace {

// Returns null when the storyboard has no scene with that identifier. The model is set by key, so
// any scene exposing a "viewModel" property receives it before it is shown.
std::shared_ptr<ui::ViewController> screenWithModel(const char* identifier, const std::shared_ptr<QVRegisterViewModel>& model)
{
    auto controller = QVMainRouter::initVCWithIdentifier(identifier, "LoginRegister");
    if (controller)
        fnd::setValueForKey(*controller, "viewModel", fnd::Value(model));
    return controller;
}

// Does nothing when there is no source controller, no built screen or no navigation controller
// above the source, so a screen outside a stack cannot push.
void push(const char* identifier, const std::shared_ptr<QVRegisterViewModel>& model, const std::shared_ptr<ui::ViewController>& from)
{
    if (!from)
        return;
    auto controller = screenWithModel(identifier, model);
    auto navigation = from->navigationController();
    if (controller && navigation)
        navigation->pushViewController(controller, true);
}

}

void QVLoginRegisterRouter::toRegisterMobileControllerWithViewModel(const std::shared_ptr<QVRegisterViewModel>& model,
    const std::shared_ptr<ui::ViewController>& from)
{
    push("QVRegisterMobileController", model, from);
}

void QVLoginRegisterRouter::toRegisterPasswdControllerWithViewModel(const std::shared_ptr<QVRegisterViewModel>& model,
    const std::shared_ptr<ui::ViewController>& from)
{
    push("QVRegisterPasswdController", model, from);
}

void QVLoginRegisterRouter::toFindPasswdControllerWithViewModel(const std::shared_ptr<QVRegisterViewModel>& model,
    const std::shared_ptr<ui::ViewController>& from)
{
    if (!from)
        return;
    auto controller = screenWithModel("QVRegisterMobileController", model);
    if (!controller)
        return;
    // A fresh stack gives the find-password flow its own bar, and the whole flow can then be
    // dismissed at once.
    auto navigation = ui::NavigationController::create(controller);
    navigation->navigationBar()->setTranslucent(false);
    from->presentViewController(navigation, true);
}
