/*
 * Builds the login screen in code and registers it, with the navigation scene that wraps it, on
 * the "LoginRegister" storyboard, then sets up the "UserCenter" navigation scene and calls the
 * register, me-page and shop registration functions. Each scene pairs a factory closure with an
 * optional loader that lays out views and hands them to the controller through its setters. The
 * navigation factories look up their root scene by identifier through QVMainRouter, and because
 * they are closures that lookup happens when the storyboard builds the scene, not during
 * registration. Finally, three classes are entered in the shared class registry.
 */
#include "account/AccountScenes.h"

#include "account/MePageScenes.h"
#include "account/QVLoginController.h"
#include "account/QVRegisterMobileController.h"
#include "account/QVRegisterPasswdController.h"
#include "account/QVRegisterViewModel.h"
#include "account/QVShopEditInfoController.h"
#include "account/QVShopInfoController.h"
#include "account/RegisterScenes.h"
#include "account/ShopScenes.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/QVIBButton.h"
#include "ui/QVIBLabel.h"
#include "ui/QVIBTextField.h"
#include "ui/QVIBView.h"
#include "ui/QVMainRouter.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIColor+Utils.h"

namespace {

// Storyboard name used for the login navigation scene, its initial-scene entry and the login
// controller scene. The root lookup in the navigation factory uses the same constant.
constexpr const char* LoginRegister = "LoginRegister";

// Adds a 44-point text field inset 30 points on each side at height y, with a 1-point line
// directly under it at y + 44; both stretch with the view's width. Only the field is returned, so
// the line is held by the view alone. For example, a 375-wide view gives a field 315 wide starting
// at x 30.
std::shared_ptr<QVIBTextField> field(ui::View& view, double y, const char* placeholder)
{
    auto text = QVIBTextField::create({ 30, y, view.bounds().width() - 60, 44 });
    text->setFontStyle(5);
    text->setFontColorStyle(6);
    text->setPlaceholder(std::string(placeholder));
    text->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    text->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    view.addSubview(text);
    auto line = QVIBView::create({ 30, y + 44, view.bounds().width() - 60, 1 });
    line->setBgColorStyle(3);
    line->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    view.addSubview(line);
    return text;
}

// The login screen's interface: brand, the two fields, the login button, and the find-password
// and register buttons under it.
void loadLoginView(ui::ViewController& controller, ui::View& view)
{
    // A reference dynamic_cast throws std::bad_cast if the scene's factory made any other
    // controller, so this loader only works with QVLoginController.
    auto& login = dynamic_cast<QVLoginController&>(controller);
    view.setBackgroundColor(gfx::Color::white());
    // The width is read once, so the frames come from the bounds at load time. Only the fields and
    // their lines carry flexible-width masks; the labels and buttons keep their initial frames.
    const double width = view.bounds().width();

    auto brand = QVIBLabel::create({ 30, 70, width - 60, 44 });
    brand->setText("Cratemill");
    brand->setFontStyle(9);
    brand->setFontColorStyle(7);
    brand->setTextAlignment(gfx::TextAlignment::Center);
    view.addSubview(brand);
    auto slogan = QVIBLabel::create({ 30, 118, width - 60, 22 });
    slogan->setText("门店订货，一站搞定");
    slogan->setFontStyle(3);
    slogan->setFontColorStyle(5);
    slogan->setTextAlignment(gfx::TextAlignment::Center);
    view.addSubview(slogan);

    // The fields sit at y 180 and 234. Each takes 44 points plus its 1-point line, leaving a
    // 9-point gap (180 + 45 = 225, next field at 234).
    auto account = field(view, 180, "请输入手机号");
    account->setKeyboardType(ui::KeyboardType::PhonePad);
    account->setReturnKeyType(ui::ReturnKeyType::Next);
    auto password = field(view, 234, "请输入密码");
    password->setSecureTextEntry(true);
    password->setReturnKeyType(ui::ReturnKeyType::Go);

    // The login button starts 31 points under the password line (234 + 45 = 279, button at 310).
    // No target is added to it in this loader.
    auto loginButton = QVIBButton::create({ 30, 310, width - 60, 44 });
    loginButton->setTitle(std::string("登录"));
    loginButton->setFontStyle(6);
    loginButton->setFontColorNormal(0);
    loginButton->setBackgroundImage(colorToImage(C7()));
    loginButton->setBgHighlightedColorStyle(8);
    loginButton->setBgDisabledColorStyle(7);
    loginButton->setCornerRadius(4);
    view.addSubview(loginButton);

    auto registerButton = QVIBButton::create({ 30, 366, 120, 30 });
    registerButton->setTitle(std::string("注册新账号"));
    registerButton->setFontStyle(3);
    registerButton->setFontColorNormal(7);
    registerButton->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
    view.addSubview(registerButton);
    // Mirrors the register button: x = width - 150 makes the 120-point frame end 30 points from
    // the right edge, for example 225 to 345 in a 375-wide view.
    auto smsButton = QVIBButton::create({ width - 150, 366, 120, 30 });
    smsButton->setTitle(std::string("忘记密码？"));
    smsButton->setFontStyle(3);
    smsButton->setFontColorNormal(5);
    smsButton->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Right);
    view.addSubview(smsButton);

