/*
 * Runs the last step of the SMS flows on the model passed from the mobile step. It keeps the code,
 * password and confirmation fields in the model and shows which number the code was sent to. It
 * also counts down before the resend button appears. The done button, enabled by
 * validRegisterSignal, and Return on the confirmation field both run setPasswordCommand. Depending
 * on the model's type, the result leads to a success alert whose OK goes to the home storyboard,
 * back to the login screen, or back in the stack. Timers and subscriptions are kept in m_bindings
 * and disposed with the screen.
 */
#include "account/QVRegisterPasswdController.h"

#include "core/QVGlobalData.h"
#include "platform/foundation/StringUtils.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/rx/Interval.h"
#include "platform/rx/Scheduler.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "ui/QVMainRouter.h"

#include <string>

CM_DEFINE_CLASS(QVRegisterPasswdController)

std::shared_ptr<QVRegisterPasswdController> QVRegisterPasswdController::create()
{
    return std::shared_ptr<QVRegisterPasswdController>(new QVRegisterPasswdController);
}

QVRegisterPasswdController::~QVRegisterPasswdController()
{
    m_bindings->dispose();
}

void QVRegisterPasswdController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // The resend button starts hidden; countdownTick shows it only once the countdown is over.
    if (auto button = refreshBtn())
        button->setHidden(true);
    auto delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this());
    // All three fields share this controller as delegate, and shouldReturn tells them apart by
    // address.
    for (auto& field : { verifyCodeTF(), passwdTF(), verifyPasswdTF() }) {
        if (field)
            field->setDelegate(delegate);
    }
    auto model = viewModel();
    // Sign-up keeps the storyboard title; find password and set password set their own.
    if (auto button = doneBtn(); button && model) {
        if (model->type() == QVRegisterViewModel::TypeFindPasswd)
            button->setTitle(std::string("确认"));
        else if (model->type() == QVRegisterViewModel::TypeSetPasswd)
            button->setTitle(std::string("确认修改"));
    }
    bindViewModel();
}

