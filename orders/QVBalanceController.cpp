/*
 * Runs the balance page. It owns a QVBalanceViewModel or is handed one, shows the balance, lists
 * the day-book in one table section and opens the cash-out form. viewDidLoad creates a model when
 * none was given and links any me page below it to that model. It then builds the refresh view and
 * the table registrations, binds the balance label, the day-book command, the button and the
 * cash-out command, and finally starts the first load. Every subscription goes into m_bindings,
 * and each closure holds the controller weakly. The button is disabled when the first load or a
 * pull-down starts, and enabled again when the day-book command delivers a value or an error.
 */
#include "orders/QVBalanceController.h"

#include "account/QVSelfController.h"
#include "orders/QVBalanceApplyController.h"
#include "orders/QVBalanceCashCell.h"
#include "orders/QVBalanceCouponCell.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/BannerMessage.h"
#include "platform/ui/NavigationController.h"
#include "ui/QVDefaultCell.h"
#include "ui/QVHelper.h"
#include "ui/QVNormalTableHezderFooterView.h"
#include "ui/QVRefreshBottomCell.h"

CM_DEFINE_CLASS(QVBalanceController)

namespace {

// What a row of the day-book shows.
enum class RowKind { Coupon, Cash, Other, LoadMore };

}

std::shared_ptr<QVBalanceController> QVBalanceController::create()
{
    // Uses new because the constructor is protected, and make_shared cannot reach it.
    return std::shared_ptr<QVBalanceController>(new QVBalanceController);
}

QVBalanceController::~QVBalanceController()
{
    // Ends every subscription added to m_bindings, so the model's signals stop calling the
    // closures this controller registered.
    m_bindings->dispose();
}

void QVBalanceController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // Only a model made here is shared with the me page; a model set by the opener is used as it
    // is.
    if (!viewModel()) {
        auto model = QVBalanceViewModel::create();
        setViewModel(model);
        shareBalanceWithMePage(model);
    }
    // UI must run first: the cash-out subscription in bindViewModel and the first load in trigger
    // both use m_refreshView, which only UI creates, and without it trigger starts no load.
    UI();
    bindUI();
    bindViewModel();
    trigger();
}

// The me page below this screen shows the balance too: its figure follows this model from now on
// (each day-book reply and each cash-out), as if the me page had handed the model over.
void QVBalanceController::shareBalanceWithMePage(const std::shared_ptr<QVBalanceViewModel>& model)
{
    auto navigation = navigationController();
    // Outside a navigation controller, nothing is shared.
    if (!navigation)
        return;
    for (auto& controller : navigation->viewControllers()) {
        auto me = std::dynamic_pointer_cast<QVSelfController>(controller);
        // Every QVSelfController in the stack that has a model is bound, not only the nearest one.
        // skip(1) drops the signal's first value, so the me page changes only on the values after
        // it.
        if (auto meModel = me ? me->viewModel() : nullptr)
            meModel->bindBalance(model->balanceSignal().skip(1));
    }
}

void QVBalanceController::UI()
{
    auto table = balanceTable();
    if (!table)
        return;
    // The refresh view is kept by this controller and keeps its callback, so a strong capture here
    // would keep the controller alive.
    std::weak_ptr<QVBalanceController> weak = std::static_pointer_cast<QVBalanceController>(sharedController());
    m_refreshView = QVHelper::createBuleCarRefreshView(table, view()->bounds().width(), [weak](const std::shared_ptr<QVRefreshView>&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto button = self->applyBtn())
            button->setEnabled(false);
        // execute(true) asks for the day-book from the start; willDisplayCell's execute(false)
        // asks for the next page.
        if (auto model = self->viewModel())
            model->balanceDaybookCommand()->execute(true);
    });
    m_refreshView->setBackgroundColor(view()->backgroundColor());
    table->setSectionFooterHeight(0);
    // Each identifier must match what cellForRowAtIndexPath dequeues: the refresh cell by its
    // literal name, the others by their class names.
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVRefreshBottomCell::create(identifier); },
        "QVRefreshBottomCell");
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVBalanceCashCell::create(identifier); },
        std::string(QVBalanceCashCell::staticClassName()));
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVBalanceCouponCell::create(identifier); },
        std::string(QVBalanceCouponCell::staticClassName()));
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVDefaultCell::create(identifier); },
        std::string(QVDefaultCell::staticClassName()));
    table->registerClassForHeaderFooterViewReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewHeaderFooterView> {
            return QVNormalTableHezderFooterView::create(identifier);
        },
        "QVNormalTableHezderFooterView");
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(weak.lock()));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(weak.lock()));
}

