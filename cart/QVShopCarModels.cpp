/*
 * Implements the cart tree's rules: reading activities and suppliers from the reply, gift
 * arithmetic, mapping supplier-section rows to lines, and removing lines. An activity's
 * setupWithInfo fixes its kind before it builds its free goods. count() sums the selected lines,
 * and giftCount() turns that sum into a multiple. activitySelecteGiftDic, activityFixGifts and
 * QVSameGoodsGiftQuantity build on that sum or multiple. Each quantity rule takes the whole-case
 * unit list as an argument. Supplier removals first edit each activity's lines, then drop every
 * activity left with none.
 */
#include "cart/QVShopCarModels.h"

#include <algorithm>
#include <cmath>
#include <limits>

CM_DEFINE_CLASS(QVShopCarProductViewModel)
CM_DEFINE_CLASS(QVShopCarfreeGood)
CM_DEFINE_CLASS(QVShopCarActivityViewModel)
CM_DEFINE_CLASS(QVShopCarAgentViewModel)

namespace {

// Compared by content against std::string results, as in count() and QVSameGoodsGiftQuantity.
const char* const MoneyUnit = "元";
const char* const WholeCase = "整件";

// A linear search. An empty list matches nothing, so "整件" conditions then count no quantity.
bool contains(const QVUnitList& list, const std::string& unit)
{
    return std::find(list.begin(), list.end(), unit) != list.end();
}

}

