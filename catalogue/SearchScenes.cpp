#include "catalogue/SearchScenes.h"

#include "catalogue/QVHistorySearchCell.h"
#include "catalogue/QVSearchHistoryController.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Storyboard.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

namespace {

// The search history: under the status bar a bar with the rounded search field and "取消" on
// its right, a hairline, then the history table with "清空历史搜索" below its rows.
void loadSearchHistoryView(ui::ViewController& controller, ui::View& view)
{
    auto& history = dynamic_cast<QVSearchHistoryController&>(controller);
    std::weak_ptr<QVSearchHistoryController> weak = std::static_pointer_cast<QVSearchHistoryController>(controller.sharedController());
    view.setBackgroundColor(C0());

    constexpr double barTop = ui::NavigationBar::StatusBarHeight;
    constexpr double barHeight = ui::NavigationBar::ContentHeight;
    auto bar = ui::View::create({ 0, barTop, view.bounds().width(), barHeight });
    bar->setBackgroundColor(C0());
    view.addSubview(bar);
    bar->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.top.equalToSuperview().offset(barTop);
        m.height.equalTo(barHeight);
    });

    auto cancel = ui::Button::create();
    cancel->setTitle(std::string("取消"));
    cancel->titleLabel()->setFont(F4());
    cancel->setTitleColor(C6());
    bar->addSubview(cancel);
    cancel->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Right, ui::LayoutAttribute::Top, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.width.equalTo(56);
    });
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
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    bar->addSubview(field);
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

    auto table = ui::TableView::create({ 0, barTop + barHeight, view.bounds().width(), view.bounds().height() - barTop - barHeight });
    table->setBackgroundColor(C0());
    table->setRowHeight(QVHistorySearchCell::Height);
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVHistorySearchCell::create(identifier); },
        QVHistorySearchCell::ReuseIdentifier);
    view.addSubview(table);
    table->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(line, ui::LayoutAttribute::Bottom);
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Bottom }).equalToSuperview();
    });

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
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(weak.lock()));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(weak.lock()));

    history.setSearchTF(field);
    history.setCancelBtn(cancel);
    history.setHistoryTableView(table);
}

}

void registerSearchScenes()
{
    ui::Storyboard::registerScene("PromoteSales", "QVSearchHistoryController", [] { return QVSearchHistoryController::create(); },
        loadSearchHistoryView);
}
