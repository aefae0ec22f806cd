#pragma once

#include "core/QVBaseViewModel.h"

#include "platform/foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>

// One day-book entry. type "return_cash": money credited from a coupon; "withdrawals": a
// cash-out, whose status is "processing" or "processed". outIn non-zero: money in.
class QVBalanceDetailViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVBalanceDetailViewModel, QVBaseViewModel,
        (std::string, type, setType),
        (double, money, setMoney),
        (std::int64_t, outIn, setOutIn),
        (std::string, status, setStatus),
        (std::optional<fnd::Date>, creationDate, setCreationDate),
        (std::string, accountType, setAccountType),
        (std::string, accountNum, setAccountNum));

    static constexpr const char* ReturnCash = "return_cash";
    static constexpr const char* Withdrawals = "withdrawals";
};
