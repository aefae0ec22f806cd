#pragma once

#include "core/QVBaseViewModel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The cart tree: suppliers (QVShopCarAgentViewModel) hold activities (QVShopCarActivityViewModel)
// that hold cart lines (QVShopCarProductViewModel); a gift activity also lists its free goods
// (QVShopCarfreeGood). Each is filled from the cart list reply by initWithInfo().
//
// Several rules need the cart's whole-case unit list (the reply's "conditionUnit", kept by the
// cart view model as limitUnits); they take it as an argument, so the tree does not reach back
// to the cart that owns it.
using QVUnitList = std::vector<std::string>;

// Truncates toward zero into the int32 range; NaN gives 0 and infinities saturate.
std::int32_t QVTruncToInt32(double value);

// One cart line.
class QVShopCarProductViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVShopCarProductViewModel, QVBaseViewModel,
        (std::int64_t, shopCartGoodId, setShopCartGoodId),
        (std::int64_t, goodsId, setGoodsId),
        (std::string, agentCode, setAgentCode),
        (std::string, title, setTitle),
        (std::int32_t, amount, setAmount),
        (std::int64_t, activityId, setActivityId),
        (std::string, unit, setUnit),
        (std::int32_t, salesUnitFactor, setSalesUnitFactor),
        (std::string, salesUnit, setSalesUnit),
        (std::string, assitUnit, setAssitUnit),
        (std::int32_t, unitFactor, setUnitFactor),
        (std::string, thumb, setThumb),
        (double, price, setPrice),
        (double, originalPrice, setOriginalPrice),
        (bool, isActivity, setIsActivity),
        (std::string, status, setStatus),
        (bool, onSale, setOnSale),
        (bool, selectToPay, setSelectToPay),
        (bool, selectToDel, setSelectToDel),
        (readonly, bool, invalid));

    // selectToPay YES, selectToDel NO, onSale NO.
    fnd::Value defaultValue() const override;

    // (activityId != 0 and the activity no longer in force) or the goods are "disable".
    bool invalid() const;
    // Base units in one assist unit; a missing or non-positive factor counts as 1.
    std::int32_t safeUnitFactor() const { return unitFactor() < 1 ? 1 : unitFactor(); }
    // The quantity in base units: amount, times the unit factor when sold by the assist unit.
    double baseQuantity() const;
};

// One free good of a gift activity.
class QVShopCarfreeGood : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVShopCarfreeGood, QVBaseViewModel,
        (std::int64_t, goodsId, setGoodsId),
        (std::string, freeUnit, setFreeUnit),
        (std::string, unit, setUnit),
        (std::string, assitUnit, setAssitUnit),
        (std::int32_t, unitFactor, setUnitFactor),
        (std::string, thumb, setThumb),
        (std::int32_t, amount, setAmount),
        (std::string, title, setTitle));
};

using QVShopCarProductList = std::vector<std::shared_ptr<QVShopCarProductViewModel>>;
using QVShopCarfreeGoodList = std::vector<std::shared_ptr<QVShopCarfreeGood>>;

// One activity of one supplier, or the plain group of its lines without an activity.
//
// type: 0 none, 1 special offer, 2 same-goods gift, 3 choice gift, 4 fixed gifts.
class QVShopCarActivityViewModel : public QVBaseViewModel {
public:
    enum Type : std::int64_t { None = 0, SpecialOffer = 1, SameGoods = 2, ChoiceGift = 3, FixedGifts = 4 };

    CM_PROPERTIES(QVShopCarActivityViewModel, QVBaseViewModel,
        (std::int64_t, activityId, setActivityId),
        (std::string, agentCode, setAgentCode),
        (std::string, activityTitle, setActivityTitle),
        (std::string, conditionType, setConditionType),
        (std::string, conditionUnit, setConditionUnit),
        (std::string, freeUnit, setFreeUnit),
        (std::int64_t, type, setType),
        (std::int32_t, conditionAmount, setConditionAmount),
        (QVShopCarfreeGoodList, freeGoods, setFreeGoods),
        (QVShopCarProductList, products, setProducts),
        (std::int32_t, freeAmount, setFreeAmount));

    fnd::Value defaultValue() const override;
    // The mapping, then the kind from "activityType", "freeType" and "freeAmount"; products start
    // empty; freeGoods from the reply's "freeGoods" (a choice gift's goods take its freeUnit).
    void setupWithInfo(const fnd::Value& info) override;

