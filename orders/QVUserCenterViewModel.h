#pragma once

#include "core/QVBaseViewModel.h"
#include "orders/QVOrderViewModel.h"

#include "platform/rx/Command.h"

#include <cstdint>
#include <memory>
#include <vector>

// Pages through the store's bills of every status as full bills (header and lines), 20 at a time.
// offset counts the bill elements received since the last refresh; haveMoreData turns NO once a
// page held fewer than 20. Main thread only.
class QVUserCenterViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVUserCenterViewModel, QVBaseViewModel,
        (QVOrderList, orderList, setOrderList),
        (std::int64_t, offset, setOffset),
        (bool, haveMoreData, setHaveMoreData));

    static constexpr std::int64_t PageSize = 20;

    // Input YES: the next page; NO: refresh from the start.
    using RefreshCommand = rx::Command<bool, fnd::Value>;

    static std::shared_ptr<QVUserCenterViewModel> create()
    {
        return std::shared_ptr<QVUserCenterViewModel>(new QVUserCenterViewModel);
    }

    // Made on first use; one execution at a time. A next page while haveMoreData is NO fails at
    // once with kQVViewModelDomain -10000 "没有更多数据" and sends nothing. Otherwise it runs
    // fetchOrderListSignal and sends nil once the page is applied.
    std::shared_ptr<RefreshCommand> refreshOrderList();

    // One request and its application. A next page asks from offset and appends, skipping a first
    // bill that repeats the last one held; a refresh asks from 0 and, when its reply arrives,
    // replaces the list and starts offset and haveMoreData again. Request errors pass unchanged
    // and leave the model as it was.
    rx::Signal<fnd::Value> fetchOrderListSignal(bool nextPage);

    QVOrderList& mutableOrderList() { return m_orderList; }

protected:
    QVUserCenterViewModel() = default;

private:
    void applyPage(const fnd::Value& reply, bool nextPage);

    std::shared_ptr<RefreshCommand> m_refreshOrderList;
};
