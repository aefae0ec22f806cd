/*
 * Maps the cart view model's supplier, activity and line tree onto table sections and rows, and
 * sends row taps back into that model. rowAt is the one place that turns an index path into an
 * activity and an optional line index, and cellForRowAtIndexPath and heightForRowAtIndexPath both
 * depend on it, while numberOfRowsInSection must count rows the same way. Every cell, header and
 * footer reads isEditState at the moment it is built, so a change of mode only shows after the
 * table reloads. Selection taps flip the button first and then call refreshProduct or
 * refreshSection; quantity changes start the save and reload the table.
 */
#include "cart/QVShopCarTableViewDataSourceAndDelegate.h"

#include "cart/QVShopCarActivityCell.h"
#include "cart/QVShopCarActivityDetailController.h"
#include "cart/QVShopCarAgentHeader.h"
#include "cart/QVShopCarAgentInfoFooter.h"
#include "cart/QVShopCarProductCell.h"
#include "cart/QVShopCarSeparateFoot.h"
#include "platform/foundation/StringUtils.h"

std::shared_ptr<QVShopCarTableViewDataSourceAndDelegate> QVShopCarTableViewDataSourceAndDelegate::initWithTableView(
    const std::shared_ptr<ui::TableView>& tableView, const std::shared_ptr<QVShopCarViewModel>& viewModel)
{
    // The constructor is protected, so make_shared cannot reach it and the object is created with
    // new.
    auto self = std::shared_ptr<QVShopCarTableViewDataSourceAndDelegate>(new QVShopCarTableViewDataSourceAndDelegate);
    self->m_shopCarTableView = tableView;
    self->m_viewModel = viewModel;
    // With no table the object is returned unattached; its counting methods still answer from the
    // view model.
    if (!tableView)
        return self;
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    // Each factory is keyed by the class name that viewForHeaderInSection and
    // viewForFooterInSection later dequeue with, so the two strings must stay equal.
    tableView->registerClassForHeaderFooterViewReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewHeaderFooterView> {
            return QVShopCarAgentHeader::initWithReuseIdentifier(identifier);
        },
        std::string(QVShopCarAgentHeader::staticClassName()));
    tableView->registerClassForHeaderFooterViewReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewHeaderFooterView> {
            return QVShopCarSeparateFoot::initWithReuseIdentifier(identifier);
        },
        std::string(QVShopCarSeparateFoot::staticClassName()));
    tableView->registerClassForHeaderFooterViewReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewHeaderFooterView> {
            return QVShopCarAgentInfoFooter::initWithReuseIdentifier(identifier);
        },
        std::string(QVShopCarAgentInfoFooter::staticClassName()));
    return self;
}

bool QVShopCarTableViewDataSourceAndDelegate::isEditState() const
{
    auto delegate = m_delegate.lock();
    // A screen that has gone away counts as normal mode.
    return delegate && delegate->isEditState();
}

std::shared_ptr<QVShopCarAgentViewModel> QVShopCarTableViewDataSourceAndDelegate::agentAt(std::ptrdiff_t section) const
{
    // Returns nullptr for a negative or out-of-range section, so every caller can treat a section
    // without a supplier the same as an empty one.
    if (!m_viewModel || section < 0)
        return nullptr;
    auto agents = m_viewModel->agents();
    return std::size_t(section) < agents.size() ? agents[std::size_t(section)] : nullptr;
}

// Each activity claims its own row and the rows of its lines, in order.
std::optional<QVShopCarTableViewDataSourceAndDelegate::Row> QVShopCarTableViewDataSourceAndDelegate::rowAt(const ui::IndexPath& indexPath) const
{
    auto agent = agentAt(indexPath.section);
    if (!agent || indexPath.row < 0)
        return std::nullopt;
    // start is the row of the current activity's own row. For activities with 2 and 3 lines, rows
    // 0 to 2 belong to the first and rows 3 to 6 to the second; row 4 gives start 3, so product =
    // 4 - 3 - 1 = 0.
    std::size_t start = 0;
    const auto r = std::size_t(indexPath.row);
    for (auto& activity : agent->activities()) {
        const std::size_t count = activity->products().size();
        // The test is less than or equal because the span covers the activity row plus count line
        // rows.
        if (r <= start + count) {
            Row row { activity, std::nullopt, count };
            if (r != start)
                row.product = r - start - 1;
            return row;
        }
        start += count + 1;
    }
    // A row beyond the last activity yields nullopt, which callers show as an empty plain cell of
    // height 0.
    return std::nullopt;
}

std::ptrdiff_t QVShopCarTableViewDataSourceAndDelegate::numberOfSectionsInTableView(ui::TableView&)
{
    return m_viewModel ? std::ptrdiff_t(m_viewModel->agents().size()) : 0;
}

