// Bills: submission from the cart (one bill per supplier, with their gifts and an optional
// coupon), the lists by status, a bill's details and status, and cancelling.

#include "Shared.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace demo {

namespace {

constexpr std::int64_t MaxId = std::numeric_limits<std::int64_t>::max();

struct Line {
    Goods goods;
    std::int64_t amount { 0 };
    std::int64_t activityId { 0 };
    double price { 0 };
    std::string salesUnit;
    bool free { false };
    std::int64_t cartLineId { 0 };
};

struct Bill {
    std::string mobileBillId;
    std::string supplierCode;
    std::string contactor, contactInfo, address, remark;
    std::vector<Line> lines;
    double total { 0 };
    std::int64_t existingId { 0 };
};

bool contains(const json& units, const std::string& unit)
{
    return std::find(units.begin(), units.end(), json(unit)) != units.end();
}

// The line's quantity in the goods' base unit.
double baseQuantity(const Line& line)
{
    return double(line.amount) * double(line.salesUnit == line.goods.unit ? 1 : line.goods.unitFactor);
}

// How much of an activity's condition the lines reach: money, or a quantity in its unit.
double reached(const Activity& a, const std::vector<const Line*>& lines, const json& wholeCaseUnits)
{
    double money = 0, units = 0;
    for (auto* line : lines) {
        money += line->price * double(line->amount);
        double q = baseQuantity(*line);
        double factor = double(std::max<std::int64_t>(line->goods.unitFactor, 1));
        if (a.conditionUnit == line->goods.unit)
            units += q;
        else if (a.conditionUnit == line->goods.assitUnit)
            units += q / factor;
        else if (a.conditionUnit == "整件") {
            if (contains(wholeCaseUnits, line->goods.unit))
                units += q;
            else if (contains(wholeCaseUnits, line->goods.assitUnit))
                units += q / factor;
        }
    }
    return a.conditionType == "unit" ? units : money;
}

std::int64_t multipleOf(const Activity& a, double reachedAmount)
{
    if (a.conditionAmount <= 0)
        return 0;
    return std::int64_t(std::floor(reachedAmount / double(a.conditionAmount) + 1e-9));
}

Line giftLine(const Goods& goods, std::int64_t amount, const std::string& unit, std::int64_t activityId)
{
    Line gift;
    gift.goods = goods;
    gift.amount = amount;
    gift.activityId = activityId;
    gift.salesUnit = unit.empty() ? goods.unit : unit;
    gift.free = true;
    return gift;
}

// Adds the gifts the bill's lines earn: fixed gifts and gifts of the same goods are the
// store's to compute; the gifts of a choice were chosen by the operator and are checked.
void addGifts(Call& call, Bill& bill, const std::vector<Line>& chosen)
{
    std::map<std::int64_t, std::vector<const Line*>> byActivity;
    for (auto& line : bill.lines) {
        if (line.activityId > 0)
            byActivity[line.activityId].push_back(&line);
    }
    std::vector<Line> gifts;
    std::map<std::int64_t, std::int64_t> allowed; // choice activities: how many gifts may be chosen
    for (auto& [activityId, lines] : byActivity) {
        auto a = findActivity(call.db, activityId);
        if (!a || a->activityType != "sales_free")
            continue;
        std::int64_t multiple = multipleOf(*a, reached(*a, lines, call.settings.conditionUnits));
        if (a->freeType == "same") {
            for (auto* line : lines) {
                std::int64_t n = 0;
                if (a->conditionType != "unit") {
                    n = a->conditionAmount > 0 ? std::int64_t(line->price * double(line->amount) / double(a->conditionAmount)) * a->freeAmount : 0;
                } else {
                    double q = baseQuantity(*line);
                    std::string unit = a->conditionUnit;
                    if (unit == "整件") {
                        bool byAssist = !contains(call.settings.conditionUnits, line->goods.unit)
                            && contains(call.settings.conditionUnits, line->goods.assitUnit);
                        unit = byAssist ? line->goods.assitUnit : line->goods.unit;
                    }
                    if (unit != line->goods.unit)
                        q = std::floor(q / double(std::max<std::int64_t>(line->goods.unitFactor, 1)));
                    n = a->conditionAmount > 0 ? std::int64_t(std::floor(q / double(a->conditionAmount))) * a->freeAmount : 0;
                }
                if (n > 0)
                    gifts.push_back(giftLine(line->goods, n, a->freeUnit, a->id));
            }
        } else if (a->freeAmount != 0) {
            allowed[a->id] = multiple * a->freeAmount;
        } else if (multiple > 0) {
            for (auto& r : call.db.query("SELECT goods_id, amount, free_unit FROM activity_gifts WHERE activity_id = ?1 ORDER BY goods_id", { a->id })) {
                if (auto goods = findGoods(call.db, r.integer(0)))
                    gifts.push_back(giftLine(*goods, r.integer(1) * multiple, r.text(2), a->id));
            }
        }
    }
    std::map<std::int64_t, std::int64_t> taken;
    for (auto& gift : chosen) {
        auto found = allowed.find(gift.activityId);
        if (found == allowed.end() || !call.db.queryOne("SELECT 1 FROM activity_gifts WHERE activity_id = ?1 AND goods_id = ?2", { gift.activityId, gift.goods.id }))
            refuse(Code::Conflict, "赠品“" + gift.goods.title + "”不属于已达成的活动");
        taken[gift.activityId] += gift.amount;
        if (taken[gift.activityId] > found->second)
            refuse(Code::OutOfRange, "所选赠品超出可领取的数量");
        auto a = findActivity(call.db, gift.activityId);
        gifts.push_back(giftLine(gift.goods, gift.amount, a ? a->freeUnit : "", gift.activityId));
    }
    for (auto& gift : gifts)
        bill.lines.push_back(std::move(gift));
}

// Whether the bill meets its supplier's delivery condition.
void checkDeliveryCondition(Call& call, const Bill& bill)
{
    auto s = call.db.queryOne("SELECT name, kind, need_amount FROM suppliers WHERE code = ?1", { bill.supplierCode });
    if (!s || s->isNull(1) || s->isNull(2))
        return;
    double money = 0, quantity = 0;
    for (auto& line : bill.lines) {
        if (line.free)
            continue;
        money += line.price * double(line.amount);
        double q = baseQuantity(line);
        if (contains(call.settings.conditionUnits, line.goods.unit))
            quantity += q;
        else if (contains(call.settings.conditionUnits, line.goods.assitUnit))
            quantity += q / double(std::max<std::int64_t>(line.goods.unitFactor, 1));
    }
    double need = s->real(2);
    if (s->text(1) == "money" && money + 1e-6 < need)
        refuse(Code::Conflict, s->text(0) + "的订单满" + numberJson(need).dump() + "元才能下单");
    if (s->text(1) == "unit" && quantity + 1e-6 < need)
        refuse(Code::Conflict, s->text(0) + "的订单满" + numberJson(need).dump() + "件才能下单");
}

Bill readBill(Call& call, const json& entry, std::set<std::int64_t>& usedCartLines)
{
    if (!entry.is_object())
        refuse(Code::BadParameter, "参数“bills”的条目应为对象");
    const json& main = entry.contains("main") ? entry.at("main") : json();
    if (!main.is_object())
        refuse(Code::BadParameter, "参数“main”应为对象");
    Bill bill;
    bill.mobileBillId = requireText(main, "mobileBillId", 64);
    bill.supplierCode = requireText(main, "agentCode", 32);
    bill.contactor = requireText(main, "receiveContactor", 20);
    bill.contactInfo = requireText(main, "receiveContactInfo", 20);
    bill.address = requireText(main, "receiveAddress", 100);
    bill.remark = optionalText(main, "remark", 200).value_or("");
    auto supplier = call.db.queryOne("SELECT name FROM suppliers WHERE code = ?1", { bill.supplierCode });
    if (!supplier)
        refuse(Code::NotFound, "供应商不存在");
    if (!supplierBound(call.db, call.storeId, bill.supplierCode))
        refuse(Code::Conflict, "您尚未绑定供应商“" + supplier->text(0) + "”");
    if (auto existing = call.db.queryOne("SELECT id FROM bills WHERE store_id = ?1 AND mobile_bill_id = ?2", { call.storeId, bill.mobileBillId })) {
        bill.existingId = existing->integer(0);
        return bill;
    }

    std::vector<Line> chosen;
    for (auto& d : requireArray(entry, "details", 200)) {
        if (!d.is_object())
            refuse(Code::BadParameter, "参数“details”的条目应为对象");
        Line line;
        line.goods = requireGoods(call.db, requireInteger(d, "goodsId", 1, MaxId));
        line.amount = requireInteger(d, "amount", 1, 99999);
        line.activityId = optionalInteger(d, "activityId", 0, MaxId).value_or(0);
        line.free = optionalFlag(d, "isFree", false);
        line.salesUnit = line.goods.salesUnit;
        if (line.free) {
            chosen.push_back(line);
            continue;
        }
        line.cartLineId = requireInteger(d, "storeShoppingCartId", 0, MaxId);
        auto cartLine = call.db.queryOne("SELECT goods_id, activity_id FROM cart_lines WHERE id = ?1 AND store_id = ?2", { line.cartLineId, call.storeId });
        if (!cartLine || cartLine->integer(0) != line.goods.id || cartLine->integer(1) != line.activityId)
            refuse(Code::Conflict, line.goods.title + "已不在购物车中，请刷新购物车");
        if (!usedCartLines.insert(line.cartLineId).second)
            refuse(Code::Conflict, line.goods.title + "在订单中出现了两次");
        if (line.goods.supplierCode != bill.supplierCode)
            refuse(Code::Conflict, line.goods.title + "不属于供应商“" + supplier->text(0) + "”");
        if (line.goods.offSale)
            refuse(Code::Conflict, line.goods.title + "已下架");
        if (line.activityId > 0) {
            auto activity = findActivity(call.db, line.activityId);
            if (!activity || !activity->current())
                refuse(Code::Conflict, line.goods.title + "的活动已结束");
        }
        line.price = priceUnder(call.db, line.goods, line.activityId);
        bill.total += line.price * double(line.amount);
        bill.lines.push_back(line);
    }
    if (bill.lines.empty())
        refuse(Code::BadParameter, "订单中没有商品");
    checkDeliveryCondition(call, bill);
    addGifts(call, bill, chosen);
    bill.total = std::round(bill.total * 100) / 100;
    return bill;
}

json headerJson(Call& call, const Row& b)
{
    // Columns: id, code, supplier_code, receive_address, receive_contactor, receive_contact_info,
    // total, original_total, sale_date, mobile_bill_id, remark, status, pay_status
    return {
        { "billId", b.integer(0) },
        { "code", b.text(1) },
        { "agentCode", b.text(2) },
        { "agentName", supplierName(call.db, b.text(2)) },
        { "receiveAddress", b.text(3) },
        { "receiveContactor", b.text(4) },
        { "receiveContactInfo", b.text(5) },
        { "total", b.real(6) },
        { "originalTotal", b.real(7) },
        { "saleDate", formatTime(std::time_t(b.integer(8))) },
        { "mobileBillId", b.text(9) },
        { "remark", b.text(10) },
        { "status", b.text(11) },
        { "payStatus", b.text(12) },
    };
}

constexpr const char* BillColumns = "id, code, supplier_code, receive_address, receive_contactor, receive_contact_info, total, original_total, "
                                    "sale_date, mobile_bill_id, remark, status, pay_status";

Row requireBill(Call& call, std::int64_t billId)
{
    auto row = call.db.queryOne(std::string("SELECT ") + BillColumns + " FROM bills WHERE id = ?1 AND store_id = ?2", { billId, call.storeId });
    if (!row)
        refuse(Code::NotFound, "订单不存在");
    return *row;
}

json fullBillJson(Call& call, const Row& b)
{
    json details = json::array();
    for (auto& l : call.db.query("SELECT goods_id, title, amount, price, original_price, picture, sales_unit, activity_id, is_free "
                                 "FROM bill_lines WHERE bill_id = ?1 ORDER BY is_free, id",
             { b.integer(0) })) {
        std::string picture = call.pictureURL(l.text(5));
        details.push_back({ { "goodsId", l.integer(0) }, { "title", l.text(1) }, { "amount", l.integer(2) }, { "dAmount", double(l.integer(2)) },
            { "price", l.real(3) }, { "originalPrice", l.real(4) }, { "thumb", picture }, { "pic", picture }, { "salesUnit", l.text(6) },
            { "activityId", l.integer(7) }, { "isFree", l.integer(8) != 0 }, { "shopCartGoodId", 0 } });
    }
    return { { "main", headerJson(call, b) }, { "details", details } };
}

// Which statuses a tab of the order list holds.
std::string statusCondition(const std::string& type)
{
    if (type == "all")
        return "1 = 1";
    if (type == "waitCheck")
        return "status = 'submit'";
    if (type == "checked")
        return "status = 'approve'";
    if (type == "finish")
        return "status IN ('delivery', 'cancel', 'layup', 'disable')";
    refuse(Code::NotFound, "订单类型不存在");
}

}