void QVRegisterPasswdController::bindViewModel()
{
    auto model = viewModel();
    // Without a passed-in model nothing is bound, not even the countdown, because this screen
    // never creates a model.
    if (!model)
        return;
    std::weak_ptr<QVRegisterPasswdController> weak = std::static_pointer_cast<QVRegisterPasswdController>(shared_from_this());
    std::weak_ptr<QVRegisterViewModel> weakModel = model;

    if (auto label = tipsLab()) {
        std::weak_ptr<ui::Label> weakLabel = label;
        m_bindings->add(model->mobileSignal().subscribeNext([weakLabel](const std::optional<std::string>& mobile) {
            if (auto l = weakLabel.lock())
                l->setText("请输入手机号 " + mobile.value_or("") + " 收到的短信验证码");
        }));
    }

    // The first countdown starts during binding, because the mobile step has just requested a
    // code.
    startCountdown();

    auto resend = model->refreshSMSCodeCommand();
    if (auto button = refreshBtn()) {
        std::weak_ptr<ui::Button> weakButton = button;
        button->addTarget(weak, [weakModel](ui::Control&) {
            if (auto m = weakModel.lock())
                m->refreshSMSCodeCommand()->execute();
        }, ui::ControlEventTouchUpInside);
        // No skip here: the button follows executing from its first value and is disabled while a
        // resend runs.
        m_bindings->add(resend->executing().subscribeNext([weakButton](bool executing) {
            if (auto b = weakButton.lock())
                b->setEnabled(!executing);
        }));
    }
    m_bindings->add(resend->errors().subscribeNext([weak](const fnd::Error& error) {
        if (auto self = weak.lock())
            self->showAlert(error.localizedDescription(), {});
    }));
    // Each successful resend starts a new timer. The previous one has already ended, because the
    // button stays hidden until the countdown reaches zero.
    m_bindings->add(resend->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        if (auto self = weak.lock())
            self->startCountdown();
    }));

    using Setter = void (QVRegisterViewModel::*)(std::optional<std::string>);
    // The lambda captures by reference only for use within this call. The subscriptions it adds
    // keep only the weak model and the member pointer.
    auto follow = [&](const std::shared_ptr<ui::TextField>& field, Setter setter) {
        if (!field)
            return;
        m_bindings->add(field->rac_textSignal().subscribeNext([weakModel, setter](const std::string& text) {
            if (auto m = weakModel.lock())
                ((*m).*setter)(fnd::trimmingBlanks(text));
        }));
    };
    follow(verifyCodeTF(), &QVRegisterViewModel::setCaptcha);
    follow(passwdTF(), &QVRegisterViewModel::setPassword);
    follow(verifyPasswdTF(), &QVRegisterViewModel::setConfirmPasswd);

    auto submit = model->setPasswordCommand();
    if (auto button = doneBtn()) {
        std::weak_ptr<ui::Button> weakButton = button;
        m_bindings->add(model->validRegisterSignal().subscribeNext([weakButton](bool valid) {
            if (auto b = weakButton.lock())
                b->setEnabled(valid);
        }));
        button->addTarget(weak, [weakModel](ui::Control&) {
            if (auto m = weakModel.lock())
                m->setPasswordCommand()->execute();
        }, ui::ControlEventTouchUpInside);
    }
    m_bindings->add(submit->executing().skip(1).subscribeNext([weak](bool executing) {
        auto self = weak.lock();
        if (!self || !executing)
            return;
        self->view()->endEditing(true);
        if (auto navigation = self->navigationController())
            kit::ProgressHUD::showHUDAddedTo(navigation->view(), true);
    }));
    m_bindings->add(submit->errors().subscribeNext([weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        self->hideHUD();
        auto model = self->viewModel();
        // Only sign-up reports "注册失败"; find password and set password share the reset-failure
        // title.
        bool signUp = model && model->type() == QVRegisterViewModel::TypeRegister;
        self->showAlert(signUp ? "注册失败" : "密码重设失败", error.localizedDescription());
    }));
    m_bindings->add(submit->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto self = weak.lock();
        if (!self)
            return;
        // The HUD is hidden before the success alert is presented.
        self->hideHUD();
        self->showSuccess();
    }));
}

void QVRegisterPasswdController::startCountdown()
{
    // A code asked for this number a moment ago (also on an earlier visit) is still coming: the
    // countdown goes on from what is left of its minute.
    auto model = viewModel();
    // A positive time left from the last request is used, capped at CountdownSeconds. For example,
    // 35 left starts at 35, a value above the cap starts at CountdownSeconds, and 0 or no model
    // gives a full countdown.
    int left = model ? model->smsCodeSecondsLeft() : 0;
    startCountdown(left > 0 ? std::min(left, int(CountdownSeconds)) : CountdownSeconds);
}

void QVRegisterPasswdController::startCountdown(std::int32_t from)
{
    setCountdown(from);
    std::weak_ptr<QVRegisterPasswdController> weak = std::static_pointer_cast<QVRegisterPasswdController>(shared_from_this());
    // The timer holds the screen weakly: a tick that finds it gone ends the timer.
    auto timer = rx::SerialDisposable::create();
    // startWith makes the first tick run at once, so the label shows from − 1 immediately instead
    // of after one second.
    auto ticks = rx::interval(1.0, rx::Scheduler::mainThreadScheduler()).startWith(fnd::Date());
    // The tick holds the serial disposable only weakly. m_bindings owns it, so disposing the
    // bindings also stops the timer.
    timer->setDisposable(ticks.subscribeNext([weak, weakTimer = std::weak_ptr<rx::SerialDisposable>(timer)](const fnd::Date&) {
        auto self = weak.lock();
        if (!self || !self->countdownTick()) {
            if (auto t = weakTimer.lock())
                t->dispose();
        }
    }));
    m_bindings->add(timer);
}

