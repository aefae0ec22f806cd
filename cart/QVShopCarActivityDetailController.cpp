/*
 * Shows one activity's gifts in a single-section table. UI takes the gift multiple once from the
 * activity and limitUnits, registers QVBaseShopCarActivityHeader, and makes the controller the
 * table's data source and delegate. The header and every row are then told with that stored
 * multiple, so they agree even if giftCount would later give another value. UI reads limitUnits,
 * so it must be set before viewDidLoad.
 */
#include "cart/QVShopCarActivityDetailController.h"

#include "cart/QVBaseShopCarActivityHeader.h"
#include "cart/QVShopCarFreeGoodCell.h"

CM_DEFINE_CLASS(QVShopCarActivityDetailController)

std::shared_ptr<QVShopCarActivityDetailController> QVShopCarActivityDetailController::create()
{
    return std::shared_ptr<QVShopCarActivityDetailController>(new QVShopCarActivityDetailController);
}

void QVShopCarActivityDetailController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    UI();
    bindUI();
    bindViewModel();
}

void QVShopCarActivityDetailController::UI()
{
    auto activity = viewModel();
    // Without a view model the multiple is 0.
    m_tmpGiftCount = activity ? activity->giftCount(m_limitUnits) : 0;
    if (auto constraint = topConstraint())
        constraint->setConstant(0);
    auto table = makeOrderTableView();
    if (!table)
        return;
    // The same class-name identifier is used to dequeue in viewForHeaderInSection, so the two must
    // match.
    const std::string identifier(QVBaseShopCarActivityHeader::staticClassName());
    table->registerClassForHeaderFooterViewReuseIdentifier(
        [](const std::string& reuseIdentifier) -> std::shared_ptr<ui::TableViewHeaderFooterView> {
            return QVBaseShopCarActivityHeader::create(reuseIdentifier);
        },
        identifier);
    auto self = std::dynamic_pointer_cast<QVShopCarActivityDetailController>(sharedController());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
}

void QVShopCarActivityDetailController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
}

std::ptrdiff_t QVShopCarActivityDetailController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t)
{
    auto activity = viewModel();
    return activity ? std::ptrdiff_t(activity->freeGoods().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QVShopCarActivityDetailController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<QVShopCarFreeGoodCell>(
        table.dequeueReusableCellWithIdentifier(std::string(QVShopCarFreeGoodCell::staticClassName()), indexPath));
    auto activity = viewModel();
    if (!cell || !activity)
        return cell;
    auto goods = activity->freeGoods();
    // The multiple and the type are set before bindViewModel, so the cell has them while binding.
    cell->setMultiple(m_tmpGiftCount);
    cell->setType(activity->type());
    // For an out-of-range row the reused cell keeps its previous content, with only the multiple
    // and type updated.
    if (indexPath.row >= 0 && std::size_t(indexPath.row) < goods.size())
        cell->bindViewModel(goods[std::size_t(indexPath.row)]);
    return cell;
}

std::shared_ptr<ui::View> QVShopCarActivityDetailController::viewForHeaderInSection(ui::TableView& table, std::ptrdiff_t)
{
    auto header = std::dynamic_pointer_cast<QVBaseShopCarActivityHeader>(
        table.dequeueReusableHeaderFooterViewWithIdentifier(std::string(QVBaseShopCarActivityHeader::staticClassName())));
    // Returns null instead of a header when the dequeued view is not a
    // QVBaseShopCarActivityHeader.
    if (!header)
        return nullptr;
    // As with the rows, the multiple is set before binding so the header uses the same stored
    // value.
    header->setMutiple(m_tmpGiftCount);
    header->bindViewModel(viewModel());
    return header;
}
