/*
 * The two-level category page: viewDidLoad wires the table and model in a fixed order, ending with
 * the first fetch and the refresh scheduler. Each tree the model emits picks the first brands to
 * show and reloads the table, while taps on rows and headers update the grid through
 * setCurrentBrands. That method does nothing for an equal list. sectionAt and
 * categoryItemAtIndexPath turn table indices into model nodes and return null for any index
 * outside the tree.
 */
#include "catalogue/QVCategoryV2Controller.h"

#include "catalogue/QVCategoryV2HeaderCell.h"
#include "catalogue/QVCategoryV2TableCell.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableViewHeaderFooterView.h"
#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVCategoryV2Controller)

std::shared_ptr<QVCategoryV2Controller> QVCategoryV2Controller::create()
{
    return std::shared_ptr<QVCategoryV2Controller>(new QVCategoryV2Controller);
}

void QVCategoryV2Controller::viewDidLoad()
{
    QVCategoryPageController::viewDidLoad();
    setupPage();

    // This shared pointer to the controller is cast to the collapsible delegate interface below.
    auto self = std::static_pointer_cast<QVCategoryV2Controller>(sharedController());
    if (auto table = categoryTableView()) {
        // The identifier is copied into the factory, and each new header is the first
        // header/footer view among the objects of the nib with that name, or null when the nib is
        // missing or holds none.
        auto identifier = sectionHeaderReuseIdentifier();
        table->registerClassForHeaderFooterViewReuseIdentifier(
            [identifier](const std::string&) -> std::shared_ptr<ui::TableViewHeaderFooterView> {
                if (auto nib = ui::Nib::nibWithName(identifier)) {
                    for (auto& object : nib->instantiateWithOwner())
                        if (auto header = std::dynamic_pointer_cast<ui::TableViewHeaderFooterView>(object))
                            return header;
                }
                return nullptr;
            },
            identifier);
    }
    // Kept in a member so it lives as long as the controller, and made before the table is given
    // it as delegate and data source.
    m_categoryTableViewObj = QVCollapsableTableViewObject::create();
    m_categoryTableViewObj->setDelegate(std::static_pointer_cast<QVCollapsableTableViewDelegate>(self));
    if (auto table = categoryTableView()) {
        table->setDelegate(m_categoryTableViewObj);
        table->setDataSource(m_categoryTableViewObj);
    }
    // A view model set before loading is kept; otherwise a new list model is made before the
    // bindings and the first fetch use it.
    if (!viewModel())
        setViewModel(QVCategoryV2ListViewModel::create());
    // The order is UI bindings, then model bindings, then the first execute of the fetch command,
    // then the periodic refresh checks.
    bindUI();
    bindViewModel();
    viewModel()->fetchCategoryCMD()->execute(fnd::Value());
    startRefreshScheduler();
}

void QVCategoryV2Controller::bindViewModel()
{
    QVCategoryPageController::bindViewModel();
    auto model = viewModel();
    if (!model)
        return;
    // A weak capture keeps the subscription, which m_bindings holds, from keeping the controller
    // alive.
    std::weak_ptr<QVCategoryV2Controller> weak = std::static_pointer_cast<QVCategoryV2Controller>(sharedController());
    m_bindings->add(model->categorysSignal().subscribeNext([weak](const QVCategoryV2ListViewModel::Sections& sections) {
        auto self = weak.lock();
        if (!self)
            return;
        // Example: for sections [A with children a1 and a2, then B], the grid gets a1's brands. If
        // A has no children or a null first child, it gets A's own category brands. With no
        // sections or a null first section, the list is empty.
        Brands brands;
        if (!sections.empty() && sections.front()) {
            auto& first = *sections.front();
            if (!first.items().empty() && first.items().front())
                brands = first.items().front()->brands();
            else if (first.categoryObj())
                brands = first.categoryObj()->brands();
        }
        self->setCurrentBrands(std::move(brands));
        // The table goes back to its top and reloads for every emitted tree, even when the brands
        // did not change.
        if (auto table = self->categoryTableView()) {
            scrollToTop(table);
            table->reloadData();
        }
    }));
    bindCategoryCommand();
}

std::shared_ptr<QVCategoryV2Controller::FetchCommand> QVCategoryV2Controller::categoryCommand()
{
    auto model = viewModel();
    // With no model there is no command, so the base class gets null.
    return model ? model->fetchCategoryCMD() : nullptr;
}

bool QVCategoryV2Controller::hasCategories() const
{
    auto model = viewModel();
    return model && !model->categorys().empty();
}

