/*
 * Builds the model's two commands on first call and sends every day-book reply through merge,
 * which updates the balance, the cash-out minimum, the total and the paged list. The day-book
 * command reads offset to choose the next page, and merge rewrites offset, so a load from the
 * start has to come before any further page.
 */
#include "orders/QVBalanceViewModel.h"

#include "net/QVFinanceService.h"

CM_DEFINE_CLASS(QVBalanceViewModel)

std::shared_ptr<QVBalanceViewModel::DaybookCommand> QVBalanceViewModel::balanceDaybookCommand()
{
    if (m_balanceDaybookCommand)
        return m_balanceDaybookCommand;
    std::weak_ptr<QVBalanceViewModel> weak = std::static_pointer_cast<QVBalanceViewModel>(shared_from_this());
    // Capturing only a weak reference stops the command, which the model owns, from keeping the
    // model alive; once the model has gone, an execution gives an empty signal.
    m_balanceDaybookCommand = DaybookCommand::create([weak](const bool& refresh) -> rx::Signal<fnd::Value> {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        // A refresh, or an offset still negative, asks from 0; otherwise the page starts at the
        // entries already held: an offset of 40 asks for entries 40 to 59.
        const std::uint64_t offset = refresh || self->offset() < 0 ? 0 : std::uint64_t(self->offset());
        return QVFinanceService::balanceDetail(refresh, PageRange { offset, PageSize })
            .doNext([weak, offset](const fnd::Value& reply) {
                // offset == 0 also covers a first load that is not a refresh, so that load
                // replaces the list instead of appending to it.
                if (auto self = weak.lock())
                    self->merge(reply, offset == 0);
            });
    });
    return m_balanceDaybookCommand;
}

void QVBalanceViewModel::merge(const fnd::Value& reply, bool fromStart)
{
    const fnd::Value& total = reply["total"];
    // A boolean is left out even where it passes isNumber.
    if (total.isNumber() && !total.isBool())
        setTotal(total.integerValue());
    setLimitMoney(reply["limitMoney"].doubleValue());
    const fnd::Value& useCash = reply["useCash"];
    setBalance(useCash.isNumber() ? useCash : fnd::Value());

    QVBalanceDetailList page;
    for (auto& entry : reply["dayBook"].items()) {
        if (entry.isDictionary())
            page.push_back(QVBaseViewModel::initWithInfo<QVBalanceDetailViewModel>(entry));
    }
    const std::int64_t held = std::int64_t(balanceDetailList().size());
    const std::int64_t received = std::int64_t(page.size());
    // With 40 entries held, 7 received and a total of 60, total becomes 47, so the list then reads
    // as complete.
    if (received < std::int64_t(PageSize) && held + received < this->total())
        setTotal(held + received);
    if (page.empty())
        return;

    QVBalanceDetailList list;
    // On a load from the start the held entries are dropped, so the fresh first page is not placed
    // after them.
    if (!fromStart)
        list = balanceDetailList();
    list.insert(list.end(), page.begin(), page.end());
    setOffset(std::int64_t(list.size()));
    setBalanceDetailList(std::move(list));
}

std::shared_ptr<QVBalanceViewModel::ApplyCommand> QVBalanceViewModel::applyCommand()
{
    if (m_applyCommand)
        return m_applyCommand;
    std::weak_ptr<QVBalanceViewModel> weak = std::static_pointer_cast<QVBalanceViewModel>(shared_from_this());
    m_applyCommand = ApplyCommand::create([weak](const ApplyInput& input) -> rx::Signal<fnd::Value> {
        if (!weak.lock())
            return rx::Signal<fnd::Value>::empty();
        const auto& [money, channel, account] = input;
        return QVFinanceService::applyBalance(money, channel, account).doNext([weak, money](const fnd::Value&) {
            // The reply's content is not read; the new balance is worked out from the current one,
            // so 150.5 less 100 gives 50.5.
            if (auto self = weak.lock())
                self->setBalance(fnd::Value(self->balance().doubleValue() - money));
        });
    });
    return m_applyCommand;
}
