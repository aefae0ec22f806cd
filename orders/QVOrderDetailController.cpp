/*
 * Runs the bill screen. viewDidLoad registers the header, the plain footer and the row classes,
 * becomes the table's data source and delegate, subscribes to the view model's detail command and
 * starts it. A finished load hides the reload view, binds the bottom bar once and shows the table;
 * an error shows a banner and the reload view, whose button runs the command again. Cancel and pay
 * go through a QVBillActions built on each call, whose status callback updates the list's header
 * and reloads the table.
 */
#include "orders/QVOrderDetailController.h"

#include "orders/QVBillActions.h"
#include "orders/QVBillPayController.h"
#include "orders/QVOrderHeader.h"
#include "orders/QVOrderProductCell.h"
#include "platform/kit/BannerMessage.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableViewHeaderFooterView.h"
#include "ui/ProgressSpinner.h"
#include "ui/QVHelper.h"
#include "ui/QVIBButton.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVOrderDetailController)

std::shared_ptr<QVOrderDetailController> QVOrderDetailController::create()
{
    return std::shared_ptr<QVOrderDetailController>(new QVOrderDetailController);
}

QVOrderDetailController::~QVOrderDetailController()
{
    // Ends the command subscriptions and those added through billActions, which share this
    // composite.
    m_bindings->dispose();
}

void QVOrderDetailController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // A view model set before loading is kept; only a missing one is replaced.
    if (!viewModel())
        setViewModel(QVOrderViewModel::create());
    // Every closure captures this weak pointer, so the subscriptions kept in m_bindings never keep
    // the controller alive.
    std::weak_ptr<QVOrderDetailController> weak = std::static_pointer_cast<QVOrderDetailController>(sharedController());

    if (auto reload = QVHelper::createReloadViewOnSuperView(reloadView(), "signal", ReloadTitle)) {
        reload->addTarget(weak, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->onReloadAction();
        }, ui::ControlEventTouchUpInside);
    }
    if (auto table = orderDetailTable()) {
        table->registerClassForHeaderFooterViewReuseIdentifier(
            [](const std::string& identifier) -> std::shared_ptr<ui::TableViewHeaderFooterView> {
                // Prefers the header from the QVOrderHeader nib; when the nib is missing or holds
                // no QVOrderHeader, a code-built one with the same identifier is returned.
                if (auto nib = ui::Nib::nibWithName("QVOrderHeader")) {
                    for (auto& object : nib->instantiateWithOwner())
                        if (auto header = std::dynamic_pointer_cast<QVOrderHeader>(object))
                            return header;
                }
                return QVOrderHeader::create(identifier);
            },
            "QVOrderHeader");
        table->registerClassForHeaderFooterViewReuseIdentifier(
            [](const std::string& identifier) -> std::shared_ptr<ui::TableViewHeaderFooterView> {
                return ui::TableViewHeaderFooterView::create(identifier);
            },
            "UITableViewHeaderFooterView");
        table->registerClassForCellReuseIdentifier(
            [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVOrderProductCell::create(identifier); },
            std::string(QVOrderProductCell::staticClassName()));
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(weak.lock()));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(weak.lock()));
    }
    m_progressView = addSpinnerFillingBox(progressContainer(), C7());
    // Stays hidden until bindFooterOnce shows it after a load that brought the header.
    if (auto footer = detailFooterView())
        footer->setHidden(true);

    auto command = viewModel()->orderDetailCommand();
    m_bindings->add(command->executing().subscribeNext([weak](bool executing) {
        auto self = weak.lock();
        if (!self || !self->m_progressView)
            return;
        if (executing)
            self->m_progressView->startAnimating();
        else
            self->m_progressView->stopAnimating();
    }));
    // Any value from any execution counts as a finished load; the value itself is ignored and the
    // data is read from the view model.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_progressView)
            self->m_progressView->stopAnimating();
        if (auto reload = self->reloadView())
            reload->setHidden(true);
        // Only the first load that has both header and footer binds the bar; later reloads keep
        // that binding.
        self->bindFooterOnce();
        if (auto table = self->orderDetailTable()) {
            table->setHidden(false);
            table->reloadData();
        }
    }));
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        auto reload = self->reloadView();
        // The reload view is hidden, then handed to animateShowingView after the banner.
        if (reload)
            reload->setHidden(true);
        if (self->m_progressView)
            self->m_progressView->stopAnimating();
        kit::BannerMessage::showNotificationInView(self->view(), error.localizedDescription(), std::nullopt, kit::BannerMessage::Type::Error);
        QVHelper::animateShowingView(reload);
    }));
    // An empty value starts the first load; the reload button sends the same.
    command->execute(fnd::Value());
}

void QVOrderDetailController::bindFooterOnce()
{
    auto model = viewModel();
    auto header = model ? model->orderMainViewModel() : nullptr;
    auto footer = detailFooterView();
    // m_footerBound is set only once header and footer both exist, so a load without a header
    // still lets a later one bind.
    if (m_footerBound || !header || !footer)
        return;
    m_footerBound = true;
    footer->setHidden(false);
    std::weak_ptr<QVOrderDetailController> weak = std::static_pointer_cast<QVOrderDetailController>(sharedController());
    std::weak_ptr<QVOrderMainViewModel> weakHeader = header;
    // The blocks hold weak pointers to the controller and the header, so the footer keeps neither
    // alive; cancel goes to billActions().confirmCancel, pay to the payment flow.
    footer->bindViewModel(
        header,
        [weak, weakHeader] {
            auto self = weak.lock();
            auto header = weakHeader.lock();
            if (self && header)
                self->billActions().confirmCancel(header);
        },
        [weak, weakHeader] {
            auto self = weak.lock();
            auto header = weakHeader.lock();
            if (self && header)
                self->payBillWithOrderMainViewModel(header);
        });
}

