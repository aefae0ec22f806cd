/*
 * Drives a login screen from a view model. viewDidLoad sets the model before bindUI and
 * bindViewModel, because both read viewModel() and bind nothing without it. bindUI wires the
 * text-field delegates, ties the button's enabled state to the model's validity signal and runs
 * the login command on tap. bindViewModel feeds the fields' text into the model and reacts to the
 * command: a progress HUD while it runs, a toast on error, and the home route on success. All
 * subscriptions go into m_bindings.
 */
#include "account/QVLoginController.h"

#include "account/QVLoginRegisterRouter.h"
#include "account/QVRegisterViewModel.h"
#include "core/QVGlobalData.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/ProgressHUD.h"
#include "ui/QVMainRouter.h"
#include "ui/Toast.h"

#include <string_view>

CM_DEFINE_CLASS(QVLoginController)

namespace {

// Blanks and tabs trimmed at both ends.
std::string trimBlanks(std::string_view text)
{
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

}

std::shared_ptr<QVLoginController> QVLoginController::create()
{
    return std::shared_ptr<QVLoginController>(new QVLoginController);
}

// Ends every subscription collected by the two bind methods.
QVLoginController::~QVLoginController()
{
    m_bindings->dispose();
}

void QVLoginController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    setViewModel(QVLoginViewModel::create());
    bindUI();
    bindViewModel();
    QVGlobalData::sharedObj()->checkAppUpdate();
}

// Both the field and the model get the saved name, so the model matches the field before any
// typing.
void QVLoginController::viewWillAppear(bool animated)
{
    QVBaseViewController::viewWillAppear(animated);
    auto last = fnd::UserDefaults::standardUserDefaults().stringForKey(kLastUserNameKey);
    if (!last)
        return;
    if (auto field = accountTF())
        field->setText(*last);
    if (auto model = viewModel())
        model->setUsername(*last);
}

void QVLoginController::bindUI()
{
    auto delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this());
    if (auto field = accountTF())
        field->setDelegate(delegate);
    if (auto field = passwdTF())
        field->setDelegate(delegate);

    auto model = viewModel();
    auto button = loginBtn();
    if (!model || !button)
        return;
    std::weak_ptr<ui::Button> weakButton = button;
    // Captures the button weakly, so the subscription does not keep it alive.
    m_bindings->add(model->validLoginSignal().subscribeNext([weakButton](bool valid) {
        if (auto b = weakButton.lock())
            b->setEnabled(valid);
    }));
    std::weak_ptr<QVLoginViewModel> weakModel = model;
    button->addTarget(weak_from_this(), [weakModel](ui::Control&) {
        if (auto m = weakModel.lock())
            m->loginCommand()->execute();
    }, ui::ControlEventTouchUpInside);
}

void QVLoginController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVLoginViewModel> weakModel = model;
    if (auto field = accountTF()) {
        // The username is trimmed before it reaches the model; the password is passed on
        // unchanged.
        m_bindings->add(field->rac_textSignal().subscribeNext([weakModel](const std::string& text) {
            if (auto m = weakModel.lock())
                m->setUsername(trimBlanks(text));
        }));
    }
    if (auto field = passwdTF()) {
        m_bindings->add(field->rac_textSignal().subscribeNext([weakModel](const std::string& text) {
            if (auto m = weakModel.lock())
                m->setPassword(text);
        }));
    }

    std::weak_ptr<QVLoginController> weak = std::static_pointer_cast<QVLoginController>(shared_from_this());
    auto command = model->loginCommand();
    // skip(1) drops the first value the signal delivers. After that, only a change to true ends
    // editing and shows the HUD.
    m_bindings->add(command->executing().skip(1).subscribeNext([weak](bool executing) {
        auto self = weak.lock();
        if (!self || !executing)
            return;
        self->view()->endEditing(true);
        auto hud = kit::ProgressHUD::showHUDAddedTo(self->view(), true);
        hud->setLabelText(HUDLabel);
    }));
    // Hides the HUD without animation and shows the error's localized text as a toast.
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        kit::ProgressHUD::hideHUDForView(self->view(), false);
        Toast::error(error.localizedDescription());
    }));
    // concat flattens each execution's inner signal into one stream of results; each result hides
    // the HUD with animation and routes to home.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto self = weak.lock();
        if (!self)
            return;
        kit::ProgressHUD::hideHUDForView(self->view(), true);
        QVMainRouter::shareObject()->toHomeStoryBoard();
    }));
}

void QVLoginController::onFindPasswdAction()
{
    auto model = QVRegisterViewModel::create();
    model->setType(1);
    QVLoginRegisterRouter::toFindPasswdControllerWithViewModel(model, sharedController());
}

void QVLoginController::onBackgroundTap()
{
    view()->endEditing(true);
}

// Clearing the account field also forgets the saved username; both fields may always be cleared.
bool QVLoginController::shouldClear(ui::TextField& field)
{
    if (&field == accountTF().get())
        fnd::UserDefaults::standardUserDefaults().removeObjectForKey(kLastUserNameKey);
    return true;
}

// Return in the account field moves focus to the password. Return in the password field runs the
// login command directly.
bool QVLoginController::shouldReturn(ui::TextField& field)
{
    if (&field == accountTF().get()) {
        if (auto password = passwdTF())
            password->becomeFirstResponder();
    } else if (&field == passwdTF().get()) {
        if (auto model = viewModel())
            model->loginCommand()->execute();
    }
    return true;
}
