// The balance with its day-book and cash-outs, and the coupons: the store's own by state, those
// usable for an order, and the coupons of a promotion activity that a store can receive.

#include "Shared.h"

#include <cmath>

namespace demo {

namespace {

double balanceOf(Database& db, std::int64_t storeId)
{
    auto row = db.queryOne("SELECT COALESCE(SUM(CASE WHEN out_in = 1 THEN money ELSE -money END), 0) FROM daybook WHERE store_id = ?1", { storeId });
    return std::round(row->real(0) * 100) / 100;
}

// Cash-outs are paid after a while (the demo's stand-in for the finance department).
void processCashOuts(Call& call)
{
    std::int64_t due = std::int64_t(demo::now()) - call.settings.approveAfterSeconds;
    call.db.run("UPDATE daybook SET status = 'processed' WHERE store_id = ?1 AND type = 'withdrawals' AND status = 'processing' AND created <= ?2",
        { call.storeId, due });
}

// The state of a coupon: 0 not used (and still valid), 1 used, -1 expired.
constexpr const char* CouponState = "CASE WHEN used = 1 THEN 1 WHEN end_time <= ?2 THEN -1 ELSE 0 END";

json couponJson(const Row& r, bool usable)
{
    // Columns: id, name, full, minus, start_time, end_time, cash_condition
    return { { "couponId", r.integer(0) }, { "couponName", r.text(1) }, { "full", r.real(2) }, { "minus", r.real(3) },
        { "startTime", formatTime(std::time_t(r.integer(4))) }, { "endTime", formatTime(std::time_t(r.integer(5))) },
        { "cashCondition", r.text(6) }, { "useStatus", usable ? 0 : 1 } };
}

std::int64_t countInState(Call& call, int state)
{
    return call.db.queryOne(std::string("SELECT COUNT(*) FROM coupons WHERE store_id = ?1 AND ") + CouponState + " = ?3",
                      { call.storeId, std::int64_t(demo::now()), std::int64_t(state) })
        ->integer(0);
}

// A money amount in a path ("123.5"): refused unless it is a plain non-negative number.
double amountSegment(const Call& call)
{
    std::string text = call.segment(1);
    char* end = nullptr;
    double amount = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(amount))
        refuse(Code::BadParameter, "金额格式不正确");
    if (amount < 0 || amount > 10000000)
        refuse(Code::OutOfRange, "金额超出范围");
    return amount;
}

std::int64_t usableCount(Call& call, double amount)
{
    return call.db.queryOne("SELECT COUNT(*) FROM coupons WHERE store_id = ?1 AND used = 0 AND start_time <= ?2 AND end_time > ?2 AND full <= ?3",
                      { call.storeId, std::int64_t(demo::now()), amount + 1e-6 })
        ->integer(0);
}

}