    QVShopCarProductList& mutableProducts() { return m_products; }

    bool isGift() const { return type() == SameGoods || type() == ChoiceGift || type() == FixedGifts; }

    // "元" for a money condition, else conditionUnit.
    std::string giftConditionUnit() const;
    // The condition unit for a line of base unit u and assist unit a: "元" for money; for "整件"
    // the one of u and a the whole-case list holds (u first, u when neither); else conditionUnit.
    std::string giftConditionUnitWith(const std::string& unit, const std::string& assitUnit, const QVUnitList& conditionUnits) const;
    // freeUnit, whatever the line.
    std::string giftGoodUnitWith(const std::string& unit, const std::string& assitUnit, const QVUnitList& conditionUnits) const;

    // How far the selected lines reach the condition: money, or quantity in the condition unit.
    double count(const QVUnitList& limitUnits) const;
    // With c = count and k = conditionAmount: trunc(c / k) (at least 1) once c >= k, else the
    // negative shortfall c - k. An activity whose condition is 0 or less earns nothing: 0.
    double giftCount(const QVUnitList& limitUnits) const;
    // The activity as a dictionary for the order's gift choice, or absent while it earns nothing.
    fnd::Value activitySelecteGiftDic(const QVUnitList& limitUnits) const;
    // For fixed gifts that are earned: each free good with giftCount x its amount.
    void activityFixGifts(const QVUnitList& limitUnits, const std::function<void(const std::shared_ptr<QVShopCarfreeGood>&, std::int32_t)>& block) const;
};

// The number of free units a same-goods gift activity gives for one line; 0 for none (also when
// the activity's condition is 0 or less).
std::int32_t QVSameGoodsGiftQuantity(const QVShopCarActivityViewModel& activity, const QVShopCarProductViewModel& product,
    const QVUnitList& limitUnits);

using QVShopCarActivityList = std::vector<std::shared_ptr<QVShopCarActivityViewModel>>;

// One supplier section of the cart.
class QVShopCarAgentViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVShopCarAgentViewModel, QVBaseViewModel,
        (std::string, agentCode, setAgentCode),
        (std::string, agentName, setAgentName),
        (std::string, limitKind, setLimitKind),
        (fnd::Value, limitAmount, setLimitAmount, "NSNumber"),
        (QVShopCarActivityList, activities, setActivities));

    // The mapping, with limitKind from "kind" and limitAmount from "needAmount" (a number, else
    // absent: no delivery condition).
    void setupWithInfo(const fnd::Value& info) override;

    QVShopCarActivityList& mutableActivities() { return m_activities; }

    // The line at a row of the supplier's section (each activity one header row, then its lines).
    struct Row {
        std::shared_ptr<QVShopCarActivityViewModel> activity;
        std::size_t index { 0 };
        std::shared_ptr<QVShopCarProductViewModel> product;
    };
    std::optional<Row> lineAtRow(std::size_t row) const;
    // {"shopCartGoodsId": {"id": id}, "activitiesDic": {activityId: index}}, or {"activitiesDic": {}}
    // for a row past the last line.
    fnd::Value findProductNeedToBeRemoved(std::size_t row) const;

    // Removes, per activity id, the lines at those indexes; then the activities left empty.
    void removeProductsIn(const std::map<std::int64_t, std::set<std::size_t>>& indexes);
    // Removes the lines with those cart-line ids; then the activities left empty. nullopt does nothing.
    void removeProductsInShopCarIdSet(const std::optional<std::set<std::int64_t>>& ids);

    using ProductVisitor = std::function<void(const std::shared_ptr<QVShopCarActivityViewModel>&,
        const std::shared_ptr<QVShopCarProductViewModel>&, bool& stop)>;
    void enumProduct(const ProductVisitor& block) const;
};

// Over a supplier's selected lines: money = sum of price x amount; quantity = base quantity for
// lines whose unit is a whole-case unit, base quantity / unit factor for lines whose assist unit
// is one, else nothing.
struct QVDeliveryTotals {
    double money { 0 };
    double quantity { 0 };
};
QVDeliveryTotals QVShopCarDeliveryTotals(const QVShopCarAgentViewModel& agent, const QVUnitList& limitUnits);
