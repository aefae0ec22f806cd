#pragma once

#include "core/QVBaseViewController.h"
#include "orders/QVBalanceViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui/QVRefreshView.h"

#include <memory>

// The balance page: the balance that can be cashed out, the day-book under the header
// "最近交易记录" (pull down to reload it; a last row loads the next page while there is one), and
// the cash-out button, which opens the cash-out form once the balance reaches the minimum and
// otherwise shows the warning "满%@才可提现". The button is disabled while a first load or a
// pull-down runs. Scene "QVBalanceController" of "UserCenter"; it makes its own model unless the
// opener gives one, and the balance figure of a me page below it in the navigation stack then
// follows that model.
class QVBalanceController : public QVBaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
    CM_PROPERTIES(QVBalanceController, QVBaseViewController);

public:
    static constexpr const char* SectionTitle = "最近交易记录";
    static constexpr const char* MinimumWarningFormat = "满%@才可提现";
    static constexpr double SectionHeaderHeight = 34;
    static constexpr double BottomRowHeight = 44;
    static constexpr double OtherRowHeight = 44;

    static std::shared_ptr<QVBalanceController> create();
    ~QVBalanceController() override;

    std::shared_ptr<QVBalanceViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVBalanceViewModel>(QVBaseViewController::viewModel());
    }

    // Outlets, connected by the scene.
    std::shared_ptr<ui::Label> balanceLabel() const { return m_balanceLabel.lock(); }
    void setBalanceLabel(const std::shared_ptr<ui::Label>& v) { m_balanceLabel = v; }
    std::shared_ptr<ui::Button> applyBtn() const { return m_applyBtn.lock(); }
    void setApplyBtn(const std::shared_ptr<ui::Button>& v) { m_applyBtn = v; }
    std::shared_ptr<ui::TableView> balanceTable() const { return m_balanceTable.lock(); }
    void setBalanceTable(const std::shared_ptr<ui::TableView>& v) { m_balanceTable = v; }
    const std::shared_ptr<QVRefreshView>& refreshView() const { return m_refreshView; }

    void viewDidLoad() override;
    // The pull-down refresh view (disables the button and reloads from the start) and the
    // table's registrations.
    void UI();
    void bindUI();
    // The balance label follows the model's balance (no text while there is none).
    void bindBalanceLabel();
    // The day-book and the button; a successful cash-out reloads the day-book.
    void bindViewModel() override;
    void bindBalanceDayBook();
    void bindApplyBtn();
    // The first load.
    void trigger();

    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, std::ptrdiff_t) override { return SectionHeaderHeight; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, std::ptrdiff_t section) override;
    // A list row is bound to its entry; the load-more row loads the next page.
    void willDisplayCell(ui::TableView&, ui::TableViewCell&, const ui::IndexPath&) override;

protected:
    QVBalanceController() { setTitle("我的余额"); }

private:
    void onApplyBtn();
    void shareBalanceWithMePage(const std::shared_ptr<QVBalanceViewModel>& model);

    std::weak_ptr<ui::Label> m_balanceLabel;
    std::weak_ptr<ui::Button> m_applyBtn;
    std::weak_ptr<ui::TableView> m_balanceTable;
    std::shared_ptr<QVRefreshView> m_refreshView;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
