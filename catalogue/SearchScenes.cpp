/*
 * Builds the views of three search screens in code and registers, for each controller name, a
 * factory of the controller together with a builder of its views. The goods search and the
 * activity goods both call loadSearchScreen, which returns the header, result label, filter and
 * path buttons, container and top constraint. Each builder then adds its bar buttons, wires taps
 * through a weak pointer to its controller and passes every part to the controller's setters. The
 * history screen lays out its own bar, field and table. Each builder casts the controller to one
 * class, so it works only for the controller it is registered with.
 */
#include "catalogue/SearchScenes.h"

#include "catalogue/QVExtendSearchController.h"
#include "catalogue/QVHistorySearchCell.h"
#include "catalogue/QVSearchController.h"
#include "catalogue/QVSearchHistoryController.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Storyboard.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

namespace {

// The parts of a goods search screen that the scene makes.
struct SearchScreenParts {
    // The header's top constraint to the top layout guide; the hairline and container hang below
    // the header, so changing its constant moves all three.
    std::shared_ptr<ui::Constraint> top;
    std::shared_ptr<ui::View> header;
    std::shared_ptr<ui::Label> result;
    std::shared_ptr<ui::Button> filter;
    std::shared_ptr<ui::Button> path;
    // Holds the list and filter panel; its top is chained to the hairline, not to the guide.
    std::shared_ptr<ui::View> container;
};

// A 44 by 44 point button with the named image; the frame gives the bar's custom view its size,
// since no constraints are set on it.
std::shared_ptr<ui::Button> barIconButton(const char* imageName)
{
    auto button = ui::Button::create();
    button->setFrame({ 0, 0, 44, 44 });
    button->setImage(gfx::Image::named(imageName));
    return button;
}

// A white header 40 points high below the navigation bar (its top constraint, to the top layout
// guide, is the screen's topLayoutCons) with the result label on the left, then the filter path
// (its clear mark after the text; hidden while there is no path) and the filter button on the
// right; under it a hairline and the container of the list and the filter panel, which clips the
// panel while it slides, down to the bottom layout guide.
SearchScreenParts loadSearchScreen(ui::ViewController& controller, ui::View& view, const char* resultTitle)
{
    SearchScreenParts parts;
    view.setBackgroundColor(C2());
    constexpr double headerHeight = 40;
    // The frame is only a starting size; the constraints below replace it at layout and pin the
    // height to the same 40 points.
    parts.header = ui::View::create({ 0, 0, view.bounds().width(), headerHeight });
    parts.header->setBackgroundColor(C0());
    view.addSubview(parts.header);
    parts.header->makeConstraints([&](ui::ConstraintMaker& m) {
        parts.top = m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom).constraint();
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.height.equalTo(headerHeight);
    });

    parts.result = ui::Label::create();
    parts.result->setFont(F3());
    parts.result->setTextColor(C5());
    parts.result->setText(std::string(resultTitle));
    parts.header->addSubview(parts.result);
    parts.result->makeConstraints([](ui::ConstraintMaker& m) {
        // 15 points in from the header's left edge, centred vertically.
        m.left.equalToSuperview().offset(15);
        m.centerY.equalToSuperview();
    });

    parts.filter = ui::Button::create();
    parts.filter->setImage(gfx::Image::named("filterExpand"));
    // Its picture is higher than the header: the margins around the mark stay inside.
    parts.filter->setClipsToBounds(true);
    parts.header->addSubview(parts.filter);
    parts.filter->makeConstraints([](ui::ConstraintMaker& m) {
        // Pinned to the header's right, top and bottom with a fixed width, so it is 44 by 40
        // points.
        m.attributes({ ui::LayoutAttribute::Right, ui::LayoutAttribute::Top, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.width.equalTo(44);
    });

    parts.path = ui::Button::create();
    parts.path->titleLabel()->setFont(F2());
    parts.path->setTitleColor(C7());
    parts.path->setImage(gfx::Image::named("SearchFilterClear"));
    // The button is mirrored: in its own layout the image stands left of the title, which moves
    // 4 points right into the padding to leave a gap.
    parts.path->setContentEdgeInsets({ 0, 0, 0, 4 });
    parts.path->setTitleEdgeInsets({ 0, 4, 0, -4 });
    // Starts hidden; nothing in this builder shows it again.
    parts.path->setHidden(true);
    parts.header->addSubview(parts.path);
    parts.path->makeConstraints([&](ui::ConstraintMaker& m) {
        // Its right edge meets the filter button's left edge, and no width is set here, so the
        // path extends leftwards from the button.
        m.right.equalTo(parts.filter, ui::LayoutAttribute::Left);
        m.centerY.equalToSuperview();
        m.height.equalTo(30);
    });

    auto line = ui::View::create();
    line->setBackgroundColor(C4());
    view.addSubview(line);
    line->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.top.equalTo(parts.header, ui::LayoutAttribute::Bottom);
        // A half-point line between the header and the container.
        m.height.equalTo(0.5);
    });

