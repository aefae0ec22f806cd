/*
 * Builds in code the views of the coupon, order and payment screens of "UserCenter", and the
 * header nib used by the order list. Each loader casts the controller to its class, creates and
 * constrains the subviews, and hands them over through the controller's setters. The order-list
 * container and the coupon pages share loadTabbedPagesView, which returns the tab strip and the
 * page area instead of storing them, so each caller passes them to its own setters. Overlay views
 * (the empty view, the failure views) are added after what they cover and start hidden.
 * registerOrderScreensScenes binds every loader and the nib builder to its name.
 */
#include "orders/OrderScreensScenes.h"

#include "orders/QVBillPayController.h"
#include "orders/QVCouponController.h"
#include "orders/QVCouponListController.h"
#include "orders/QVOrderDetailController.h"
#include "orders/QVOrderDetailFooterView.h"
#include "orders/QVOrderHeader.h"
#include "orders/QVOrderListContainer.h"
#include "orders/QVOrderListController.h"
#include "platform/ui/Nib.h"
#include "platform/web/WebView.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Storyboard.h"
#include "ui/ProgressSpinner.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIColor+Utils.h"
#include "ui/UIFont+TRBK.h"

#include <utility>

namespace {

// The coupon list: the table over the whole view (the bars' heights are its insets), the
// chooser's panel at the bottom, above a tab bar (the choice on the left, the confirm button on
// the right), and the empty view between the bars.
void loadCouponListView(ui::ViewController& controller, ui::View& view)
{
    // Throws std::bad_cast if the scene is built for a controller of another class.
    auto& list = dynamic_cast<QVCouponListController&>(controller);
    view.setBackgroundColor(C2());

    // Pinned to every edge, so it runs under the bars and the bottom panel instead of stopping at
    // them.
    auto table = ui::TableView::create(view.bounds());
    table->setBackgroundColor(C2());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view.addSubview(table);
    table->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });

    // Added after the table, so it sits on top of it. With interaction disabled it ignores
    // touches, and they reach the table beneath even while it is shown.
    auto empty = ui::View::create(view.bounds());
    empty->setHidden(true);
    empty->setUserInteractionEnabled(false);
    view.addSubview(empty);
    empty->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom);
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
    });
    QVHelper::createEmptyView(empty, "CouponIcon_Disable", "暂无优惠券");

    // Given a starting frame on the bottom 49 points so it has a sensible place before the
    // constraints are first applied. For a 667-point view, y is 618.
    auto panel = ui::View::create({ 0, view.bounds().height() - 49, view.bounds().width(), 49 });
    panel->setBackgroundColor(C0());
    view.addSubview(panel);
    panel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
        m.height.equalTo(49);
    });
    // A 0.5-point rule along the panel's top edge marks it off from the table.
    auto line = ui::View::create();
    line->setBackgroundColor(C4());
    panel->addSubview(line);
    line->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Top }).equalToSuperview();
        m.height.equalTo(0.5);
    });
    // Built before the label, because the label's right edge is tied to this 110-point button.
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
    // No height is given, so the label takes the height of its text. Its width runs from 15 points
    // in to 10 points short of the button.
    label->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.right.equalTo(button, ui::LayoutAttribute::Left).offset(-10);
        m.centerY.equalToSuperview();
    });

    // The controller receives the table, the empty view, the panel, the button and the label, and
    // does all filling, showing and hiding itself.
    list.setCouponTable(table);
    list.setEmptyCouponView(empty);
    list.setPanelView(panel);
    list.setSureBtn(button);
    list.setCouponSelectedLabel(label);
}


// A tab strip under the navigation bar and the area of the pages below it, down to the bottom
// layout guide (the order list, the coupon pages).
std::pair<std::shared_ptr<QVSegmentTag>, std::shared_ptr<ui::View>> loadTabbedPagesView(ui::ViewController& controller, ui::View& view)
{
    // The starting frames match the constraints: a 44-point strip at the top and the page area
    // below it. For a 667-point view, the area is 623 points high.
    view.setBackgroundColor(C3());
    auto tags = QVSegmentTag::create({ 0, 0, view.bounds().width(), 44 });
    tags->setBackgroundColor(C0());
    view.addSubview(tags);
    tags->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom);
        m.height.equalTo(44);
    });
    auto area = ui::View::create({ 0, 44, view.bounds().width(), view.bounds().height() - 44 });
    area->setBackgroundColor(C3());
    // Clipping keeps page views placed partly outside the area from drawing past its edges.
    area->setClipsToBounds(true);
    view.addSubview(area);
    area->makeConstraints([&](ui::ConstraintMaker& m) {
        // Tied to the strip's bottom, so the area moves with the strip when the top layout guide
        // moves.
        m.top.equalTo(tags, ui::LayoutAttribute::Bottom);
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
    });
    return { tags, area };
}

