/*
 * Builds in code the product-list scene of the "Product" storyboard and registers the nibs of the
 * list's header and footer views. The scene loader fills the view with a table whose cells come
 * from QVProductListCell's nib, a hidden empty view and the spinner's box. It hands these to the
 * QVProductListController and makes the controller the table's data source and delegate. The
 * header nib yields a view holding a multi-line label with margins. The footer nib yields a view
 * with three overlapping parts, each with a centred line of text, and all three start hidden.
 */
#include "catalogue/ProductListScenes.h"

#include "catalogue/QVProductListCell.h"
#include "catalogue/QVProductListController.h"
#include "catalogue/QVProductListFooterView.h"
#include "catalogue/QVProductListHeaderView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "ui/ProgressSpinner.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

namespace {

// The list: the table over the whole view, the empty view over it (hidden at first) and the
// spinner's box of 40 points in the middle.
void loadProductListView(ui::ViewController& controller, ui::View& view)
{
    auto& list = dynamic_cast<QVProductListController&>(controller);
    view.setBackgroundColor(C3());

    // Autoresizing masks, not constraints, keep the table and the empty view the size of the root
    // view.
    auto table = ui::TableView::create(view.bounds());
    table->setBackgroundColor(C3());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setSeparatorColor(C4());
    // Separators are indented 15 points on the left only.
    table->setSeparatorInset({ 0, 15, 0, 0 });
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // Cells are loaded from the cell's nib under the controller's identifier.
    table->registerNibForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVProductListCell::loadFromNib(identifier); },
        QVProductListController::CellIdentifier);
    view.addSubview(table);

    auto empty = ui::View::create(view.bounds());
    empty->setBackgroundColor(C3());
    empty->setHidden(true);
    empty->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view.addSubview(empty);

    auto box = addProgressBox(view);

    list.setTableView(table);
    list.setEmptyView(empty);
    list.setProgressContainer(box);
    // The static casts rely on the controller being a QVProductListController, which the reference
    // dynamic_cast at the top has already checked (it throws otherwise).
    auto self = std::static_pointer_cast<QVProductListController>(list.sharedController());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
}

// A line of grey text centred in a footer's view.
std::shared_ptr<ui::Label> centredLine(const std::shared_ptr<ui::View>& in, const std::string& text, double offset = 0)
{
    auto label = ui::Label::create();
    label->setFont(F2());
    label->setTextColor(C5());
    label->setText(text);
    in->addSubview(label);
    label->makeConstraints([offset](ui::ConstraintMaker& m) {
        m.centerX.equalToSuperview().offset(offset);
        m.centerY.equalToSuperview();
    });
    return label;
}

// A hidden view that fills the footer's content view on all edges. The three parts built from it
// overlap exactly.
std::shared_ptr<ui::View> footerPart(const std::shared_ptr<ui::View>& content)
{
    auto part = ui::View::create(content->bounds());
    part->setHidden(true);
    content->addSubview(part);
    part->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });
    return part;
}

}

void registerProductListScenes()
{
    ui::Storyboard::registerScene("Product", "QVProductListController", [] { return QVProductListController::create(); },
        loadProductListView);

    // The loader ignores its owner argument and returns the header and its label as the nib's
    // objects.
    ui::Nib::registerNib(QVProductListHeaderView::NibName, [](const std::shared_ptr<fnd::Object>&) {
        auto header = QVProductListHeaderView::create();
        auto content = header->contentView();
        content->setBackgroundColor(C9());
        auto label = ui::Label::create();
        label->setFont(gfx::Font::systemFontOfSize(14));
        label->setTextColor(C8());
        // Zero lines with word wrap lets the tips text take as many lines as it needs. The label
        // is pinned 10 points in at the sides and 5 at the top and bottom.
        label->setNumberOfLines(0);
        label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
        content->addSubview(label);
        label->makeConstraints([](ui::ConstraintMaker& m) {
            m.left.equalToSuperview().offset(10);
            m.right.equalToSuperview().offset(-10);
            m.top.equalToSuperview().offset(5);
            m.bottom.equalToSuperview().offset(-5);
        });
        header->setTipsLab(label);
        return std::vector<std::shared_ptr<fnd::Object>> { header, label };
    });

    ui::Nib::registerNib(QVProductListFooterView::NibName, [](const std::shared_ptr<fnd::Object>&) {
        auto footer = QVProductListFooterView::create();
        auto content = footer->contentView();
        content->setBackgroundColor(C3());

        auto loading = footerPart(content);
        centredLine(loading, "正在加载…", 12);
        auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorView::Style::Gray);
        // The spinner is started here and never stopped by this code. Turning off hidesWhenStopped
        // keeps it visible whenever its part is shown.
        spinner->setHidesWhenStopped(false);
        loading->addSubview(spinner);
        spinner->makeConstraints([](ui::ConstraintMaker& m) {
            // Placed 36 points left of centre, to the left of the loading text, which is itself
            // shifted 12 points right.
            m.centerX.equalToSuperview().offset(-36);
            m.centerY.equalToSuperview();
        });
        spinner->startAnimating();

        auto finish = footerPart(content);
        centredLine(finish, "已经到底了");
        auto error = footerPart(content);
        centredLine(error, "加载失败，拖动列表重试");

        footer->setLoadingView(loading);
        footer->setFinishView(finish);
        footer->setErrorView(error);
        return std::vector<std::shared_ptr<fnd::Object>> { footer };
    });
}
