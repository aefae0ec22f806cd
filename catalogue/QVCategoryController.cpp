/*
 * Runs the flat-list category page on top of QVCategoryPageController: the table lists the
 * categories and the grid shows the chosen one's brands. viewDidLoad sets up the page, wires the
 * table to this controller and ensures a model exists. It then binds the UI and the model, runs
 * the fetch once and starts the refresh timer. Each new list scrolls both views to the top,
 * reloads them and selects row 0. m_categoryIndex is the state read by shownBrands, which the base
 * class's grid callbacks use for every count and cell.
 */
#include "catalogue/QVCategoryController.h"

#include "catalogue/QVCategoryTableCell.h"

CM_DEFINE_CLASS(QVCategoryController)

std::shared_ptr<QVCategoryController> QVCategoryController::create()
{
    return std::shared_ptr<QVCategoryController>(new QVCategoryController);
}

void QVCategoryController::viewDidLoad()
{
    QVCategoryPageController::viewDidLoad();
    setupPage();
    auto self = std::static_pointer_cast<QVCategoryController>(sharedController());
    if (auto table = tableView()) {
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    }
    // A model set before loading is kept; otherwise a fresh one is made here, so the bindings and
    // the fetch below have one to work with.
    if (!viewModel())
        setViewModel(QVCategoryListViewModel::create());
    bindUI();
    bindViewModel();
    // The first fetch happens on load. Later refetches need m_lastRefreshDate, which is only
    // stamped once a fetch ends.
    viewModel()->fetchCategoryCommand()->execute(fnd::Value());
    startRefreshScheduler();
}

void QVCategoryController::bindViewModel()
{
    QVCategoryPageController::bindViewModel();
    auto model = viewModel();
    if (!model)
        return;
    // A weak reference, so the subscription kept in m_bindings does not keep the controller alive.
    std::weak_ptr<QVCategoryController> weak = std::static_pointer_cast<QVCategoryController>(sharedController());
    m_bindings->add(model->categorysSignal().subscribeNext([weak](const QVCategoryListViewModel::Categories& categories) {
        auto self = weak.lock();
        if (!self)
            return;
        auto table = self->tableView();
        auto grid = self->collectionView();
        scrollToTop(table);
        scrollToTop(grid);
        if (table)
            table->reloadData();
        // setCategoryIndex(0) reloads the grid only when the index changes, so an index that is
        // already 0 reloads it here. Example: index 3 reloads through setCategoryIndex, index 0
        // reloads here. Either way the grid is reloaded exactly once per list.
        if (self->m_categoryIndex == 0 && grid)
            grid->reloadData();
        self->setCategoryIndex(0);
        // Row 0 is selected only when the new list has rows.
        if (table && !categories.empty())
            table->selectRowAtIndexPath(ui::IndexPath::forRow(0, 0), true, ui::TableViewScrollPosition::Top);
    }));
    // Attaches the base class's spinner, overlay and error handling to this page's fetch command,
    // found through categoryCommand.
    bindCategoryCommand();
}

std::shared_ptr<QVCategoryController::FetchCommand> QVCategoryController::categoryCommand()
{
    auto model = viewModel();
    return model ? model->fetchCategoryCommand() : nullptr;
}

bool QVCategoryController::hasCategories() const
{
    auto model = viewModel();
    return model && !model->categorys().empty();
}

void QVCategoryController::setCategoryIndex(std::int64_t index)
{
    if (index == m_categoryIndex)
        return;
    m_categoryIndex = index;
    if (auto grid = collectionView()) {
        scrollToTop(grid);
        grid->reloadData();
    }
}

QVCategoryController::Brands QVCategoryController::shownBrands() const
{
    auto model = viewModel();
    if (!model)
        return {};
    auto categories = model->categorys();
    // A new, shorter list may arrive while the index still names a row of the old one.
    if (m_categoryIndex < 0 || static_cast<std::uint64_t>(m_categoryIndex) >= categories.size() || !categories[m_categoryIndex])
        return {};
    return categories[static_cast<std::size_t>(m_categoryIndex)]->brands();
}

std::ptrdiff_t QVCategoryController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t)
{
    auto model = viewModel();
    // With no model the table has zero rows.
    return model ? static_cast<std::ptrdiff_t>(model->categorys().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QVCategoryController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(QVCategoryTableCell::ReuseIdentifier, indexPath);
    auto model = viewModel();
    if (auto row = std::dynamic_pointer_cast<QVCategoryTableCell>(cell); row && model) {
        auto categories = model->categorys();
        // An out-of-range row or a null category leaves the dequeued cell with whatever title it
        // had before.
        if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < categories.size() && categories[indexPath.row])
            row->setTitle(categories[indexPath.row]->title().value_or(std::string()));
    }
    return cell;
}

void QVCategoryController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // The tapped row is selected and scrolled to the top. Tapping the current row leaves the grid
    // alone, because setCategoryIndex ignores an equal index.
    table.selectRowAtIndexPath(indexPath, true, ui::TableViewScrollPosition::Top);
    setCategoryIndex(indexPath.row);
}
