#pragma once

#include "core/QVBaseViewModel.h"
#include "orders/QVOrderMainViewModel.h"

#include "platform/rx/Command.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using QVOrderMainList = std::vector<std::shared_ptr<QVOrderMainViewModel>>;

// The bill headers of one tab of the order list ("all", "waitCheck", "checked", "finish"), loaded
// twenty at a time. total is the server's count, lowered when a short page shows there are no
// more. Main thread only.
class QVOrderListViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVOrderListViewModel, QVBaseViewModel,
        (std::optional<std::string>, status, setStatus),
        (QVOrderMainList, orders, setOrders),
        (std::int64_t, total, setTotal));

    static constexpr std::int64_t PageSize = 20;

    // Input YES: refresh from the first page; NO: the next page.
    using ListCommand = rx::Command<bool, fnd::Value>;

    static std::shared_ptr<QVOrderListViewModel> create() { return std::shared_ptr<QVOrderListViewModel>(new QVOrderListViewModel); }

    // Made on first use; one execution at a time (a run asked for meanwhile is refused without a
    // request). Its value is the reply, passed on after the model applied it:
    // - total = the reply's "total" when it has one; a page shorter than PageSize lowers total to
    //   the bills held before it plus the page's when that is smaller;
    // - an empty page empties the list on a refresh and changes nothing more on a next page;
    // - otherwise a refresh replaces the list with the page and a next page appends it.
    // An error changes nothing.
    std::shared_ptr<ListCommand> orderListCommand();

protected:
    QVOrderListViewModel() = default;

private:
    void applyPage(const fnd::Value& reply, bool refresh);

    std::shared_ptr<ListCommand> m_orderListCommand;
};
