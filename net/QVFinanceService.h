#pragma once

#include "net/PageRange.h"
#include "net/QVBaseService.h"

#include <cstdint>
#include <string>

// Balance, its day-book and cash-out, and coupons.
class QVFinanceService : public QVBaseService {
public:
    // GET "/api/balance/remind".
    static rx::Signal<fnd::Value> myBalance();
    // GET "/api/balance/daybook" with "offset", "limit" and "allCount" ("true"/"false").
    static rx::Signal<fnd::Value> balanceDetail(bool allCount, PageRange range);
    // POST "/api/balance/apply" with {"money", "type": channel, "account"}.
    static rx::Signal<fnd::Value> applyBalance(double money, std::string channel, std::string account);
    // GET "/api/coupon/list": with an amount (not absent) only {"amount"}, else "status",
    // "offset", "limit" and "allCount" ("true"/"false").
    static rx::Signal<fnd::Value> couponType(std::int64_t status, bool allCount, const fnd::Value& amount, PageRange range);
    // GET "/api/coupon/remind/<amount>".
    static rx::Signal<fnd::Value> couponRemind(const fnd::Value& amount);

    QVFinanceService() = delete;
};
