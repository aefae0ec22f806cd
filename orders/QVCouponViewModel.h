#pragma once

#include "core/QVBaseViewModel.h"
#include "orders/QVCouponDetailViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <cstdint>
#include <memory>
#include <vector>

using QVCouponList = std::vector<std::shared_ptr<QVCouponDetailViewModel>>;

// The store's coupons of one kind (type 0 unused, 1 used, -1 expired), loaded page by page; or,
// with orderTotal set, the coupons the server offers for that order amount (one list, no pages).
// selectedCoupon is the coupon confirmed in the chooser. Main thread only.
class QVCouponViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVCouponViewModel, QVBaseViewModel,
        (QVCouponList, coupons, setCoupons),
        (std::int64_t, total, setTotal),
        (std::int64_t, type, setType),
        (fnd::Value, orderTotal, setOrderTotal, "NSNumber"),
        (accessor, std::shared_ptr<QVCouponDetailViewModel>, selectedCoupon, setSelectedCoupon));

    static constexpr std::int64_t PageSize = 100;

    // Input YES: reload from the start; NO: the next page.
    using QueryCommand = rx::Command<bool, fnd::Value>;

    static std::shared_ptr<QVCouponViewModel> create() { return std::shared_ptr<QVCouponViewModel>(new QVCouponViewModel); }

    // Made on first use; one execution at a time. Loads a page and updates the model before the
    // reply is passed on:
    // - total = the reply's count of this kind ("noUseTotal", "usedTotal", "passTotal") when it has
    //   one; a page shorter than PageSize lowers total to the coupons held before it (none on a
    //   reload) plus the page's;
    // - a reload replaces coupons with the page (also with an empty one); a next page appends it.
    // In the chooser (orderTotal set) the request carries only the amount, so every load is a
    // reload and total is the number of coupons received. An error changes nothing.
    std::shared_ptr<QueryCommand> queryCoupons();

    // Observers hear every assignment.
    std::shared_ptr<QVCouponDetailViewModel> selectedCoupon() const { return m_selectedCoupon.get(); }
    void setSelectedCoupon(std::shared_ptr<QVCouponDetailViewModel> coupon) { m_selectedCoupon.set(std::move(coupon)); }
    rx::Signal<std::shared_ptr<QVCouponDetailViewModel>> selectedCouponSignal() const { return m_selectedCoupon.signal(); }

protected:
    QVCouponViewModel() = default;

private:
    void applyPage(const fnd::Value& reply, bool reload);

    std::shared_ptr<QueryCommand> m_queryCoupons;
    rx::Property<std::shared_ptr<QVCouponDetailViewModel>> m_selectedCoupon;
};
