/*
 * Builds the sign-up screens, the invite-code screen and the supplier list in code, and registers
 * them as storyboard scenes. Each loader casts the controller to its concrete type and lays out
 * its views with shared helpers: rows, row fields, a main button and a hint. It then hands the
 * views to the controller through the outlet setters, which the controller's own code reads later.
 * Callbacks hold the controller weakly and check its type before calling it.
 */
#include "account/RegisterScenes.h"

#include "account/QVRegisterCodeController.h"
#include "account/QVRegisterMobileController.h"
#include "account/QVRegisterPasswdController.h"
#include "account/QVSupplierListCell.h"
#include "account/QVSupplierListController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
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

constexpr const char* LoginRegister = "LoginRegister";
// Every row and row field shares this height, so rows stack by adding it to the previous row's y.
constexpr double RowHeight = 50;

// A white row across the view with a hairline under it.
std::shared_ptr<QVIBView> row(ui::View& view, double y)
{
    // Takes the full view width at call time; the flexible-width mask keeps the row full width
    // after a resize.
    auto background = QVIBView::create({ 0, y, view.bounds().width(), RowHeight });
    background->setBgColorStyle(0);
    background->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    view.addSubview(background);
    // The half-point line fills the row's last half point, inset 15 from the left and reaching the
    // right edge: 360 wide in a 375-wide view.
    auto line = QVIBView::create({ 15, RowHeight - 0.5, view.bounds().width() - 15, 0.5 });
    line->setBgColorStyle(3);
    line->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    background->addSubview(line);
    return background;
}

std::shared_ptr<QVIBTextField> rowField(ui::View& row, double x, double width, const char* placeholder)
{
    // Spans the row's full 50-point height, starting at the given x.
    auto field = QVIBTextField::create({ x, 0, width, RowHeight });
    field->setFontStyle(4);
    field->setFontColorStyle(6);
    field->setPlaceholder(std::string(placeholder));
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    row.addSubview(field);
    return field;
}

std::shared_ptr<QVIBButton> mainButton(ui::View& view, double y, const char* title)
{
    // The button is 44 high and inset 15 on each side, so it is 345 wide in a 375-wide view.
    auto button = QVIBButton::create({ 15, y, view.bounds().width() - 30, 44 });
    button->setTitle(std::string(title));
    button->setFontStyle(6);
    button->setFontColorNormal(0);
    button->setBackgroundImage(colorToImage(C7()));
    button->setBgHighlightedColorStyle(8);
    button->setBgDisabledColorStyle(7);
    button->setCornerRadius(4);
    button->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    view.addSubview(button);
    return button;
}

std::shared_ptr<QVIBLabel> hint(ui::View& view, double y, const char* text)
{
    auto label = QVIBLabel::create({ 15, y, view.bounds().width() - 30, 20 });
    label->setFontStyle(3);
    label->setFontColorStyle(5);
    label->setText(std::string(text));
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    view.addSubview(label);
    return label;
}

// The mobile-number screen: the country row, the number and the next button.
void loadMobileView(ui::ViewController& controller, ui::View& view)
{
    // A dynamic_cast on a reference throws std::bad_cast when the scene's factory made another
    // type, so each loader depends on being registered with the matching factory.
    auto& screen = dynamic_cast<QVRegisterMobileController&>(controller);
    view.setBackgroundColor(C1());
    const double width = view.bounds().width();

    // The country row sits at y 20, the mobile row right under it at 70, and the next button 30
    // below that at 150 (20 + 2 × 50 + 30).
    auto country = row(view, 20);
    auto caption = QVIBLabel::create({ 15, 0, 90, RowHeight });
    caption->setText("国家/地区");
    caption->setFontStyle(4);
    caption->setFontColorStyle(5);
    country->addSubview(caption);
    auto countryDesc = QVIBLabel::create({ 105, 0, width - 140, RowHeight });
    countryDesc->setFontStyle(4);
    countryDesc->setFontColorStyle(6);
    countryDesc->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    country->addSubview(countryDesc);
    // Its flexible left margin pins the chevron to the right edge while the description widens.
    auto chevron = QVIBLabel::create({ width - 30, 0, 15, RowHeight });
    chevron->setText("›");
    chevron->setFontStyle(7);
    chevron->setFontColorStyle(4);
    chevron->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    country->addSubview(chevron);

    auto mobileRow = row(view, 20 + RowHeight);
    auto mobileCaption = QVIBLabel::create({ 15, 0, 90, RowHeight });
    mobileCaption->setText("手机号");
    mobileCaption->setFontStyle(4);
    mobileCaption->setFontColorStyle(5);
    mobileRow->addSubview(mobileCaption);
    auto mobile = rowField(*mobileRow, 105, width - 120, "请输入手机号");
    mobile->setKeyboardType(ui::KeyboardType::PhonePad);
    mobile->setReturnKeyType(ui::ReturnKeyType::Next);

    auto next = mainButton(view, 20 + 2 * RowHeight + 30, "下一步");

    // Held weakly, so the recognizer attached to the country row does not keep the controller
    // alive.
    std::weak_ptr<ui::ViewController> weak = controller.sharedController();
    auto tap = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto self = std::dynamic_pointer_cast<QVRegisterMobileController>(weak.lock()))
            self->onCountryViewTapped();
    });
    country->addGestureRecognizer(tap);

    // From here the controller reaches these views only through these outlets.
    screen.setCountryView(country);
    screen.setCountryViewTaper(tap);
    screen.setCountryDescLab(countryDesc);
    screen.setMobileTF(mobile);
    screen.setNextBtn(next);
}

