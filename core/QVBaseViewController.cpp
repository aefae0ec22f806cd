/*
 * Creates screen controllers, either directly or from a storyboard scene, and hands each one its
 * view model. Also installs the global hook that announces every controller about to appear.
 */
#include "core/QVBaseViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Storyboard.h"

CM_DEFINE_CLASS(QVBaseViewController)

std::shared_ptr<QVBaseViewController> QVBaseViewController::create()
{
    return std::shared_ptr<QVBaseViewController>(new QVBaseViewController);
}

std::shared_ptr<QVBaseViewController> QVBaseViewController::initWithViewModel(std::shared_ptr<QVBaseViewModel> viewModel)
{
    auto controller = create();
    controller->setViewModel(std::move(viewModel));
    return controller;
}

std::shared_ptr<QVBaseViewController> QVBaseViewController::controllerWithViewModel(std::shared_ptr<QVBaseViewModel> viewModel,
    const std::string& storyboard, const std::string& identifier)
{
    auto board = ui::Storyboard::storyboardWithName(storyboard);
    if (!board)
        return nullptr;
    // A scene of any other controller class fails this cast, so the caller gets null instead of a
    // controller with nowhere to keep a view model.
    auto controller = std::dynamic_pointer_cast<QVBaseViewController>(board->instantiateViewControllerWithIdentifier(identifier));
    if (!controller)
        return nullptr;
    controller->setViewModel(std::move(viewModel));
    return controller;
}

void installViewWillAppearNotification()
{
    ui::ViewController::setWillAppearObserver([](ui::ViewController& controller) {
        // Observers receive only the class name as a value, not the controller itself.
        fnd::NotificationCenter::defaultCenter().postNotificationName(kQVViewWillAppearNotifiation, fnd::Value(controller.className()));
    });
}
