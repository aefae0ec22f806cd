/*
 * Builds the views of the balance page and of the cash-out form in code, then hands them to their
 * controllers through setters. registerFinanceScenes ties each builder to its controller's
 * identifier in the "UserCenter" storyboard. Each builder casts the controller to its concrete
 * class and lays out the views with constraints against the layout guides. The setters run only
 * after the views are added to the hierarchy.
 */
#include "orders/FinanceScenes.h"

#include "orders/QVBalanceApplyController.h"
#include "orders/QVBalanceController.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Storyboard.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"
#include "ui/UIColor+Utils.h"

namespace {

// One style for the bottom buttons of both pages, with its own background for the disabled state,
// so disabling the button changes its look without restyling it.
std::shared_ptr<ui::Button> bottomButton(const char* title)
{
    auto button = ui::Button::create();
    button->setTitle(std::string(title));
    button->titleLabel()->setFont(F6());
    button->setTitleColor(C0());
    button->setBackgroundImage(colorToImage(C7()));
    button->setBackgroundImage(colorToImage(C4()), ui::ControlStateDisabled);
    return button;
}

// The balance page: a red panel with the balance below the navigation bar, the day-book below it
// and the cash-out button at the bottom.
void loadBalanceView(ui::ViewController& controller, ui::View& view)
{
    // A reference dynamic_cast throws std::bad_cast for any other controller class, so this loader
    // fits only QVBalanceController.
    auto& balance = dynamic_cast<QVBalanceController&>(controller);
    view.setBackgroundColor(C2());

    auto panel = ui::View::create();
    panel->setBackgroundColor(C7());
    view.addSubview(panel);
    panel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom);
        // The panel has a fixed height; the table below takes whatever space is left between the
        // panel and the button.
        m.height.equalTo(110);
    });
    auto label = ui::Label::create();
    label->setFont(F9());
    label->setTextColor(C0());
    label->setTextAlignment(gfx::TextAlignment::Center);
    panel->addSubview(label);
    label->makeConstraints([](ui::ConstraintMaker& m) {
        // The right offset is negative because it moves the right edge inwards by 15.
        m.left.equalToSuperview().offset(15);
        m.right.equalToSuperview().offset(-15);
        m.centerY.equalToSuperview();
        m.height.equalTo(44);
    });

    auto button = bottomButton("提现");
    view.addSubview(button);
    button->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        // Pinned to the top of the bottom layout guide, so the 49-point button sits above any
        // bottom bar rather than under it.
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
        m.height.equalTo(49);
    });

    // The starting frame is the view's bounds; the constraints below then hold the table between
    // the panel's bottom and the button's top.
    auto table = ui::TableView::create(view.bounds());
    table->setBackgroundColor(C2());
    table->setTableFooterView(ui::View::create());
    view.addSubview(table);
    table->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(panel, ui::LayoutAttribute::Bottom);
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(button, ui::LayoutAttribute::Top);
    });

    balance.setBalanceLabel(label);
    balance.setApplyBtn(button);
    balance.setBalanceTable(table);
}

// A white row of 50 points, y points below the top layout guide, holding a text field.
std::shared_ptr<ui::TextField> formField(ui::ViewController& controller, ui::View& view, double y, const char* placeholder,
    ui::KeyboardType keyboard)
{
    auto row = ui::View::create();
    row->setBackgroundColor(C0());
    view.addSubview(row);
    row->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        // Each row is placed by its offset from the top guide, not chained to the row above. A
        // 50-point row at 54 ends at 104, leaving a 1-point line before the row at 105.
        m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom).offset(y);
        m.height.equalTo(50);
    });
    auto field = ui::TextField::create();
    field->setFont(F4());
    field->setTextColor(C6());
    // A null placeholder leaves the field without one, which is how the amount field is built.
    if (placeholder)
        field->setPlaceholder(std::string(placeholder));
    field->setKeyboardType(keyboard);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    row->addSubview(field);
    field->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.right.equalToSuperview().offset(-15);
        m.top.equalToSuperview();
        m.bottom.equalToSuperview();
    });
    return field;
}

// The cash-out form, below the navigation bar: the channel tags, the amount and the account, and
// the submit button.
void loadBalanceApplyView(ui::ViewController& controller, ui::View& view)
{
    auto& apply = dynamic_cast<QVBalanceApplyController&>(controller);
    view.setBackgroundColor(C2());

    auto tags = QVSegmentTag::create();
    tags->setBackgroundColor(C0());
    view.addSubview(tags);
    tags->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom);
        m.height.equalTo(44);
    });
    // The tags fill 0 to 44 below the guide, so the amount row at 54 leaves a 10-point gap above
    // it.
    auto money = formField(controller, view, 54, nullptr, ui::KeyboardType::DecimalPad);
    auto account = formField(controller, view, 105, QVBalanceApplyController::WeChat.placeholder, ui::KeyboardType::Default);

    auto button = bottomButton("提交");
    // The corner radius needs clipping, or the background image would paint past the rounded
    // corners.
    button->layer()->setCornerRadius(4);
    button->setClipsToBounds(true);
    view.addSubview(button);
    button->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.right.equalToSuperview().offset(-15);
        // The account row ends at 155, so an offset of 185 leaves 30 points above the button.
        m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom).offset(185);
        m.height.equalTo(44);
    });

    apply.setSegmentTag(tags);
    apply.setMoneyField(money);
    apply.setApplyChannelField(account);
    apply.setApplyBtn(button);
}

}

void registerFinanceScenes()
{
    using ui::Storyboard;
    // Each scene is keyed by storyboard name and controller identifier, with a factory that makes
    // the controller and the loader that builds its views.
    Storyboard::registerScene("UserCenter", "QVBalanceController", [] { return QVBalanceController::create(); }, loadBalanceView);
    Storyboard::registerScene("UserCenter", "QVBalanceApplyController", [] { return QVBalanceApplyController::create(); },
        loadBalanceApplyView);
}
