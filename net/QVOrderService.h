#pragma once

#include "net/PageRange.h"
#include "net/QVBaseService.h"

#include <cstdint>
#include <string>

// Orders: submission, lists, details, cancelling and payment.
class QVOrderService : public QVBaseService {
public:
    // GET "/api/bill/agent/limit" with {"agentCodes": the codes joined with ","}.
    static rx::Signal<fnd::Value> agentLimit(const fnd::Value& agentCodes);
    // POST "/api/bill/order/new" with {"bills", "userCouponId"}; no "userCouponId" for an absent coupon.
    static rx::Signal<fnd::Value> commitProductsToService(const fnd::Value& bills, const fnd::Value& couponId);
    // GET "/api/bill/list" with {"offset", "limit"}.
    static rx::Signal<fnd::Value> lookUpOrderListOffset(std::int64_t offset, std::int64_t limit);
    // POST "/api/bill/cancel/<order id>".
    static rx::Signal<fnd::Value> cancelOrder(std::int64_t orderId);
    // POST "/api/pay/gopay/<order id>" with {"terminalId": installation id, "userUA": web user agent}.
    static rx::Signal<fnd::Value> fetchPayUrlWithBillId(std::int64_t orderId);
    // GET "/api/bill/status/<order id>".
    static rx::Signal<fnd::Value> fetchOrderStatusWithBillId(std::int64_t orderId);
    // GET "/api/bill/main/list/<type>" with "offset", "allCount" ("true"/"false") and "limit".
    static rx::Signal<fnd::Value> orderList(PageRange range, bool allCount, const std::string& type);
    // GET "/api/bill/<order id>".
    static rx::Signal<fnd::Value> orderDetail(std::int64_t orderId);

    QVOrderService() = delete;
};
