#include "Shared.h"

#include <openssl/evp.h>

#include <cstdio>

namespace demo {

namespace {

constexpr const char* ActivityColumns = "id, supplier_code, title, code, activity_type, free_type, condition_type, condition_unit, "
                                        "condition_amount, free_amount, free_unit, start_day, end_day, remark, cover";

Activity activityFrom(const Row& r)
{
    Activity a;
    a.id = r.integer(0);
    a.supplierCode = r.text(1);
    a.title = r.text(2);
    a.code = r.text(3);
    a.activityType = r.text(4);
    a.freeType = r.text(5);
    a.conditionType = r.text(6);
    a.conditionUnit = r.text(7);
    a.conditionAmount = r.integer(8);
    a.freeAmount = r.integer(9);
    a.freeUnit = r.text(10);
    // Activities run on days counted from today, so that the world stays current.
    std::time_t today = startOfToday();
    a.start = today + r.integer(11) * 86400;
    a.end = today + r.integer(12) * 86400 + 86399;
    a.remark = r.text(13);
    a.cover = r.text(14);
    return a;
}

}

bool Activity::current() const
{
    std::time_t now = demo::now();
    return start <= now && now <= end;
}

std::optional<Activity> findActivity(Database& db, std::int64_t activityId)
{
    auto row = db.queryOne(std::string("SELECT ") + ActivityColumns + " FROM activities WHERE id = ?1", { activityId });
    if (!row)
        return std::nullopt;
    return activityFrom(*row);
}

Activity requireActivity(Database& db, std::int64_t activityId)
{
    auto activity = findActivity(db, activityId);
    if (!activity)
        refuse(Code::NotFound, "活动不存在");
    return *activity;
}

json activityJson(const Call& call, const Activity& a)
{
    return {
        { "activityId", a.id },
        { "agentCode", a.supplierCode },
        { "agentName", supplierName(call.db, a.supplierCode) },
        { "agentBind", call.storeId != 0 && supplierBound(call.db, call.storeId, a.supplierCode) },
        { "code", a.code },
        { "title", a.title },
        { "cover", call.pictureURL(a.cover) },
        { "status", a.current() ? "running" : "finished" },
        { "activityType", a.activityType },
        { "freeType", a.freeType },
        { "conditionType", a.conditionType },
        { "conditionAmount", a.conditionAmount },
        { "freeAmount", a.freeAmount },
        { "startDate", formatTime(a.start) },
        { "endDate", formatTime(a.end) },
        { "specialDiscount", 0 },
        { "remark", a.remark },
        { "createdBy", 1 },
        { "creationDate", formatTime(a.start - 86400) },
        { "isSelectCustomerType", false },
        { "lastUpdateDate", formatTime(a.start - 86400) },
        { "lastUpdatedBy", 1 },
        { "participantType", "all" },
    };
}

bool supplierBound(Database& db, std::int64_t storeId, const std::string& supplierCode)
{
    return db.queryOne("SELECT 1 FROM store_suppliers WHERE store_id = ?1 AND supplier_code = ?2", { storeId, supplierCode }).has_value();
}

std::string supplierName(Database& db, const std::string& supplierCode)
{
    auto row = db.queryOne("SELECT name FROM suppliers WHERE code = ?1", { supplierCode });
    return row ? row->text(0) : std::string();
}

std::optional<Goods> findGoods(Database& db, std::int64_t goodsId)
{
    auto r = db.queryOne("SELECT id, title, barcode, brand, series, spec, category_id, supplier_code, price, unit, assit_unit, unit_factor, "
                         "sales_unit, sales_unit_factor, retail_price, valid_period, remark, off_sale FROM goods WHERE id = ?1",
        { goodsId });
    if (!r)
        return std::nullopt;
    Goods g;
    g.id = r->integer(0);
    g.title = r->text(1);
    g.barcode = r->text(2);
    g.brand = r->text(3);
    g.series = r->text(4);
    g.spec = r->text(5);
    g.categoryId = r->integer(6);
    g.supplierCode = r->text(7);
    g.price = r->real(8);
    g.unit = r->text(9);
    g.assitUnit = r->text(10);
    g.unitFactor = r->integer(11);
    g.salesUnit = r->text(12);
    g.salesUnitFactor = r->integer(13);
    g.retailPrice = r->real(14);
    g.validPeriod = r->text(15);
    g.remark = r->text(16);
    g.offSale = r->integer(17) != 0;
    return g;
}

Goods requireGoods(Database& db, std::int64_t goodsId)
{
    auto goods = findGoods(db, goodsId);
    if (!goods)
        refuse(Code::NotFound, "商品不存在");
    return *goods;
}

std::optional<double> specialPrice(Database& db, std::int64_t activityId, std::int64_t goodsId)
{
    auto row = db.queryOne("SELECT special_price FROM activity_goods WHERE activity_id = ?1 AND goods_id = ?2", { activityId, goodsId });
    if (!row || row->isNull(0))
        return std::nullopt;
    return row->real(0);
}

bool inActivity(Database& db, std::int64_t activityId, std::int64_t goodsId)
{
    return db.queryOne("SELECT 1 FROM activity_goods WHERE activity_id = ?1 AND goods_id = ?2", { activityId, goodsId }).has_value();
}

double priceUnder(Database& db, const Goods& goods, std::int64_t activityId)
{
    if (activityId > 0) {
        auto activity = findActivity(db, activityId);
        if (activity && activity->current() && activity->activityType == "special_offer") {
            if (auto special = specialPrice(db, activityId, goods.id))
                return *special;
        }
    }
    return goods.price;
}

json goodsJson(const Call& call, const Goods& g, const std::optional<Activity>& activity)
{
    std::int64_t activityId = activity ? activity->id : 0;
    bool collected = call.storeId != 0
        && call.db.queryOne("SELECT 1 FROM favourites WHERE store_id = ?1 AND goods_id = ?2 AND activity_id = ?3", { call.storeId, g.id, activityId })
               .has_value();
    double discountPrice = g.price;
    if (activity && activity->activityType == "special_offer") {
        if (auto special = specialPrice(call.db, activity->id, g.id))
            discountPrice = *special;
    }
    json pictures = json::array({ call.pictureURL(g.picture()), call.pictureURL(g.picture() + "-b") });
    return {
        { "goodsId", g.id },
        { "title", g.title },
        { "barcode", g.barcode },
        { "brand", g.brand },
        { "spec", g.spec },
        { "series", g.series },
        { "price", g.price },
        { "discountPrice", discountPrice },
        { "discount", g.price > 0 ? int(discountPrice / g.price * 100 + 0.5) : 100 },
        { "thumb", call.pictureURL(g.picture()) },
        { "mainPictures", pictures },
        { "unit", g.unit },
        { "assitUnit", g.assitUnit },
        { "unitFactor", g.unitFactor },
        { "remark", g.remark },
        { "agentCode", g.supplierCode },
        { "agentName", supplierName(call.db, g.supplierCode) },
        { "agentBind", call.storeId != 0 && supplierBound(call.db, call.storeId, g.supplierCode) },
        { "activityId", activityId },
        { "actId", activityId },
        { "activityName", activity ? activity->title : "" },
        { "activityRemark", activity ? activity->remark : "" },
        { "activityType", activity ? activity->activityType : "normal" },
        { "salesUnit", g.salesUnit },
        { "salesUnitFactor", g.salesUnitFactor },
        { "retailPrice", g.retailPrice },
        { "validPeriod", g.validPeriod },
        { "isCollected", collected },
        { "isActTimeout", activity && !activity->current() },
        { "isGoodInvalid", g.offSale },
    };
}

std::string billCode(std::int64_t billId, std::time_t saleDate)
{
    std::tm local {};
    localtime_r(&saleDate, &local);
    char code[40];
    std::snprintf(code, sizeof code, "DD%04d%02d%02d%04lld", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
        static_cast<long long>(billId));
    return code;
}

void creditCoupon(Database& db, std::int64_t storeId, std::int64_t couponId, std::int64_t billId)
{
    auto coupon = db.queryOne("SELECT minus, name FROM coupons WHERE id = ?1 AND store_id = ?2", { couponId, storeId });
    if (!coupon)
        return;
    db.run("INSERT INTO daybook (store_id, type, money, out_in, status, created, account_type, account_num, bill_id) "
           "VALUES (?1, 'return_cash', ?2, 1, 'processed', ?3, '优惠券返现', ?4, ?5)",
        { storeId, coupon->real(0), std::int64_t(demo::now()), coupon->text(1), billId });
}

void reviewBills(Database& db, const Settings& settings, std::int64_t storeId)
{
    std::int64_t due = std::int64_t(demo::now()) - settings.approveAfterSeconds;
    auto waiting = db.query("SELECT id, coupon_id FROM bills WHERE store_id = ?1 AND status = 'submit' AND auto_review = 1 AND sale_date <= ?2",
        { storeId, due });
    for (auto& bill : waiting) {
        db.run("UPDATE bills SET status = 'approve' WHERE id = ?1", { bill.integer(0) });
        if (!bill.isNull(1)) {
            auto coupon = db.queryOne("SELECT cash_condition FROM coupons WHERE id = ?1", { bill.integer(1) });
            if (coupon && coupon->text(0) == "approval")
                creditCoupon(db, storeId, bill.integer(1), bill.integer(0));
        }
    }
}

std::string hashPassword(const std::string& password, const std::string& salt)
{
    unsigned char digest[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()),
            20000, EVP_sha256(), sizeof digest, digest)
        != 1)
        throw std::runtime_error("password hashing failed");
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned char b : digest) {
        text += hex[b >> 4];
        text += hex[b & 15];
    }
    return text;
}

}
