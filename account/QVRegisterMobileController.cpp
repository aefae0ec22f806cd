/*
 * Drives the first step of the SMS flows on a QVRegisterViewModel, which is either given by the
 * router or created here as a sign-up model. viewDidLoad picks the title and controls from the
 * model's type. bindViewModel then ties the country label, the mobile field and the next button to
 * the model. The SMS-code command's executing, error and value streams drive the navigation HUD,
 * an alert, and the push to the password step with the same model. Every subscription lives in
 * m_bindings and is disposed in the destructor.
 */
#include "account/QVRegisterMobileController.h"

#include "account/QVCountryCodePickerController.h"
#include "account/QVLoginRegisterRouter.h"
#include "account/QVUserViewModel.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "ui/UIColor+TRBK.h"


CM_DEFINE_CLASS(QVRegisterMobileController)

std::shared_ptr<QVRegisterMobileController> QVRegisterMobileController::create()
{
    return std::shared_ptr<QVRegisterMobileController>(new QVRegisterMobileController);
}

QVRegisterMobileController::~QVRegisterMobileController()
{
    m_bindings->dispose();
}

void QVRegisterMobileController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // Return on the number field reaches shouldReturn through this delegate.
    if (auto field = mobileTF())
        field->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this()));
    if (!viewModel())
        setViewModel(QVRegisterViewModel::create());
    auto model = viewModel();

    std::weak_ptr<QVRegisterMobileController> weak = std::static_pointer_cast<QVRegisterMobileController>(shared_from_this());
    auto cross = [weak] {
        return ui::BarButtonItem::create(ui::BarButtonSystemItem::Stop, [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock())
                self->onCancelAction();
        });
    };
    // The model's type selects the mode. Only find-password and sign-up get a cross, since they
    // run in a presented stack; every other type falls to the set-password branch.
    switch (model->type()) {
    case QVRegisterViewModel::TypeFindPasswd:
        setTitle("找回密码");
        navigationItem()->setLeftBarButtonItem(cross());
        break;
    case QVRegisterViewModel::TypeRegister:
        setTitle("手机注册");
        navigationItem()->setLeftBarButtonItem(cross());
        break;
    default: {
        setTitle("设置密码");
        // Set-password mode uses the registered user's number. With no such user, the mobile is
        // cleared and the field shows an empty string.
        auto user = QVUserViewModel::registryUser();
        model->setMobile(user ? user->mobile() : std::nullopt);
        if (auto field = mobileTF()) {
            field->setText(model->mobile().value_or(""));
            field->setTextColor(C5());
            field->setEnabled(false);
        }
        // Disabling the tap recognizer fixes the country along with the number.
        if (auto taper = countryViewTaper())
            taper->setEnabled(false);
        break;
    }
    }
    bindViewModel();
}

void QVRegisterMobileController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVRegisterMobileController> weak = std::static_pointer_cast<QVRegisterMobileController>(shared_from_this());
    std::weak_ptr<QVRegisterViewModel> weakModel = model;

    if (auto label = countryDescLab()) {
        std::weak_ptr<ui::Label> weakLabel = label;
        // combineLatest waits for both a code and a name, then rebuilds the label on each change.
        // For example, "86" and "中国大陆" give "+86 中国大陆"; an unset part becomes empty, so two unset
        // parts give "+ ".
        m_bindings->add(rx::combineLatest(model->areaCodeSignal(), model->countryDescSignal())
                            .map([](const std::tuple<std::optional<std::string>, std::optional<std::string>>& country) {
                                return "+" + std::get<0>(country).value_or("") + " " + std::get<1>(country).value_or("");
                            })
                            .distinctUntilChanged()
                            .subscribeNext([weakLabel](const std::string& text) {
                                if (auto l = weakLabel.lock())
                                    l->setText(text);
                            }));
    }
    if (auto field = mobileTF()) {
        // Every edit writes the trimmed text, so the command always reads the current number.
        m_bindings->add(field->rac_textSignal().subscribeNext([weakModel](const std::string& text) {
            if (auto m = weakModel.lock())
                m->setMobile(fnd::trimmingBlanks(text));
        }));
    }

    auto command = model->validSMSCodeCommand();
    if (auto button = nextBtn()) {
        std::weak_ptr<ui::Button> weakButton = button;
        m_bindings->add(command->enabled().subscribeNext([weakButton](bool enabled) {
            if (auto b = weakButton.lock())
                b->setEnabled(enabled);
        }));
        button->addTarget(weak, [weakModel](ui::Control&) {
            if (auto m = weakModel.lock())
                m->validSMSCodeCommand()->execute();
        }, ui::ControlEventTouchUpInside);
    }

    // skip(1) drops the value current at subscription. Only a starting request closes the keyboard
    // and puts the HUD on the navigation view.
    m_bindings->add(command->executing().skip(1).subscribeNext([weak](bool executing) {
        auto self = weak.lock();
        if (!self || !executing)
            return;
        self->view()->endEditing(true);
        if (auto navigation = self->navigationController())
            kit::ProgressHUD::showHUDAddedTo(navigation->view(), true);
    }));
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        // The HUD is hidden before the alert so the alert is not covered.
        if (auto navigation = self->navigationController())
            kit::ProgressHUD::hideHUDForView(navigation->view(), true);
        self->showAlert(error.localizedDescription());
    }));
    // Each successful request hides the HUD and pushes the password step with this same model, so
    // the number, country and type carry over.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto navigation = self->navigationController())
            kit::ProgressHUD::hideHUDForView(navigation->view(), true);
        QVLoginRegisterRouter::toRegisterPasswdControllerWithViewModel(self->viewModel(), self->sharedController());
    }));
}

void QVRegisterMobileController::onCountryViewTapped()
{
    // The picker's handler keeps the model weakly. It sets the code and then the name, and each
    // set fires the country label binding once.
    auto picker = QVCountryCodePickerController::create();
    std::weak_ptr<QVRegisterViewModel> weakModel = viewModel();
    picker->setPickHandler([weakModel](const std::string& name, const std::string& code) {
        if (auto model = weakModel.lock()) {
            model->setAreaCode(code);
            model->setCountryDesc(name);
        }
    });
    presentViewController(picker, true);
}

void QVRegisterMobileController::onCancelAction()
{
    // The keyboard is closed first, then the presented flow this screen belongs to is dismissed.
    view()->endEditing(true);
    dismissViewController(true);
}

bool QVRegisterMobileController::shouldReturn(ui::TextField& field)
{
    // Only the mobile field requests the code; any other field just returns.
    if (&field == mobileTF().get()) {
        if (auto model = viewModel())
            model->validSMSCodeCommand()->execute();
    }
    return true;
}

// Used by the error path. The single "确定" action only closes the alert.
void QVRegisterMobileController::showAlert(const std::string& title)
{
    auto alert = ui::AlertController::create(title, {}, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default));
    presentViewController(alert, true);
}
