/*
 * Builds in code the filter panel of the "Search" storyboard and registers it, together with the
 * series header nib. loadFilterView pins a path strip under the top layout guide and puts a
 * content view below it, holding the brand and series tables side by side. A hidden reload view
 * covers the whole view. Each view, and the strip's top constraint, is handed to the
 * QVFilterController. Since the content is pinned to the strip's bottom, changing that
 * constraint's constant moves the strip and both tables together.
 */
#include "catalogue/FilterScenes.h"

#include "catalogue/QVFilterBrandCell.h"
#include "catalogue/QVFilterController.h"
#include "catalogue/QVFilterSeriesCell.h"
#include "catalogue/QVFilterSeriesHeaderView.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Storyboard.h"
#include "ui/ProgressSpinner.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

namespace {

// Fixed height of the strip, used for its frame, its height constraint and its label's frame.
constexpr double PathHeight = 8;
constexpr double BrandWidth = 110;

// The panel: a thin path strip at the top, below what bars cover (its label stays hidden), below
// it the brand table on the left and the series table on the right, and, over both, the reload
// view and the spinner's container.
void loadFilterView(ui::ViewController& controller, ui::View& view)
{
    auto& panel = dynamic_cast<QVFilterController&>(controller);
    view.setBackgroundColor(C0());
    // Clipping keeps the strip and content inside the panel when the top constraint shifts them.
    view.setClipsToBounds(true);

    auto path = ui::View::create({ 0, 0, view.bounds().width(), PathHeight });
    path->setBackgroundColor(C2());
    view.addSubview(path);
    // Kept outside the closure so it can be passed to setViewTopCons at the end.
    std::shared_ptr<ui::Constraint> top;
    path->makeConstraints([&](ui::ConstraintMaker& m) {
        top = m.top.equalTo(controller.topLayoutGuide(), ui::LayoutAttribute::Bottom).constraint();
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right }).equalToSuperview();
        m.height.equalTo(PathHeight);
    });
    // The label is inset 15 points on each side (width minus 30). Its autoresizing mask keeps it
    // filling the strip as the strip resizes.
    auto pathLab = ui::Label::create({ 15, 0, view.bounds().width() - 30, PathHeight });
    pathLab->setFont(F2());
    pathLab->setTextColor(C5());
    pathLab->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    path->addSubview(pathLab);

    // Holds both tables. It is pinned under the strip and to the other three edges, so the tables
    // follow the strip's position.
    auto content = ui::View::create(view.bounds());
    content->setBackgroundColor(C0());
    view.addSubview(content);
    content->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(path, ui::LayoutAttribute::Bottom);
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Bottom }).equalToSuperview();
    });

    auto brands = ui::TableView::create({ 0, 0, BrandWidth, view.bounds().height() });
    brands->setBackgroundColor(C2());
    brands->setRowHeight(QVFilterBrandCell::RowHeight);
    brands->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    brands->setTableFooterView(ui::View::create());
    brands->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVFilterBrandCell::create(identifier); },
        QVFilterBrandCell::ReuseIdentifier);
    content->addSubview(brands);
    brands->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Top, ui::LayoutAttribute::Bottom }).equalToSuperview();
        m.width.equalTo(BrandWidth);
    });

    auto series = ui::TableView::create({ BrandWidth, 0, view.bounds().width() - BrandWidth, view.bounds().height() });
    series->setBackgroundColor(C0());
    series->setRowHeight(QVFilterSeriesCell::RowHeight);
    // The section header height comes from the header view's own constant.
    series->setSectionHeaderHeight(QVFilterSeriesHeaderView::Height);
    series->setSeparatorColor(C4());
    series->setTableFooterView(ui::View::create());
    series->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVFilterSeriesCell::create(identifier); },
        QVFilterSeriesCell::ReuseIdentifier);
    content->addSubview(series);
    series->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(brands, ui::LayoutAttribute::Right);
        m.attributes({ ui::LayoutAttribute::Right, ui::LayoutAttribute::Top, ui::LayoutAttribute::Bottom }).equalToSuperview();
    });

    auto reload = ui::View::create(view.bounds());
    reload->setBackgroundColor(C0());
    reload->setHidden(true);
    view.addSubview(reload);
    // The reload view covers the whole view, strip included, unlike the tables, which sit inside
    // the content view.
    reload->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });

    auto progress = addProgressBox(view);

    // Only the brand table gets the controller here; this loader sets no data source or delegate
    // on the series table.
    brands->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(controller.sharedController()));
    brands->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(controller.sharedController()));
    panel.setPathView(path);
    panel.setPathLab(pathLab);
    panel.setContentView(content);
    panel.setBrandTableView(brands);
    panel.setSeriesTableView(series);
    panel.setReloadView(reload);
    panel.setProgressContainer(progress);
    panel.setViewTopCons(top);
}

}

void registerFilterScenes()
{
    ui::Storyboard::registerScene("Search", "QVFilterController", [] { return QVFilterController::create(); }, loadFilterView);
    // The series header's nib is registered at the same time as the scene.
    QVFilterSeriesHeaderView::registerNib();
}
