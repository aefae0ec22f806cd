/*
 * Builds the cart storyboard's screens in code and registers them as scenes. Each load function
 * receives the controller the storyboard made, casts it to its concrete class, adds and constrains
 * the subviews in the root view, registers the table's cell prototypes, and passes the views and
 * the table's top constraint back through the controller's setters. A view is always added to the
 * hierarchy before constraints that name it are made, so the order of the steps in each function
 * matters. registerCartScenes pairs each scene identifier of "ShopCar" with a factory and, where
 * the screen has a layout, its load function.
 */
#include "cart/CartScenes.h"

#include "cart/QVShopCarActivityDetailController.h"
#include "cart/QVShopCarActivityCell.h"
#include "cart/QVShopCarController.h"
#include "cart/QVShopCarProductCell.h"
#include "orders/MakeOrderScenes.h"
#include "cart/QVSelectGiftCell.h"
#include "cart/QVSelectGiftsController.h"
#include "cart/QVShopCarFreeGoodCell.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "ui/ProgressSpinner.h"
#include "ui/QVMainRouter.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIColor+Utils.h"
#include "ui/UIFont+TRBK.h"

namespace {

// The activity detail screen: a table of 100-point gift rows filling the view between the bars
// (its top constraint to the top layout guide); the gift row is the table's prototype.
void loadActivityDetailView(ui::ViewController& controller, ui::View& view)
{
    // Casting a reference throws std::bad_cast if this loader is paired with another controller
    // class, so a wrong registration fails here at once.
    auto& detail = dynamic_cast<QVShopCarActivityDetailController&>(controller);
    view.setBackgroundColor(C2());
    auto table = ui::TableView::create(view.bounds());
    table->setBackgroundColor(C2());
    table->setTableFooterView(ui::View::create());
    view.addSubview(table);
    // Set inside the constraint block, which captures it by reference, and then handed to the
    // controller as its only handle on the table's top constraint.
    std::shared_ptr<ui::Constraint> top;
    table->makeConstraints([&](ui::ConstraintMaker& m) {
        top = m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom).constraint();
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
    });
    // The table builds a free-good cell through this factory whenever that class name is dequeued,
    // so the same string must be used when dequeuing.
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVShopCarFreeGoodCell::create(identifier); },
        std::string(QVShopCarFreeGoodCell::staticClassName()));
    detail.setMakeOrderTableView(table);
    detail.setTopConstraint(top);
}

// A select-all switch of a bottom panel: the round mark and "全选".
std::shared_ptr<ui::Button> selectAllButton()
{
    auto button = ui::Button::create();
    button->setImage(gfx::Image::named("unselected"));
    // The round mark switches with the selected state; nothing here toggles it, so the controller
    // must set selected itself.
    button->setImage(gfx::Image::named("selected"), ui::ControlStateSelected);
    button->setTitle(std::string("全选"));
    button->setTitleColor(C6());
    button->titleLabel()->setFont(F3());
    // The 6-point left inset keeps the title from touching the mark.
    button->setTitleEdgeInsets({ 0, 6, 0, 0 });
    return button;
}

// The right-hand action of a bottom panel: a white title on a C7 fill, with a C4 fill while
// disabled, so disabling the button is enough to grey it out.
std::shared_ptr<ui::Button> panelActionButton(const char* title)
{
    auto button = ui::Button::create();
    button->setTitle(std::string(title));
    button->titleLabel()->setFont(F4());
    button->setTitleColor(C0());
    // The fills are images made from colours, because background images can be set for each state.
    button->setBackgroundImage(colorToImage(C7()));
    button->setBackgroundImage(colorToImage(C4()), ui::ControlStateDisabled);
    return button;
}

