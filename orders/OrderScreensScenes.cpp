#include "orders/OrderScreensScenes.h"

#include "orders/QVCouponListController.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Storyboard.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIColor+Utils.h"
#include "ui/UIFont+TRBK.h"

namespace {

// The coupon list: the table over the whole view, the chooser's panel at the bottom (the choice
// on the left, the confirm button on the right) and the empty view over the table.
void loadCouponListView(ui::ViewController& controller, ui::View& view)
{
    auto& list = dynamic_cast<QVCouponListController&>(controller);
    view.setBackgroundColor(C2());

    auto table = ui::TableView::create(view.bounds());
    table->setBackgroundColor(C2());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view.addSubview(table);
    table->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });

    auto empty = ui::View::create(view.bounds());
    empty->setHidden(true);
    empty->setUserInteractionEnabled(false);
    view.addSubview(empty);
    empty->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });
    QVHelper::createEmptyView(empty, "CouponIcon_Disable", "暂无优惠券");

    auto panel = ui::View::create({ 0, view.bounds().height() - 49, view.bounds().width(), 49 });
    panel->setBackgroundColor(C0());
    view.addSubview(panel);
    panel->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.height.equalTo(49);
    });
    auto line = ui::View::create();
    line->setBackgroundColor(C4());
    panel->addSubview(line);
    line->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Top }).equalToSuperview();
        m.height.equalTo(0.5);
    });
    auto button = ui::Button::create();
    button->setTitle(std::string("确定"));
    button->titleLabel()->setFont(F6());
    button->setTitleColor(C0());
    button->setBackgroundImage(colorToImage(C7()));
    panel->addSubview(button);
    button->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Right, ui::LayoutAttribute::Top, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.width.equalTo(110);
    });
    auto label = ui::Label::create();
    label->setFont(F4());
    label->setTextColor(C6());
    panel->addSubview(label);
    label->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.right.equalTo(button, ui::LayoutAttribute::Left).offset(-10);
        m.centerY.equalToSuperview();
    });

    list.setCouponTable(table);
    list.setEmptyCouponView(empty);
    list.setPanelView(panel);
    list.setSureBtn(button);
    list.setCouponSelectedLabel(label);
}

}

void registerOrderScreensScenes()
{
    using ui::Storyboard;
    Storyboard::registerScene("UserCenter", "QVCouponListController", [] { return QVCouponListController::create(); }, loadCouponListView);
}