std::int32_t QVTruncToInt32(double value)
{
    // NaN must be caught first: both range tests are false for it, and casting it to int32 is
    // undefined. Example: -3.7 gives -3, and 3e10 gives INT32_MAX.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Cart lines

fnd::Value QVShopCarProductViewModel::defaultValue() const
{
    return fnd::Value::dictionary({ { "selectToPay", true }, { "selectToDel", false }, { "onSale", false } });
}

bool QVShopCarProductViewModel::invalid() const
{
    // Example: activityId 12 with isActivity false is invalid. A line with activityId 0 is invalid
    // only when its status is "disable".
    return (activityId() != 0 && !isActivity()) || status() == "disable";
}

double QVShopCarProductViewModel::baseQuantity() const
{
    // When the sales unit is the base unit, the amount is already in base units. Otherwise, amount
    // 3 with unitFactor 12 gives 36. The product is taken in 64 bits so it cannot overflow.
    std::int64_t factor = salesUnit() == unit() ? 1 : safeUnitFactor();
    return double(std::int64_t(amount()) * factor);
}

// Activities

fnd::Value QVShopCarActivityViewModel::defaultValue() const
{
    return fnd::Value::dictionary({ { "activityId", 0 }, { "conditionAmount", 0 }, { "activityTitle", "" },
        { "conditionType", "" }, { "freeUnit", "" } });
}

void QVShopCarActivityViewModel::setupWithInfo(const fnd::Value& info)
{
    // The base mapping runs first, so freeAmount() below already holds the reply's value. The
    // tests run in order: "special_offer", then a non-string activityType (None even if freeType
    // is set), then freeType "same", then a non-zero freeAmount.
    QVBaseViewModel::setupWithInfo(info);
    const fnd::Value& activityType = info["activityType"];
    if (activityType.isString() && activityType.stringValue() == "special_offer")
        setType(SpecialOffer);
    else if (!activityType.isString())
        setType(None);
    else if (info["freeType"].isString() && info["freeType"].stringValue() == "same")
        setType(SameGoods);
    else if (freeAmount() != 0)
        setType(ChoiceGift);
    else
        setType(FixedGifts);

    // This method never reads lines from the reply. Clearing them makes a re-setup start with no
    // lines.
    m_products.clear();

    const fnd::Value& goods = info["freeGoods"];
    // An absent, non-array or empty "freeGoods" leaves freeGoods as the base mapping set it.
    if (goods.isArray() && goods.count() > 0) {
        QVShopCarfreeGoodList list;
        for (auto& element : goods.items()) {
            // Non-dictionary entries are skipped, so the list can be shorter than the reply's
            // array.
            if (!element.isDictionary())
                continue;
            auto good = QVBaseViewModel::initWithInfo<QVShopCarfreeGood>(element);
            // This relies on the kind having been set above; moving the kind logic below this loop
            // would stop choice gifts from taking the activity's unit.
            if (type() == ChoiceGift)
                good->setFreeUnit(freeUnit());
            list.push_back(std::move(good));
        }
        setFreeGoods(std::move(list));
    }
}

std::string QVShopCarActivityViewModel::giftConditionUnit() const
{
    return conditionType() == "unit" ? conditionUnit() : std::string(MoneyUnit);
}

std::string QVShopCarActivityViewModel::giftConditionUnitWith(const std::string& unit, const std::string& assitUnit,
    const QVUnitList& conditionUnits) const
{
    if (conditionType() != "unit")
        return MoneyUnit;
    // Example: whole-case list {"box"}, unit "bottle", assist unit "box" gives "box".
    if (conditionUnit() == WholeCase) {
        if (contains(conditionUnits, unit))
            return unit;
        if (contains(conditionUnits, assitUnit))
            return assitUnit;
        return unit;
    }
    return conditionUnit();
}

std::string QVShopCarActivityViewModel::giftGoodUnitWith(const std::string&, const std::string&, const QVUnitList&) const
{
    return freeUnit();
}

double QVShopCarActivityViewModel::count(const QVUnitList& limitUnits) const
{
    double money = 0;
    double units = 0;
    // Only selected lines count. Money is always summed, but quantity only for lines that match
    // the condition unit. Example: condition "box", a line in bottles with 12 bottles per box and
    // 30 bottles gives 2.5 boxes; count() does not floor.
    for (auto& line : products()) {
        if (!line->selectToPay())
            continue;
        money += line->price() * line->amount();
        double q = line->baseQuantity();
        if (conditionUnit() == line->unit())
            units += q;
        else if (conditionUnit() == line->assitUnit())
            units += q / line->safeUnitFactor();
        else if (conditionUnit() == WholeCase) {
            // A line whose units match neither the condition nor the whole-case list adds no
            // quantity.
            if (contains(limitUnits, line->unit()))
                units += q;
            else if (contains(limitUnits, line->assitUnit()))
                units += q / line->safeUnitFactor();
        }
    }
    return giftConditionUnit() == MoneyUnit ? money : units;
}

double QVShopCarActivityViewModel::giftCount(const QVUnitList& limitUnits) const
{
    double k = conditionAmount();
    if (k <= 0)
        return 0;
    double c = count(limitUnits);
    // Without this, NaN fails k <= c and c - k would return NaN. A NaN result would also fail the
    // callers' "<= 0" tests, so it would count as earned.
    if (std::isnan(c))
        return 0;
    // Example with k = 10: c = 25 gives 2, c = 10 gives 1, and c = 7 gives -3.
    if (k <= c)
        return std::max<std::int32_t>(1, QVTruncToInt32(c / k));
    return c - k;
}

fnd::Value QVShopCarActivityViewModel::activitySelecteGiftDic(const QVUnitList& limitUnits) const
{
    double multiple = giftCount(limitUnits);
    // Both a shortfall and zero give an empty Value.
    if (multiple <= 0)
        return {};
    fnd::Value dic = convertToDic();
    fnd::Value goods = fnd::Value::array();
    for (auto& good : freeGoods())
        goods.append(good->convertToDic());
    dic.set("freeGoods", goods);
    // Example: multiple 2, freeAmount 3 and conditionAmount 10 give amount 6 and achieveAmount 20.
    dic.set("amount", multiple * freeAmount());
    dic.set("achieveAmount", multiple * conditionAmount());
    dic.set("achieveAmountUnit", giftConditionUnit());
    return dic;
}

void QVShopCarActivityViewModel::activityFixGifts(const QVUnitList& limitUnits,
    const std::function<void(const std::shared_ptr<QVShopCarfreeGood>&, std::int32_t)>& block) const
{
    if (type() != FixedGifts || !block)
        return;
    double multiple = giftCount(limitUnits);
    if (multiple <= 0)
        return;
    for (auto& good : freeGoods())
        block(good, QVTruncToInt32(multiple * good->amount()));
}

std::int32_t QVSameGoodsGiftQuantity(const QVShopCarActivityViewModel& activity, const QVShopCarProductViewModel& product,
    const QVUnitList& limitUnits)
{
    double k = activity.conditionAmount();
    if (k <= 0)
        return 0;
    std::string cu = activity.giftConditionUnitWith(product.unit(), product.assitUnit(), limitUnits);
    if (cu == MoneyUnit) {
        // Money path example: 5 at 9.9 is 49.5; with k = 10 that is 4 multiples, and freeAmount 2
        // gives 8.
        std::int64_t multiple = QVTruncToInt32(product.amount() * product.price() / k);
        return QVTruncToInt32(double(multiple * activity.freeAmount()));
    }
    double q = product.baseQuantity();
    if (cu != product.unit())
        q = std::floor(q / product.safeUnitFactor());
    return QVTruncToInt32(std::floor(q / k) * activity.freeAmount());
}

// Suppliers

void QVShopCarAgentViewModel::setupWithInfo(const fnd::Value& info)
{
    QVBaseViewModel::setupWithInfo(info);
    // For non-dictionary info the base mapping still runs, but limitKind and limitAmount are left
    // untouched.
    if (!info.isDictionary())
        return;
    const fnd::Value& kind = info["kind"];
    setLimitKind(kind.isString() ? kind.stringValue() : std::string());
    const fnd::Value& need = info["needAmount"];
    // The isBool test keeps a boolean out even where the value type counts it as a number.
    setLimitAmount(need.isNumber() && !need.isBool() ? need : fnd::Value());
}

std::optional<QVShopCarAgentViewModel::Row> QVShopCarAgentViewModel::lineAtRow(std::size_t row) const
{
    // Row 0 is the first activity's header. Example with activities of 2 and 3 lines: rows 1–2 are
    // the first activity's lines, row 3 is the second header, rows 4–6 its lines, and row 7 or
    // later gives nullopt.
    std::size_t start = 1;
    for (auto& activity : activities()) {
        std::size_t lines = activity->products().size();
        if (start + lines > row) {
            if (row < start)
                return std::nullopt; // a header row
            std::size_t index = row - start;
            return Row { activity, index, activity->products()[index] };
        }
        start += lines + 1;
    }
    return std::nullopt;
}

fnd::Value QVShopCarAgentViewModel::findProductNeedToBeRemoved(std::size_t row) const
{
    auto found = lineAtRow(row);
    // A header row also gives this empty shape, not only a row past the end.
    if (!found)
        return fnd::Value::dictionary({ { "activitiesDic", fnd::Value::dictionary() } });
    fnd::Value activities = fnd::Value::dictionary();
    // The key is the activity id in decimal; the value is the line's index within that activity.
    activities.set(std::to_string(found->activity->activityId()), std::int64_t(found->index));
    return fnd::Value::dictionary({ { "shopCartGoodsId", fnd::Value::dictionary({ { "id", found->product->shopCartGoodId() } }) },
        { "activitiesDic", activities } });
}

namespace {

void dropEmptyActivities(QVShopCarActivityList& activities)
{
    std::erase_if(activities, [](const auto& activity) { return activity->products().empty(); });
}

}

void QVShopCarAgentViewModel::removeProductsIn(const std::map<std::int64_t, std::set<std::size_t>>& indexes)
{
    for (auto& activity : m_activities) {
        auto found = indexes.find(activity->activityId());
        if (found == indexes.end())
            continue;
        auto& lines = activity->mutableProducts();
        // Erasing runs from the highest index down so that earlier erasures do not shift indexes
        // still to be removed. Indexes out of range are skipped. Example: {0, 2} on [a, b, c]
        // leaves [b].
        for (auto index = found->second.rbegin(); index != found->second.rend(); ++index) {
            if (*index < lines.size())
                lines.erase(lines.begin() + std::ptrdiff_t(*index));
        }
    }
    // Every activity with no lines is dropped, including any that was already empty.
    dropEmptyActivities(m_activities);
}

void QVShopCarAgentViewModel::removeProductsInShopCarIdSet(const std::optional<std::set<std::int64_t>>& ids)
{
    if (!ids)
        return;
    for (auto& activity : m_activities)
        std::erase_if(activity->mutableProducts(), [&](const auto& line) { return ids->contains(line->shopCartGoodId()); });
    dropEmptyActivities(m_activities);
}

void QVShopCarAgentViewModel::enumProduct(const ProductVisitor& block) const
{
    // One flag spans both loops. Setting it ends the whole walk, not just the current activity.
    bool stop = false;
    for (auto& activity : activities()) {
        for (auto& line : activity->products()) {
            block(activity, line, stop);
            if (stop)
                return;
        }
    }
}

QVDeliveryTotals QVShopCarDeliveryTotals(const QVShopCarAgentViewModel& agent, const QVUnitList& limitUnits)
{
    QVDeliveryTotals totals;
    // The visitor never sets the stop flag, so every line is visited. Unlike count(), only the
    // whole-case list decides quantity, and the base unit is checked before the assist unit.
    agent.enumProduct([&](const auto&, const std::shared_ptr<QVShopCarProductViewModel>& line, bool&) {
        if (!line->selectToPay())
            return;
        totals.money += line->price() * line->amount();
        if (contains(limitUnits, line->unit()))
            totals.quantity += line->baseQuantity();
        else if (contains(limitUnits, line->assitUnit()))
            totals.quantity += line->baseQuantity() / line->safeUnitFactor();
    });
    return totals;
}
