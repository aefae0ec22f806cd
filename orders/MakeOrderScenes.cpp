/*
 * Builds the two confirm-order screens of "ShopCar" in code and registers them with the
 * storyboard. Each loader casts the controller it is given, creates the subviews, ties them
 * together with constraints and passes every view the controller needs through its setters. The
 * controller does the filling and the wiring. registerMakeOrderScenes pairs each scene name with a
 * factory and a loader, and each loader casts to the class its factory makes. On the confirm
 * screen the top and bottom blocks are laid out first, and the table is then stretched between
 * them.
 */
#include "orders/MakeOrderScenes.h"

#include "orders/QVMakeOrderController.h"
#include "orders/QVMakeOrderDetailController.h"
#include "orders/QVOrderDetailCell.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Storyboard.h"
#include "ui/QVDefaultCell.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIColor+Utils.h"
#include "ui/UIFont+TRBK.h"

namespace {

// Adds the new label to its parent before returning it, so callers can go straight to constraints
// against the superview, which need the view to be in the hierarchy already.
std::shared_ptr<ui::Label> label(ui::View& parent, const gfx::Font& font, gfx::Color color)
{
    auto l = ui::Label::create();
    l->setFont(font);
    l->setTextColor(color);
    parent.addSubview(l);
    return l;
}

// The confirm-order screen: the address block at the top, below the navigation bar (a tap opens
// the address book), the bills in the middle, the coupon row and the bar with the amount payable
// and "提交订单" at the bottom.
void loadMakeOrderView(ui::ViewController& controller, ui::View& view)
{
    // A reference dynamic_cast throws std::bad_cast when the controller is of another class, so
    // this loader must stay paired with the QVMakeOrderController factory.
    auto& screen = dynamic_cast<QVMakeOrderController&>(controller);
    view.setBackgroundColor(C2());

    auto addressBox = ui::View::create();
    addressBox->setBackgroundColor(C0());
    view.addSubview(addressBox);
    // The 80-point height holds the contact row (top 12, 20 high, ending at 32) and the two-line
    // address (top 38, 34 high, ending at 72), leaving 8 points below.
    addressBox->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom);
        m.height.equalTo(80);
    });
    auto contacts = label(*addressBox, F3(), C6());
    contacts->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.top.equalToSuperview().offset(12);
        m.width.equalTo(200);
        m.height.equalTo(20);
    });
    // Its right edge sits 35 points in, clear of the arrow, which takes the span from 24 to 12
    // points off the right edge, so there is an 11-point gap.
    auto tel = label(*addressBox, F3(), C6());
    tel->setTextAlignment(gfx::TextAlignment::Right);
    tel->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-35);
        m.top.equalToSuperview().offset(12);
        m.width.equalTo(120);
        m.height.equalTo(20);
    });
    auto address = label(*addressBox, F2(), C5());
    // Two lines of address text fit the fixed 34-point height set below.
    address->setNumberOfLines(2);
    address->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.right.equalToSuperview().offset(-35);
        m.top.equalToSuperview().offset(38);
        m.height.equalTo(34);
    });
    auto arrow = label(*addressBox, F4(), C5());
    arrow->setText(">");
    arrow->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-12);
        m.centerY.equalToSuperview();
        m.size.equalTo(gfx::Size { 12, 20 });
    });
    // Covers the whole box and is added after the labels, so it lies on top of them and takes a
    // touch anywhere in the block.
    auto editAddress = ui::Button::create();
    addressBox->addSubview(editAddress);
    editAddress->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });

    // The bar is built before the coupon row and the table because their constraints refer to it,
    // and a constraint between views needs both to be in the hierarchy.
    auto bar = ui::View::create();
    bar->setBackgroundColor(C0());
    view.addSubview(bar);
    bar->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
        m.height.equalTo(49);
    });
    auto commit = ui::Button::create();
    commit->setTitle(std::string("提交订单"));
    commit->titleLabel()->setFont(F4());
    commit->setTitleColor(C0());
    commit->setBackgroundImage(colorToImage(C7()));
    bar->addSubview(commit);
    commit->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Top, ui::LayoutAttribute::Right, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.width.equalTo(120);
    });
    // Spans from 15 points in to 10 points short of the 120-point commit button, so its width
    // follows the screen width.
    auto total = label(*bar, F4(), C7());
    total->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.right.equalTo(commit, ui::LayoutAttribute::Left).offset(-10);
        m.centerY.equalToSuperview();
        m.height.equalTo(24);
    });

    // Anchored 10 points above the bar, so a strip of the C2 background shows between them.
    auto couponRow = ui::View::create();
    couponRow->setBackgroundColor(C0());
    view.addSubview(couponRow);
    couponRow->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(bar, ui::LayoutAttribute::Top).offset(-10);
        m.height.equalTo(44);
    });
    auto couponTitle = label(*couponRow, F3(), C6());
    couponTitle->setText("优惠券");
    couponTitle->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.centerY.equalToSuperview();
        m.size.equalTo(gfx::Size { 50, 20 });
    });
    // Drawn as a bordered, rounded tag. The title starts at 15 and is 50 wide, so this label
    // starts at 15 + 50 + 6 = 71.
    auto couponNum = label(*couponRow, F2(), C7());
    couponNum->layer()->setBorderColor(C7());
    couponNum->layer()->setBorderWidth(0.5);
    couponNum->layer()->setCornerRadius(3);
    couponNum->setTextAlignment(gfx::TextAlignment::Center);
    couponNum->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(couponTitle, ui::LayoutAttribute::Right).offset(6);
        m.centerY.equalToSuperview();
        m.size.equalTo(gfx::Size { 120, 20 });
    });
    // Ends 35 points from the right, like the phone label, which leaves the last 12 to 32 points
    // for the spinner.
    auto access = label(*couponRow, F3(), C5());
    access->setText("未使用");
    access->setTextAlignment(gfx::TextAlignment::Right);
    access->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-35);
        m.centerY.equalToSuperview();
        m.size.equalTo(gfx::Size { 140, 20 });
    });
    auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorView::Style::Gray);
    couponRow->addSubview(spinner);
    spinner->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-12);
        m.centerY.equalToSuperview();
        m.size.equalTo(gfx::Size { 20, 20 });
    });
    // Added last in the row, so it overlays the labels and the spinner and catches taps on the
    // whole row.
    auto couponButton = ui::Button::create();
    couponRow->addSubview(couponButton);
    couponButton->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });

    // Created last because its top and bottom are tied to the address box and the coupon row, so
    // it takes whatever height is left between them.
    auto table = ui::TableView::create(view.bounds(), ui::TableViewStyle::Grouped);
    table->setBackgroundColor(C2());
    view.addSubview(table);
    table->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(addressBox, ui::LayoutAttribute::Bottom);
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(couponRow, ui::LayoutAttribute::Top);
    });
    // Cells asked for under QVDefaultCell's class name as the reuse identifier are made by this
    // factory.
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVDefaultCell::create(identifier); },
        std::string(QVDefaultCell::staticClassName()));

    // Only fixed texts and styles are set here; the controller receives every view it has to fill
    // or give an action to.
    screen.setContactsLabel(contacts);
    screen.setTelLabel(tel);
    screen.setAddressLabel(address);
    screen.setEditAddressBtn(editAddress);
    screen.setTotoalPriceLabel(total);
    screen.setCommitBtn(commit);
    screen.setMakeOrderTableView(table);
    screen.setCouponBtn(couponButton);
    screen.setCouponNumLabel(couponNum);
    screen.setCouponAccessLabel(access);
    screen.setActivityView(spinner);
}

