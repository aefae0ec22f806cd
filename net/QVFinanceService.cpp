/*
 * Balance and coupon requests, all sent through the shared manager's re-login variant. Paged lists
 * take a PageRange whose location and length are sent as "offset" and "limit".
 */
#include "net/QVFinanceService.h"

#include "net/QVHTTPSessionManager.h"
#include "net/QVServicePath.h"

namespace {

rx::Signal<fnd::Value> request(std::string path, fnd::Value parameters, const char* method)
{
    return QVHTTPSessionManager::defaultManager()->rac_requestOfApi(std::move(path), std::move(parameters), method);
}

}

rx::Signal<fnd::Value> QVFinanceService::myBalance()
{
    return request("/api/balance/remind", {}, kQVHTTPMethodGET);
}

rx::Signal<fnd::Value> QVFinanceService::balanceDetail(bool allCount, PageRange range)
{
    // For example, the third page of 20 rows is location 40 and length 20, sent as offset 40 and
    // limit 20; allCount is sent as a text flag.
    return request("/api/balance/daybook",
        fnd::Value::dictionary({
            { "offset", range.location },
            { "limit", range.length },
            { "allCount", QVServicePath::flag(allCount) },
        }),
        kQVHTTPMethodGET);
}

rx::Signal<fnd::Value> QVFinanceService::applyBalance(double money, std::string channel, std::string account)
{
    return request("/api/balance/apply",
        fnd::Value::dictionary({ { "money", money }, { "type", std::move(channel) }, { "account", std::move(account) } }),
        kQVHTTPMethodPOST);
}

rx::Signal<fnd::Value> QVFinanceService::couponType(std::int64_t status, bool allCount, const fnd::Value& amount, PageRange range)
{
    fnd::Value parameters;
    // Any amount that is not null switches to the amount-only query, which drops the status and
    // the paging.
    if (!amount.isNull()) {
        parameters = fnd::Value::dictionary({ { "amount", amount } });
    } else {
        parameters = fnd::Value::dictionary({
            { "status", status },
            { "offset", range.location },
            { "limit", range.length },
            { "allCount", QVServicePath::flag(allCount) },
        });
    }
    return request("/api/coupon/list", std::move(parameters), kQVHTTPMethodGET);
}

rx::Signal<fnd::Value> QVFinanceService::couponRemind(const fnd::Value& amount)
{
    // The amount is escaped as one path component before it is added to the path.
    return request("/api/coupon/remind/" + QVServicePath::component(amount), {}, kQVHTTPMethodGET);
}