std::ptrdiff_t QVShopCarTableViewDataSourceAndDelegate::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section)
{
    auto agent = agentAt(section);
    if (!agent)
        return 0;
    std::ptrdiff_t rows = 0;
    for (auto& activity : agent->activities())
        rows += 1 + std::ptrdiff_t(activity->products().size());
    return rows;
}

std::optional<std::string> QVShopCarTableViewDataSourceAndDelegate::giftText(const QVShopCarActivityViewModel& activity,
    const QVShopCarProductViewModel& product) const
{
    // Gift text appears only for same-goods activities and only outside edit mode.
    if (activity.type() != QVShopCarActivityViewModel::SameGoods || isEditState() || !m_viewModel)
        return std::nullopt;
    const auto& units = m_viewModel->limitUnits();
    // The quantity and its unit both depend on the cart's limit units, so the label follows the
    // same unit list as the order built by makeOrder.
    const std::int32_t n = QVSameGoodsGiftQuantity(activity, product, units);
    return fnd::format(GiftFormat, n, activity.giftGoodUnitWith(product.unit(), product.assitUnit(), units));
}

std::shared_ptr<ui::TableViewCell> QVShopCarTableViewDataSourceAndDelegate::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto row = rowAt(indexPath);
    // Holds a strong reference to this object for the rest of the call, and supplies the delegate
    // pointer given to the cells.
    auto self = shared_from_this();
    if (!row)
        return table.dequeueReusableCellWithIdentifier(PlainCellIdentifier, indexPath);
    auto& activity = *row->activity;
    if (!row->product) {
        // Lines outside any activity sit under an activity with id 0; that activity's own row is a
        // plain cell, which heightForRowAtIndexPath makes 0 or 10 high.
        if (activity.activityId() == 0)
            return table.dequeueReusableCellWithIdentifier(PlainCellIdentifier, indexPath);
        auto cell = std::dynamic_pointer_cast<QVShopCarActivityCell>(
            table.dequeueReusableCellWithIdentifier(std::string(QVShopCarActivityCell::staticClassName()), indexPath));
        // A dequeued cell of another type falls back to a plain cell instead of failing.
        if (!cell)
            return table.dequeueReusableCellWithIdentifier(PlainCellIdentifier, indexPath);
        // Mode and units are set before bindViewModel so the binding can read them.
        cell->setEditState(isEditState());
        if (m_viewModel)
            cell->setLimitUnits(m_viewModel->limitUnits());
        cell->bindViewModel(row->activity);
        cell->setDelegate(std::static_pointer_cast<QVShopCarActivityCellDelegate>(self));
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QVShopCarProductCell>(
        table.dequeueReusableCellWithIdentifier(std::string(QVShopCarProductCell::staticClassName()), indexPath));
    if (!cell)
        return table.dequeueReusableCellWithIdentifier(PlainCellIdentifier, indexPath);
    const auto& product = activity.products()[*row->product];
    // With the delegate cleared, nothing that bindViewModel sets off can call handleNumber on this
    // object; the delegate is set again only after every part of the row has been updated.
    cell->setDelegate({});
    cell->bindViewModel(product);
    if (activity.activityId() != 0) {
        cell->topDashLine()->setHidden(false);
        // Inside an activity the top line is always drawn and the bottom line is hidden on the
        // activity's last line, so the dashes join the lines into one block.
        cell->bottomDashLine()->setHidden(*row->product + 1 == row->productCount);
    } else {
        cell->topDashLine()->setHidden(true);
        cell->bottomDashLine()->setHidden(true);
    }
    auto gift = giftText(activity, *product);
    cell->giftLabel()->setHidden(!gift);
    cell->giftLabel()->setText(gift.value_or(std::string()));
    // The button shows the selection of the current mode: delete marks in edit mode, pay marks
    // otherwise.
    cell->selectedBtn()->setSelected(isEditState() ? product->selectToDel() : product->selectToPay());
    cell->setDelegate(std::static_pointer_cast<QVShopCarProductCellDelegate>(self));
    return cell;
}

std::optional<double> QVShopCarTableViewDataSourceAndDelegate::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    auto row = rowAt(indexPath);
    // A path that matches no row gets height 0.
    if (!row)
        return 0.0;
    if (row->product)
        return ProductRowHeight;
    // In edit mode every activity row is 40 high, whatever its kind; same-goods activity rows are
    // 40 in both modes.
    if (isEditState() || row->activity->type() == QVShopCarActivityViewModel::SameGoods)
        return 40.0;
    if (row->activity->activityId() != 0)
        return 65.0;
    // The row for lines outside any activity is hidden when it is the first row of the section and
    // 10 high as a spacer otherwise.
    return indexPath.row == 0 ? 0.0 : 10.0;
}

