/*
 * Drives the gift chooser table from a QVMakeOrderViewModel: each entry of gifts() becomes a
 * section with a QVSelectGiftHeader and one QVSelectGiftCell per free product. viewDidLoad runs
 * UI, bindUI and bindViewModel in that order, which wires up the table and the sure button. A cell
 * reports a changed amount through handleNumber. It folds the change into the activity's
 * selectedAmount, reloads the table so each row's maximum is worked out again, and refreshes the
 * sure button. A tap on the button runs onSure, which applies the selection and pushes the
 * confirm-order scene with the same view model.
 */
#include "cart/QVSelectGiftsController.h"

#include "cart/QVSelectGiftCell.h"
#include "cart/QVSelectGiftHeader.h"
#include "platform/foundation/StringUtils.h"
#include "platform/ui/NavigationController.h"
#include "ui/UIColor+TRBK.h"

#include <algorithm>

CM_DEFINE_CLASS(QVSelectGiftsController)

std::shared_ptr<QVSelectGiftsController> QVSelectGiftsController::create()
{
    return std::shared_ptr<QVSelectGiftsController>(new QVSelectGiftsController);
}

void QVSelectGiftsController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    UI();
    bindUI();
    bindViewModel();
}

void QVSelectGiftsController::UI()
{
    // Zero pins the table to the top of the view; if the outlet is not connected the step is
    // skipped.
    if (auto top = topConstraint())
        top->setConstant(0);
    auto table = makeOrderTableView();
    if (!table)
        return;
    // The factory lets dequeueing by the header's class name return a QVSelectGiftHeader;
    // viewForHeaderInSection relies on this registration.
    table->registerClassForHeaderFooterViewReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewHeaderFooterView> {
            return QVSelectGiftHeader::initWithReuseIdentifier(identifier);
        },
        std::string(QVSelectGiftHeader::staticClassName()));
    auto self = std::static_pointer_cast<QVSelectGiftsController>(sharedController());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
}

void QVSelectGiftsController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto button = sureBtn();
    if (!button)
        return;
    // The button holds only a weak reference, so it does not keep the controller alive, and a tap
    // after the controller is gone does nothing.
    std::weak_ptr<QVSelectGiftsController> weak = std::static_pointer_cast<QVSelectGiftsController>(sharedController());
    button->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onSure();
    }, ui::ControlEventTouchUpInside);
}

bool QVSelectGiftsController::sureBtnEnable() const
{
    auto model = viewModel();
    // With no view model there is nothing left to choose, so the button counts as enabled.
    if (!model)
        return true;
    const auto& gifts = model->gifts();
    // Example: two activities granting 3 and 2, with 3 and 1 chosen, give false because 1 < 2. An
    // empty gifts list gives true.
    return std::none_of(gifts.begin(), gifts.end(), [](const auto& activity) { return activity->selectedAmount() < activity->amount(); });
}

std::ptrdiff_t QVSelectGiftsController::numberOfSectionsInTableView(ui::TableView&)
{
    auto model = viewModel();
    return model ? std::ptrdiff_t(model->gifts().size()) : 0;
}

std::ptrdiff_t QVSelectGiftsController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section)
{
    auto model = viewModel();
    // Negative or out-of-range sections give zero rows instead of indexing past gifts().
    if (!model || section < 0 || std::size_t(section) >= model->gifts().size())
        return 0;
    return std::ptrdiff_t(model->gifts()[std::size_t(section)]->freeProducts().size());
}