    login.setAccountTF(account);
    login.setPasswdTF(password);
    login.setLoginBtn(loginButton);
    login.setSmsBtn(smsButton);
    login.setRegisterBtn(registerButton);

    // The targets and the tap closure capture only a weak reference, so the controls the
    // controller holds do not keep it alive. Each callback does nothing once the controller is
    // gone.
    std::weak_ptr<ui::ViewController> weak = controller.sharedController();
    // onFindPasswdAction belongs to QVLoginController, so the locked pointer is downcast. The
    // register button below only needs the base class's performSegueWithIdentifier.
    smsButton->addTarget(weak, [weak](ui::Control&) {
        if (auto self = std::dynamic_pointer_cast<QVLoginController>(weak.lock()))
            self->onFindPasswdAction();
    }, ui::ControlEventTouchUpInside);
    registerButton->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->performSegueWithIdentifier("QVRegisterMobileController");
    }, ui::ControlEventTouchUpInside);
    auto tap = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto self = std::dynamic_pointer_cast<QVLoginController>(weak.lock()))
            self->onBackgroundTap();
    });
    // Not cancelling touches lets taps on the fields and buttons still reach them while the
    // background tap also reaches onBackgroundTap.
    tap->setCancelsTouchesInView(false);
    view.addGestureRecognizer(tap);
}

}

// In each storyboard, setInitialScene follows the registerScene of the same identifier. It names
// the navigation wrapper, not the inner controller, as the entry.
void registerAccountScenes()
{
    using ui::Storyboard;
    Storyboard::registerScene(LoginRegister, "QVLoginNavigationController", [] {
        auto login = QVMainRouter::initVCWithIdentifier("QVLoginController", LoginRegister);
        auto navigation = ui::NavigationController::create(login);
        // Makes the login flow's navigation bar opaque. The UserCenter wrapper below leaves its
        // bar unchanged.
        navigation->navigationBar()->setTranslucent(false);
        // The factory must return the base ViewController pointer, hence the upcast of the
        // NavigationController.
        return std::static_pointer_cast<ui::ViewController>(navigation);
    });
    Storyboard::setInitialScene(LoginRegister, "QVLoginNavigationController");
    Storyboard::registerScene(LoginRegister, "QVLoginController", [] { return QVLoginController::create(); }, loadLoginView);
    registerRegisterScenes();

    Storyboard::registerScene("UserCenter", "QVSelfNavigationController", [] {
        auto navigation = ui::NavigationController::create(QVMainRouter::initVCWithIdentifier("QVSelfController", "UserCenter"));
        return std::static_pointer_cast<ui::ViewController>(navigation);
    });
    Storyboard::setInitialScene("UserCenter", "QVSelfNavigationController");
    registerMePageScenes();
    registerShopScenes();

    // These three types are registered by class rather than as storyboard scenes.
    // QVShopEditInfoController is the only controller entered this way here.
    auto& classes = fnd::ClassRegistry::shared();
    classes.registerClass<QVLoginViewModel>();
    classes.registerClass<QVRegisterViewModel>();
    classes.registerClass<QVShopEditInfoController>();
}