// One tick: false when the countdown is over and the timer should end.
bool QVRegisterPasswdController::countdownTick()
{
    auto label = verifyCodeCountdownLab();
    auto button = refreshBtn();
    // At zero the resend button appears and the label clears. Starting from 3, the ticks show 2, 1
    // and 0, and the fourth tick ends the timer.
    if (countdown() < 1) {
        if (button)
            button->setHidden(false);
        if (label)
            label->setText("");
        return false;
    }
    setCountdown(countdown() - 1);
    if (button)
        button->setHidden(true);
    if (label)
        label->setText(std::to_string(countdown()) + "秒后重发");
    return true;
}

void QVRegisterPasswdController::showSuccess()
{
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVRegisterPasswdController> weak = std::static_pointer_cast<QVRegisterPasswdController>(shared_from_this());
    std::string message;
    std::string title = "密码更改成功";
    std::function<void()> landing;
    // The type picks the title, the message and the action run by the alert's OK: sign-up goes to
    // the home storyboard, find password returns to login, and the remaining types go back in the
    // stack.
    switch (model->type()) {
    case QVRegisterViewModel::TypeRegister:
        title = "注册成功";
        landing = [weak] {
            // The switch of the root lets go of the login screen that presented this flow, and
            // so of the flow: both are held until the flow is dismissed, or its view would stay
            // behind in the window.
            auto self = weak.lock();
            auto presenting = self ? self->presentingViewController() : nullptr;
            QVMainRouter::shareObject()->toHomeStoryBoard();
            if (self)
                self->dismissViewController(false);
        };
        break;
    case QVRegisterViewModel::TypeFindPasswd:
        message = "请重新登录";
        // The number captured here is saved as the last user name, so the login screen opens
        // pre-filled with it.
        landing = [weak, mobile = model->mobile()] {
            if (mobile)
                fnd::UserDefaults::standardUserDefaults().setObject(fnd::Value(*mobile), kLastUserNameKey);
            if (auto self = weak.lock())
                self->dismissViewController(true);
        };
        break;
    default:
        landing = [weak] {
            auto self = weak.lock();
            auto navigation = self ? self->navigationController() : nullptr;
            // Pops to the second controller in the stack, the one just above the root. A stack
            // with a single controller is left unchanged.
            if (navigation && navigation->viewControllers().size() > 1)
                navigation->popToViewController(navigation->viewControllers()[1], true);
        };
        break;
    }
    auto alert = ui::AlertController::create(title, message, ui::AlertControllerStyle::Alert);
    // The alert holds the landing action, so nothing moves until OK is tapped.
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default, [landing](const std::shared_ptr<ui::AlertAction>&) { landing(); }));
    presentViewController(alert, true);
}

void QVRegisterPasswdController::showAlert(const std::string& title, const std::string& message)
{
    auto alert = ui::AlertController::create(title, message, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default));
    presentViewController(alert, true);
}

// Removes only a HUD on the navigation view; without a navigation controller there is nothing to
// hide.
void QVRegisterPasswdController::hideHUD()
{
    if (auto navigation = navigationController())
        kit::ProgressHUD::hideHUDForView(navigation->view(), true);
}

bool QVRegisterPasswdController::shouldReturn(ui::TextField& field)
{
    // The code field only closes the keyboard, the password field moves to the confirmation field,
    // and the confirmation field submits.
    if (&field == verifyCodeTF().get()) {
        view()->endEditing(true);
    } else if (&field == passwdTF().get()) {
        if (auto next = verifyPasswdTF())
            next->becomeFirstResponder();
    } else if (&field == verifyPasswdTF().get()) {
        view()->endEditing(true);
        if (auto model = viewModel())
            model->setPasswordCommand()->execute();
    }
    return true;
}