void addFinanceRoutes(DemoStore& store)
{
    // The "me" page's figures.
    store.api("GET", "/api/balance/remind", Access::Session, [](Call& call) {
        std::int64_t now = demo::now();
        bool newCash = call.db.queryOne("SELECT 1 FROM daybook WHERE store_id = ?1 AND type = 'return_cash' AND created > ?2", { call.storeId, now - 3 * 86400 })
                           .has_value();
        return json { { "useCash", balanceOf(call.db, call.storeId) }, { "useCouponNum", countInState(call, 0) }, { "cashStatus", newCash },
            { "allCouponNum", call.db.queryOne("SELECT COUNT(*) FROM coupons WHERE store_id = ?1", { call.storeId })->integer(0) } };
    });

    store.api("GET", "/api/balance/daybook", Access::Session, [](Call& call) {
        auto [offset, limit] = call.page(20);
        processCashOuts(call);
        json entries = json::array();
        for (auto& r : call.db.query("SELECT type, money, out_in, status, created, account_type, account_num FROM daybook WHERE store_id = ?1 "
                                     "ORDER BY created DESC, id DESC LIMIT ?2 OFFSET ?3",
                 { call.storeId, limit, offset }))
            entries.push_back({ { "type", r.text(0) }, { "money", r.real(1) }, { "outIn", r.integer(2) }, { "status", r.text(3) },
                { "creationDate", formatTime(std::time_t(r.integer(4))) }, { "accountType", r.text(5) }, { "accountNum", r.text(6) } });
        json reply = { { "limitMoney", numberJson(call.settings.cashOutMinimum) }, { "useCash", balanceOf(call.db, call.storeId) }, { "dayBook", entries } };
        if (call.flagParam("allCount", false))
            reply["total"] = call.db.queryOne("SELECT COUNT(*) FROM daybook WHERE store_id = ?1", { call.storeId })->integer(0);
        return reply;
    });

    store.api("POST", "/api/balance/apply", Access::Session, [](Call& call) {
        auto& body = call.body();
        double money = requireNumber(body, "money", 0.01, 10000000);
        if (std::fabs(money * 100 - std::round(money * 100)) > 1e-6)
            refuse(Code::BadParameter, "提现金额最多两位小数");
        std::string channel = requireText(body, "type", 10);
        if (channel != "wx" && channel != "alipay")
            refuse(Code::BadParameter, "不支持的提现方式");
        std::string account = requireText(body, "account", 50);
        double balance = balanceOf(call.db, call.storeId);
        if (money < call.settings.cashOutMinimum - 1e-6)
            refuse(Code::OutOfRange, "提现金额不能小于" + numberJson(call.settings.cashOutMinimum).dump());
        if (money > balance + 1e-6)
            refuse(Code::OutOfRange, "提现金额超出可用余额");
        call.db.run("INSERT INTO daybook (store_id, type, money, out_in, status, created, account_type, account_num) "
                    "VALUES (?1, 'withdrawals', ?2, 0, 'processing', ?3, ?4, ?5)",
            { call.storeId, money, std::int64_t(demo::now()), std::string(channel == "wx" ? "微信" : "支付宝"), account });
        return json { { "useCash", balanceOf(call.db, call.storeId) } };
    });

    store.api("GET", "/api/coupon/list", Access::Session, [](Call& call) {
        std::int64_t now = demo::now();
        json reply = { { "noUseTotal", countInState(call, 0) }, { "usedTotal", countInState(call, 1) }, { "passTotal", countInState(call, -1) } };
        json coupons = json::array();
        if (auto amountText = call.param("amount")) {
            // The coupons for an order of this amount: those that can be used first.
            char* end = nullptr;
            double amount = std::strtod(amountText->c_str(), &end);
            if (amountText->empty() || *end != '\0' || !std::isfinite(amount) || amount < 0)
                refuse(Code::BadParameter, "参数“amount”应为金额");
            for (auto& r : call.db.query("SELECT id, name, full, minus, start_time, end_time, cash_condition FROM coupons WHERE store_id = ?1 "
                                         "AND used = 0 AND start_time <= ?2 AND end_time > ?2 ORDER BY (full <= ?3) DESC, minus DESC",
                     { call.storeId, now, amount + 1e-6 }))
                coupons.push_back(couponJson(r, r.real(2) <= amount + 1e-6));
        } else {
            std::int64_t state = call.intParam("status", 0, -1, 1);
            auto [offset, limit] = call.page(20);
            for (auto& r : call.db.query(std::string("SELECT id, name, full, minus, start_time, end_time, cash_condition FROM coupons WHERE store_id = ?1 AND ")
                         + CouponState + " = ?3 ORDER BY end_time DESC, id DESC LIMIT ?4 OFFSET ?5",
                     { call.storeId, now, state, limit, offset }))
                coupons.push_back(couponJson(r, state == 0));
        }
        reply["coupons"] = coupons;
        return reply;
    });

    store.api("GET", "/api/coupon/remind/([^/]+)", Access::Session, [](Call& call) {
        return json { { "count", usableCount(call, amountSegment(call)) } };
    });

    // The coupons of a promotion activity (the script screen of receiving coupons).
    store.api("GET", "/api/coupon/activity/([^/]+)", Access::Session, [](Call& call) {
        auto activity = requireActivity(call.db, call.idSegment(1, "活动"));
        std::time_t now = demo::now();
        json coupons = json::array();
        for (auto& t : call.db.query("SELECT id, name, full, minus, valid_days FROM coupon_templates WHERE activity_id = ?1 ORDER BY id", { activity.id })) {
            bool received = call.db.queryOne("SELECT 1 FROM coupons WHERE store_id = ?1 AND template_id = ?2", { call.storeId, t.integer(0) }).has_value();
            coupons.push_back({ { "couponId", t.integer(0) }, { "couponName", t.text(1) }, { "full", t.real(2) }, { "minus", t.real(3) },
                { "startTime", formatTime(now) }, { "endTime", formatTime(now + t.integer(4) * 86400) }, { "received", received } });
        }
        return json { { "coupons", coupons }, { "act", activityJson(call, activity) } };
    });
    store.api("POST", "/api/coupon/receive/([^/]+)", Access::Session, [](Call& call) {
        std::int64_t templateId = call.idSegment(1, "优惠券");
        auto t = call.db.queryOne("SELECT id, activity_id, name, full, minus, valid_days, cash_condition FROM coupon_templates WHERE id = ?1 AND activity_id > 0",
            { templateId });
        if (!t)
            refuse(Code::NotFound, "优惠券不存在");
        auto activity = requireActivity(call.db, t->integer(1));
        if (!activity.current())
            refuse(Code::Conflict, "活动已结束，优惠券已停止发放");
        if (call.db.queryOne("SELECT 1 FROM coupons WHERE store_id = ?1 AND template_id = ?2", { call.storeId, templateId }))
            refuse(Code::Conflict, "您已领取过该优惠券");
        std::int64_t now = demo::now();
        std::int64_t end = now + t->integer(5) * 86400;
        call.db.run("INSERT INTO coupons (store_id, name, full, minus, start_time, end_time, used, cash_condition, template_id, received) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8, ?5)",
            { call.storeId, t->text(2), t->real(3), t->real(4), now, end, t->text(6), templateId });
        json coupon = { { "couponId", call.db.lastInsertId() }, { "couponName", t->text(2) }, { "full", t->real(3) }, { "minus", t->real(4) },
            { "startTime", formatTime(std::time_t(now)) }, { "endTime", formatTime(std::time_t(end)) } };
        return json { { "coupons", json::array({ coupon }) } };
    });
}

}
