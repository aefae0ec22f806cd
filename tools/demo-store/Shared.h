#pragma once

// What several areas of the store share: the goods and activity records as the screens read
// them, and the rules about suppliers, activities and prices.

#include "DemoStore.h"

#include <optional>
#include <string>

namespace demo {

struct Activity {
    std::int64_t id { 0 };
    std::string supplierCode;
    std::string title;
    std::string code;
    std::string activityType; // "special_offer" or "sales_free"
    std::string freeType;     // "same" for gifts of the goods bought, else "fix"
    std::string conditionType; // "unit" or "money"
    std::string conditionUnit;
    std::int64_t conditionAmount { 0 };
    std::int64_t freeAmount { 0 };
    std::string freeUnit;
    std::time_t start { 0 };
    std::time_t end { 0 };
    std::string remark;
    std::string cover;

    bool current() const;
};

std::optional<Activity> findActivity(Database&, std::int64_t activityId);
// The activity, or the refusal "活动不存在".
Activity requireActivity(Database&, std::int64_t activityId);
json activityJson(const Call&, const Activity&);

bool supplierBound(Database&, std::int64_t storeId, const std::string& supplierCode);
std::string supplierName(Database&, const std::string& supplierCode);

struct Goods {
    std::int64_t id { 0 };
    std::string title, barcode, brand, series, spec;
    std::int64_t categoryId { 0 };
    std::string supplierCode;
    double price { 0 };
    std::string unit, assitUnit;
    std::int64_t unitFactor { 1 };
    std::string salesUnit;
    std::int64_t salesUnitFactor { 1 };
    double retailPrice { 0 };
    std::string validPeriod, remark;
    bool offSale { false };

    std::string picture() const { return "goods-" + std::to_string(id); }
};

std::optional<Goods> findGoods(Database&, std::int64_t goodsId);
Goods requireGoods(Database&, std::int64_t goodsId);
// The special price of the goods in a special-offer activity, when it has one.
std::optional<double> specialPrice(Database&, std::int64_t activityId, std::int64_t goodsId);
bool inActivity(Database&, std::int64_t activityId, std::int64_t goodsId);
// The price of one sales unit as bought under the activity (0 for none).
double priceUnder(Database&, const Goods&, std::int64_t activityId);

// The goods record of the product screens, seen by the signed-in store (favourite, bound
// supplier) and, with an activity, as goods of that activity.
json goodsJson(const Call&, const Goods&, const std::optional<Activity>& = std::nullopt);

// The bill's number as the order list shows it.
std::string billCode(std::int64_t billId, std::time_t saleDate);

// Turns bills the supplier has had long enough into approved ones (the demo's stand-in for
// the supplier's review), crediting coupons that pay out on approval.
void reviewBills(Database&, const Settings&, std::int64_t storeId);

// Credits a coupon's value to the store's balance (the day-book's "return_cash").
void creditCoupon(Database&, std::int64_t storeId, std::int64_t couponId, std::int64_t billId);

std::string hashPassword(const std::string& password, const std::string& salt);

}
