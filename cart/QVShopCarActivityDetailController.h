#pragma once

#include "cart/QVShopCarModels.h"
#include "core/QVBaseViewController.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <memory>

// The gifts of one cart activity: a header with the rule and one row per free good, told with
// the gift multiple the activity had when the screen was set up (the cart may change meanwhile).
// Scene "QVShopCarActivityDetailController" of "ShopCar"; its view model is the activity. The
// opener also gives the cart's whole-case list (limitUnits) before the view loads.
class QVShopCarActivityDetailController : public QVBaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
    CM_PROPERTIES(QVShopCarActivityDetailController, QVBaseViewController);

public:
    static constexpr double RowHeight = 100;
    static constexpr double HeaderHeight = 35;

    static std::shared_ptr<QVShopCarActivityDetailController> create();

    std::shared_ptr<QVShopCarActivityViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVShopCarActivityViewModel>(QVBaseViewController::viewModel());
    }

    // Outlets, connected by the scene.
    std::shared_ptr<ui::TableView> makeOrderTableView() const { return m_makeOrderTableView.lock(); }
    void setMakeOrderTableView(const std::shared_ptr<ui::TableView>& v) { m_makeOrderTableView = v; }
    std::shared_ptr<ui::Constraint> topConstraint() const { return m_topConstraint.lock(); }
    void setTopConstraint(const std::shared_ptr<ui::Constraint>& v) { m_topConstraint = v; }

    const QVUnitList& limitUnits() const { return m_limitUnits; }
    void setLimitUnits(QVUnitList units) { m_limitUnits = std::move(units); }
    // The activity's gift multiple, taken once by UI().
    double tmpGiftCount() const { return m_tmpGiftCount; }

    void viewDidLoad() override;
    // Takes the gift multiple, puts the table at the top and registers the section header.
    void UI();
    void bindUI() { }
    void bindViewModel() override;

    std::ptrdiff_t numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return RowHeight; }
    std::optional<double> heightForHeaderInSection(ui::TableView&, std::ptrdiff_t) override { return HeaderHeight; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, std::ptrdiff_t section) override;

protected:
    QVShopCarActivityDetailController() = default;

private:
    std::weak_ptr<ui::TableView> m_makeOrderTableView;
    std::weak_ptr<ui::Constraint> m_topConstraint;
    QVUnitList m_limitUnits;
    double m_tmpGiftCount { 0 };
};
