#pragma once

#include "core/QVBaseViewController.h"
#include "account/QVAddressViewModel.h"
#include "orders/QVCouponDetailViewModel.h"
#include "orders/QVMakeOrderViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <memory>
#include <string>

// The confirm-order screen (scene "QVMakeOrderController" of "ShopCar"): the delivery address
// (the address book's default), one section per supplier's bill with its remark and total, the
// coupon row with the number of usable coupons, the amount payable and the submit button.
//
// A default address lacking the contact, the phone or the address counts as none: the submission
// asks for an address and sends nothing. When the server creates only some of the bills, an alert
// names the suppliers whose bills were not created; the cart keeps their lines.
class QVMakeOrderController : public QVBaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
    CM_PROPERTIES(QVMakeOrderController, QVBaseViewController);

public:
    static constexpr double RowHeight = 55;
    static constexpr double FooterHeight = 92;
    static constexpr const char* RetryText = "加载失败，点击重试";
    static constexpr const char* NoCouponText = "未使用";
    static constexpr const char* ApprovalHint = "提示：订单审核后，优惠券金额将存到\"我的余额\"";
    static constexpr const char* SubmitHint = "提示：订单提交后，优惠券金额将存到\"我的余额\"";
    static constexpr const char* PartialFailureTitle = "部分订单提交失败";

    static std::shared_ptr<QVMakeOrderController> create();
    ~QVMakeOrderController() override;

    std::shared_ptr<QVMakeOrderViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVMakeOrderViewModel>(QVBaseViewController::viewModel());
    }

    // Outlets, connected by the scene.
    std::shared_ptr<ui::Label> contactsLabel() const { return m_contactsLabel.lock(); }
    void setContactsLabel(const std::shared_ptr<ui::Label>& v) { m_contactsLabel = v; }
    std::shared_ptr<ui::Label> telLabel() const { return m_telLabel.lock(); }
    void setTelLabel(const std::shared_ptr<ui::Label>& v) { m_telLabel = v; }
    std::shared_ptr<ui::Label> addressLabel() const { return m_addressLabel.lock(); }
    void setAddressLabel(const std::shared_ptr<ui::Label>& v) { m_addressLabel = v; }
    std::shared_ptr<ui::Button> editAddressBtn() const { return m_editAddressBtn.lock(); }
    void setEditAddressBtn(const std::shared_ptr<ui::Button>& v) { m_editAddressBtn = v; }
    std::shared_ptr<ui::Label> totoalPriceLabel() const { return m_totoalPriceLabel.lock(); }
    void setTotoalPriceLabel(const std::shared_ptr<ui::Label>& v) { m_totoalPriceLabel = v; }
    std::shared_ptr<ui::Button> commitBtn() const { return m_commitBtn.lock(); }
    void setCommitBtn(const std::shared_ptr<ui::Button>& v) { m_commitBtn = v; }
    std::shared_ptr<ui::TableView> makeOrderTableView() const { return m_makeOrderTableView.lock(); }
    void setMakeOrderTableView(const std::shared_ptr<ui::TableView>& v) { m_makeOrderTableView = v; }
    std::shared_ptr<ui::Button> couponBtn() const { return m_couponBtn.lock(); }
    void setCouponBtn(const std::shared_ptr<ui::Button>& v) { m_couponBtn = v; }
    std::shared_ptr<ui::Label> couponNumLabel() const { return m_couponNumLabel.lock(); }
    void setCouponNumLabel(const std::shared_ptr<ui::Label>& v) { m_couponNumLabel = v; }
    std::shared_ptr<ui::Label> couponAccessLabel() const { return m_couponAccessLabel.lock(); }
    void setCouponAccessLabel(const std::shared_ptr<ui::Label>& v) { m_couponAccessLabel = v; }
    std::shared_ptr<ui::ActivityIndicatorView> activityView() const { return m_activityView.lock(); }
    void setActivityView(const std::shared_ptr<ui::ActivityIndicatorView>& v) { m_activityView = v; }

    const std::shared_ptr<QVCouponDetailViewModel>& selectedCoupon() const { return m_selectedCoupon; }
    void setSelectedCoupon(std::shared_ptr<QVCouponDetailViewModel> coupon) { m_selectedCoupon = std::move(coupon); }

    void viewDidLoad() override;
    void UI();
    void bindUI();
    void bindViewModel() override;
    void trigger();

    // HUD, then the submission with the default address's data.
    void makeOrder();
    void configContacts();
    void configTel();
    void configAddress();
    void configCoupone();
    void configOrder();

    // The default address when it has a contact, a phone and an address; else null.
    std::shared_ptr<QVAddressViewModel> usableDefaultAddress() const;

    std::ptrdiff_t numberOfSectionsInTableView(ui::TableView&) override;
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return RowHeight; }
    std::optional<double> heightForHeaderInSection(ui::TableView&, std::ptrdiff_t) override;
    std::optional<double> heightForFooterInSection(ui::TableView&, std::ptrdiff_t) override { return FooterHeight; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, std::ptrdiff_t section) override;
    void willDisplayHeaderView(ui::TableView&, ui::View&, std::ptrdiff_t) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

protected:
    QVMakeOrderController() { setTitle("确认订单"); }

private:
    std::shared_ptr<QVMakeOrderController> self() { return std::static_pointer_cast<QVMakeOrderController>(sharedController()); }
    void registerTableviewSubView();
    // Spinner shown (coupon row disabled) or hidden (enabled).
    void setCouponLoading(bool loading);
    void onCouponBtn();
    void onCommitBtn();
    void submitted(const QVMakeOrderViewModel::OrderedLines& created);

    std::weak_ptr<ui::Label> m_contactsLabel;
    std::weak_ptr<ui::Label> m_telLabel;
    std::weak_ptr<ui::Label> m_addressLabel;
    std::weak_ptr<ui::Button> m_editAddressBtn;
    std::weak_ptr<ui::Label> m_totoalPriceLabel;
    std::weak_ptr<ui::Button> m_commitBtn;
    std::weak_ptr<ui::TableView> m_makeOrderTableView;
    std::weak_ptr<ui::Button> m_couponBtn;
    std::weak_ptr<ui::Label> m_couponNumLabel;
    std::weak_ptr<ui::Label> m_couponAccessLabel;
    std::weak_ptr<ui::ActivityIndicatorView> m_activityView;
    std::shared_ptr<QVCouponDetailViewModel> m_selectedCoupon;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