void QVOrderDetailController::onReloadAction()
{
    if (auto model = viewModel())
        model->orderDetailCommand()->execute(fnd::Value());
}

std::ptrdiff_t QVOrderDetailController::numberOfSectionsInTableView(ui::TableView&)
{
    auto model = viewModel();
    // No section until the header has loaded, so the table shows nothing before the bill arrives.
    return model && model->orderMainViewModel() ? 1 : 0;
}

std::ptrdiff_t QVOrderDetailController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t)
{
    auto model = viewModel();
    // Every line in details is a row, whatever the section.
    return model ? std::ptrdiff_t(model->details().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QVOrderDetailController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // Dequeued unfilled; the line is bound in willDisplayCell.
    return table.dequeueReusableCellWithIdentifier(std::string(QVOrderProductCell::staticClassName()), indexPath);
}

std::optional<double> QVOrderDetailController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return QVOrderProductCell::Height;
}

std::optional<double> QVOrderDetailController::heightForHeaderInSection(ui::TableView&, std::ptrdiff_t)
{
    return QVOrderHeader::Height;
}

std::shared_ptr<ui::View> QVOrderDetailController::viewForHeaderInSection(ui::TableView& table, std::ptrdiff_t)
{
    // The header is rebound on each display, so it shows the latest status after a reload.
    auto header = std::dynamic_pointer_cast<QVOrderHeader>(table.dequeueReusableHeaderFooterViewWithIdentifier("QVOrderHeader"));
    if (header && viewModel())
        header->bindViewModel(viewModel()->orderMainViewModel());
    return header;
}

std::optional<std::string> QVOrderDetailController::titleForFooterInSection(ui::TableView&, std::ptrdiff_t)
{
    auto model = viewModel();
    auto header = model ? model->orderMainViewModel() : nullptr;
    // No remark means no footer title; remark "周五送货" gives "备注\n周五送货".
    if (!header || !header->remark())
        return std::nullopt;
    return "备注\n" + *header->remark();
}

void QVOrderDetailController::willDisplayFooterView(ui::TableView&, ui::View& view, std::ptrdiff_t)
{
    auto* footer = dynamic_cast<ui::TableViewHeaderFooterView*>(&view);
    if (!footer)
        return;
    footer->contentView()->setBackgroundColor(C0());
    footer->textLabel()->setFont(F3());
    footer->textLabel()->setTextColor(C6());
    // Zero lines lets a long remark wrap over as many lines as it needs.
    footer->textLabel()->setNumberOfLines(0);
}

void QVOrderDetailController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath)
{
    auto model = viewModel();
    // Rows outside details, or a missing view model, leave the cell unbound.
    if (!model || indexPath.row < 0 || std::size_t(indexPath.row) >= model->details().size())
        return;
    if (auto* row = dynamic_cast<QVOrderProductCell*>(&cell))
        row->bindViewModel(model->details()[std::size_t(indexPath.row)]);
}

QVBillActions QVOrderDetailController::billActions()
{
    // A new QVBillActions on each call, sharing m_bindings so that its subscriptions end with the
    // controller.
    std::weak_ptr<QVOrderDetailController> weak = std::static_pointer_cast<QVOrderDetailController>(sharedController());
    return QVBillActions(
        sharedController(), m_bindings,
        [weak]() -> std::shared_ptr<ui::ViewController> {
            auto self = weak.lock();
            return self ? self->sharedController() : nullptr;
        },
        [weak](const std::shared_ptr<QVOrderMainViewModel>& header) {
            auto self = weak.lock();
            if (!self)
                return;
            // The list's own header follows, so that its card shows the new status.
            if (auto listed = self->orderMainViewModel(); listed && listed != header) {
                // Only fields that are present are copied, so an absent status or pay status keeps
                // the listed value.
                if (header->status())
                    listed->setStatus(header->status());
                if (header->payStatus())
                    listed->setPayStatus(header->payStatus());
            }
            // Reloading redraws the section header, which rebinds to the header's current status.
            if (auto table = self->orderDetailTable())
                table->reloadData();
        });
}

void QVOrderDetailController::cancelBillWithOrderMainViewModel(const std::shared_ptr<QVOrderMainViewModel>& header)
{
    billActions().cancel(header);
}

void QVOrderDetailController::updateOrderMainViewModelStatus(const std::shared_ptr<QVOrderMainViewModel>& header)
{
    billActions().updateStatus(header);
}

void QVOrderDetailController::payBillWithOrderMainViewModel(const std::shared_ptr<QVOrderMainViewModel>& header)
{
    // The controller itself is the pay delegate, so success and cancel come back to the two
    // methods below.
    billActions().pay(header, std::static_pointer_cast<QVBillPayDelegate>(std::static_pointer_cast<QVOrderDetailController>(sharedController())));
}

void QVOrderDetailController::paySuccessWithViewModel(const std::shared_ptr<QVOrderMainViewModel>& header, const std::optional<std::string>& msg)
{
    billActions().paid(header, msg);
}

void QVOrderDetailController::payCancelWithViewModel(const std::shared_ptr<QVOrderMainViewModel>& header)
{
    // A cancelled payment fetches the status again, the same call updateOrderMainViewModelStatus
    // makes.
    billActions().updateStatus(header);
}
