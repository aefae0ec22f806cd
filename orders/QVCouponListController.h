#pragma once

#include "core/QVBaseViewController.h"
#include "orders/QVCouponDetailViewModel.h"
#include "orders/QVCouponViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui/QVRefreshView.h"

#include <cstdint>
#include <memory>

// The store's coupons of one kind. Style 0 browses them (pull down to reload, a last row loads the
// next page); style 1 chooses one for an order: a tap on a usable coupon ticks it (a second tap
// clears it), the bottom panel says what is chosen, and its button hands the choice to the model
// and pops; leaving by the back button hands over nothing. The chooser loads once. Scene
// "QVCouponListController" of "UserCenter".
class QVCouponListController : public QVBaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
    CM_PROPERTIES(QVCouponListController, QVBaseViewController,
        (std::int64_t, style, setStyle),
        (accessor, std::shared_ptr<QVCouponDetailViewModel>, selectedCoupon, setSelectedCoupon));

public:
    static constexpr double BottomRowHeight = 44;
    static constexpr const char* NoneChosen = "未选择优惠券";
    static constexpr const char* ChosenFormat = "已使用%@元优惠券";

    static std::shared_ptr<QVCouponListController> create();
    ~QVCouponListController() override;

    std::shared_ptr<QVCouponViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVCouponViewModel>(QVBaseViewController::viewModel());
    }

    // Outlets, connected by the scene.
    std::shared_ptr<ui::TableView> couponTable() const { return m_couponTable.lock(); }
    void setCouponTable(const std::shared_ptr<ui::TableView>& v) { m_couponTable = v; }
    std::shared_ptr<ui::View> panelView() const { return m_panelView.lock(); }
    void setPanelView(const std::shared_ptr<ui::View>& v) { m_panelView = v; }
    std::shared_ptr<ui::Button> sureBtn() const { return m_sureBtn.lock(); }
    void setSureBtn(const std::shared_ptr<ui::Button>& v) { m_sureBtn = v; }
    std::shared_ptr<ui::Label> couponSelectedLabel() const { return m_couponSelectedLabel.lock(); }
    void setCouponSelectedLabel(const std::shared_ptr<ui::Label>& v) { m_couponSelectedLabel = v; }
    std::shared_ptr<ui::View> emptyCouponView() const { return m_emptyCouponView.lock(); }
    void setEmptyCouponView(const std::shared_ptr<ui::View>& v) { m_emptyCouponView = v; }

    const std::shared_ptr<QVRefreshView>& refreshView() const { return m_refreshView; }
    // The coupon pages container; not read here.
    std::shared_ptr<ui::ViewController> fatherController() const { return m_fatherController.lock(); }
    void setFatherController(const std::shared_ptr<ui::ViewController>& v) { m_fatherController = v; }

    // The choice being made; the panel's label follows it.
    std::shared_ptr<QVCouponDetailViewModel> selectedCoupon() const { return m_selectedCoupon.get(); }
    void setSelectedCoupon(std::shared_ptr<QVCouponDetailViewModel> coupon) { m_selectedCoupon.set(std::move(coupon)); }

    void viewDidLoad() override;
    void UI();
    void bindUI();
    void bindAction();
    void trigger();

    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

protected:
    QVCouponListController() = default;

private:
    std::weak_ptr<ui::TableView> m_couponTable;
    std::weak_ptr<ui::View> m_panelView;
    std::weak_ptr<ui::Button> m_sureBtn;
    std::weak_ptr<ui::Label> m_couponSelectedLabel;
    std::weak_ptr<ui::View> m_emptyCouponView;
    std::weak_ptr<ui::ViewController> m_fatherController;
    std::shared_ptr<QVRefreshView> m_refreshView;
    rx::Property<std::shared_ptr<QVCouponDetailViewModel>> m_selectedCoupon;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
