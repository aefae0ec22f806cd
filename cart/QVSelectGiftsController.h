#pragma once

#include "cart/QVSelectGiftCellDelegate.h"
#include "core/QVBaseViewController.h"
#include "orders/QVMakeOrderViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <memory>

// The gift chooser (scene "QVSelectGiftsController" of "ShopCar"): one section per reached
// choice-gift activity of the confirmation, one row per free good; the operator spreads each
// activity's granted gifts over its goods. Confirming writes the choice into the bills and opens
// the confirm-order screen with the same confirmation.
class QVSelectGiftsController : public QVBaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public QVSelectGiftCellDelegate {
    CM_PROPERTIES(QVSelectGiftsController, QVBaseViewController);

public:
    static constexpr double RowHeight = 100;
    static constexpr double HeaderHeight = 60;
    static constexpr const char* NoticeText = "满赠";
    static constexpr const char* MessageFormat = "已购满%d%@，可在提交订单后选择%d%@赠品";
    static constexpr const char* NumberFormat = "已选%d/%d";

    static std::shared_ptr<QVSelectGiftsController> create();

    std::shared_ptr<QVMakeOrderViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVMakeOrderViewModel>(QVBaseViewController::viewModel());
    }

    // Outlets, connected by the scene.
    std::shared_ptr<ui::TableView> makeOrderTableView() const { return m_makeOrderTableView.lock(); }
    void setMakeOrderTableView(const std::shared_ptr<ui::TableView>& v) { m_makeOrderTableView = v; }
    std::shared_ptr<ui::Button> sureBtn() const { return m_sureBtn.lock(); }
    void setSureBtn(const std::shared_ptr<ui::Button>& v) { m_sureBtn = v; }
    std::shared_ptr<ui::Constraint> topConstraint() const { return m_topConstraint.lock(); }
    void setTopConstraint(const std::shared_ptr<ui::Constraint>& v) { m_topConstraint = v; }

    // YES when no activity has fewer gifts chosen than granted.
    bool sureBtnEnable() const;

    void viewDidLoad() override;
    void UI();
    void bindUI() { }
    void bindViewModel() override;

    void handleNumber(const std::shared_ptr<QVSelectGiftCell>& cell, std::int32_t originalAmount) override;

    std::ptrdiff_t numberOfSectionsInTableView(ui::TableView&) override;
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return RowHeight; }
    std::optional<double> heightForHeaderInSection(ui::TableView&, std::ptrdiff_t) override { return HeaderHeight; }
    std::optional<double> heightForFooterInSection(ui::TableView&, std::ptrdiff_t) override { return 0.0; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, std::ptrdiff_t section) override;

protected:
    QVSelectGiftsController() { setTitle("选择赠品"); }

private:
    void onSure();

    std::weak_ptr<ui::TableView> m_makeOrderTableView;
    std::weak_ptr<ui::Button> m_sureBtn;
    std::weak_ptr<ui::Constraint> m_topConstraint;
};