// The two tabbed screens differ only in the class they cast to; the layout comes from the shared
// builder.
void loadOrderListContainerView(ui::ViewController& controller, ui::View& view)
{
    auto& container = dynamic_cast<QVOrderListContainer&>(controller);
    auto [tags, area] = loadTabbedPagesView(controller, view);
    container.setSegmentTag(tags);
    container.setContainer(area);
}

void loadCouponPagesView(ui::ViewController& controller, ui::View& view)
{
    auto& pages = dynamic_cast<QVCouponController&>(controller);
    auto [tags, area] = loadTabbedPagesView(controller, view);
    pages.setSegmentTag(tags);
    pages.setContainer(area);
}

// A page of the order list: the table over the whole page.
void loadOrderListView(ui::ViewController& controller, ui::View& view)
{
    // The table is pinned to all four edges of the page, which the container sizes.
    auto& page = dynamic_cast<QVOrderListController&>(controller);
    view.setBackgroundColor(C3());
    auto table = ui::TableView::create(view.bounds());
    table->setBackgroundColor(C3());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view.addSubview(table);
    table->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });
    page.setOrderTable(table);
}

// The order detail: the table, from the navigation bar down to the bottom bar (total and pay
// status on the left, the buttons on the right), the failure view over the table and the spinner
// in the middle.
void loadOrderDetailView(ui::ViewController& controller, ui::View& view)
{
    auto& detail = dynamic_cast<QVOrderDetailController&>(controller);
    view.setBackgroundColor(C3());

    // The starting frame puts the footer on the bottom 49 points before layout. The constraints
    // then hold it on the bottom layout guide.
    auto footer = QVOrderDetailFooterView::create({ 0, view.bounds().height() - 49, view.bounds().width(), 49 });
    footer->setBackgroundColor(C0());
    view.addSubview(footer);
    footer->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
        m.height.equalTo(49);
    });
    // A 0.5-point rule across the footer's top edge.
    auto top = ui::View::create();
    top->setBackgroundColor(C4());
    footer->addSubview(top);
    top->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Top }).equalToSuperview();
        m.height.equalTo(0.5);
    });
    auto bottom = ui::View::create();
    footer->addSubview(bottom);
    bottom->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.height.equalTo(0);
    });
    // Neither footer label gets a width, so each takes the width of its text. The pay status
    // follows 12 points after the amount, whatever its length.
    auto amount = ui::Label::create();
    amount->setFont(F5());
    amount->setTextColor(C7());
    footer->addSubview(amount);
    amount->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.centerY.equalToSuperview();
    });
    auto payStatus = ui::Label::create();
    payStatus->setFont(F3());
    payStatus->setTextColor(C5());
    footer->addSubview(payStatus);
    payStatus->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(amount, ui::LayoutAttribute::Right).offset(12);
        m.centerY.equalToSuperview();
    });
    // Every button made here is hidden and takes the same 110-point slot on the right edge. The
    // cancel and pay buttons overlap, and only one that has been unhidden is seen there.
    auto button = [&](const char* title, gfx::Color background) {
        auto b = ui::Button::create();
        b->setTitle(std::string(title));
        b->titleLabel()->setFont(F5());
        b->setTitleColor(C0());
        b->setBackgroundImage(colorToImage(background));
        b->setHidden(true);
        footer->addSubview(b);
        b->makeConstraints([](ui::ConstraintMaker& m) {
            m.attributes({ ui::LayoutAttribute::Right, ui::LayoutAttribute::Top, ui::LayoutAttribute::Bottom }).equalToSuperview();
            m.width.equalTo(110);
        });
        return b;
    };
    auto cancel = button("取消订单", C5());
    auto pay = button("立即支付", C7());
    auto remark = ui::Label::create();
    footer->addSubview(remark);
    remark->setHidden(true);
    footer->setTopView(top);
    footer->setBottomView(bottom);
    footer->setPayAmountLab(amount);
    footer->setPayStatusLab(payStatus);
    footer->setCancelBtn(cancel);
    footer->setPayBtn(pay);
    footer->setRemarkLabel(remark);

    // Created after the footer because its bottom is tied to the footer's top, so the table ends
    // where the footer starts.
    auto table = ui::TableView::create(view.bounds(), ui::TableViewStyle::Grouped);
    table->setBackgroundColor(C3());
    view.addSubview(table);
    table->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom);
        m.bottom.equalTo(footer, ui::LayoutAttribute::Top);
    });
    // Spans from the top guide to the bottom guide, so when shown it covers the footer as well as
    // the table. It is added after both, so it lies on top.
    auto reload = ui::View::create(view.bounds());
    reload->setBackgroundColor(C3());
    reload->setHidden(true);
    view.addSubview(reload);
    reload->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom);
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
    });

    detail.setOrderDetailTable(table);
    detail.setDetailFooterView(footer);
    detail.setReloadView(reload);
    detail.setProgressContainer(addProgressBox(view));
}

