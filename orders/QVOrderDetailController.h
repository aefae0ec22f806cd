#pragma once

#include "core/QVBaseViewController.h"
#include "orders/QVBillActions.h"
#include "orders/QVBillPayDelegate.h"
#include "orders/QVOrderDetailFooterView.h"
#include "orders/QVOrderMainViewModel.h"
#include "orders/QVOrderViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/kit/CircleProgressView.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <memory>

// One bill: a header with supplier, date, number and status, a row per line, the remark under
// them, and a bottom bar with the total, the pay status and the cancel or pay button. Loads the
// bill when it opens; a failed load shows "网络异常，重新加载试试吧!" with a reload button. After a
// cancel and after the payment page closes, the status is fetched again and copied into the
// list's header (orderMainViewModel) so that the list's card follows. Scene
// "QVOrderDetailController" of "UserCenter".
class QVOrderDetailController : public QVBaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public QVBillPayDelegate {
    CM_PROPERTIES(QVOrderDetailController, QVBaseViewController);

public:
    static constexpr const char* ReloadTitle = "网络异常，重新加载试试吧!";

    static std::shared_ptr<QVOrderDetailController> create();
    ~QVOrderDetailController() override;

    std::shared_ptr<QVOrderViewModel> viewModel() const { return std::dynamic_pointer_cast<QVOrderViewModel>(QVBaseViewController::viewModel()); }

    // The order list's header of this bill; only status copies are written into it.
    std::shared_ptr<QVOrderMainViewModel> orderMainViewModel() const { return m_orderMainViewModel.lock(); }
    void setOrderMainViewModel(const std::shared_ptr<QVOrderMainViewModel>& v) { m_orderMainViewModel = v; }

    // Outlets, connected by the scene.
    std::shared_ptr<ui::TableView> orderDetailTable() const { return m_orderDetailTable.lock(); }
    void setOrderDetailTable(const std::shared_ptr<ui::TableView>& v) { m_orderDetailTable = v; }
    std::shared_ptr<ui::View> reloadView() const { return m_reloadView.lock(); }
    void setReloadView(const std::shared_ptr<ui::View>& v) { m_reloadView = v; }
    std::shared_ptr<ui::View> progressContainer() const { return m_progressContainer.lock(); }
    void setProgressContainer(const std::shared_ptr<ui::View>& v) { m_progressContainer = v; }
    std::shared_ptr<QVOrderDetailFooterView> detailFooterView() const { return m_detailFooterView.lock(); }
    void setDetailFooterView(const std::shared_ptr<QVOrderDetailFooterView>& v) { m_detailFooterView = v; }
    const std::shared_ptr<kit::CircleProgressView>& progressView() const { return m_progressView; }

    void viewDidLoad() override;
    // Loads the bill again.
    void onReloadAction();

    void payBillWithOrderMainViewModel(const std::shared_ptr<QVOrderMainViewModel>&);
    void cancelBillWithOrderMainViewModel(const std::shared_ptr<QVOrderMainViewModel>&);
    void updateOrderMainViewModelStatus(const std::shared_ptr<QVOrderMainViewModel>&);

    void paySuccessWithViewModel(const std::shared_ptr<QVOrderMainViewModel>&, const std::optional<std::string>& msg) override;
    void payCancelWithViewModel(const std::shared_ptr<QVOrderMainViewModel>&) override;

    std::ptrdiff_t numberOfSectionsInTableView(ui::TableView&) override;
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, std::ptrdiff_t) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, std::ptrdiff_t) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, std::ptrdiff_t) override;
    void willDisplayFooterView(ui::TableView&, ui::View&, std::ptrdiff_t) override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell&, const ui::IndexPath&) override;

protected:
    QVOrderDetailController() { setTitle("订单详情"); }

private:
    void bindFooterOnce();
    QVBillActions billActions();

    std::weak_ptr<QVOrderMainViewModel> m_orderMainViewModel;
    std::weak_ptr<ui::TableView> m_orderDetailTable;
    std::weak_ptr<ui::View> m_reloadView;
    std::weak_ptr<ui::View> m_progressContainer;
    std::weak_ptr<QVOrderDetailFooterView> m_detailFooterView;
    std::shared_ptr<kit::CircleProgressView> m_progressView;
    bool m_footerBound { false };
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
