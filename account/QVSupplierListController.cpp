/*
 * Drives the supplier list screen. viewDidLoad fills the empty view, builds the pull-down refresh
 * over the table, makes sure there is a view model, becomes the table's source and delegate,
 * binds, and then starts a refresh. The refresh callback executes the model's fetchList. Replies
 * land in the model's list, whose signal reloads the table and switches the empty view, while the
 * command's values and errors stop the spinner. The outlets are weak, so each use checks that the
 * view still exists.
 */
#include "account/QVSupplierListController.h"

#include "account/QVSupplierListCell.h"
#include "platform/kit/BannerMessage.h"
#include "platform/rx/NotificationSignal.h"
#include "platform/ui/NavigationController.h"
#include "ui/QVHelper.h"
#include "ui/QVMainRouter.h"

CM_DEFINE_CLASS(QVSupplierListController)

std::shared_ptr<QVSupplierListController> QVSupplierListController::create()
{
    return std::shared_ptr<QVSupplierListController>(new QVSupplierListController);
}

// Ends every subscription that bindViewModel added, the app-wide invite notification included.
QVSupplierListController::~QVSupplierListController()
{
    m_bindings->dispose();
}

void QVSupplierListController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    QVHelper::createEmptyView(emptyView(), "blueCar", EmptyTitle);
    initRefreshView();
    // Set before bindViewModel, which does nothing without a model.
    if (!viewModel())
        setViewModel(QVSupplierListViewModel::create());
    // Drops the scene's 64-point top offset so the table starts right at the top layout guide.
    if (auto top = topConstraint())
        top->setConstant(0);
    if (auto table = tableView()) {
        table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
        table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    }
    bindViewModel();
    // Started only after binding, so the end-of-refresh and list handlers are already listening.
    if (auto refresh = refreshView())
        refresh->beginRefreshing();
}

void QVSupplierListController::initRefreshView()
{
    auto table = tableView();
    if (!table)
        return;
    std::weak_ptr<QVSupplierListController> weak = std::static_pointer_cast<QVSupplierListController>(shared_from_this());
    // The handler holds the controller weakly, so the refresh view attached to the table does not
    // keep the controller alive.
    auto refresh = QVHelper::createBuleCarRefreshView(table, view()->bounds().width(), [weak](const std::shared_ptr<QVRefreshView>&) {
        auto self = weak.lock();
        if (auto model = self ? self->viewModel() : nullptr)
            model->fetchList()->execute();
    });
    refresh->setBackgroundColor(view()->backgroundColor());
    m_refreshView = refresh;
}

void QVSupplierListController::bindViewModel()
{
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVSupplierListController> weak = std::static_pointer_cast<QVSupplierListController>(shared_from_this());
    auto command = model->fetchList();
    // concat flattens each execution's signal in order, and every value it carries stops the
    // spinner.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto self = weak.lock();
        if (auto refresh = self ? self->refreshView() : nullptr)
            refresh->endRefreshing();
    }));
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        // The list is not reassigned here, so the rows stay as they were; the empty view is hidden
        // so a failure is not read as having no suppliers.
        kit::BannerMessage::showNotificationInView(self->view(), error.localizedDescription(), std::nullopt,
            kit::BannerMessage::Type::Error);
        if (auto refresh = self->refreshView())
            refresh->endRefreshing();
        if (auto empty = self->emptyView())
            empty->setHidden(true);
    }));
    m_bindings->add(model->listSignal().subscribeNext([weak](const fnd::Value& list) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto table = self->tableView())
            table->reloadData();
        auto empty = self->emptyView();
        if (!empty)
            return;
        // listSignal sends the current value on subscription, so this also runs once at bind time.
        // An empty array, or the absent list before the first reply, animates the empty view in.
        if (list.count() > 0 && list.isArray())
            empty->setHidden(true);
        else
            QVHelper::animateShowingView(empty);
    }));
    // Restarting the refresh after a binding elsewhere reloads the list.
    m_bindings->add(rx::notificationSignal(kInvitedSuccessNotification).subscribeNext([weak](const fnd::Notification&) {
        auto self = weak.lock();
        if (auto refresh = self ? self->refreshView() : nullptr)
            refresh->beginRefreshing();
    }));
}

void QVSupplierListController::addSupplierAction()
{
    auto code = QVMainRouter::initVCWithIdentifier("QVRegisterCodeController", "LoginRegister");
    if (auto navigation = navigationController(); navigation && code)
        navigation->pushViewController(code, true);
}

std::ptrdiff_t QVSupplierListController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t)
{
    auto model = viewModel();
    // Anything but an array, such as the absent list before the first reply, gives zero rows.
    return model && model->list().isArray() ? static_cast<std::ptrdiff_t>(model->list().count()) : 0;
}

std::shared_ptr<ui::TableViewCell> QVSupplierListController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // This identifier is registered by the scene loader with a factory that builds
    // QVSupplierListCell.
    auto cell = table.dequeueReusableCellWithIdentifier(QVSupplierListCell::ReuseIdentifier, indexPath);
    if (auto supplier = std::dynamic_pointer_cast<QVSupplierListCell>(cell); supplier && viewModel())
        supplier->setupCellData(viewModel()->list()[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

std::optional<double> QVSupplierListController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return QVSupplierListCell::RowHeight;
}

std::optional<double> QVSupplierListController::heightForHeaderInSection(ui::TableView&, std::ptrdiff_t)
{
    return SectionHeaderHeight;
}