// A 49-point white panel along the bottom, above the tab bar, with a select-all switch at its
// left and the action button at its right.
std::shared_ptr<ui::View> bottomPanel(ui::ViewController& controller, ui::View& view, const std::shared_ptr<ui::Button>& selectAll,
    const std::shared_ptr<ui::Button>& action)
{
    auto panel = ui::View::create();
    panel->setBackgroundColor(C0());
    // The panel must be in the view before its constraints refer to the view's bottom layout
    // guide.
    view.addSubview(panel);
    panel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
        m.height.equalTo(49);
    });
    auto line = ui::View::create();
    // A half-point C3 line along the panel's top edge divides it from the content above.
    line->setBackgroundColor(C3());
    panel->addSubview(line);
    line->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Top }).equalToSuperview();
        m.height.equalTo(0.5);
    });
    panel->addSubview(selectAll);
    selectAll->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(5);
        m.centerY.equalToSuperview();
        m.size.equalTo(gfx::Size { 80, 44 });
    });
    panel->addSubview(action);
    // The action fills the whole height of the panel at its right edge, 110 points wide.
    action->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Top, ui::LayoutAttribute::Right, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.width.equalTo(110);
    });
    return panel;
}

// The cart: the table from the navigation bar down to the bottom panels (the delete panel lies
// over the pay panel), which stand on the tab bar; the empty and reload notices over the table,
// the spinner in the middle and "编辑" on the bar.
void loadShopCarView(ui::ViewController& controller, ui::View& view)
{
    auto& cart = dynamic_cast<QVShopCarController&>(controller);
    view.setBackgroundColor(C2());

    // The pay panel is built first, so the delete panel, added later in the same place, lies over
    // it.
    auto selectToPay = selectAllButton();
    auto pay = panelActionButton("去结算");
    auto payPanel = bottomPanel(controller, view, selectToPay, pay);
    auto total = ui::Label::create();
    total->setFont(F4());
    total->setTextColor(C7());
    total->setTextAlignment(gfx::TextAlignment::Right);
    payPanel->addSubview(total);
    // The total fills the gap between the switch and the pay button. On a 375-point view the
    // switch spans 5 to 85 and the button 265 to 375, so the label spans 90 to 255. It is
    // right-aligned, so the amount sits next to the button.
    total->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(selectToPay, ui::LayoutAttribute::Right).offset(5);
        m.right.equalTo(pay, ui::LayoutAttribute::Left).offset(-10);
        m.centerY.equalToSuperview();
        m.height.equalTo(24);
    });
    auto selectToDel = selectAllButton();
    auto del = panelActionButton("删除");
    auto delPanel = bottomPanel(controller, view, selectToDel, del);
    // Hidden at the start, so the pay panel is what shows first.
    delPanel->setHidden(true);

    // Added after both panels, so its bottom can refer to payPanel. Both panels have the same
    // height and place, so the table ends at the same line whichever panel shows.
    auto table = ui::TableView::create(view.bounds(), ui::TableViewStyle::Grouped);
    table->setBackgroundColor(C2());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view.addSubview(table);
    std::shared_ptr<ui::Constraint> top;
    table->makeConstraints([&](ui::ConstraintMaker& m) {
        top = m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom).constraint();
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(payPanel, ui::LayoutAttribute::Top);
    });
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVShopCarActivityCell::create(identifier); },
        std::string(QVShopCarActivityCell::staticClassName()));
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVShopCarProductCell::create(identifier); },
        std::string(QVShopCarProductCell::staticClassName()));
    // A plain cell under the identifier "UITableViewCell", with no selection highlight and the
    // table's own background colour.
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> {
            auto cell = QVBaseTableViewCell::create(ui::TableViewCellStyle::Default, identifier);
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            cell->setBackgroundColor(C2());
            return cell;
        },
        "UITableViewCell");

    // Each call adds a C2 view to the root view after the table, so it lies over the table and
    // exactly covers it, top to bottom and side to side.
    auto notice = [&view, &table] {
        auto v = ui::View::create();
        v->setBackgroundColor(C2());
        view.addSubview(v);
        v->makeConstraints([&](ui::ConstraintMaker& m) {
            m.top.equalTo(table, ui::LayoutAttribute::Top);
            m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
            m.bottom.equalTo(table, ui::LayoutAttribute::Bottom);
        });
        return v;
    };
    auto empty = notice();
    // Added after the empty notice, so it lies on top when both show. Neither is hidden here.
    auto reload = notice();
    // Added last, so the spinner box lies above both notices.
    auto spinnerBox = addProgressBox(view);

    auto edit = ui::BarButtonItem::create(std::string(QVShopCarController::EditTitle));
    cart.navigationItem()->setRightBarButtonItem(edit);

    // The controller keeps every piece it later updates. No content, action or target is set here.
    cart.setShopCarTableView(table);
    cart.setBarBtn(edit);
    cart.setPayPanel(payPanel);
    cart.setDelPanel(delPanel);
    cart.setSelectedAllToPayBtn(selectToPay);
    cart.setSelectedAllToDelBtn(selectToDel);
    cart.setPayBtn(pay);
    cart.setDelBtn(del);
    cart.setTotalPriceLabel(total);
    cart.setEmptyView(empty);
    cart.setReloadView(reload);
    cart.setProgressContainer(spinnerBox);
    cart.setTopConstraint(top);
}

