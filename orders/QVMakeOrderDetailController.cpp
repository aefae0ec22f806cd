/*
 * Lists the lines of one bill. viewDidLoad runs UI, bindUI and bindViewModel in that order. UI
 * titles the screen with the bill header's supplier name and makes the controller the table's data
 * source and delegate. The row callbacks read the bill's details on every call, so the rows show
 * whatever the model holds when the table reloads.
 */
#include "orders/QVMakeOrderDetailController.h"

#include "orders/QVOrderDetailCell.h"

CM_DEFINE_CLASS(QVMakeOrderDetailController)

std::shared_ptr<QVMakeOrderDetailController> QVMakeOrderDetailController::create()
{
    return std::shared_ptr<QVMakeOrderDetailController>(new QVMakeOrderDetailController);
}

void QVMakeOrderDetailController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    UI();
    bindUI();
    bindViewModel();
}

void QVMakeOrderDetailController::UI()
{
    auto bill = viewModel();
    // Without a header the title stays unchanged; a header without a supplier name gives an empty
    // title.
    if (bill && bill->orderMainViewModel())
        setTitle(bill->orderMainViewModel()->agentName().value_or(std::string()));
    if (auto top = topConstraint())
        top->setConstant(0);
    if (auto table = tableview()) {
        auto self = std::static_pointer_cast<QVMakeOrderDetailController>(sharedController());
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    }
}

std::ptrdiff_t QVMakeOrderDetailController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t)
{
    auto bill = viewModel();
    return bill ? std::ptrdiff_t(bill->details().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QVMakeOrderDetailController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<QVOrderDetailCell>(
        table.dequeueReusableCellWithIdentifier(std::string(QVOrderDetailCell::staticClassName()), indexPath));
    auto bill = viewModel();
    // A row outside details, or a dequeued cell of another class, comes back unbound instead of
    // indexing past the vector.
    if (cell && bill && indexPath.row >= 0 && std::size_t(indexPath.row) < bill->details().size())
        cell->bindViewModel(bill->details()[std::size_t(indexPath.row)]);
    return cell;
}