void addOrderRoutes(DemoStore& store)
{
    store.api("POST", "/api/bill/order/new", Access::Session, [](Call& call) {
        auto& body = call.body();
        auto& entries = requireArray(body, "bills", 20);
        if (entries.empty())
            refuse(Code::BadParameter, "订单中没有商品");
        auto couponId = optionalInteger(body, "userCouponId", 1, MaxId);
        json billIds = json::object();
        call.db.transaction([&] {
            std::set<std::int64_t> usedCartLines;
            std::vector<Bill> bills;
            std::set<std::string> mobileIds;
            for (auto& entry : entries) {
                bills.push_back(readBill(call, entry, usedCartLines));
                if (!mobileIds.insert(bills.back().mobileBillId).second)
                    refuse(Code::Conflict, "订单编号重复");
            }
            double grandTotal = 0;
            Bill* largest = nullptr;
            for (auto& bill : bills) {
                grandTotal += bill.total;
                if (!bill.existingId && (!largest || bill.total > largest->total))
                    largest = &bill;
            }
            std::optional<Row> coupon;
            if (couponId && largest) {
                coupon = call.db.queryOne("SELECT id, full, cash_condition FROM coupons WHERE id = ?1 AND store_id = ?2 AND used = 0 "
                                          "AND start_time <= ?3 AND end_time > ?3",
                    { *couponId, call.storeId, std::int64_t(demo::now()) });
                if (!coupon || coupon->real(1) > grandTotal + 1e-6)
                    refuse(Code::CouponUnusable, "该优惠券不可用，请重新选择");
            }
            std::time_t now = demo::now();
            for (auto& bill : bills) {
                if (bill.existingId) {
                    billIds[bill.mobileBillId] = bill.existingId;
                    continue;
                }
                SqlValue couponColumn = (coupon && &bill == largest) ? SqlValue(coupon->integer(0)) : SqlValue(nullptr);
                call.db.run("INSERT INTO bills (store_id, code, supplier_code, receive_address, receive_contactor, receive_contact_info, total, "
                            "original_total, sale_date, mobile_bill_id, remark, status, pay_status, coupon_id, auto_review) "
                            "VALUES (?1, '', ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8, ?9, 'submit', 'wait', ?10, 1)",
                    { call.storeId, bill.supplierCode, bill.address, bill.contactor, bill.contactInfo, bill.total, std::int64_t(now),
                        bill.mobileBillId, bill.remark, couponColumn });
                std::int64_t billId = call.db.lastInsertId();
                call.db.run("UPDATE bills SET code = ?1 WHERE id = ?2", { billCode(billId, now), billId });
                for (auto& line : bill.lines) {
                    call.db.run("INSERT INTO bill_lines (bill_id, goods_id, title, amount, price, original_price, picture, sales_unit, activity_id, is_free) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                        { billId, line.goods.id, line.goods.title, line.amount, line.price, line.goods.price, line.goods.picture(), line.salesUnit,
                            line.activityId, std::int64_t(line.free ? 1 : 0) });
                    if (line.cartLineId > 0)
                        call.db.run("DELETE FROM cart_lines WHERE id = ?1 AND store_id = ?2", { line.cartLineId, call.storeId });
                }
                if (coupon && &bill == largest) {
                    call.db.run("UPDATE coupons SET used = 1 WHERE id = ?1", { coupon->integer(0) });
                    if (coupon->text(2) != "approval")
                        creditCoupon(call.db, call.storeId, coupon->integer(0), billId);
                }
                billIds[bill.mobileBillId] = billId;
                log("bill " + std::to_string(billId) + " of store " + std::to_string(call.storeId) + " for " + json(bill.total).dump());
            }
        });
        return json { { "billIds", billIds } };
    });

    store.api("GET", "/api/bill/main/list/(.+)", Access::Session, [](Call& call) {
        std::string condition = statusCondition(call.segment(1));
        auto [offset, limit] = call.page(20);
        reviewBills(call.db, call.settings, call.storeId);
        json bills = json::array();
        for (auto& b : call.db.query(std::string("SELECT ") + BillColumns + " FROM bills WHERE store_id = ?1 AND " + condition
                     + " ORDER BY sale_date DESC, id DESC LIMIT ?2 OFFSET ?3",
                 { call.storeId, limit, offset }))
            bills.push_back(headerJson(call, b));
        json reply = { { "bills", bills } };
        if (call.flagParam("allCount", false))
            reply["total"] = call.db.queryOne("SELECT COUNT(*) FROM bills WHERE store_id = ?1 AND " + condition, { call.storeId })->integer(0);
        return reply;
    });

    store.api("GET", "/api/bill/list", Access::Session, [](Call& call) {
        auto [offset, limit] = call.page(20);
        reviewBills(call.db, call.settings, call.storeId);
        json bills = json::array();
        for (auto& b : call.db.query(std::string("SELECT ") + BillColumns + " FROM bills WHERE store_id = ?1 ORDER BY sale_date DESC, id DESC LIMIT ?2 OFFSET ?3",
                 { call.storeId, limit, offset }))
            bills.push_back(fullBillJson(call, b));
        return json { { "bills", bills } };
    });

    store.api("GET", "/api/bill/agent/limit", Access::Session, [](Call& call) {
        std::string codes = call.param("agentCodes").value_or("");
        json limits = json::array();
        std::size_t start = 0;
        while (start <= codes.size()) {
            std::size_t end = codes.find(',', start);
            std::string code = codes.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!code.empty()) {
                auto s = call.db.queryOne("SELECT code, name, kind, need_amount FROM suppliers WHERE code = ?1", { code });
                if (!s)
                    refuse(Code::NotFound, "供应商“" + code + "”不存在");
                json limit = { { "agentCode", s->text(0) }, { "agentName", s->text(1) } };
                if (!s->isNull(2) && !s->isNull(3)) {
                    limit["kind"] = s->text(2);
                    limit["needAmount"] = numberJson(s->real(3));
                }
                limits.push_back(limit);
            }
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return json { { "limits", limits } };
    });

    store.api("GET", "/api/bill/status/([^/]+)", Access::Session, [](Call& call) {
        reviewBills(call.db, call.settings, call.storeId);
        auto b = requireBill(call, call.idSegment(1, "订单"));
        return json { { "status", b.text(11) }, { "payStatus", b.text(12) } };
    });

    store.api("POST", "/api/bill/cancel/([^/]+)", Access::Session, [](Call& call) {
        reviewBills(call.db, call.settings, call.storeId);
        auto b = requireBill(call, call.idSegment(1, "订单"));
        if (b.text(11) == "cancel")
            refuse(Code::Conflict, "订单已取消");
        if (b.text(11) != "submit")
            refuse(Code::Conflict, "订单已审核，不能取消");
        call.db.transaction([&] {
            call.db.run("UPDATE bills SET status = 'cancel' WHERE id = ?1", { b.integer(0) });
            // A coupon used on the bill comes back, and what it credited goes again.
            if (auto coupon = call.db.queryOne("SELECT coupon_id FROM bills WHERE id = ?1 AND coupon_id IS NOT NULL", { b.integer(0) })) {
                call.db.run("UPDATE coupons SET used = 0 WHERE id = ?1", { coupon->integer(0) });
                call.db.run("DELETE FROM daybook WHERE bill_id = ?1 AND type = 'return_cash'", { b.integer(0) });
            }
        });
        return json { { "status", "cancel" } };
    });

    store.api("GET", "/api/bill/([^/]+)", Access::Session, [](Call& call) {
        reviewBills(call.db, call.settings, call.storeId);
        return json { { "bill", fullBillJson(call, requireBill(call, call.idSegment(1, "订单"))) } };
    });
}

}
