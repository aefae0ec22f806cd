/*
 * Lays out the four "UserCenter" screens of the me tab in code and registers each loader with its
 * controller factory. Every loader casts the controller to its concrete type and builds views from
 * the bounds it has at load time. It adds constraints where a control must follow the layout
 * guides, and finishes by passing views and constraints to the controller's setters. The me page
 * is a fixed list of prebuilt cells handed over as a vector. The settings and address screens pin
 * their bottom controls to the bottom layout guide instead of the view's edge.
 */
#include "account/MePageScenes.h"

#include "account/QVAddressEditController.h"
#include "account/QVAddressManagerController.h"
#include "account/QVSelfController.h"
#include "account/QVSettingController.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Storyboard.h"
#include "ui/QVIBButton.h"
#include "ui/QVIBLabel.h"
#include "ui/QVIBTextField.h"
#include "ui/QVIBView.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIColor+Utils.h"
#include "ui/UIFont+TRBK.h"

namespace {

// Storyboard name for every scene this file registers.
constexpr const char* UserCenter = "UserCenter";

// A wide red button with white text, as the forms' main actions look.
std::shared_ptr<QVIBButton> mainButton(const gfx::Rect& frame, const char* title)
{
    auto button = QVIBButton::create(frame);
    button->setTitle(std::string(title));
    button->setFontStyle(6);
    button->setFontColorNormal(0);
    button->setBackgroundImage(colorToImage(C7()));
    button->setBgHighlightedColorStyle(8);
    button->setBgDisabledColorStyle(7);
    return button;
}

// Font and colour are style indexes passed straight to QVIBLabel; alignment is left unset here.
std::shared_ptr<QVIBLabel> label(const gfx::Rect& frame, const std::string& text, int font, int colour)
{
    auto l = QVIBLabel::create(frame);
    l->setText(text);
    l->setFontStyle(font);
    l->setFontColorStyle(colour);
    return l;
}

// The me page

std::shared_ptr<ui::TableViewCell> staticCell(double height, bool spacer = false)
{
    auto cell = ui::TableViewCell::create();
    cell->setFrame({ 0, 0, 375, height });
    cell->setClipsToBounds(true);
    cell->setBackgroundColor(spacer ? C1() : C0());
    if (spacer)
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

// A row with a title on the left, an optional value at the end and a disclosure indicator.
std::shared_ptr<ui::TableViewCell> titleCell(const std::string& title, const std::string& value = {}, int valueColour = 5)
{
    auto cell = staticCell(44);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    auto& content = cell->contentView();
    content->addSubview(label({ 15, 0, 160, 44 }, title, 4, 6));
    if (!value.empty()) {
        // Ends clear of the disclosure indicator.
        auto detail = label({ 130, 0, 200, 44 }, value, 3, valueColour);
        detail->setTextAlignment(gfx::TextAlignment::Right);
        content->addSubview(detail);
    }
    // The half-point line is added to the cell itself rather than its content view, at y 43.5 of
    // the 44-point row. The flexible top margin keeps it at the row's bottom if the height
    // changes.
    auto line = QVIBView::create({ 15, 43.5, 360, 0.5 });
    line->setBgColorStyle(4);
    line->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    cell->addSubview(line);
    return cell;
}

// A plain text button with no background; only the title colour changes when highlighted.
std::shared_ptr<QVIBButton> shortcutButton(const gfx::Rect& frame, const char* title)
{
    auto button = QVIBButton::create(frame);
    button->setTitle(std::string(title));
    button->setFontStyle(3);
    button->setFontColorNormal(6);
    button->setFontColorHighlighted(7);
    return button;
}

void loadSelfView(ui::ViewController& controller, ui::View& view)
{
    auto& me = dynamic_cast<QVSelfController&>(controller);
    view.setBackgroundColor(C1());
    view.setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    const auto bounds = view.bounds();
    // The table fills the view and shows the prebuilt cells. Its separators are turned off because
    // titleCell and the figures cell draw their own lines.
    auto table = ui::TableView::create(bounds);
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->setBackgroundColor(C1());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view.addSubview(table);

    std::vector<std::shared_ptr<ui::TableViewCell>> cells;
    // A 90-point header row with a 56-point avatar circle (radius 28 is half the side). Placing it
    // at y 17 centres it, since (90 - 56) / 2 = 17. The initial label shares the avatar's frame so
    // it sits centred on it.
    auto user = staticCell(90);
    user->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    auto avatar = QVIBView::create({ 15, 17, 56, 56 });
    avatar->setBgColorStyle(7);
    avatar->setCornerRadius(28);
    user->contentView()->addSubview(avatar);
    auto initial = label({ 15, 17, 56, 56 }, "店", 7, 0);
    initial->setTextAlignment(gfx::TextAlignment::Center);
    user->contentView()->addSubview(initial);
    // Starts empty; the controller receives it through setShopNameLabel.
    auto name = label({ 85, 22, 240, 26 }, "", 7, 6);
    user->contentView()->addSubview(name);
    user->contentView()->addSubview(label({ 85, 50, 240, 20 }, "门店信息与设置", 2, 5));
    cells.push_back(user);

    auto figures = staticCell(80);
    figures->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Two 187-point halves with a half-point divider at x 187; the second half starts at 188, so
    // 187 + 1 + 187 = 375.
    auto money = QVInfoView::create({ 0, 0, 187, 80 });
    auto coupon = QVInfoView::create({ 188, 0, 187, 80 });
    figures->contentView()->addSubview(money);
    figures->contentView()->addSubview(coupon);
    auto divider = QVIBView::create({ 187, 15, 0.5, 50 });
    divider->setBgColorStyle(4);
    figures->contentView()->addSubview(divider);
    auto figuresLine = QVIBView::create({ 0, 79.5, 375, 0.5 });
    figuresLine->setBgColorStyle(4);
    figures->addSubview(figuresLine);
    cells.push_back(figures);
    // A 15-point gap between groups; the last spacer before the update row is 10 points.
    cells.push_back(staticCell(15, true));

    cells.push_back(titleCell("我的订单", "查看全部订单"));
    auto shortcuts = staticCell(59);
    shortcuts->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto waitCheck = shortcutButton({ 0, 0, 125, 59 }, "待审核");
    auto waitReceive = shortcutButton({ 125, 0, 125, 59 }, "待收货");
    auto complete = shortcutButton({ 250, 0, 125, 59 }, "已完成");
    // The brace list copies the three pointers; the local variables still hold them for the
    // setters below.
    for (auto& button : { waitCheck, waitReceive, complete })
        shortcuts->contentView()->addSubview(button);
    cells.push_back(shortcuts);
    cells.push_back(staticCell(15, true));

    cells.push_back(titleCell("我的供应商"));
    cells.push_back(titleCell("常购商品"));
    cells.push_back(staticCell(15, true));
    cells.push_back(titleCell("客服热线", "400-555-0199"));
    cells.push_back(staticCell(10, true));
    // The only row whose value uses colour style 7 instead of the default 5.
    cells.push_back(titleCell("发现新版本", "立即更新", 7));

    me.setTableView(table);
    // The vector is moved in, so the controller holds the list, in the order the rows were pushed
    // above.
    me.setStaticCells(std::move(cells));
    me.setShopNameLabel(name);
    me.setMoneyView(money);
    me.setCouponView(coupon);
    me.setWaitForCheckBtn(waitCheck);
    me.setWaitForReciveBtn(waitReceive);
    me.setCompleteBtn(complete);
}

// The settings page

void loadSettingView(ui::ViewController& controller, ui::View& view)
{
    auto& settings = dynamic_cast<QVSettingController&>(controller);
    view.setBackgroundColor(C1());
    view.setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    const auto bounds = view.bounds();
    // The version at the foot of the screen (above a tab bar), the logout button above it.
    auto version = label({ 0, bounds.height() - 40, bounds.width(), 20 }, "", 2, 5);
    version->setTextAlignment(gfx::TextAlignment::Center);
    view.addSubview(version);
    // The initial frame only serves until these constraints apply. They keep the label full width
    // and 20 points above the bottom layout guide.
    version->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top).offset(-20);
        m.height.equalTo(20);
    });
    // The button is pinned 16 points above the version label. Its initial frame matches that: it
    // ends at height - 56, and the label starts at height - 40.
    auto quit = mainButton({ 15, bounds.height() - 100, bounds.width() - 30, 44 }, "退出登录");
    quit->setCornerRadius(4);
    view.addSubview(quit);
    quit->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview().inset(15);
        m.bottom.equalTo(version, ui::LayoutAttribute::Top).offset(-16);
        m.height.equalTo(44);
    });

    // Scrolling is off, so the table shows only the rows that fit between the top guide and the
    // logout button.
    auto table = ui::TableView::create({ 0, 0, bounds.width(), bounds.height() - 120 });
    table->setBackgroundColor(C1());
    table->setScrollEnabled(false);
    table->setTableFooterView(ui::View::create());
    view.addSubview(table);
    // The table runs from the top layout guide to the logout button; both spacings start
    // non-zero and the screen closes them as it loads.
    std::shared_ptr<ui::Constraint> top;
    std::shared_ptr<ui::Constraint> bottom;
    table->makeConstraints([&](ui::ConstraintMaker& m) {
        // constraint() returns the Constraint objects so the controller can change their constants
        // later through setTableTopCons and setTableBottomCons.
        top = m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom).offset(64).constraint();
        bottom = m.bottom.equalTo(quit, ui::LayoutAttribute::Top).offset(-20).constraint();
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
    });

    settings.setSettingTableView(table);
    settings.setQuitBtn(quit);
    settings.setVersionLabel(version);
    settings.setTableTopCons(top);
    settings.setTableBottomCons(bottom);
}

