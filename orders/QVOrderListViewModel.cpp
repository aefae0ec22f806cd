/*
 * Loads one tab of the order list page by page through a command made on first use, and folds each
 * reply into orders and total. The command's producer picks the offset from the orders already
 * held, or 0 on a refresh, and asks the order service for PageSize bills under the current status.
 * Each reply goes through applyPage before it is passed on to subscribers. Both closures hold the
 * model weakly, so a run after the model is gone yields an empty signal and a late reply is
 * ignored.
 */
#include "orders/QVOrderListViewModel.h"

#include "net/QVOrderService.h"

CM_DEFINE_CLASS(QVOrderListViewModel)

std::shared_ptr<QVOrderListViewModel::ListCommand> QVOrderListViewModel::orderListCommand()
{
    if (m_orderListCommand)
        return m_orderListCommand;
    std::weak_ptr<QVOrderListViewModel> weak = std::static_pointer_cast<QVOrderListViewModel>(shared_from_this());
    m_orderListCommand = ListCommand::create([weak](const bool& refresh) -> rx::Signal<fnd::Value> {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        // The offset is the count already held: with 40 orders a next page asks from 40 for 20,
        // and a refresh asks from 0.
        PageRange range { refresh ? 0 : std::uint64_t(self->orders().size()), std::uint64_t(PageSize) };
        return QVOrderService::orderList(range, refresh, self->status().value_or(std::string())).doNext([weak, refresh](const fnd::Value& reply) {
            if (auto self = weak.lock())
                self->applyPage(reply, refresh);
        });
    });
    return m_orderListCommand;
}

void QVOrderListViewModel::applyPage(const fnd::Value& reply, bool refresh)
{
    if (const auto& total = reply["total"]; !total.isNull())
        setTotal(total.integerValue());
    const auto& bills = reply["bills"].items();
    auto held = std::int64_t(orders().size());
    auto received = std::int64_t(bills.size());
    // A short page marks the end: with 40 held and 5 received against a total of 60, total drops
    // to 45.
    if (received < PageSize && held + received < total())
        setTotal(held + received);
    if (received == 0) {
        if (refresh)
            setOrders({});
        return;
    }
    // A refresh builds from an empty list, so headers held before it are dropped only once a
    // non-empty page has arrived.
    QVOrderMainList list = refresh ? QVOrderMainList {} : orders();
    for (auto& bill : bills)
        list.push_back(QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(bill));
    setOrders(std::move(list));
}