void QVBalanceController::bindUI()
{
    bindBalanceLabel();
}

void QVBalanceController::bindBalanceLabel()
{
    auto model = viewModel();
    auto label = balanceLabel();
    if (!model || !label)
        return;
    std::weak_ptr<ui::Label> weakLabel = label;
    // The label is captured weakly, so the subscription never keeps it alive.
    m_bindings->add(model->balanceSignal().subscribeNext([weakLabel](const fnd::Value& balance) {
        if (auto l = weakLabel.lock())
            l->setText(balance.isNumber() ? QVHelper::stringDecimalNum(balance) : std::string());
    }));
}

void QVBalanceController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    bindBalanceDayBook();
    bindApplyBtn();
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVBalanceController> weak = std::static_pointer_cast<QVBalanceController>(sharedController());
    // concat() flattens each cash-out execution, and every value it emits starts the refresh view,
    // as trigger does for the first load.
    m_bindings->add(model->applyCommand()->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        if (auto self = weak.lock(); self && self->m_refreshView)
            self->m_refreshView->beginRefreshing();
    }));
}

void QVBalanceController::bindBalanceDayBook()
{
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVBalanceController> weak = std::static_pointer_cast<QVBalanceController>(sharedController());
    // The shared end of any day-book load. An error only stops the refresh view and enables the
    // button again. A value also reloads the table, so after a failed page the rows already shown
    // stay as they are.
    auto loadEnded = [weak](bool reload) {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_refreshView)
            self->m_refreshView->endRefreshing();
        if (auto button = self->applyBtn())
            button->setEnabled(true);
        if (reload) {
            if (auto table = self->balanceTable())
                table->reloadData();
        }
    };
    auto command = model->balanceDaybookCommand();
    m_bindings->add(command->errors().subscribeNext([loadEnded](const fnd::Error&) { loadEnded(false); }));
    // Each value of a load, from the first load, a pull-down or a next page, ends with a table
    // reload.
    m_bindings->add(command->executionSignals().concat().subscribeNext([loadEnded](const fnd::Value&) { loadEnded(true); }));
}

void QVBalanceController::bindApplyBtn()
{
    auto button = applyBtn();
    if (!button)
        return;
    std::weak_ptr<QVBalanceController> weak = std::static_pointer_cast<QVBalanceController>(sharedController());
    button->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onApplyBtn();
    }, ui::ControlEventTouchUpInside);
}

void QVBalanceController::onApplyBtn()
{
    auto model = viewModel();
    if (!model)
        return;
    // The minimum is compared with a small allowance. With limitMoney 100, a balance of 99.9999995
    // gives 100 > 100.0000005, which is false, so the form opens. A balance of 99.5 gives 100 >
    // 99.500001, which is true, so the warning shows and nothing is pushed.
    if (model->limitMoney() > model->balance().doubleValue() + 0.000001) {
        kit::BannerMessage::showNotificationInView(view(), fnd::format(MinimumWarningFormat, QVHelper::stringDecimalNum(model->limitMoney())),
            std::nullopt, kit::BannerMessage::Type::Warning);
        return;
    }
    // The form is built from the "UserCenter" scene with this same model, so its submission works
    // on this page's state. A null result pushes nothing.
    auto apply = QVBaseViewController::controllerWithViewModel<QVBalanceApplyController>(model, "UserCenter");
    if (auto navigation = navigationController(); navigation && apply)
        navigation->pushViewController(apply, true);
}

void QVBalanceController::trigger()
{
    // The button stays disabled until loadEnded runs for this first load.
    if (auto button = applyBtn())
        button->setEnabled(false);
    if (m_refreshView)
        m_refreshView->beginRefreshing();
}