    // The starting frame allows for the 40-point header and the 0.5-point line: a 320 by 568 view
    // gives y 40.5 and height 527.5. The constraints below replace it.
    parts.container = ui::View::create({ 0, headerHeight + 0.5, view.bounds().width(), view.bounds().height() - headerHeight - 0.5 });
    parts.container->setBackgroundColor(C2());
    parts.container->setClipsToBounds(true);
    view.addSubview(parts.container);
    parts.container->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(line, ui::LayoutAttribute::Bottom);
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        // The bottom stops at the top of the bottom layout guide.
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
    });
    return parts;
}

// The search screen: the scan button on the right of the navigation bar (the search bar is made
// by the screen), the header and the container.
void loadSearchView(ui::ViewController& controller, ui::View& view)
{
    // A dynamic_cast on a reference throws std::bad_cast if the controller is of another class.
    auto& search = dynamic_cast<QVSearchController&>(controller);
    // Weak, so the handlers that the buttons keep do not keep the controller alive;
    // static_pointer_cast assumes the shared controller is this same object.
    std::weak_ptr<QVSearchController> weak = std::static_pointer_cast<QVSearchController>(controller.sharedController());
    auto parts = loadSearchScreen(controller, view, "搜索结果");
    auto scan = barIconButton("SearchScanIcon");
    // The scan button is the only right bar item on this screen.
    controller.navigationItem()->setRightBarButtonItems({ ui::BarButtonItem::createWithCustomView(scan) });

    // Binds touch up inside on a button to one of the controller's member functions. The reference
    // captures are used only while this function runs, because the stored handler copies weak and
    // action. A tap after the controller is gone does nothing.
    auto on = [&](const std::shared_ptr<ui::Button>& button, void (QVSearchController::*action)()) {
        button->addTarget(weak, [weak, action](ui::Control&) {
            if (auto self = weak.lock())
                ((*self).*action)();
        }, ui::ControlEventTouchUpInside);
    };
    on(scan, &QVSearchController::onScanAction);
    on(parts.filter, &QVSearchController::onFilterBtnClick);
    on(parts.path, &QVSearchController::onCancelFilterAction);

    // The controller receives each part through its setter; the builder keeps no reference once it
    // returns.
    search.setTopLayoutCons(parts.top);
    search.setScanBtn(scan);
    search.setFilterBtn(parts.filter);
    search.setFilterPathBtn(parts.path);
    search.setHeaderView(parts.header);
    search.setResultLab(parts.result);
    search.setContainerView(parts.container);
}

// The activity goods: the search and scan buttons on the right of the navigation bar, the header
// and the container.
void loadExtendSearchView(ui::ViewController& controller, ui::View& view)
{
    // Same cast as on the goods search, for QVExtendSearchController; any other class throws.
    auto& goods = dynamic_cast<QVExtendSearchController&>(controller);
    std::weak_ptr<QVExtendSearchController> weak = std::static_pointer_cast<QVExtendSearchController>(controller.sharedController());
    auto parts = loadSearchScreen(controller, view, "活动商品");
    auto search = barIconButton("SearchBarIcon");
    auto scan = barIconButton("SearchScanIcon");
    // Search is first in the item list and scan second.
    controller.navigationItem()->setRightBarButtonItems(
        { ui::BarButtonItem::createWithCustomView(search), ui::BarButtonItem::createWithCustomView(scan) });

    // Same binding as on the goods search, bound to QVExtendSearchController's members.
    auto on = [&](const std::shared_ptr<ui::Button>& button, void (QVExtendSearchController::*action)()) {
        button->addTarget(weak, [weak, action](ui::Control&) {
            if (auto self = weak.lock())
                ((*self).*action)();
        }, ui::ControlEventTouchUpInside);
    };
    on(search, &QVExtendSearchController::onSearchAction);
    on(scan, &QVExtendSearchController::onScanAction);
    on(parts.filter, &QVExtendSearchController::onFilterBtnClick);
    on(parts.path, &QVExtendSearchController::onCancelFilterAction);

    // Unlike the goods search, this screen passes the top constraint but never passes the header
    // view itself.
    goods.setTopLayoutCons(parts.top);
    goods.setSearchBtn(search);
    goods.setScanBtn(scan);
    goods.setFilterBtn(parts.filter);
    goods.setFilterPathBtn(parts.path);
    goods.setResultLab(parts.result);
    goods.setContainerView(parts.container);
}

