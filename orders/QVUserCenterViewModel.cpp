/*
 * Pages through the bills of every status as full QVOrderViewModel objects. The refreshOrderList
 * command either refuses a next page at once when haveMoreData is false, or runs
 * fetchOrderListSignal. That signal requests a page from offset, or from 0 on a refresh, and once
 * the reply arrives hands it to applyPage and sends a single empty value. applyPage holds all the
 * paging state: it clears on a refresh, appends new bills, advances offset by the elements
 * received and stops paging after a short page.
 */
#include "orders/QVUserCenterViewModel.h"

#include "core/QVViewModelDomain.h"
#include "net/QVOrderService.h"
#include "platform/foundation/Error.h"

CM_DEFINE_CLASS(QVUserCenterViewModel)

std::shared_ptr<QVUserCenterViewModel::RefreshCommand> QVUserCenterViewModel::refreshOrderList()
{
    if (m_refreshOrderList)
        return m_refreshOrderList;
    std::weak_ptr<QVUserCenterViewModel> weak = std::static_pointer_cast<QVUserCenterViewModel>(shared_from_this());
    m_refreshOrderList = RefreshCommand::create([weak](const bool& nextPage) -> rx::Signal<fnd::Value> {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        // The error is returned before any request is made, so offset and orderList stay as they
        // were.
        if (nextPage && !self->haveMoreData())
            return rx::Signal<fnd::Value>::error(fnd::Error::make(kQVViewModelDomain, -10000, "没有更多数据"));
        return self->fetchOrderListSignal(nextPage);
    });
    return m_refreshOrderList;
}

rx::Signal<fnd::Value> QVUserCenterViewModel::fetchOrderListSignal(bool nextPage)
{
    std::weak_ptr<QVUserCenterViewModel> weak = std::static_pointer_cast<QVUserCenterViewModel>(shared_from_this());
    // A refresh starts at 0, but offset and haveMoreData are only reset once its reply is in, so a
    // failed refresh leaves the paging where it was.
    return QVOrderService::lookUpOrderListOffset(nextPage ? offset() : 0, PageSize)
        .flattenMap([weak, nextPage](const fnd::Value& reply) {
            if (auto self = weak.lock())
                self->applyPage(reply, nextPage);
            // The reply is swapped for an empty value, so subscribers learn that the page was
            // applied but do not receive it.
            return rx::Signal<fnd::Value>::just(fnd::Value());
        });
}

void QVUserCenterViewModel::applyPage(const fnd::Value& reply, bool nextPage)
{
    if (!nextPage) {
        // The list is cleared in place rather than through setOrderList.
        m_orderList.clear();
        setOffset(0);
        setHaveMoreData(true);
    }
    // This is the last bill held before this page; after a refresh it is null, so nothing is
    // skipped.
    std::shared_ptr<QVOrderViewModel> reference = m_orderList.empty() ? nullptr : m_orderList.back();
    auto& bills = reply["bills"].items();
    for (auto& element : bills) {
        if (!element.isDictionary())
            continue;
        auto bill = QVBaseViewModel::initWithInfo<QVOrderViewModel>(element);
        // A page that starts with the bill that ended the previous one does not add it twice.
        if (reference && reference->orderMainViewModel() && bill->orderMainViewModel()
            && reference->orderMainViewModel()->billId() == bill->orderMainViewModel()->billId())
            continue;
        m_orderList.push_back(std::move(bill));
    }
    // Every element counts, skipped ones included: with offset 20, a page of 20 whose first bill
    // repeats the last appends 19 and moves offset to 40.
    setOffset(offset() + std::int64_t(bills.size()));
    // A page of 7 sets haveMoreData to false, and later next-page runs then fail at once.
    if (std::int64_t(bills.size()) < PageSize)
        setHaveMoreData(false);
}
