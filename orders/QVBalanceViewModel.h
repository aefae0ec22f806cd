#pragma once

#include "core/QVBaseViewModel.h"
#include "orders/QVBalanceDetailViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using QVBalanceDetailList = std::vector<std::shared_ptr<QVBalanceDetailViewModel>>;

// The store's balance that can be cashed out, the minimum for a cash-out, and the day-book loaded
// page by page (20 entries a page, newest first). One model is shared by the balance screen, the
// cash-out screen it opens and the me page's balance figure, so a cash-out shows everywhere at
// once. Main thread only.
class QVBalanceViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVBalanceViewModel, QVBaseViewModel,
        (accessor, fnd::Value, balance, setBalance, "NSNumber"),
        (double, limitMoney, setLimitMoney),
        (QVBalanceDetailList, balanceDetailList, setBalanceDetailList),
        (std::int64_t, total, setTotal),
        (std::int64_t, offset, setOffset));

    static constexpr std::uint64_t PageSize = 20;

    // Input YES: the day-book from the start; NO: the next page. Value: the reply's data object,
    // after it has been merged into the model.
    using DaybookCommand = rx::Command<bool, fnd::Value>;
    // Input: the amount in yuan, the channel ("wx" or "alipay") and the account.
    using ApplyInput = std::tuple<double, std::string, std::string>;
    using ApplyCommand = rx::Command<ApplyInput, fnd::Value>;

    static std::shared_ptr<QVBalanceViewModel> create() { return std::shared_ptr<QVBalanceViewModel>(new QVBalanceViewModel); }

    // Made on first use; one execution at a time. Merges each reply before passing it on:
    // total from "total" when present; limitMoney from "limitMoney"; balance = "useCash"; a page
    // shorter than 20 lowers total to the entries held before it plus the page's; an empty page
    // changes neither the list nor offset; otherwise a load from offset 0 starts a new list, a
    // further page is appended, and offset becomes the list's count. Errors change nothing.
    std::shared_ptr<DaybookCommand> balanceDaybookCommand();
    // Made on first use; one execution at a time. Sends the cash-out; on success balance becomes
    // the old balance less the amount. Errors change nothing.
    std::shared_ptr<ApplyCommand> applyCommand();

    // Absent until the first day-book reply; observers hear the current value, then every
    // assignment.
    fnd::Value balance() const { return m_balance.get(); }
    void setBalance(fnd::Value balance) { m_balance.set(std::move(balance)); }
    rx::Signal<fnd::Value> balanceSignal() const { return m_balance.signal(); }

protected:
    QVBalanceViewModel() = default;

private:
    void merge(const fnd::Value& reply, bool fromStart);

    rx::Property<fnd::Value> m_balance;
    std::shared_ptr<DaybookCommand> m_balanceDaybookCommand;
    std::shared_ptr<ApplyCommand> m_applyCommand;
};