// The nib "QVOrderHeader": supplier and status on the first line, the date and the number below.
std::vector<std::shared_ptr<fnd::Object>> buildOrderHeader(const std::shared_ptr<fnd::Object>&)
{
    // The header is assembled by hand in place of a nib load. Labels go into its content view, not
    // into the header itself.
    auto header = QVOrderHeader::create();
    auto& content = *header->contentView();
    content.setBackgroundColor(C0());
    auto label = [&](gfx::Font font, gfx::Color color) {
        auto l = ui::Label::create();
        l->setFont(font);
        l->setTextColor(color);
        content.addSubview(l);
        return l;
    };
    // The name row stops 100 points from the right, where the 90-point status label on the same
    // row begins.
    auto agent = label(F5(), C6());
    agent->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.right.equalToSuperview().offset(-100);
        m.top.equalToSuperview().offset(14);
    });
    auto status = label(F3(), C7());
    status->setTextAlignment(gfx::TextAlignment::Right);
    status->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.top.equalToSuperview().offset(14);
        m.width.equalTo(90);
    });
    // The date and the number rows start at 44 and 66, 22 points apart, under the row at 14.
    auto date = label(F2(), C5());
    date->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.top.equalToSuperview().offset(44);
    });
    auto number = label(F2(), C5());
    number->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.top.equalToSuperview().offset(66);
    });
    auto line = ui::View::create();
    line->setBackgroundColor(C3());
    content.addSubview(line);
    line->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.height.equalTo(0.5);
    });
    header->setAgentLab(agent);
    header->setStatusLab(status);
    header->setDateLab(date);
    header->setOrderLab(number);
    // Called only after all four label setters, so awakeFromNib sees its outlets filled, as it
    // would after a real nib load.
    header->awakeFromNib();
    // The header is the only top-level object this nib yields.
    return { header };
}

// The payment page: its content (the web view, the failure view over it and the spinner in the
// middle) below the top layout guide; the page adds the height of the bar it makes.
void loadBillPayView(ui::ViewController& controller, ui::View& view)
{
    // Throws std::bad_cast unless the controller is a QVBillPayController.
    auto& pay = dynamic_cast<QVBillPayController&>(controller);
    view.setBackgroundColor(C0());
    auto content = ui::View::create(view.bounds());
    content->setBackgroundColor(C0());
    view.addSubview(content);
    // Set inside the maker callback and kept by the controller, so it can move the content's top
    // edge.
    std::shared_ptr<ui::Constraint> top;
    content->makeConstraints([&](ui::ConstraintMaker& m) {
        top = m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom).constraint();
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
    });
    auto web = web::WebView::create(content->bounds());
    content->addSubview(web);
    web->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });
    // Added after the web view and pinned to the same edges, so when shown it hides the page
    // completely.
    auto reload = ui::View::create(content->bounds());
    reload->setBackgroundColor(C3());
    reload->setHidden(true);
    content->addSubview(reload);
    reload->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });
    pay.setViewTopCons(top);
    pay.setWebView(web);
    pay.setReloadView(reload);
    // The progress box is built in the content view rather than the root view, so it moves with
    // the content.
    pay.setProgressContainer(addProgressBox(*content));
}

}

// The loaders cast to the class made by the factory registered beside them, so a scene's factory
// and loader must match. The header nib is looked up by the name "QVOrderHeader".
void registerOrderScreensScenes()
{
    using ui::Storyboard;
    Storyboard::registerScene("UserCenter", "QVCouponListController", [] { return QVCouponListController::create(); }, loadCouponListView);
    Storyboard::registerScene("UserCenter", "QVCouponController", [] { return QVCouponController::create(); }, loadCouponPagesView);
    Storyboard::registerScene("UserCenter", "QVOrderListContainer", [] { return QVOrderListContainer::create(); }, loadOrderListContainerView);
    Storyboard::registerScene("UserCenter", "QVOrderListController", [] { return QVOrderListController::create(); }, loadOrderListView);
    Storyboard::registerScene("UserCenter", "QVOrderDetailController", [] { return QVOrderDetailController::create(); }, loadOrderDetailView);
    Storyboard::registerScene("UserCenter", "QVBillPayController", [] { return QVBillPayController::create(); }, loadBillPayView);
    ui::Nib::registerNib("QVOrderHeader", buildOrderHeader);
}