std::shared_ptr<ui::TableViewCell> QVSelectGiftsController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<QVSelectGiftCell>(
        table.dequeueReusableCellWithIdentifier(std::string(QVSelectGiftCell::staticClassName()), indexPath));
    auto model = viewModel();
    // If anything is missing, the dequeued cell (possibly null) is returned unbound.
    if (!cell || !model || std::size_t(indexPath.section) >= model->gifts().size())
        return cell;
    const auto& activity = model->gifts()[std::size_t(indexPath.section)];
    const auto& products = activity->freeProducts();
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= products.size())
        return cell;
    const auto& product = products[std::size_t(indexPath.row)];
    // The delegate is cleared while the reused cell is bound and set again afterwards, so
    // handleNumber only hears changes made once the row is set up.
    cell->setDelegate({});
    cell->bindViewModel(product);
    // This good may take whatever its sister goods have not been given.
    cell->numberView()->setMaxNumber(std::int64_t(activity->amount()) - activity->selectedAmount() + product->selectedAmount());
    cell->setDelegate(std::static_pointer_cast<QVSelectGiftCellDelegate>(std::static_pointer_cast<QVSelectGiftsController>(sharedController())));
    return cell;
}

std::shared_ptr<ui::View> QVSelectGiftsController::viewForHeaderInSection(ui::TableView& table, std::ptrdiff_t section)
{
    auto header = std::dynamic_pointer_cast<QVSelectGiftHeader>(
        table.dequeueReusableHeaderFooterViewWithIdentifier(std::string(QVSelectGiftHeader::staticClassName())));
    auto model = viewModel();
    // If the section cannot be resolved, the header is returned with whatever text it last had.
    if (!header || !model || section < 0 || std::size_t(section) >= model->gifts().size())
        return header;
    const auto& activity = *model->gifts()[std::size_t(section)];
    header->noticeLabel()->setText(NoticeText);
    // Missing units fall back to an empty string. achieveAmount and amount fill the integer slots
    // of MessageFormat, and the units fill the string slots.
    header->msgLabel()->setText(fnd::format(MessageFormat, activity.achieveAmount(), activity.achieveAmountUnit().value_or(std::string()),
        activity.amount(), activity.freeUnit().value_or(std::string())));
    // The count label shows selectedAmount and amount in NumberFormat's two integer slots.
    header->numberLabel()->setText(fnd::format(NumberFormat, activity.selectedAmount(), activity.amount()));
    return header;
}

void QVSelectGiftsController::handleNumber(const std::shared_ptr<QVSelectGiftCell>& cell, std::int32_t originalAmount)
{
    auto self = sharedController();
    auto table = makeOrderTableView();
    auto model = viewModel();
    if (!cell || !table || !model)
        return;
    // The row comes from the cell's current place in the table; a cell that is no longer shown
    // gives no index path, and the change is dropped.
    auto indexPath = table->indexPathForCell(*cell);
    if (!indexPath || indexPath->section < 0 || std::size_t(indexPath->section) >= model->gifts().size())
        return;
    const auto& activity = model->gifts()[std::size_t(indexPath->section)];
    const auto& products = activity->freeProducts();
    if (indexPath->row < 0 || std::size_t(indexPath->row) >= products.size())
        return;
    const auto& product = products[std::size_t(indexPath->row)];
    // The cell has already stored its new amount in the product, so the total moves by the
    // difference. Example: a total of 3 with the product going from 1 to 2 gives 3 + 2 − 1 = 4.
    activity->setSelectedAmount(activity->selectedAmount() + product->selectedAmount() - originalAmount);
    // The whole table is reloaded because every row's maximum in the section and the header's
    // count depend on the new total.
    table->reloadData();
    if (auto button = sureBtn()) {
        const bool enabled = sureBtnEnable();
        button->setEnabled(enabled);
        // The enabled and disabled states also differ in background colour.
        button->setBackgroundColor(enabled ? C8() : C4());
    }
}

void QVSelectGiftsController::onSure()
{
    auto self = sharedController();
    auto model = viewModel();
    if (!model)
        return;
    // The selection is applied to the view model before the confirm-order screen is built from
    // that same model.
    model->selectGift();
    auto next = QVBaseViewController::controllerWithViewModel(model, "ShopCar", "QVMakeOrderController");
    // If the scene could not be made or there is no navigation controller, nothing is pushed,
    // though selectGift has already run.
    if (auto navigation = navigationController(); navigation && next)
        navigation->pushViewController(next, true);
}