// The code-and-password screen: the hint, the code with its countdown and resend button, the
// new password twice and the submit button.
void loadPasswdView(ui::ViewController& controller, ui::View& view)
{
    auto& screen = dynamic_cast<QVRegisterPasswdController&>(controller);
    view.setBackgroundColor(C1());
    const double width = view.bounds().width();

    // Placed with empty text; the label is handed to the controller as tipsLab.
    auto tips = hint(view, 14, "");

    // Row positions: code at 44, password at 104 (44 + 50 + 10), confirmation at 154, and the
    // register button at 234 (44 + 3 × 50 + 40).
    auto codeRow = row(view, 44);
    auto code = rowField(*codeRow, 15, width - 135, "请输入验证码");
    code->setKeyboardType(ui::KeyboardType::NumberPad);
    code->setReturnKeyType(ui::ReturnKeyType::Next);
    // The code field ends at width − 120, so the countdown (from width − 115) and the resend
    // button (from width − 110) lie right of it and overlap each other.
    auto countdown = QVIBLabel::create({ width - 115, 0, 100, RowHeight });
    countdown->setFontStyle(3);
    countdown->setFontColorStyle(5);
    countdown->setTextAlignment(gfx::TextAlignment::Right);
    countdown->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    codeRow->addSubview(countdown);
    auto resend = QVIBButton::create({ width - 110, 10, 95, 30 });
    resend->setTitle(std::string("重新发送"));
    resend->setFontStyle(3);
    resend->setFontColorNormal(7);
    resend->setFontColorDisabled(4);
    resend->setCornerRadius(4);
    resend->layer()->setBorderWidth(0.5);
    resend->layer()->setBorderColor(C7());
    resend->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    codeRow->addSubview(resend);

    auto passwordRow = row(view, 44 + RowHeight + 10);
    auto password = rowField(*passwordRow, 15, width - 30, "请输入6-15位数字或字母密码");
    // Both password fields hide their input; the return keys go Next, then Done on the
    // confirmation.
    password->setSecureTextEntry(true);
    password->setReturnKeyType(ui::ReturnKeyType::Next);
    auto confirmRow = row(view, 44 + 2 * RowHeight + 10);
    auto confirm = rowField(*confirmRow, 15, width - 30, "请再次输入密码");
    confirm->setSecureTextEntry(true);
    confirm->setReturnKeyType(ui::ReturnKeyType::Done);

    auto done = mainButton(view, 44 + 3 * RowHeight + 40, "注册");

    screen.setTipsLab(tips);
    screen.setVerifyCodeTF(code);
    screen.setVerifyCodeCountdownLab(countdown);
    screen.setRefreshBtn(resend);
    screen.setPasswdTF(password);
    screen.setVerifyPasswdTF(confirm);
    screen.setDoneBtn(done);
}

// The invite-code screen: the content hangs from viewTopCons (20 points under the top).
void loadInviteCodeView(ui::ViewController& controller, ui::View& view)
{
    auto& screen = dynamic_cast<QVRegisterCodeController&>(controller);
    controller.setTitle("绑定供应商");
    view.setBackgroundColor(C1());
    const double width = view.bounds().width();

    // This frame is only a start; the constraints below place the content 20 under the superview's
    // top, full width and 200 high.
    auto content = ui::View::create({ 0, 20, width, 200 });
    view.addSubview(content);
    auto constraints = content->makeConstraints([](ui::ConstraintMaker& m) {
        m.top.equalToSuperview().offset(20);
        m.left.equalToSuperview();
        m.right.equalToSuperview();
        m.height.equalTo(200);
    });

    // Inside the 200-high content: the hint at 0, the code row at 30, and the bind button at 110
    // (30 + 50 + 30).
    hint(*content, 0, "请输入供应商提供的邀请码");
    auto codeRow = row(*content, 30);
    auto code = rowField(*codeRow, 15, width - 30, "邀请码");
    code->setReturnKeyType(ui::ReturnKeyType::Done);
    auto next = mainButton(*content, 30 + RowHeight + 30, "绑定");

    // The front of the returned constraints becomes viewTopCons; an empty list hands over nil.
    screen.setViewTopCons(constraints.empty() ? nullptr : constraints.front());
    screen.setCodeTF(code);
    screen.setNextBtn(next);
}