// A supplier's goods: one table of 100-point rows filling the view between the bars (its top
// constraint to the top layout guide).
void loadMakeOrderDetailView(ui::ViewController& controller, ui::View& view)
{
    // Throws std::bad_cast unless the controller is a QVMakeOrderDetailController.
    auto& detail = dynamic_cast<QVMakeOrderDetailController&>(controller);
    view.setBackgroundColor(C2());
    auto table = ui::TableView::create(view.bounds());
    table->setBackgroundColor(C2());
    table->setTableFooterView(ui::View::create());
    view.addSubview(table);
    // Assigned inside the maker callback and handed to the controller afterwards, so the
    // controller can later change where the table's top edge sits.
    std::shared_ptr<ui::Constraint> top;
    table->makeConstraints([&](ui::ConstraintMaker& m) {
        top = m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom).constraint();
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
    });
    // Rows dequeued under QVOrderDetailCell's class name are made by this factory.
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVOrderDetailCell::create(identifier); },
        std::string(QVOrderDetailCell::staticClassName()));
    detail.setTableview(table);
    detail.setTopConstraint(top);
}

}

// Ties each "ShopCar" scene name to the factory for its controller and to the loader that builds
// its view. Each loader casts to the class its factory creates, so the two must be changed
// together.
void registerMakeOrderScenes()
{
    ui::Storyboard::registerScene("ShopCar", "QVMakeOrderController", [] { return QVMakeOrderController::create(); }, loadMakeOrderView);
    ui::Storyboard::registerScene("ShopCar", "QVMakeOrderDetailController", [] { return QVMakeOrderDetailController::create(); },
        loadMakeOrderDetailView);
}
