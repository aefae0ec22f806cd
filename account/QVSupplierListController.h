#pragma once

#include "account/QVSupplierListViewModel.h"
#include "core/QVBaseViewController.h"

#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui/QVRefreshView.h"

#include <memory>

// The suppliers the store is bound to, one row each, reloaded by pulling down and after every
// binding (kInvitedSuccessNotification); the empty view "还未与供应商进行绑定!" while there are
// none; a failed load shows a failure banner and keeps the rows. The add button pushes the
// invite-code screen.
class QVSupplierListController : public QVBaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
    CM_PROPERTIES(QVSupplierListController, QVBaseViewController);

public:
    static constexpr const char* EmptyTitle = "还未与供应商进行绑定!";
    static constexpr double SectionHeaderHeight = 15;

    static std::shared_ptr<QVSupplierListController> create();
    ~QVSupplierListController() override;

    std::shared_ptr<QVSupplierListViewModel> viewModel() const { return std::dynamic_pointer_cast<QVSupplierListViewModel>(QVBaseViewController::viewModel()); }

    // Outlets, connected by the storyboard scene.
    std::shared_ptr<ui::TableView> tableView() const { return m_tableView.lock(); }
    std::shared_ptr<ui::View> emptyView() const { return m_emptyView.lock(); }
    std::shared_ptr<QVRefreshView> refreshView() const { return m_refreshView.lock(); }
    std::shared_ptr<ui::Constraint> topConstraint() const { return m_topConstraint.lock(); }
    void setTableView(const std::shared_ptr<ui::TableView>& v) { m_tableView = v; }
    void setEmptyView(const std::shared_ptr<ui::View>& v) { m_emptyView = v; }
    void setTopConstraint(const std::shared_ptr<ui::Constraint>& v) { m_topConstraint = v; }

    void viewDidLoad() override;
    void initRefreshView();
    void bindViewModel() override;
    // The add button: the invite-code screen, pushed.
    void addSupplierAction();

    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, std::ptrdiff_t) override;

protected:
    QVSupplierListController() = default;

private:
    std::weak_ptr<ui::TableView> m_tableView;
    std::weak_ptr<ui::View> m_emptyView;
    std::weak_ptr<QVRefreshView> m_refreshView;
    std::weak_ptr<ui::Constraint> m_topConstraint;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