void QVCategoryV2Controller::categoriesDidLoad()
{
    // Runs after a successful fetch: the table background is C0 when categories exist and C2 when
    // the tree is empty.
    if (auto table = categoryTableView())
        table->setBackgroundColor(hasCategories() ? C0() : C2());
}

void QVCategoryV2Controller::setCurrentBrands(Brands brands)
{
    // The vectors compare their shared pointers element by element, so the same brand objects in
    // the same order leave the grid and its scroll position alone.
    if (brands == m_currentBrands)
        return;
    m_currentBrands = std::move(brands);
    if (auto grid = collectionView()) {
        scrollToTop(grid);
        grid->reloadData();
    }
}

std::shared_ptr<QVCategoryV2ViewModel> QVCategoryV2Controller::sectionAt(std::ptrdiff_t section) const
{
    auto model = viewModel();
    if (!model || section < 0)
        return nullptr;
    // Works on a copy of the model's section list. A negative or too-large index gives null
    // instead of reading out of range.
    auto sections = model->categorys();
    return static_cast<std::size_t>(section) < sections.size() ? sections[static_cast<std::size_t>(section)] : nullptr;
}

std::shared_ptr<QVCategoryV2Object> QVCategoryV2Controller::categoryItemAtIndexPath(const ui::IndexPath& indexPath) const
{
    auto section = sectionAt(indexPath.section);
    // Rows are checked the same way, against the section's child list.
    if (!section || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= section->items().size())
        return nullptr;
    return section->items()[static_cast<std::size_t>(indexPath.row)];
}

std::vector<std::shared_ptr<fnd::Object>> QVCategoryV2Controller::collapsableTableData()
{
    std::vector<std::shared_ptr<fnd::Object>> data;
    if (auto model = viewModel()) {
        // The sections keep the model's order, so the collapsible table's section i matches
        // sectionAt(i).
        for (auto& section : model->categorys())
            data.push_back(section);
    }
    return data;
}

std::string QVCategoryV2Controller::sectionHeaderReuseIdentifier()
{
    return QVCategoryV2HeaderCell::ReuseIdentifier;
}

std::shared_ptr<ui::TableViewCell> QVCategoryV2Controller::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(QVCategoryV2TableCell::ReuseIdentifier, indexPath);
    // A dequeued cell of another type is returned without an item.
    if (auto row = std::dynamic_pointer_cast<QVCategoryV2TableCell>(cell))
        row->setItem(categoryItemAtIndexPath(indexPath));
    return cell;
}

void QVCategoryV2Controller::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    auto section = sectionAt(indexPath.section);
    auto node = categoryItemAtIndexPath(indexPath);
    if (!section || !node)
        return;
    // One child is chosen per section: the tapped child is marked first, then every other marked
    // sibling is cleared. Children of other sections keep their marks.
    node->setIsSelected(true);
    for (auto& other : section->items()) {
        if (other && other != node && other->isSelected())
            other->setIsSelected(false);
    }
    setCurrentBrands(node->brands());
}

void QVCategoryV2Controller::didSelectHeaderAtSection(ui::TableView& table, std::ptrdiff_t index)
{
    auto section = sectionAt(index);
    if (!section)
        return;
    Brands brands;
    // Example: an expanded section with children [c0, c1 marked, c2] shows c1's brands and scrolls
    // row 1 to the top. With no child marked, the brands are empty and row 0 is scrolled to.
    if (section->isExpan() && !section->items().empty()) {
        std::ptrdiff_t row = 0;
        std::shared_ptr<QVCategoryV2Object> chosen;
        for (std::size_t i = 0; i < section->items().size(); ++i) {
            if (section->items()[i] && section->items()[i]->isSelected()) {
                chosen = section->items()[i];
                row = static_cast<std::ptrdiff_t>(i);
                break;
            }
        }
        if (chosen)
            brands = chosen->brands();
        table.scrollToRowAtIndexPath(ui::IndexPath::forRow(row, index), ui::TableViewScrollPosition::Top, true);
    } else {
        // A collapsed section, or an expanded one with no children, shows the parent's own
        // category brands.
        if (section->categoryObj())
            brands = section->categoryObj()->brands();
        if (!section->isExpan()) {
            // A collapsed section's header sits at index times the header height; for example,
            // section 3 with 44-point headers sits at 132. The table scrolls back up to it only
            // when it is already scrolled past that point.
            double offset = static_cast<double>(index) * table.sectionHeaderHeight();
            if (table.contentOffset().y > offset)
                table.setContentOffset({ table.contentOffset().x, offset }, true);
        }
    }
    // An empty list clears the grid unless the grid already shows nothing.
    setCurrentBrands(std::move(brands));
}
