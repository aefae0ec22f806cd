#pragma once

#include "core/QVBaseViewModel.h"
#include "orders/QVOrderActivityViewModel.h"
#include "orders/QVOrderDetailViewModel.h"
#include "orders/QVOrderMainViewModel.h"

#include "platform/rx/Command.h"

#include <cstdint>
#include <memory>
#include <vector>

using QVOrderDetailList = std::vector<std::shared_ptr<QVOrderDetailViewModel>>;
using QVOrderActivityList = std::vector<std::shared_ptr<QVOrderActivityViewModel>>;

// One bill: its header, its lines and, on a pending bill, the choice-gift activities it reached
// (the same objects as the confirmation's gifts, so that the gift chooser's choices reach the bill).
// Main thread only.
class QVOrderViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVOrderViewModel, QVBaseViewModel,
        (QVOrderDetailList, details, setDetails),
        (std::shared_ptr<QVOrderMainViewModel>, orderMainViewModel, setOrderMainViewModel),
        (QVOrderActivityList, activities, setActivities),
        (std::int64_t, billId, setBillId));

    using DetailCommand = rx::Command<fnd::Value, fnd::Value>;

    static std::shared_ptr<QVOrderViewModel> create() { return std::shared_ptr<QVOrderViewModel>(new QVOrderViewModel); }

    // A bill dictionary {"main", "details"} goes through makeOrder() and gives billId the header's;
    // anything else leaves the bill empty (the cart fills pending bills through the setters).
    void setupWithInfo(const fnd::Value& info) override;

    // A new header from "main" and new lines from "details" (in order; elements that are not
    // dictionaries are skipped; a line without "thumb" takes its "pic"). activities and billId stay.
    void makeOrder(const fnd::Value& bill);

    // Made on first use. Input ignored; one execution at a time. Loads the bill billId from the
    // server and replaces header and lines from the reply's "bill"; its value is the reply.
    std::shared_ptr<DetailCommand> orderDetailCommand();

    // Turns the amounts chosen in activities into chosen gift lines at the end of details,
    // replacing those an earlier run added.
    void selectGift();

    // A bill has no dictionary form: absent.
    fnd::Value convertToDic() const { return {}; }

    QVOrderDetailList& mutableDetails() { return m_details; }

protected:
    QVOrderViewModel() = default;

private:
    std::shared_ptr<DetailCommand> m_orderDetailCommand;
};

using QVOrderList = std::vector<std::shared_ptr<QVOrderViewModel>>;