// The supplier list: the table from topConstraint (to the top layout guide) down to the bottom
// layout guide, the empty view over it and the add button.
void loadSupplierListView(ui::ViewController& controller, ui::View& view)
{
    auto& screen = dynamic_cast<QVSupplierListController&>(controller);
    controller.setTitle("我的供应商");
    view.setBackgroundColor(C1());

    // Starts at the full view bounds; the constraints below then replace that frame.
    auto table = ui::TableView::create(view.bounds(), ui::TableViewStyle::Plain);
    table->setBackgroundColor(C1());
    table->setTableFooterView(ui::View::create());
    // Every dequeue of this identifier builds a QVSupplierListCell through this factory, passing
    // the identifier on.
    table->registerClassForCellReuseIdentifier([](const std::string& identifier) {
        return std::static_pointer_cast<ui::TableViewCell>(QVSupplierListCell::create(identifier));
    }, QVSupplierListCell::ReuseIdentifier);
    view.addSubview(table);
    auto constraints = table->makeConstraints([&](ui::ConstraintMaker& m) {
        // This 64-point offset is the one that viewDidLoad resets to 0 through topConstraint.
        m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom).offset(64);
        m.left.equalToSuperview();
        m.right.equalToSuperview();
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
    });

    // Matches the table's edges, ignores touches so they reach the table beneath, and stays hidden
    // until the list signal shows it.
    auto empty = ui::View::create(view.bounds());
    empty->setBackgroundColor(gfx::Color::clear());
    empty->setUserInteractionEnabled(false);
    empty->setHidden(true);
    view.addSubview(empty);
    empty->makeConstraints([table](ui::ConstraintMaker& m) { m.edges.equalTo(table); });

    std::weak_ptr<ui::ViewController> weak = controller.sharedController();
    // The add button holds the controller weakly and checks its type before calling
    // addSupplierAction.
    controller.navigationItem()->setRightBarButtonItem(ui::BarButtonItem::create("添加", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<QVSupplierListController>(weak.lock()))
            self->addSupplierAction();
    }));

    screen.setTableView(table);
    screen.setEmptyView(empty);
    // An empty constraint list hands over nil, and viewDidLoad then skips the offset reset.
    screen.setTopConstraint(constraints.empty() ? nullptr : constraints.front());
}

}

void registerRegisterScenes()
{
    using ui::Storyboard;
    // Each scene pairs a factory with a loader; the loader's cast must match the type that factory
    // makes.
    Storyboard::registerScene(LoginRegister, "QVRegisterMobileController", [] { return QVRegisterMobileController::create(); }, loadMobileView);
    Storyboard::registerScene(LoginRegister, "QVRegisterPasswdController", [] { return QVRegisterPasswdController::create(); }, loadPasswdView);
    Storyboard::registerScene(LoginRegister, "QVRegisterCodeController", [] { return QVRegisterCodeController::create(); }, loadInviteCodeView);
    // The sign-up flow, presented by the login screen's register button.
    Storyboard::registerScene(LoginRegister, "QVRegisterNavigationController", [] {
        // The navigation scene has no loader: it wraps the mobile-number scene, made through the
        // router, as its root, and turns off the bar's translucency.
        auto navigation = ui::NavigationController::create(QVMainRouter::initVCWithIdentifier("QVRegisterMobileController", LoginRegister));
        navigation->navigationBar()->setTranslucent(false);
        return std::static_pointer_cast<ui::ViewController>(navigation);
    });
    // The login screen's segue to the mobile screen is presented modally through the navigation
    // scene, so sign-up runs in its own stack.
    Storyboard::registerSegue(LoginRegister, "QVLoginController", "QVRegisterMobileController", ui::StoryboardSegue::Kind::Modal,
        "QVRegisterNavigationController");
    // Registered under "UserCenter", while addSupplierAction still looks up the invite-code screen
    // under LoginRegister.
    Storyboard::registerScene("UserCenter", "QVSupplierListController", [] { return QVSupplierListController::create(); }, loadSupplierListView);
}
