/*
 * Runs the invite-code screen. Typed text flows, trimmed, into a QVRegisterViewModel that the
 * screen creates itself, and both the next button and Return run that model's invite-code command.
 * The command's executing, error and value streams drive the window HUD, an error alert and the
 * finish in bound(). When shown without a navigation controller, the screen builds its own bar and
 * moves its content down by the bar's height. Every subscription goes into m_bindings and is
 * disposed with the controller.
 */
#include "account/QVRegisterCodeController.h"

#include "account/QVSupplierListViewModel.h"
#include "core/QVLaunchMaskHolder.h"
#include "net/QVAccountService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "ui/QVMainRouter.h"

CM_DEFINE_CLASS(QVRegisterCodeController)

std::shared_ptr<QVRegisterCodeController> QVRegisterCodeController::create()
{
    return std::shared_ptr<QVRegisterCodeController>(new QVRegisterCodeController);
}

QVRegisterCodeController::~QVRegisterCodeController()
{
    m_bindings->dispose();
}

void QVRegisterCodeController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // Only a screen outside any navigation stack gets this hand-made bar; inside a stack, the
    // stack's bar is used.
    if (!navigationController()) {
        std::weak_ptr<QVRegisterCodeController> weak = std::static_pointer_cast<QVRegisterCodeController>(shared_from_this());
        m_navigationBar = ui::NavigationBar::create({ 0, 0, view()->bounds().width(), ui::NavigationBar::Height });
        auto item = ui::NavigationItem::create("绑定供应商");
        item->setLeftBarButtonItem(ui::BarButtonItem::create(ui::BarButtonSystemItem::Stop, [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock())
                self->onCancelAction();
        }));
        m_navigationBar->pushNavigationItem(item, false);
        view()->addSubview(m_navigationBar);
        m_navigationBar->makeConstraints([](ui::ConstraintMaker& m) {
            m.top.equalToSuperview();
            m.left.equalToSuperview();
            m.right.equalToSuperview();
            m.height.equalTo(ui::NavigationBar::Height);
        });
        // The top constraint grows by the bar's height so the content starts below the bar. For
        // example, a constant of 20 becomes 20 + NavigationBar::Height.
        if (auto top = viewTopCons())
            top->setConstant(top->constant() + ui::NavigationBar::Height);
    }
    // The model is replaced unconditionally, so any model set before loading is dropped.
    setViewModel(QVRegisterViewModel::create());
    if (auto field = codeTF())
        field->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this()));
    bindViewModel();
}

void QVRegisterCodeController::bindViewModel()
{
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVRegisterCodeController> weak = std::static_pointer_cast<QVRegisterCodeController>(shared_from_this());
    std::weak_ptr<QVRegisterViewModel> weakModel = model;

    if (auto field = codeTF()) {
        m_bindings->add(field->rac_textSignal().subscribeNext([weakModel](const std::string& text) {
            if (auto m = weakModel.lock())
                m->setInviteCode(fnd::trimmingBlanks(text));
        }));
    }
    auto command = model->validInviteCodeCommand();
    if (auto button = nextBtn()) {
        std::weak_ptr<ui::Button> weakButton = button;
        m_bindings->add(command->enabled().subscribeNext([weakButton](bool enabled) {
            if (auto b = weakButton.lock())
                b->setEnabled(enabled);
        }));
        button->addTarget(weak, [weakModel](ui::Control&) {
            if (auto m = weakModel.lock())
                m->validInviteCodeCommand()->execute();
        }, ui::ControlEventTouchUpInside);
    }
    // skip(1) drops the value current at subscription, so only a request that actually starts
    // closes the keyboard and shows the HUD. A false value is ignored here; the error and success
    // handlers hide the HUD.
    m_bindings->add(command->executing().skip(1).subscribeNext([weak](bool executing) {
        auto self = weak.lock();
        if (!self || !executing)
            return;
        self->view()->endEditing(true);
        if (auto window = self->view()->window())
            kit::ProgressHUD::showHUDAddedTo(window, true);
    }));
    // The HUD is attached to the window rather than to a navigation view, because this screen may
    // have no navigation controller.
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto window = self->view()->window())
            kit::ProgressHUD::hideHUDForView(window, true);
        auto alert = ui::AlertController::create(error.localizedDescription(), {}, ui::AlertControllerStyle::Alert);
        alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default));
        self->presentViewController(alert, true);
    }));
    // concat flattens each execution's signal in turn, so bound() runs once for each value a
    // successful request sends.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        if (auto self = weak.lock())
            self->bound();
    }));
}

void QVRegisterCodeController::bound()
{
    // Keeps a strong reference for the rest of the method, because popping or dismissing can
    // release the other owners of the screen.
    auto keep = sharedController();
    if (auto window = view()->window())
        kit::ProgressHUD::hideHUDForView(window, true);
    fnd::NotificationCenter::defaultCenter().postNotificationName(kInvitedSuccessNotification);
    // The mask is hidden only when the presenter is a QVLaunchMaskHolder; any other presenter is
    // left untouched.
    if (auto shell = std::dynamic_pointer_cast<QVLaunchMaskHolder>(presentingViewController()))
        shell->hideMaskView(fnd::Value());
    // Inside a stack the banner goes on the stack's view and the screen pops; a screen presented
    // on its own is dismissed instead.
    if (auto navigation = navigationController()) {
        kit::BannerMessage::showNotificationInView(navigation->view(), "完成绑定", std::nullopt, kit::BannerMessage::Type::Success);
        navigation->popViewController(true);
    } else {
        dismissViewController(true);
    }
}

void QVRegisterCodeController::onCancelAction()
{
    view()->endEditing(true);
    dismissViewController(true);
    // The screen is dismissed first, then the user is signed out and sent to the login storyboard.
    QVAccountService::logout();
    QVMainRouter::shareObject()->toLoginRegisterStoryBoard();
}

bool QVRegisterCodeController::shouldReturn(ui::TextField& field)
{
    // Only the code field submits. The model is fetched again here, so a missing model does
    // nothing.
    if (&field == codeTF().get()) {
        if (auto model = viewModel())
            model->validInviteCodeCommand()->execute();
    }
    return true;
}
