/*
 * Builds the coupon list model's load command and folds each reply into coupons and total.
 * queryCoupons makes one command whose body works out whether a load starts from the first page,
 * asks the finance service for that page, and hands each reply to applyPage before passing it on.
 * Both steps reach the model through a weak pointer, so a reply that arrives after the model is
 * gone changes nothing. applyPage reads the kind's count, keeps only dictionary elements, corrects
 * total for short pages, then replaces or appends the list.
 */
#include "orders/QVCouponViewModel.h"

#include "net/QVFinanceService.h"

CM_DEFINE_CLASS(QVCouponViewModel)

namespace {

// The reply's count of coupons of a kind.
const char* countKey(std::int64_t type)
{
    // Any other type gives null, and applyPage then leaves total to the short-page rule alone.
    switch (type) {
    case 0:
        return "noUseTotal";
    case 1:
        return "usedTotal";
    case -1:
        return "passTotal";
    default:
        return nullptr;
    }
}

}

std::shared_ptr<QVCouponViewModel::QueryCommand> QVCouponViewModel::queryCoupons()
{
    // Later calls get the same command, so every caller shares one execution at a time.
    if (m_queryCoupons)
        return m_queryCoupons;
    std::weak_ptr<QVCouponViewModel> weak = std::static_pointer_cast<QVCouponViewModel>(shared_from_this());
    m_queryCoupons = QueryCommand::create([weak](const bool& reload) -> rx::Signal<fnd::Value> {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        // The chooser's request has no offset: whatever was asked for, its reply is the first page.
        bool fromStart = reload || !self->orderTotal().isNull();
        // Example: holding 200 coupons without a reload asks for offset 200 and length 100; a
        // reload or the chooser asks for offset 0.
        PageRange range { fromStart ? 0 : std::uint64_t(self->coupons().size()), std::uint64_t(PageSize) };
        return QVFinanceService::couponType(self->type(), fromStart, self->orderTotal(), range)
            .doNext([weak, fromStart](const fnd::Value& reply) {
                if (auto self = weak.lock())
                    self->applyPage(reply, fromStart);
            });
    });
    return m_queryCoupons;
}

void QVCouponViewModel::applyPage(const fnd::Value& reply, bool reload)
{
    if (auto key = countKey(type())) {
        const fnd::Value& count = reply[key];
        if (count.isNumber() && !count.isBool())
            setTotal(count.integerValue());
    }

    QVCouponList page;
    for (auto& element : reply["coupons"].items()) {
        if (element.isDictionary())
            page.push_back(QVBaseViewModel::initWithInfo<QVCouponDetailViewModel>(element));
    }

    // Example: with 100 held, a next page of 30 and a reply count of 150 gives total 130; a
    // chooser reply of 7 coupons sets total to 7 whatever the count said.
    std::int64_t heldBefore = reload ? 0 : std::int64_t(coupons().size());
    std::int64_t received = std::int64_t(page.size());
    if (!orderTotal().isNull())
        setTotal(received);
    else if (received < PageSize && heldBefore + received < total())
        setTotal(heldBefore + received);

    // An empty next page leaves coupons unassigned; an empty reload still replaces the list with
    // nothing.
    if (page.empty() && !reload)
        return;
    QVCouponList list;
    if (!reload)
        list = coupons();
    list.insert(list.end(), page.begin(), page.end());
    setCoupons(std::move(list));
}
