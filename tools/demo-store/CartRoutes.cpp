// The cart: its list (suppliers, activities, lines and the whole-case units) and the one save
// path that inserts, updates or deletes lines.

#include "Shared.h"

#include <set>

namespace demo {

namespace {

constexpr std::int64_t MaxAmount = 99999;

json freeGoodsOf(const Call& call, const Activity& activity)
{
    json gifts = json::array();
    for (auto& r : call.db.query("SELECT goods_id, amount, free_unit FROM activity_gifts WHERE activity_id = ?1 ORDER BY goods_id", { activity.id })) {
        auto goods = findGoods(call.db, r.integer(0));
        if (!goods)
            continue;
        gifts.push_back({ { "goodsId", goods->id }, { "freeUnit", r.text(2) }, { "unit", goods->unit }, { "assitUnit", goods->assitUnit },
            { "unitFactor", goods->unitFactor }, { "thumb", call.pictureURL(goods->picture()) }, { "amount", r.integer(1) },
            { "title", goods->title } });
    }
    return gifts;
}

json cartActivityJson(const Call& call, const Activity& a)
{
    return {
        { "activityId", a.id },
        { "agentCode", a.supplierCode },
        { "activityTitle", a.title },
        { "activityType", a.activityType },
        { "freeType", a.freeType },
        { "conditionType", a.conditionType },
        { "conditionUnit", a.conditionUnit },
        { "conditionAmount", a.conditionAmount },
        { "freeAmount", a.freeAmount },
        { "freeUnit", a.freeUnit },
        { "freeGoods", freeGoodsOf(call, a) },
    };
}

// The amount of a line: a whole number of the goods' sales step.
std::int64_t checkedAmount(const json& item, const Goods& goods)
{
    std::int64_t amount = requireInteger(item, "amount", 1, MaxAmount);
    if (goods.salesUnitFactor > 1 && amount % goods.salesUnitFactor != 0)
        refuse(Code::OutOfRange, goods.title + "须按" + std::to_string(goods.salesUnitFactor) + goods.salesUnit + "的整数倍购买");
    return amount;
}

// The activity a line is bought under: 0 for none, else a running activity that has the goods.
std::int64_t checkedActivity(Call& call, const json& item, const Goods& goods)
{
    std::int64_t activityId = optionalInteger(item, "activityId", 0, std::numeric_limits<std::int64_t>::max()).value_or(0);
    if (activityId == 0)
        return 0;
    auto activity = requireActivity(call.db, activityId);
    if (!inActivity(call.db, activityId, goods.id))
        refuse(Code::NotFound, goods.title + "不在活动“" + activity.title + "”中");
    if (!activity.current())
        refuse(Code::Conflict, "活动“" + activity.title + "”已结束");
    return activityId;
}

void insertLines(Call& call, const json& items)
{
    for (auto& item : items) {
        if (!item.is_object())
            refuse(Code::BadParameter, "参数“insert”的条目应为对象");
        auto goods = requireGoods(call.db, requireInteger(item, "goodsId", 1, std::numeric_limits<std::int64_t>::max()));
        if (auto store = optionalInteger(item, "storeId", 0, std::numeric_limits<std::int64_t>::max()); store && *store != call.storeId)
            refuse(Code::Conflict, "门店信息不符，请重新登录");
        if (goods.offSale)
            refuse(Code::Conflict, goods.title + "已下架");
        if (!supplierBound(call.db, call.storeId, goods.supplierCode))
            refuse(Code::Conflict, "您尚未绑定供应商“" + supplierName(call.db, goods.supplierCode) + "”");
        std::int64_t amount = checkedAmount(item, goods);
        std::int64_t activityId = checkedActivity(call, item, goods);
        auto line = call.db.queryOne("SELECT id, amount FROM cart_lines WHERE store_id = ?1 AND goods_id = ?2 AND activity_id = ?3",
            { call.storeId, goods.id, activityId });
        if (line) {
            std::int64_t sum = line->integer(1) + amount;
            if (sum > MaxAmount)
                refuse(Code::OutOfRange, goods.title + "的数量超出上限");
            call.db.run("UPDATE cart_lines SET amount = ?1 WHERE id = ?2", { sum, line->integer(0) });
        } else {
            if (call.db.queryOne("SELECT COUNT(*) FROM cart_lines WHERE store_id = ?1", { call.storeId })->integer(0) >= 200)
                refuse(Code::OutOfRange, "购物车已满，请先结算或删除部分商品");
            call.db.run("INSERT INTO cart_lines (store_id, goods_id, activity_id, amount, added) VALUES (?1, ?2, ?3, ?4, ?5)",
                { call.storeId, goods.id, activityId, amount, std::int64_t(demo::now()) });
        }
    }
}

void updateLines(Call& call, const json& items)
{
    for (auto& item : items) {
        if (!item.is_object())
            refuse(Code::BadParameter, "参数“update”的条目应为对象");
        std::int64_t id = requireInteger(item, "id", 1, std::numeric_limits<std::int64_t>::max());
        auto line = call.db.queryOne("SELECT goods_id FROM cart_lines WHERE id = ?1 AND store_id = ?2", { id, call.storeId });
        if (!line)
            refuse(Code::NotFound, "购物车中没有这件商品，请刷新购物车");
        auto goods = requireGoods(call.db, line->integer(0));
        if (auto goodsId = optionalInteger(item, "goodsId", 0, std::numeric_limits<std::int64_t>::max()); goodsId && *goodsId != goods.id)
            refuse(Code::Conflict, "购物车商品信息不符，请刷新购物车");
        call.db.run("UPDATE cart_lines SET amount = ?1 WHERE id = ?2", { checkedAmount(item, goods), id });
    }
}

void deleteLines(Call& call, const json& items)
{
    for (auto& item : items) {
        if (!item.is_object())
            refuse(Code::BadParameter, "参数“delete”的条目应为对象");
        // Deleting a line that is gone already changes nothing.
        call.db.run("DELETE FROM cart_lines WHERE id = ?1 AND store_id = ?2",
            { requireInteger(item, "id", 1, std::numeric_limits<std::int64_t>::max()), call.storeId });
    }
}

}

void addCartRoutes(DemoStore& store)
{
    store.api("GET", "/api/v1/shopping_cart/list", Access::Session, [](Call& call) {
        json agents = json::array(), activities = json::array(), goods = json::array();
        std::set<std::string> suppliers;
        std::set<std::int64_t> seenActivities;
        for (auto& line : call.db.query("SELECT id, goods_id, activity_id, amount FROM cart_lines WHERE store_id = ?1 ORDER BY added, id", { call.storeId })) {
            auto g = findGoods(call.db, line.integer(1));
            if (!g)
                continue;
            std::int64_t activityId = line.integer(2);
            auto activity = activityId > 0 ? findActivity(call.db, activityId) : std::nullopt;
            bool running = activity && activity->current();
            // An ended activity is left out, so that its lines show as no longer valid.
            if (running && seenActivities.insert(activityId).second)
                activities.push_back(cartActivityJson(call, *activity));
            if (suppliers.insert(g->supplierCode).second) {
                auto s = call.db.queryOne("SELECT code, name, kind, need_amount FROM suppliers WHERE code = ?1", { g->supplierCode });
                json agent = { { "agentCode", s->text(0) }, { "agentName", s->text(1) } };
                if (!s->isNull(2) && !s->isNull(3)) {
                    agent["kind"] = s->text(2);
                    agent["needAmount"] = numberJson(s->real(3));
                }
                agents.push_back(agent);
            }
            goods.push_back({
                { "shopCartGoodId", line.integer(0) },
                { "goodsId", g->id },
                { "agentCode", g->supplierCode },
                { "title", g->title },
                { "amount", line.integer(3) },
                { "activityId", activityId },
                { "unit", g->unit },
                { "salesUnitFactor", g->salesUnitFactor },
                { "salesUnit", g->salesUnit },
                { "assitUnit", g->assitUnit },
                { "unitFactor", g->unitFactor },
                { "thumb", call.pictureURL(g->picture()) },
                { "price", priceUnder(call.db, *g, running ? activityId : 0) },
                { "originalPrice", g->price },
                { "isActivity", running },
                { "status", g->offSale ? "disable" : "enable" },
            });
        }
        return json { { "agents", agents }, { "activities", activities }, { "goods", goods }, { "conditionUnit", call.settings.conditionUnits } };
    });

    store.api("POST", "/api/shopping_cart/save/([^/]+)", Access::Session, [](Call& call) {
        if (call.segment(1) != std::to_string(call.storeId))
            refuse(Code::Conflict, "门店信息不符，请重新登录");
        auto& body = call.body();
        int members = int(body.contains("insert")) + int(body.contains("update")) + int(body.contains("delete"));
        if (members != 1)
            refuse(Code::BadParameter, "请求应含“insert”、“update”或“delete”之一");
        call.db.transaction([&] {
            if (body.contains("insert"))
                insertLines(call, requireArray(body, "insert", 200));
            else if (body.contains("update"))
                updateLines(call, requireArray(body, "update", 200));
            else
                deleteLines(call, requireArray(body, "delete", 200));
        });
        return json::object();
    });
}

}