namespace {

// Rows past the list are the load-more row. An entry whose type is neither known string becomes
// Other and is shown by QVDefaultCell.
RowKind rowKind(const QVBalanceViewModel& model, std::ptrdiff_t row)
{
    const auto& list = model.balanceDetailList();
    if (row < 0 || std::size_t(row) >= list.size())
        return RowKind::LoadMore;
    const auto& type = list[std::size_t(row)]->type();
    if (type == QVBalanceDetailViewModel::ReturnCash)
        return RowKind::Coupon;
    if (type == QVBalanceDetailViewModel::Withdrawals)
        return RowKind::Cash;
    return RowKind::Other;
}

}

std::ptrdiff_t QVBalanceController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t)
{
    auto model = viewModel();
    if (!model)
        return 0;
    auto count = std::ptrdiff_t(model->balanceDetailList().size());
    // One extra row is added only while the model's total exceeds the loaded count. A total of 25
    // with 20 loaded gives 21 rows, the 21st being the load-more row; a total of 20 gives 20.
    return model->total() > count ? count + 1 : count;
}

std::shared_ptr<ui::TableViewCell> QVBalanceController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto model = viewModel();
    if (!model)
        return nullptr;
    switch (rowKind(*model, indexPath.row)) {
    case RowKind::Coupon:
        return table.dequeueReusableCellWithIdentifier(std::string(QVBalanceCouponCell::staticClassName()), indexPath);
    case RowKind::Cash:
        return table.dequeueReusableCellWithIdentifier(std::string(QVBalanceCashCell::staticClassName()), indexPath);
    case RowKind::Other:
        return table.dequeueReusableCellWithIdentifier(std::string(QVDefaultCell::staticClassName()), indexPath);
    case RowKind::LoadMore:
        break;
    }
    // The load-more row, and any row index outside the list, uses the refresh cell.
    return table.dequeueReusableCellWithIdentifier("QVRefreshBottomCell", indexPath);
}

std::optional<double> QVBalanceController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    auto model = viewModel();
    if (!model)
        return std::nullopt;
    switch (rowKind(*model, indexPath.row)) {
    case RowKind::Coupon:
        return QVBalanceCouponCell::Height;
    case RowKind::Cash:
        return QVBalanceCashCell::Height;
    case RowKind::Other:
        return OtherRowHeight;
    case RowKind::LoadMore:
        break;
    }
    // The load-more row's height.
    return BottomRowHeight;
}

std::shared_ptr<ui::View> QVBalanceController::viewForHeaderInSection(ui::TableView& table, std::ptrdiff_t)
{
    // A header of another class casts to null and is returned as null, with no title set.
    auto header = std::dynamic_pointer_cast<QVNormalTableHezderFooterView>(
        table.dequeueReusableHeaderFooterViewWithIdentifier("QVNormalTableHezderFooterView"));
    if (header)
        header->setSectionTitle(SectionTitle);
    return header;
}

void QVBalanceController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath)
{
    auto model = viewModel();
    if (!model)
        return;
    const auto& list = model->balanceDetailList();
    // Showing the load-more row asks for the next page; that row is bound to nothing.
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= list.size()) {
        model->balanceDaybookCommand()->execute(false);
        return;
    }
    const auto& entry = list[std::size_t(indexPath.row)];
    // Any cell deriving from QVBaseTableViewCell is bound to its entry; QVDefaultCell also gets
    // its two labels written below.
    if (auto* row = dynamic_cast<QVBaseTableViewCell*>(&cell))
        row->bindViewModel(entry);
    // An entry of another kind: its time and signed amount.
    if (auto* other = dynamic_cast<QVDefaultCell*>(&cell)) {
        other->qvLabel()->setText(entry->creationDate() ? QVHelper::dateToString(*entry->creationDate()) : std::string());
        // Same sign rule as the cash cell: a non-zero outIn shows "+", a zero outIn shows "-".
        other->qvDetailLable()->setText(fnd::format(entry->outIn() != 0 ? "+%@" : "-%@", QVHelper::stringDecimalNum(entry->money())));
    }
}
