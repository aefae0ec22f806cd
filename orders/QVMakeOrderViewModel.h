#pragma once

#include "account/QVAddressManagerViewModel.h"
#include "account/QVShopCheckingViewModel.h"
#include "core/QVBaseViewModel.h"
#include "orders/QVOrderViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// One order confirmation: the pending bills of every supplier the cart ordered from, the
// choice-gift activities they reached (gifts), the cart's three blocking flags, the amount
// payable, the chosen coupon and how many coupons this amount may use. The gift chooser and the
// confirm-order screen share one instance. Main thread only.
class QVMakeOrderViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVMakeOrderViewModel, QVBaseViewModel,
        (std::shared_ptr<QVShopCheckingViewModel>, shopCheckingViewModel, setShopCheckingViewModel),
        (std::shared_ptr<QVAddressManagerViewModel>, addressManagerViewModel, setAddressManagerViewModel),
        (QVOrderList, orders, setOrders),
        (double, total, setTotal),
        (accessor, fnd::Value, couponRemind, setCouponRemind, "NSNumber"),
        (bool, haveIllegalProduct, setHaveIllegalProduct),
        (bool, haveDisableProduct, setHaveDisableProduct),
        (bool, haveIllegalOrder, setHaveIllegalOrder),
        (QVOrderActivityList, gifts, setGifts),
        (accessor, fnd::Value, userCouponId, setUserCouponId, "NSNumber"));

    // Supplier code -> the cart-line ids of that supplier's created bill.
    using OrderedLines = std::map<std::string, std::set<std::int64_t>>;
    using SubmitCommand = rx::Command<fnd::Value, OrderedLines>;
    using CouponRemindCommand = rx::Command<fnd::Value, fnd::Value>;

    // A confirmation of these bills with a new address book and a new store-approval model (whose
    // state query starts at once); total = sum of price x amount over the lines that are not free.
    static std::shared_ptr<QVMakeOrderViewModel> initWithOrders(QVOrderList orders);

    // Runs selectGift on every bill, in order.
    void selectGift();

    // Made on first use; one execution at a time. Input: the receiver's data, a dictionary with
    // "receiveContactor", "receiveContactInfo" and "receiveAddress". Submits every bill in one
    // request (with userCouponId when a coupon is chosen). Sends, once, the cart lines of each
    // created bill by supplier, with one purchase event per created bill, then completes. A reply
    // that names none of the bills fails with kQVViewModelDomain -10003 "订单提交失败"; request
    // errors pass unchanged. The bills themselves are not changed.
    std::shared_ptr<SubmitCommand> makeOrder();
    // Made on first use; input ignored. Asks how many coupons apply to total: couponRemind = the
    // reply's "count" (absent when it is not a number), or -1 after an error (which still reaches
    // the Command's errors). Its value is the reply.
    std::shared_ptr<CouponRemindCommand> couponRemindCommand();

    // The submission's JSON "bills" for these receiver data: one {"main", "details"} per bill, in
    // order; free lines that the operator did not choose are left out.
    fnd::Value billsBody(const fnd::Value& receiver) const;
    // The amount as the coupon-count path writes it: plain decimal, no exponent, no trailing zeros.
    static std::string decimalText(double amount);

    // Observers hear every assignment.
    fnd::Value couponRemind() const { return m_couponRemind.get(); }
    void setCouponRemind(fnd::Value value) { m_couponRemind.set(std::move(value)); }
    rx::Signal<fnd::Value> couponRemindSignal() const { return m_couponRemind.signal(); }
    fnd::Value userCouponId() const { return m_userCouponId.get(); }
    void setUserCouponId(fnd::Value value) { m_userCouponId.set(std::move(value)); }
    rx::Signal<fnd::Value> userCouponIdSignal() const { return m_userCouponId.signal(); }

protected:
    QVMakeOrderViewModel() = default;

private:
    std::weak_ptr<QVMakeOrderViewModel> weakSelf();
    // The created bills' lines and their purchase events; an error when none was created.
    rx::Signal<OrderedLines> submitted(const fnd::Value& reply);

    std::shared_ptr<SubmitCommand> m_makeOrder;
    std::shared_ptr<CouponRemindCommand> m_couponRemindCommand;
    rx::Property<fnd::Value> m_couponRemind;
    rx::Property<fnd::Value> m_userCouponId;
};
