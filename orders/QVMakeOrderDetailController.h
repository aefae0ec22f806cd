/*
 * Declares the bill-detail screen. Instances come only from create(). The screen holds its table
 * and top constraint weakly as scene outlets and serves one section whose rows are the bill's
 * details, each RowHeight points high.
 */
#pragma once

#include "core/QVBaseViewController.h"
#include "orders/QVOrderViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <memory>

// The goods of one supplier's bill on the way to an order, gift lines included (scene
// "QVMakeOrderDetailController" of "ShopCar"); titled with the supplier's name.
class QVMakeOrderDetailController : public QVBaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
    CM_PROPERTIES(QVMakeOrderDetailController, QVBaseViewController);

public:
    // Fixed height for every detail row; no row is measured.
    static constexpr double RowHeight = 100;

    static std::shared_ptr<QVMakeOrderDetailController> create();

    // Null when the assigned model is not a QVOrderViewModel, and the row callbacks then report no
    // rows.
    std::shared_ptr<QVOrderViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVOrderViewModel>(QVBaseViewController::viewModel());
    }

    std::shared_ptr<ui::TableView> tableview() const { return m_tableview.lock(); }
    void setTableview(const std::shared_ptr<ui::TableView>& v) { m_tableview = v; }
    std::shared_ptr<ui::Constraint> topConstraint() const { return m_topConstraint.lock(); }
    void setTopConstraint(const std::shared_ptr<ui::Constraint>& v) { m_topConstraint = v; }

    void viewDidLoad() override;
    void UI();
    // Empty, because the screen has no controls of its own to react to.
    void bindUI() { }
    void bindViewModel() override { QVBaseViewController::bindViewModel(); }

    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return RowHeight; }

protected:
    // Protected, so instances come only from create(), which hands out the shared_ptr that UI()
    // reaches through sharedController().
    QVMakeOrderDetailController() = default;

private:
    // Weak, because the view hierarchy holds the table. The accessors lock and can return null
    // before the scene connects the outlets or after the view is gone.
    std::weak_ptr<ui::TableView> m_tableview;
    std::weak_ptr<ui::Constraint> m_topConstraint;
};