std::optional<double> QVShopCarTableViewDataSourceAndDelegate::heightForFooterInSection(ui::TableView&, std::ptrdiff_t section)
{
    if (isEditState())
        return 10.0;
    auto agent = agentAt(section);
    // Outside edit mode a supplier with a limit kind gets the taller 56 footer; one with an empty
    // limit kind, or a missing supplier, gets 40.
    return agent && !agent->limitKind().empty() ? 56.0 : 40.0;
}

std::shared_ptr<ui::View> QVShopCarTableViewDataSourceAndDelegate::viewForHeaderInSection(ui::TableView& table, std::ptrdiff_t section)
{
    auto header = std::dynamic_pointer_cast<QVShopCarAgentHeader>(
        table.dequeueReusableHeaderFooterViewWithIdentifier(std::string(QVShopCarAgentHeader::staticClassName())));
    auto agent = agentAt(section);
    // A header with no supplier behind it is returned as dequeued, without text or delegate.
    if (!header || !agent)
        return header;
    header->agentNameLabel()->setText(agent->agentName());
    const bool edit = isEditState();
    bool all = true;
    // Stops at the first line not selected for the current mode; a supplier without lines leaves
    // all true, so its header shows as selected.
    agent->enumProduct([&](const auto&, const std::shared_ptr<QVShopCarProductViewModel>& product, bool& stop) {
        if (!(edit ? product->selectToDel() : product->selectToPay())) {
            all = false;
            stop = true;
        }
    });
    header->selectedBtn()->setSelected(all);
    // The tag carries the section so that onSelected can find the supplier when the header button
    // is tapped.
    header->selectedBtn()->setTag(int(section));
    header->setHeaderDelegate(std::static_pointer_cast<QVShopCarAgentHeaderDelegate>(shared_from_this()));
    return header;
}

std::shared_ptr<ui::View> QVShopCarTableViewDataSourceAndDelegate::viewForFooterInSection(ui::TableView& table, std::ptrdiff_t section)
{
    if (isEditState())
        return table.dequeueReusableHeaderFooterViewWithIdentifier(std::string(QVShopCarSeparateFoot::staticClassName()));
    auto footer = std::dynamic_pointer_cast<QVShopCarAgentInfoFooter>(
        table.dequeueReusableHeaderFooterViewWithIdentifier(std::string(QVShopCarAgentInfoFooter::staticClassName())));
    auto agent = agentAt(section);
    if (footer && agent && m_viewModel)
        footer->bindViewModel(agent, m_viewModel->limitUnits());
    return footer;
}

void QVShopCarTableViewDataSourceAndDelegate::handleSelectedBtn(const std::shared_ptr<QVShopCarProductCell>& cell)
{
    auto self = shared_from_this();
    if (!cell || !m_viewModel)
        return;
    // The button is flipped here and the new state is what the view model stores, so the view and
    // the model change together.
    const bool state = !cell->selectedBtn()->isSelected();
    cell->selectedBtn()->setSelected(state);
    if (cell->viewModel())
        m_viewModel->refreshProduct(cell->viewModel(), state, !isEditState());
}

void QVShopCarTableViewDataSourceAndDelegate::onSelected(const std::shared_ptr<ui::Button>& button)
{
    auto self = shared_from_this();
    if (!button || !m_viewModel)
        return;
    const bool state = !button->isSelected();
    button->setSelected(state);
    // A negative tag matches no section and changes nothing.
    if (button->tag() >= 0)
        m_viewModel->refreshSection(std::size_t(button->tag()), state, !isEditState());
}

void QVShopCarTableViewDataSourceAndDelegate::handleNumber(const std::shared_ptr<QVShopCarProductViewModel>&)
{
    auto self = shared_from_this();
    // Recomputes the total and starts the delayed save of every line's quantity.
    if (m_viewModel)
        m_viewModel->addToUpdateQueue();
    if (auto table = shopCarTableView())
        table->reloadData();
}

void QVShopCarTableViewDataSourceAndDelegate::shopCarActivitydetail(const std::shared_ptr<QVShopCarActivityViewModel>& activity)
{
    auto self = shared_from_this();
    auto owner = m_delegate.lock();
    auto navigation = owner ? owner->shopCarNavigationController() : nullptr;
    // Without a screen or a navigation controller the tap does nothing.
    if (!navigation)
        return;
    auto detail = QVBaseViewController::controllerWithViewModel<QVShopCarActivityDetailController>(activity, "ShopCar");
    if (!detail)
        return;
    // The detail screen gets the same limit units as the table, so its gift quantities match the
    // rows.
    if (m_viewModel)
        detail->setLimitUnits(m_viewModel->limitUnits());
    navigation->pushViewController(detail, true);
}