// The search history (presented without a navigation bar): below the status bar (the top layout
// guide) a bar with the rounded search field and "取消" on its right, a hairline, then the
// history table with "清空历史搜索" below its rows.
void loadSearchHistoryView(ui::ViewController& controller, ui::View& view)
{
    // Same cast and weak pointer as the other builders, for QVSearchHistoryController.
    auto& history = dynamic_cast<QVSearchHistoryController&>(controller);
    std::weak_ptr<QVSearchHistoryController> weak = std::static_pointer_cast<QVSearchHistoryController>(controller.sharedController());
    view.setBackgroundColor(C0());

    // The starting frame puts the bar below the status bar at the navigation bar's content height.
    // At layout the constraint to the top layout guide and the fixed height replace it.
    constexpr double barTop = ui::NavigationBar::StatusBarHeight;
    constexpr double barHeight = ui::NavigationBar::ContentHeight;
    auto bar = ui::View::create({ 0, barTop, view.bounds().width(), barHeight });
    bar->setBackgroundColor(C0());
    view.addSubview(bar);
    bar->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom);
        m.height.equalTo(barHeight);
    });

    auto cancel = ui::Button::create();
    cancel->setTitle(std::string("取消"));
    cancel->titleLabel()->setFont(F4());
    cancel->setTitleColor(C6());
    bar->addSubview(cancel);
    cancel->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Right, ui::LayoutAttribute::Top, ui::LayoutAttribute::Bottom }).equalToSuperview();
        // Fills the bar's right side at 56 points wide and the bar's full height.
        m.width.equalTo(56);
    });
    // The tap calls onCancelAction with an empty optional.
    cancel->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onCancelAction(std::nullopt);
    }, ui::ControlEventTouchUpInside);

    auto field = ui::TextField::create();
    field->setBackgroundColor(C3());
    field->layer()->setCornerRadius(4);
    field->setFont(F3());
    field->setTextColor(C6());
    field->setPlaceholder(std::string("搜索商品、条码"));
    field->setReturnKeyType(ui::ReturnKeyType::Search);
    // The clear mark shows only while the field is being edited.
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    bar->addSubview(field);
    // Starts 12 points from the bar's left, ends at the cancel button's left edge, and is 30
    // points high and centred.
    field->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(12);
        m.right.equalTo(cancel, ui::LayoutAttribute::Left);
        m.centerY.equalToSuperview();
        m.height.equalTo(30);
    });

    auto line = ui::View::create();
    line->setBackgroundColor(C4());
    view.addSubview(line);
    line->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.top.equalTo(bar, ui::LayoutAttribute::Bottom);
        m.height.equalTo(0.5);
    });

    // The starting frame runs from below the bar to the view's bottom; the constraints chain it
    // under the line and down to the bottom layout guide.
    auto table = ui::TableView::create({ 0, barTop + barHeight, view.bounds().width(), view.bounds().height() - barTop - barHeight });
    table->setBackgroundColor(C0());
    // Fixed row height from the cell class; cells for its reuse identifier are made by
    // QVHistorySearchCell::create.
    table->setRowHeight(QVHistorySearchCell::Height);
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVHistorySearchCell::create(identifier); },
        QVHistorySearchCell::ReuseIdentifier);
    view.addSubview(table);
    table->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(line, ui::LayoutAttribute::Bottom);
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(controller.bottomLayoutGuide(), ui::LayoutAttribute::Top);
    });

    // A 56-point footer holds the clear-history button, which spans the footer's width and follows
    // width changes through its flexible-width mask.
    auto footer = ui::View::create({ 0, 0, view.bounds().width(), 56 });
    auto clean = ui::Button::create();
    clean->setFrame({ 0, 0, view.bounds().width(), 56 });
    clean->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    clean->setTitle(std::string("清空历史搜索"));
    clean->titleLabel()->setFont(F3());
    clean->setTitleColor(C5());
    footer->addSubview(clean);
    clean->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onCleanHistoryAction();
    }, ui::ControlEventTouchUpInside);
    table->setTableFooterView(footer);
    // The controller acts as both data source and delegate, so its class must derive from both
    // table interfaces for these casts.
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(weak.lock()));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(weak.lock()));

    // The controller receives the field, the cancel button and the table.
    history.setSearchTF(field);
    history.setCancelBtn(cancel);
    history.setHistoryTableView(table);
}

}

// Each entry pairs a storyboard name and a controller name with a factory and the builder above,
// which casts to that same class.
void registerSearchScenes()
{
    ui::Storyboard::registerScene("Search", "QVSearchController", [] { return QVSearchController::create(); }, loadSearchView);
    ui::Storyboard::registerScene("Search", "QVExtendSearchController", [] { return QVExtendSearchController::create(); },
        loadExtendSearchView);
    ui::Storyboard::registerScene("PromoteSales", "QVSearchHistoryController", [] { return QVSearchHistoryController::create(); },
        loadSearchHistoryView);
}