// The address list and form

void loadAddressManagerView(ui::ViewController& controller, ui::View& view)
{
    auto& list = dynamic_cast<QVAddressManagerController&>(controller);
    view.setBackgroundColor(C1());
    view.setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // The list between the bars over the add button, which stands on the bottom layout guide.
    const auto bounds = view.bounds();
    auto table = ui::TableView::create({ 0, 0, bounds.width(), bounds.height() - 50 });
    table->setBackgroundColor(C1());
    table->setTableFooterView(ui::View::create());
    view.addSubview(table);
    // Full width, 50 high, with square corners. Its initial frame is the position the constraints
    // give when the bottom guide is at the view's edge.
    auto add = mainButton({ 0, bounds.height() - 50, bounds.width(), 50 }, "新增收货地址");
    view.addSubview(add);
    add->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
        m.height.equalTo(50);
    });
    // Constrained after the add button, because its bottom edge refers to that button.
    table->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom);
        m.bottom.equalTo(add, ui::LayoutAttribute::Top);
    });
    // Added last, so it lies over the table and the add button between both guides. It starts
    // hidden until the controller shows it.
    auto reload = ui::View::create(bounds);
    reload->setBackgroundColor(C1());
    reload->setHidden(true);
    view.addSubview(reload);
    reload->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom);
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
    });

    list.setAddressTableView(table);
    list.setAddAddressBtn(add);
    list.setReloadView(reload);
    // The bar button item is only created here and passed through setBarBtn; no navigation item is
    // set in this loader.
    list.setBarBtn(ui::BarButtonItem::create("编辑"));
}

