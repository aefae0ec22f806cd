#pragma once

#include "core/QVBaseViewController.h"
#include "orders/QVBillActions.h"
#include "orders/QVBillPayDelegate.h"
#include "orders/QVOrderListViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui/QVRefreshView.h"

#include <memory>

// One tab of the order list: a card per bill (pull down to reload, a last row loads the next
// page). A card opens the bill's detail; its cancel button asks "是否取消订单" first; its pay
// button opens the payment page. After a cancel and after the payment page closes, the bill's
// status is fetched again and the card follows. Alerts, banners and pushes go through the
// container (fatherController). Scene "QVOrderListController" of "UserCenter".
class QVOrderListController : public QVBaseViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public QVBillPayDelegate {
    CM_PROPERTIES(QVOrderListController, QVBaseViewController);

public:
    static constexpr double CardHeight = 107;
    static constexpr double BottomRowHeight = 44;
    static constexpr double GapHeight = 10;

    static std::shared_ptr<QVOrderListController> create();
    ~QVOrderListController() override;

    std::shared_ptr<QVOrderListViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVOrderListViewModel>(QVBaseViewController::viewModel());
    }

    // Outlet, connected by the scene.
    std::shared_ptr<ui::TableView> orderTable() const { return m_orderTable.lock(); }
    void setOrderTable(const std::shared_ptr<ui::TableView>& v) { m_orderTable = v; }
    const std::shared_ptr<QVRefreshView>& refreshView() const { return m_refreshView; }
    std::shared_ptr<ui::ViewController> fatherController() const { return m_fatherController.lock(); }
    void setFatherController(const std::shared_ptr<ui::ViewController>& v) { m_fatherController = v; }

    void viewDidLoad() override;

    // Presents the payment page for the bill, with this page as its delegate.
    void payBillWithOrderMainViewModel(const std::shared_ptr<QVOrderMainViewModel>&);
    // Cancels the bill on the server, then fetches its status; a failure also alerts "取消订单失败".
    void cancelBillWithOrderMainViewModel(const std::shared_ptr<QVOrderMainViewModel>&);
    // Fetches the bill's status into the header (a HUD meanwhile), then reloads the table; a
    // failure shows an error banner.
    void updateOrderMainViewModelStatus(const std::shared_ptr<QVOrderMainViewModel>&);

    void paySuccessWithViewModel(const std::shared_ptr<QVOrderMainViewModel>&, const std::optional<std::string>& msg) override;
    void payCancelWithViewModel(const std::shared_ptr<QVOrderMainViewModel>&) override;

    std::ptrdiff_t numberOfSectionsInTableView(ui::TableView&) override;
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, std::ptrdiff_t) override;
    std::optional<double> heightForFooterInSection(ui::TableView&, std::ptrdiff_t) override { return GapHeight; }
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, std::ptrdiff_t) override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

protected:
    QVOrderListController() = default;

private:
    bool isBillSection(std::ptrdiff_t section) const;
    QVBillActions billActions();

    std::weak_ptr<ui::TableView> m_orderTable;
    std::weak_ptr<ui::ViewController> m_fatherController;
    std::shared_ptr<QVRefreshView> m_refreshView;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