// The gift chooser: the table, from the navigation bar down, over the confirm button "确定" (49
// high, colour C8 while usable).
void loadSelectGiftsView(ui::ViewController& controller, ui::View& view)
{
    auto& chooser = dynamic_cast<QVSelectGiftsController&>(controller);
    view.setBackgroundColor(C2());
    // Added before the table, so the table's bottom can be tied to this button's top.
    auto sure = ui::Button::create();
    sure->setTitle(std::string("确定"));
    sure->titleLabel()->setFont(F4());
    sure->setTitleColor(C0());
    sure->setBackgroundColor(C8());
    view.addSubview(sure);
    sure->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
        m.height.equalTo(49);
    });
    auto table = ui::TableView::create(view.bounds());
    table->setBackgroundColor(C2());
    table->setTableFooterView(ui::View::create());
    view.addSubview(table);
    std::shared_ptr<ui::Constraint> top;
    table->makeConstraints([&](ui::ConstraintMaker& m) {
        // Kept the same way as in the other screens and handed to the controller below.
        top = m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom).constraint();
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(sure, ui::LayoutAttribute::Top);
    });
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVSelectGiftCell::create(identifier); },
        std::string(QVSelectGiftCell::staticClassName()));
    chooser.setMakeOrderTableView(table);
    chooser.setSureBtn(sure);
    chooser.setTopConstraint(top);
}

}

void registerCartScenes()
{
    // The navigation scene's root is the cart controller, obtained through the router by its
    // identifier in "ShopCar" and wrapped in a navigation controller. The cast gives the base
    // controller type the factory must return.
    ui::Storyboard::registerScene("ShopCar", "QVShopCarNavigationController", [] {
        auto root = QVMainRouter::initVCWithIdentifier("QVShopCarController", "ShopCar");
        return std::static_pointer_cast<ui::ViewController>(ui::NavigationController::create(root));
    });
    // Opening "ShopCar" without naming a scene yields this navigation controller.
    ui::Storyboard::setInitialScene("ShopCar", "QVShopCarNavigationController");
    // The factory makes a bare controller, and loadShopCarView builds its views.
    ui::Storyboard::registerScene("ShopCar", "QVShopCarController", [] { return QVShopCarController::create(); }, loadShopCarView);
    // The make-order screens are registered at this point, between the cart's own scenes.
    registerMakeOrderScenes();
    ui::Storyboard::registerScene("ShopCar", "QVSelectGiftsController", [] { return QVSelectGiftsController::create(); },
        loadSelectGiftsView);
    ui::Storyboard::registerScene("ShopCar", "QVShopCarActivityDetailController",
        [] { return QVShopCarActivityDetailController::create(); }, loadActivityDetailView);
}