// One labelled row of the address form: an 80-point title at x 15, the field from x 95 to 15
// points short of the right edge, and a half-point line at y + 44. The caller places rows 45
// apart, so each line lies just above the next row.
std::shared_ptr<QVIBTextField> formField(ui::View& panel, double y, const char* title, const char* placeholder)
{
    const double width = panel.bounds().width();
    panel.addSubview(label({ 15, y, 80, 44 }, title, 4, 6));
    auto field = QVIBTextField::create({ 95, y, width - 110, 44 });
    field->setFontStyle(4);
    field->setFontColorStyle(6);
    field->setPlaceholder(std::string(placeholder));
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    panel.addSubview(field);
    auto line = QVIBView::create({ 15, y + 44, width - 15, 0.5 });
    line->setBgColorStyle(4);
    line->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    panel.addSubview(line);
    return field;
}

void loadAddressEditView(ui::ViewController& controller, ui::View& view)
{
    auto& form = dynamic_cast<QVAddressEditController&>(controller);
    view.setBackgroundColor(C1());
    view.setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // The form 15 points below the top layout guide, the buttons under it.
    const double width = view.bounds().width();
    // 190 points tall: rows at 0 and 45, then the address row from 90, whose text view runs from y
    // 97 to 183, leaving 7 points below.
    auto panel = ui::View::create({ 0, 15, width, 190 });
    panel->setBackgroundColor(C0());
    view.addSubview(panel);
    panel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom).offset(15);
        m.height.equalTo(190);
    });
    auto contacts = formField(*panel, 0, "联系人", "请输入联系人姓名");
    auto tel = formField(*panel, 45, "联系电话", "请输入联系电话");
    tel->setKeyboardType(ui::KeyboardType::PhonePad);
    panel->addSubview(label({ 15, 90, 80, 44 }, "收货地址", 4, 6));
    auto address = PlaceHolderTextView::create({ 91, 97, width - 106, 86 });
    address->setFont(F4());
    address->setTextColor(C6());
    address->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    panel->addSubview(address);

    // Pinned 30 points under the panel; the initial y of 235 is 15 + 190 + 30.
    auto save = mainButton({ 15, 235, width - 30, 44 }, "保存");
    save->setCornerRadius(4);
    view.addSubview(save);
    save->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview().inset(15);
        m.top.equalTo(panel, ui::LayoutAttribute::Bottom).offset(30);
        m.height.equalTo(44);
    });

    // Laid out with separately created Constraint objects. The spacing and height constraints are
    // kept and passed to the controller, whose viewDidLoad sets both to 0 in add mode.
    auto del = QVIBButton::create({ 15, 294, width - 30, 44 });
    del->setTitle(std::string("删除地址"));
    del->setFontStyle(6);
    del->setFontColorNormal(7);
    del->setBgColorStyle(0);
    del->setCornerRadius(4);
    del->setBorderWidth(0.5);
    del->setBorderColorStyle(7);
    del->setClipsToBounds(true);
    view.addSubview(del);
    auto spacing = ui::Constraint::create(del, ui::LayoutAttribute::Top, save, ui::LayoutAttribute::Bottom, 1, 15);
    auto height = ui::Constraint::create(del, ui::LayoutAttribute::Height, nullptr, ui::LayoutAttribute::NotAnAttribute, 1, 44);
    auto left = ui::Constraint::create(del, ui::LayoutAttribute::Left, nullptr, ui::LayoutAttribute::NotAnAttribute, 1, 15);
    // The width is a constant taken from the width at load (width - 30), not tied to the
    // superview.
    auto delWidth = ui::Constraint::create(del, ui::LayoutAttribute::Width, nullptr, ui::LayoutAttribute::NotAnAttribute, 1, width - 30);
    for (auto& c : { spacing, height, left, delWidth })
        c->activate();

    form.setContactsTextField(contacts);
    form.setTelTextField(tel);
    form.setAddressTextView(address);
    form.setSaveBtn(save);
    form.setDelBtn(del);
    // topHeight is the 15-point gap between the save and delete buttons; deleteBtnHeight is the
    // 44-point height.
    form.setTopHeight(spacing);
    form.setDeleteBtnHeight(height);
}

}

// Each scene is registered under its controller's class name, pairing the factory with the loader
// that builds its views.
void registerMePageScenes()
{
    using ui::Storyboard;
    Storyboard::registerScene(UserCenter, "QVSelfController", [] { return QVSelfController::create(); }, loadSelfView);
    Storyboard::registerScene(UserCenter, "QVSettingController", [] { return QVSettingController::create(); }, loadSettingView);
    Storyboard::registerScene(UserCenter, "QVAddressManagerController", [] { return QVAddressManagerController::create(); },
        loadAddressManagerView);
    Storyboard::registerScene(UserCenter, "QVAddressEditController", [] { return QVAddressEditController::create(); },
        loadAddressEditView);
}
