/*
 * Builds the order endpoints' paths and parameters and sends each through one helper that uses the
 * default manager's re-login variant. Order ids are written in decimal, and the list type is
 * escaped as one path component.
 */
#include "net/QVOrderService.h"

#include "core/QVGlobalData.h"
#include "net/QVHTTPSessionManager.h"
#include "net/QVServicePath.h"

using QVServicePath::component;

namespace {

rx::Signal<fnd::Value> request(std::string path, fnd::Value parameters, const char* method)
{
    return QVHTTPSessionManager::defaultManager()->rac_requestOfApi(std::move(path), std::move(parameters), method);
}

}

rx::Signal<fnd::Value> QVOrderService::agentLimit(const fnd::Value& agentCodes)
{
    // Joins the codes' string values with commas and no trailing comma: ["A1","B2"] gives "A1,B2".
    // An empty list sends an empty string.
    std::string joined;
    bool first = true;
    for (auto& code : agentCodes.items()) {
        if (!first)
            joined += ",";
        joined += code.stringValue();
        first = false;
    }
    return request("/api/bill/agent/limit", fnd::Value::dictionary({ { "agentCodes", joined } }), kQVHTTPMethodGET);
}

rx::Signal<fnd::Value> QVOrderService::commitProductsToService(const fnd::Value& bills, const fnd::Value& couponId)
{
    auto body = fnd::Value::dictionary({ { "bills", bills } });
    // A null coupon id leaves the member out instead of sending null.
    if (!couponId.isNull())
        body.set("userCouponId", couponId);
    return request("/api/bill/order/new", std::move(body), kQVHTTPMethodPOST);
}

rx::Signal<fnd::Value> QVOrderService::lookUpOrderListOffset(std::int64_t offset, std::int64_t limit)
{
    return request("/api/bill/list", fnd::Value::dictionary({ { "offset", offset }, { "limit", limit } }), kQVHTTPMethodGET);
}

rx::Signal<fnd::Value> QVOrderService::cancelOrder(std::int64_t orderId)
{
    return request("/api/bill/cancel/" + component(orderId), {}, kQVHTTPMethodPOST);
}

rx::Signal<fnd::Value> QVOrderService::fetchPayUrlWithBillId(std::int64_t orderId)
{
    auto global = QVGlobalData::sharedObj();
    // Both values are read from the global data when the signal is built, not when it is
    // subscribed to.
    auto body = fnd::Value::dictionary({ { "terminalId", global->uuid() }, { "userUA", global->userAgent() } });
    return request("/api/pay/gopay/" + component(orderId), std::move(body), kQVHTTPMethodPOST);
}

rx::Signal<fnd::Value> QVOrderService::fetchOrderStatusWithBillId(std::int64_t orderId)
{
    return request("/api/bill/status/" + component(orderId), {}, kQVHTTPMethodGET);
}

rx::Signal<fnd::Value> QVOrderService::orderList(PageRange range, bool allCount, const std::string& type)
{
    // With GET these go into the query string. allCount is sent as the string "true" or "false",
    // not as a boolean.
    auto parameters = fnd::Value::dictionary({
        { "offset", range.location },
        { "allCount", QVServicePath::flag(allCount) },
        { "limit", range.length },
    });
    // The type is escaped, so a value holding "/" or "?" stays inside the last path component.
    return request("/api/bill/main/list/" + component(type), std::move(parameters), kQVHTTPMethodGET);
}

rx::Signal<fnd::Value> QVOrderService::orderDetail(std::int64_t orderId)
{
    return request("/api/bill/" + component(orderId), {}, kQVHTTPMethodGET);
}
