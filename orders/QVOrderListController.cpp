/*
 * Drives one tab of the order list. viewDidLoad registers the card, bottom-row and gap views,
 * attaches a pull refresh view and subscribes to orderListCommand's results and errors. The table
 * shows one section per loaded bill and, while the model's total exceeds the bills held, one
 * trailing section whose appearance asks the command for more. Card buttons and the pay delegate
 * callbacks go through a QVBillActions built on demand from this controller, its bindings, the
 * container or itself as presenter, and a table reload.
 */
#include "orders/QVOrderListController.h"

#include "orders/QVBillActions.h"
#include "orders/QVBillPayController.h"
#include "orders/QVOderMainInfoCell.h"
#include "orders/QVOrderDetailController.h"
#include "orders/QVOrderViewModel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewHeaderFooterView.h"
#include "ui/QVHelper.h"
#include "ui/QVRefreshBottomCell.h"
#include "ui/Toast.h"
#include "ui/UIColor+TRBK.h"

#include <limits>

CM_DEFINE_CLASS(QVOrderListController)

namespace {

// Identifier of the plain header-footer view used as the gap under each section.
constexpr const char* GapIdentifier = "UITableViewHeaderFooterView";

}

std::shared_ptr<QVOrderListController> QVOrderListController::create()
{
    return std::shared_ptr<QVOrderListController>(new QVOrderListController);
}

QVOrderListController::~QVOrderListController()
{
    m_bindings->dispose();
}

void QVOrderListController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // A page created without a view model gets a new list model, so model below is set.
    if (!viewModel())
        setViewModel(QVOrderListViewModel::create());
    auto model = viewModel();
    auto table = orderTable();
    std::weak_ptr<QVOrderListController> weak = std::static_pointer_cast<QVOrderListController>(sharedController());
    if (table) {
        table->registerClassForCellReuseIdentifier(
            [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVRefreshBottomCell::create(identifier); },
            "QVRefreshBottomCell");
        table->registerClassForCellReuseIdentifier(
            [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVOderMainInfoCell::create(identifier); },
            std::string(QVOderMainInfoCell::staticClassName()));
        table->registerClassForHeaderFooterViewReuseIdentifier(
            [](const std::string& identifier) -> std::shared_ptr<ui::TableViewHeaderFooterView> {
                return ui::TableViewHeaderFooterView::create(identifier);
            },
            GapIdentifier);
        // Pulling down runs the command with true; the bottom row runs it with false.
        m_refreshView = QVHelper::createBuleCarRefreshView(table, view()->bounds().width(), [weak](const std::shared_ptr<QVRefreshView>&) {
            if (auto self = weak.lock(); self && self->viewModel())
                self->viewModel()->orderListCommand()->execute(true);
        });
        m_refreshView->setBackgroundColor(view()->backgroundColor());
        // weak.lock() is this controller, still alive here, so the table gets it as data source
        // and delegate.
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(weak.lock()));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(weak.lock()));
    }
    auto command = model->orderListCommand();
    // concat flattens each execution's signal in order, so every value of every run, first load
    // and later pages alike, ends the refresh and reloads the table.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_refreshView)
            self->m_refreshView->endRefreshing();
        if (auto table = self->orderTable())
            table->reloadData();
    }));
    // A failed run also ends the refresh, then shows the error's text in a toast.
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_refreshView)
            self->m_refreshView->endRefreshing();
        Toast::error(error.localizedDescription());
    }));
    // The refresh view is put into its refreshing state when the page first loads.
    if (m_refreshView)
        m_refreshView->beginRefreshing();
}

bool QVOrderListController::isBillSection(std::ptrdiff_t section) const
{
    auto model = viewModel();
    // Sections below orders().size() are bills; any other index, including the trailing one, is
    // the bottom row.
    return model && section >= 0 && std::size_t(section) < model->orders().size();
}

std::ptrdiff_t QVOrderListController::numberOfSectionsInTableView(ui::TableView&)
{
    auto model = viewModel();
    if (!model)
        return 0;
    auto held = std::ptrdiff_t(model->orders().size());
    // Example: 20 bills held out of a total of 45 give 21 sections, the last being the bottom row.
    // Once all 45 are held there are 45 sections and no bottom row.
    return model->total() > held ? held + 1 : held;
}

std::ptrdiff_t QVOrderListController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t)
{
    return 1;
}

std::shared_ptr<ui::TableViewCell> QVOrderListController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    if (isBillSection(indexPath.section))
        return table.dequeueReusableCellWithIdentifier(std::string(QVOderMainInfoCell::staticClassName()), indexPath);
    return table.dequeueReusableCellWithIdentifier("QVRefreshBottomCell", indexPath);
}

std::optional<double> QVOrderListController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return isBillSection(indexPath.section) ? CardHeight : BottomRowHeight;
}

std::optional<double> QVOrderListController::heightForHeaderInSection(ui::TableView&, std::ptrdiff_t)
{
    // The smallest positive double makes the section header practically zero high.
    return std::numeric_limits<double>::min();
}

std::shared_ptr<ui::View> QVOrderListController::viewForFooterInSection(ui::TableView& table, std::ptrdiff_t)
{
    // The gap gets the C3 color each time it is dequeued; its height is GapHeight.
    auto footer = table.dequeueReusableHeaderFooterViewWithIdentifier(GapIdentifier);
    if (footer)
        footer->contentView()->setBackgroundColor(C3());
    return footer;
}

void QVOrderListController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath)
{
    auto model = viewModel();
    if (!model)
        return;
    // Each time the bottom row comes on screen, the next page is requested with false.
    if (!isBillSection(indexPath.section)) {
        model->orderListCommand()->execute(false);
        return;
    }
    auto* card = dynamic_cast<QVOderMainInfoCell*>(&cell);
    if (!card)
        return;
    // isBillSection has already checked this index. The cancel block confirms through billActions
    // and the pay block opens payment. The controller is captured weakly so a card does not keep
    // it alive, while the header is captured strongly.
    auto header = model->orders()[std::size_t(indexPath.section)];
    std::weak_ptr<QVOrderListController> weak = std::static_pointer_cast<QVOrderListController>(sharedController());
    card->bindViewModel(
        header,
        [weak, header] {
            if (auto self = weak.lock())
                self->billActions().confirmCancel(header);
        },
        [weak, header] {
            if (auto self = weak.lock())
                self->payBillWithOrderMainViewModel(header);
        });
}

void QVOrderListController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    auto model = viewModel();
    // Taps are ignored on the bottom row and while the pull refresh runs.
    if (!model || !isBillSection(indexPath.section) || (m_refreshView && m_refreshView->isRefreshing()))
        return;
    // The detail gets a new order model carrying only the bill id, plus this same header object,
    // which the list and the detail then share.
    auto header = model->orders()[std::size_t(indexPath.section)];
    auto bill = QVOrderViewModel::create();
    bill->setBillId(header->billId());
    auto detail = QVBaseViewController::controllerWithViewModel<QVOrderDetailController>(bill, "UserCenter");
    if (!detail)
        return;
    detail->setOrderMainViewModel(header);
    auto father = fatherController();
    // The push goes through the container's navigation controller when there is a container.
    auto navigation = father ? father->navigationController() : navigationController();
    if (navigation)
        navigation->pushViewController(detail, true);
}

QVBillActions QVOrderListController::billActions()
{
    // A new QVBillActions is made for each call. It gets this controller, m_bindings, a resolver
    // that returns the container or, without one, this controller, and a callback taking a header
    // that reloads the table.
    std::weak_ptr<QVOrderListController> weak = std::static_pointer_cast<QVOrderListController>(sharedController());
    return QVBillActions(
        sharedController(), m_bindings,
        [weak]() -> std::shared_ptr<ui::ViewController> {
            auto self = weak.lock();
            if (!self)
                return nullptr;
            auto father = self->fatherController();
            return father ? father : self->sharedController();
        },
        [weak](const std::shared_ptr<QVOrderMainViewModel>&) {
            auto self = weak.lock();
            if (auto table = self ? self->orderTable() : nullptr)
                table->reloadData();
        });
}

void QVOrderListController::cancelBillWithOrderMainViewModel(const std::shared_ptr<QVOrderMainViewModel>& header)
{
    billActions().cancel(header);
}

void QVOrderListController::updateOrderMainViewModelStatus(const std::shared_ptr<QVOrderMainViewModel>& header)
{
    billActions().updateStatus(header);
}

void QVOrderListController::payBillWithOrderMainViewModel(const std::shared_ptr<QVOrderMainViewModel>& header)
{
    // This controller is the payment page's delegate, so paySuccessWithViewModel and
    // payCancelWithViewModel come back here.
    billActions().pay(header, std::static_pointer_cast<QVBillPayDelegate>(std::static_pointer_cast<QVOrderListController>(sharedController())));
}

void QVOrderListController::paySuccessWithViewModel(const std::shared_ptr<QVOrderMainViewModel>& header, const std::optional<std::string>& msg)
{
    // A successful payment hands the header and its message to billActions().paid.
    billActions().paid(header, msg);
}

void QVOrderListController::payCancelWithViewModel(const std::shared_ptr<QVOrderMainViewModel>& header)
{
    // A cancelled payment fetches the bill's status again, the same as
    // updateOrderMainViewModelStatus.
    billActions().updateStatus(header);
}
