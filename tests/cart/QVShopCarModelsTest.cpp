/*
 * Exercises the cart models directly: product lines, activities with their free goods, suppliers,
 * and the free functions QVSameGoodsGiftQuantity and QVShopCarDeliveryTotals. Models are built
 * from JSON through QVBaseViewModel::initWithInfo and then adjusted with setters. bottles makes a
 * line whose base unit is 瓶 and whose assist unit 箱 holds factor base units. threeActivities
 * builds one supplier with three activity groups and cart ids 101 to 106, shared by the row
 * lookup, removal, enumeration and delivery tests.
 */
#include "cart/QVShopCarAgentViewModelHelper.h"
#include "cart/QVShopCarModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using fnd::Value;

namespace {

// A text that fails to parse fails the current test through EXPECT_TRUE, yet a default Value is
// still returned, so callers always receive a Value.
Value parse(const std::string& text)
{
    auto v = Value::parseJson(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : Value();
}

std::shared_ptr<QVShopCarActivityViewModel> activity(const std::string& text)
{
    return QVBaseViewModel::initWithInfo<QVShopCarActivityViewModel>(parse(text));
}

std::shared_ptr<QVShopCarProductViewModel> line(const std::string& text)
{
    return QVBaseViewModel::initWithInfo<QVShopCarProductViewModel>(parse(text));
}

// A line of `amount` sold in `salesUnit`; base unit 瓶, assist unit 箱 of 12.
std::shared_ptr<QVShopCarProductViewModel> bottles(int amount, const std::string& salesUnit, double price, int factor = 12)
{
    // Units come from JSON, while amount, sales unit, price and factor are set afterwards, so the
    // same helper serves every count test.
    auto l = line(R"({"unit":"瓶","assitUnit":"箱"})");
    l->setAmount(amount);
    l->setSalesUnit(salesUnit);
    l->setPrice(price);
    // The factor is base units per assist unit. Below, 0 and a negative value check the fallback
    // to 1.
    l->setUnitFactor(factor);
    return l;
}

TEST(QVShopCarModels, LinesTakeTheirDefaultsAndKnowWhenTheyAreInvalid)
{
    // goodsId arrives as the string "77" and still reads as 77. A fresh line defaults to selected
    // for payment, not selected for deletion and not on sale.
    auto plain = line(R"({"shopCartGoodId":9,"goodsId":"77","title":"茶","amount":3,"price":2.5})");
    EXPECT_EQ(plain->shopCartGoodId(), 9);
    EXPECT_EQ(plain->goodsId(), 77);
    EXPECT_TRUE(plain->selectToPay());
    EXPECT_FALSE(plain->selectToDel());
    EXPECT_FALSE(plain->onSale());
    EXPECT_FALSE(plain->invalid()) << "no activity is never invalid for its activity";

    struct Case {
        const char* json;
        bool invalid;
    };
    // A line is invalid when it names a nonzero activity without isActivity true, or when status
    // is "disable", which wins even over a live activity. Wrongly typed members in the last case
    // do not make a line invalid.
    const Case cases[] = {
        { R"({"activityId":5,"isActivity":true})", false },
        { R"({"activityId":5,"isActivity":false})", true },
        { R"({"activityId":5})", true },
        { R"({"activityId":0,"isActivity":false})", false },
        { R"({"status":"disable"})", true },
        { R"({"activityId":5,"isActivity":true,"status":"disable"})", true },
        { R"({"selectToPay":false,"amount":{"x":1},"title":["bad"]})", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(line(c.json)->invalid(), c.invalid);
    }
    // Wrongly typed members keep their defaults, while well-typed members beside them are still
    // read, as selectToPay false shows.
    auto typed = line(R"({"selectToPay":false,"amount":{"x":1},"title":["bad"]})");
    EXPECT_FALSE(typed->selectToPay());
    EXPECT_EQ(typed->amount(), 0) << "a member of the wrong type is skipped";
    EXPECT_EQ(typed->title(), "");
}

TEST(QVShopCarModels, KindsComeFromTheReplyInOrder)
{
    struct Case {
        const char* json;
        std::int64_t type;
    };
    // A special_offer is 1 whatever else it holds, and a missing or non-string activityType is 0.
    // A gift with freeType same is 2, a gift with a nonzero freeAmount (even the string "2") is 3,
    // and any other gift is 4. A type member in the reply is not used.
    const Case cases[] = {
        { R"({"activityType":"special_offer","freeType":"same","freeAmount":2})", 1 },
        { R"({"freeType":"same","freeAmount":2})", 0 },
        { R"({"activityType":7,"freeType":"same"})", 0 },
        { R"({"activityType":"gift","freeType":"same","freeAmount":2})", 2 },
        { R"({"activityType":"gift","freeAmount":2})", 3 },
        { R"({"activityType":"gift","freeAmount":"2"})", 3 },
        { R"({"activityType":"gift","freeAmount":0})", 4 },
        { R"({"activityType":"gift"})", 4 },
        { R"({"activityType":"gift","type":3})", 4 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(activity(c.json)->type(), c.type);
    }
}

TEST(QVShopCarModels, ActivitiesStartWithoutLinesAndBuildTheirFreeGoods)
{
    auto choice = activity(R"({"activityId":4,"activityType":"gift","freeAmount":2,"freeUnit":"瓶",
        "products":[{"goodsId":1}],
        "freeGoods":[{"goodsId":10,"freeUnit":"箱","amount":1,"title":"A"},"junk",{"goodsId":11,"freeUnit":"包","amount":3}]})");
    // The activity ignores the reply's products list; its lines are attached later through
    // mutableProducts.
    EXPECT_TRUE(choice->products().empty());
    // The "junk" element is skipped, leaving two free goods.
    ASSERT_EQ(choice->freeGoods().size(), 2u);
    EXPECT_EQ(choice->freeGoods()[0]->goodsId(), 10);
    EXPECT_EQ(choice->freeGoods()[0]->freeUnit(), "瓶") << "a choice gift's goods take its unit";
    EXPECT_EQ(choice->freeGoods()[1]->freeUnit(), "瓶");

    // Without freeAmount this gift is of kind 4, so its free good keeps its own unit 箱.
    auto fixed = activity(R"({"activityType":"gift","freeUnit":"瓶","freeGoods":[{"goodsId":10,"freeUnit":"箱","amount":1}]})");
    ASSERT_EQ(fixed->freeGoods().size(), 1u);
    EXPECT_EQ(fixed->freeGoods()[0]->freeUnit(), "箱");

    // freeGoods given as a dictionary instead of a list yields no free goods. Unset numbers and
    // strings read as 0 and empty.
    auto bare = activity(R"({"freeGoods":{"goodsId":1}})");
    EXPECT_TRUE(bare->freeGoods().empty());
    EXPECT_EQ(bare->activityId(), 0);
    EXPECT_EQ(bare->conditionAmount(), 0);
    EXPECT_EQ(bare->activityTitle(), "");
}

TEST(QVShopCarModels, ConditionUnitsByKind)
{
    // The list names the units in which a 整件 condition may count.
    const QVUnitList cases { "箱" };
    auto money = activity(R"({"conditionType":"money","conditionUnit":"箱"})");
    // A money condition reports 元 whatever conditionUnit says.
    EXPECT_EQ(money->giftConditionUnit(), "元");
    EXPECT_EQ(money->giftConditionUnitWith("瓶", "箱", cases), "元");

    auto whole = activity(R"({"conditionType":"unit","conditionUnit":"整件","freeUnit":"瓶"})");
    // Without units to choose from, the raw condition unit 整件 is returned.
    EXPECT_EQ(whole->giftConditionUnit(), "整件");
    // Arguments are base unit, then assist unit. With only 箱 listed, ("瓶","箱") picks the assist
    // unit 箱 and ("箱","托") the base unit 箱. When neither is listed, or the list is empty, the base
    // unit is returned.
    EXPECT_EQ(whole->giftConditionUnitWith("瓶", "箱", cases), "箱");
    EXPECT_EQ(whole->giftConditionUnitWith("箱", "托", cases), "箱");
    EXPECT_EQ(whole->giftConditionUnitWith("瓶", "包", cases), "瓶") << "neither listed: the base unit";
    EXPECT_EQ(whole->giftConditionUnitWith("瓶", "箱", {}), "瓶");
    // giftGoodUnitWith returns the activity's freeUnit 瓶 and ignores both units given here.
    EXPECT_EQ(whole->giftGoodUnitWith("x", "y", cases), "瓶");

    auto named = activity(R"({"conditionType":"unit","conditionUnit":"包"})");
    // A named unit other than 整件 is returned as it is.
    EXPECT_EQ(named->giftConditionUnitWith("瓶", "箱", cases), "包");
}

TEST(QVShopCarModels, CountAddsTheSelectedLinesInTheConditionUnit)
{
    struct Case {
        const char* what;
        const char* activity;
        QVUnitList limitUnits;
        double count;
    };
    // Lines: 3 箱 at 60 (36 bottles), 5 瓶 at 4, and an unselected 2 箱 at 60.
    const Case cases[] = {
        { "money", R"({"conditionType":"money"})", { "箱" }, 3 * 60.0 + 5 * 4.0 },
        { "base unit", R"({"conditionType":"unit","conditionUnit":"瓶"})", { "箱" }, 36 + 5 },
        { "assist unit", R"({"conditionType":"unit","conditionUnit":"箱"})", { "箱" }, 3 + 5 / 12.0 },
        { "whole cases by the assist unit", R"({"conditionType":"unit","conditionUnit":"整件"})", { "箱" }, 3 + 5 / 12.0 },
        { "whole cases by the base unit", R"({"conditionType":"unit","conditionUnit":"整件"})", { "瓶", "箱" }, 36 + 5 },
        { "whole cases without the list", R"({"conditionType":"unit","conditionUnit":"整件"})", {}, 0 },
        { "another unit", R"({"conditionType":"unit","conditionUnit":"包"})", { "箱" }, 0 },
    };
    // Money sums amount times price: 3×60 + 5×4 = 200. In 瓶 the cases become 3×12 = 36 bottles,
    // plus 5 gives 41, while in 箱 the 5 bottles become 5/12 of a case. 整件 counts in 箱 when only 箱
    // is listed and in 瓶 when 瓶 is listed too, but counts nothing with an empty list. The unit 包
    // matches no line and counts 0.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = activity(c.activity);
        a->mutableProducts() = { bottles(3, "箱", 60), bottles(5, "瓶", 4), bottles(2, "箱", 60) };
        // The third line is deselected, so its 2 cases never enter any total.
        a->products()[2]->setSelectToPay(false);
        EXPECT_DOUBLE_EQ(a->count(c.limitUnits), c.count);
    }
}

TEST(QVShopCarModels, GiftMultipleAroundTheThreshold)
{
    struct Case {
        double selected; // money of the one selected line
        int condition;
        double giftCount;
    };
    const Case cases[] = {
        { 100, 100, 1 },
        { 290, 100, 2 },
        { 99.5, 100, -0.5 },
        { 0, 100, -100 },
        { 1000, 100, 10 },
        { 50, 0, 0 },
        { 50, -5, 0 },
        { 0, 0, 0 },
    };
    // At or above the condition, giftCount is the whole multiple: 290 of 100 gives 2. Below it,
    // giftCount is the shortfall as a negative number: 99.5 of 100 gives -0.5. A condition of 0 or
    // less gives 0.
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " of " << c.condition);
        auto a = activity(R"({"activityType":"gift","conditionType":"money"})");
        a->setConditionAmount(c.condition);
        a->mutableProducts() = { bottles(1, "瓶", c.selected) };
        EXPECT_DOUBLE_EQ(a->giftCount({}), c.giftCount);
    }
    // A deselected line contributes nothing, so the whole condition of 30 is still missing.
    auto none = activity(R"({"activityType":"gift","conditionType":"money","conditionAmount":30})");
    none->mutableProducts() = { bottles(1, "瓶", 90) };
    none->products()[0]->setSelectToPay(false);
    EXPECT_DOUBLE_EQ(none->giftCount({}), -30) << "nothing selected";

    auto huge = activity(R"({"activityType":"gift","conditionType":"money","conditionAmount":1})");
    // 1e300 + 1e308 + 1e308 exceeds the double range, and the multiple is capped at 2147483647.
    huge->mutableProducts() = { bottles(1, "瓶", 1e300), bottles(1, "瓶", 1e308), bottles(1, "瓶", 1e308) };
    EXPECT_DOUBLE_EQ(huge->giftCount({}), 2147483647.0) << "an overflowing sum saturates";
}

TEST(QVShopCarModels, MissingUnitFactorCountsAsOne)
{
    auto a = activity(R"({"activityType":"gift","conditionType":"unit","conditionUnit":"箱","conditionAmount":2})");
    // With factor 0, 3 cases count as 3 base units and as 3 in 箱, so a condition of 2 gives
    // floor(3/2) = 1.
    a->mutableProducts() = { bottles(3, "箱", 10, 0) };
    EXPECT_DOUBLE_EQ(a->products()[0]->baseQuantity(), 3);
    EXPECT_DOUBLE_EQ(a->count({}), 3);
    EXPECT_DOUBLE_EQ(a->giftCount({}), 1);
    auto same = activity(R"({"activityType":"gift","freeType":"same","conditionType":"unit","conditionUnit":"箱","conditionAmount":1,"freeAmount":1})");
    // A factor of -4 is also taken as 1: 3 cases against a condition of 1, with one free good
    // each, give 3.
    EXPECT_EQ(QVSameGoodsGiftQuantity(*same, *bottles(3, "箱", 10, -4), {}), 3);
}

TEST(QVShopCarModels, ChosenGiftHandOff)
{
    auto a = activity(R"({"activityId":8,"agentCode":"A1","activityTitle":"满100赠","activityType":"gift",
        "conditionType":"money","conditionAmount":100,"freeAmount":2,"freeUnit":"瓶",
        "freeGoods":[{"goodsId":10,"title":"水","amount":1}]})");
    // 250 against a money condition of 100 is a multiple of 2. So amount is freeAmount 2 × 2 = 4
    // and achieveAmount is 2 × 100 = 200 in 元. The free good takes the activity's unit 瓶.
    a->mutableProducts() = { bottles(1, "瓶", 250) };
    Value dic = a->activitySelecteGiftDic({});
    ASSERT_TRUE(dic.isDictionary());
    EXPECT_EQ(dic["activityId"], Value(8));
    EXPECT_EQ(dic["activityTitle"], Value("满100赠"));
    EXPECT_EQ(dic["amount"], Value(4.0));
    EXPECT_EQ(dic["achieveAmount"], Value(200.0));
    EXPECT_EQ(dic["achieveAmountUnit"], Value("元"));
    ASSERT_EQ(dic["freeGoods"].count(), 1u);
    EXPECT_EQ(dic["freeGoods"][0]["goodsId"], Value(10));
    EXPECT_EQ(dic["freeGoods"][0]["freeUnit"], Value("瓶"));

    // At 80 the activity is 20 short, and the dictionary becomes null.
    a->products()[0]->setPrice(80);
    EXPECT_TRUE(a->activitySelecteGiftDic({}).isNull()) << "not met yet";
    a->setConditionAmount(0);
    EXPECT_TRUE(a->activitySelecteGiftDic({}).isNull()) << "a condition of 0 earns nothing";
}

TEST(QVShopCarModels, FixedGiftsScaleWithTheMultiple)
{
    auto fixed = activity(R"({"activityType":"gift","conditionType":"money","conditionAmount":100,
        "freeGoods":[{"goodsId":10,"amount":1},{"goodsId":11,"amount":3}]})");
    // The missing freeAmount makes this gift kind 4, whose free goods are fixed.
    ASSERT_EQ(fixed->type(), 4);
    std::vector<std::pair<std::int64_t, std::int32_t>> got;
    auto collect = [&](const std::shared_ptr<QVShopCarfreeGood>& g, std::int32_t n) { got.emplace_back(g->goodsId(), n); };

    // 250 of 100 is a multiple of 2, so each free good's amount is doubled: 1 becomes 2 and 3
    // becomes 6.
    fixed->mutableProducts() = { bottles(1, "瓶", 250) };
    fixed->activityFixGifts({}, collect);
    EXPECT_EQ(got, (std::vector<std::pair<std::int64_t, std::int32_t>> { { 10, 2 }, { 11, 6 } }));

    // 300 is not reached and 0 earns no multiple, so neither emits a gift.
    for (int condition : { 300, 0 }) {
        got.clear();
        fixed->setConditionAmount(condition);
        fixed->activityFixGifts({}, collect);
        EXPECT_TRUE(got.empty()) << condition;
    }

    // freeAmount 1 makes this kind 3, which activityFixGifts passes over even though the condition
    // is met.
    auto choice = activity(R"({"activityType":"gift","freeAmount":1,"conditionType":"money","conditionAmount":1,
        "freeGoods":[{"goodsId":10,"amount":1}]})");
    choice->mutableProducts() = { bottles(1, "瓶", 250) };
    got.clear();
    choice->activityFixGifts({}, collect);
    EXPECT_TRUE(got.empty()) << "only fixed gifts";
}

TEST(QVShopCarModels, SameGoodsGiftQuantityOfOneLine)
{
    struct Case {
        const char* what;
        const char* conditionType;
        const char* conditionUnit;
        int condition;
        int free;
        std::shared_ptr<QVShopCarProductViewModel> line;
        QVUnitList limitUnits;
        std::int32_t quantity;
    };
    const Case cases[] = {
        { "money", "money", "", 100, 2, bottles(7, "瓶", 30), {}, 4 },
        { "money short", "money", "", 100, 2, bottles(3, "瓶", 30), {}, 0 },
        { "base unit of cases", "unit", "瓶", 10, 1, bottles(3, "箱", 50), {}, 3 },
        { "in cases", "unit", "箱", 10, 1, bottles(3, "箱", 50), {}, 0 },
        { "in cases, enough", "unit", "箱", 2, 3, bottles(5, "箱", 50), {}, 6 },
        { "whole cases, the case listed", "unit", "整件", 2, 1, bottles(30, "瓶", 5), { "箱" }, 1 },
        { "whole cases, none listed", "unit", "整件", 2, 1, bottles(30, "瓶", 5), {}, 15 },
        { "condition 0", "unit", "瓶", 0, 1, bottles(30, "瓶", 5), {}, 0 },
        { "condition 0 by money", "money", "", 0, 1, bottles(30, "瓶", 5), {}, 0 },
    };
    // By money, 7×30 = 210 holds 100 twice, and 2 × 2 free = 4. By 瓶, 3 cases are 36 bottles and
    // 36/10 gives 3, but in 箱 the 3 cases fall short of 10; 5 cases against 2 give 2 × 3 = 6. For
    // 整件, 30 bottles are 2.5 cases when 箱 is listed, giving 1, but count as 30 bottles without the
    // list, giving 15. A condition of 0 gives 0 either way.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = activity(R"({"activityType":"gift","freeType":"same"})");
        a->setConditionType(c.conditionType);
        a->setConditionUnit(c.conditionUnit);
        a->setConditionAmount(c.condition);
        a->setFreeAmount(c.free);
        EXPECT_EQ(QVSameGoodsGiftQuantity(*a, *c.line, c.limitUnits), c.quantity);
    }
}

// Rows: 0 header A, 1-2 lines of A, 3 header B, 4 line of B, 5 header C, 6-8 lines of C.
std::shared_ptr<QVShopCarAgentViewModel> threeActivities()
{
    auto agent = QVBaseViewModel::initWithInfo<QVShopCarAgentViewModel>(parse(R"({"agentCode":"A1","kind":"money","needAmount":50})"));
    // Cart ids rise across activities 7, 8 and 0 in that order, giving 101-102, 103 and 104-106.
    std::int64_t id = 100;
    for (auto [activityId, lines] : std::vector<std::pair<std::int64_t, int>> { { 7, 2 }, { 8, 1 }, { 0, 3 } }) {
        auto a = activity("{}");
        a->setActivityId(activityId);
        for (int i = 0; i < lines; ++i) {
            auto l = bottles(1, "瓶", 1);
            l->setShopCartGoodId(++id);
            a->mutableProducts().push_back(l);
        }
        agent->mutableActivities().push_back(a);
    }
    return agent;
}

std::vector<std::int64_t> ids(const QVShopCarAgentViewModel& agent)
{
    std::vector<std::int64_t> out;
    // enumProduct visits lines group by group in stored order; the stop flag is left untouched
    // here.
    agent.enumProduct([&](const auto&, const std::shared_ptr<QVShopCarProductViewModel>& l, bool&) { out.push_back(l->shopCartGoodId()); });
    return out;
}

TEST(QVShopCarModels, SuppliersReadTheirConditionAndFindLinesByRow)
{
    auto agent = threeActivities();
    EXPECT_EQ(agent->limitKind(), "money");
    EXPECT_EQ(agent->limitAmount(), Value(50));
    // needAmount given as the string "50" is not accepted, so limitAmount is null.
    EXPECT_TRUE(QVBaseViewModel::initWithInfo<QVShopCarAgentViewModel>(parse(R"({"needAmount":"50"})"))->limitAmount().isNull());

    struct Case {
        std::size_t row;
        const char* expected;
    };
    const Case cases[] = {
        { 1, R"({"shopCartGoodsId":{"id":101},"activitiesDic":{"7":0}})" },
        { 2, R"({"shopCartGoodsId":{"id":102},"activitiesDic":{"7":1}})" },
        { 4, R"({"shopCartGoodsId":{"id":103},"activitiesDic":{"8":0}})" },
        { 8, R"({"shopCartGoodsId":{"id":106},"activitiesDic":{"0":2}})" },
        { 9, R"({"activitiesDic":{}})" },
        { 40, R"({"activitiesDic":{}})" },
    };
    // Rows count each activity header, so row 4 is the only line of activity 8 and row 8 is the
    // third line of activity 0. The result names the cart id and maps the activity id to the
    // line's position. Rows past the last line, 9 and 40, give only an empty activitiesDic.
    for (auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(agent->findProductNeedToBeRemoved(c.row), parse(c.expected));
    }
}

TEST(QVShopCarModels, RemovalsDropEmptiedActivities)
{
    auto byPosition = threeActivities();
    // Positions are keyed by activity id. Positions 0 and 1 empty activity 7, which is then
    // dropped. In group 0, position 1 removes 105 and position 9 is ignored, and the unknown
    // activity 55 changes nothing.
    byPosition->removeProductsIn({ { 7, { 0, 1 } }, { 0, { 1, 9 } }, { 55, { 0 } } });
    EXPECT_EQ(ids(*byPosition), (std::vector<std::int64_t> { 103, 104, 106 }));
    ASSERT_EQ(byPosition->activities().size(), 2u);
    EXPECT_EQ(byPosition->activities()[0]->activityId(), 8);

    auto byId = threeActivities();
    // Without a set, nothing is removed.
    byId->removeProductsInShopCarIdSet(std::nullopt);
    EXPECT_EQ(ids(*byId).size(), 6u);
    // Removing 103 empties activity 8, which is dropped. The unknown id 999 is ignored.
    byId->removeProductsInShopCarIdSet(std::set<std::int64_t> { 103, 105, 999 });
    EXPECT_EQ(ids(*byId), (std::vector<std::int64_t> { 101, 102, 104, 106 }));
    ASSERT_EQ(byId->activities().size(), 2u);
    EXPECT_EQ(byId->activities()[1]->activityId(), 0);

    std::vector<std::int64_t> visited;
    threeActivities()->enumProduct([&](const auto& a, const std::shared_ptr<QVShopCarProductViewModel>& l, bool& stop) {
        visited.push_back(l->shopCartGoodId());
        // Setting stop after the line of activity 8 ends the walk, so the lines of activity 0 are
        // never visited.
        stop = a->activityId() == 8;
    });
    EXPECT_EQ(visited, (std::vector<std::int64_t> { 101, 102, 103 }));
}

TEST(QVShopCarModels, DeliveryTotalsOverTheSelectedLines)
{
    auto agent = threeActivities();
    auto& lines0 = agent->activities()[0]->mutableProducts();
    lines0[0] = bottles(3, "箱", 60);            // 36 bottles, 3 cases
    lines0[1] = bottles(6, "瓶", 4);             // half a case
    // The line of activity 8 is deselected and leaves both totals.
    agent->activities()[1]->mutableProducts()[0]->setSelectToPay(false);
    auto none = line(R"({"unit":"包","assitUnit":"袋","amount":2,"price":3})");
    agent->activities()[2]->mutableProducts() = { none };

    // Money is 3×60 + 6×4 + 2×3 = 210. Quantity in 箱 is 3 + 6/12 = 3.5; the 包 line adds nothing
    // there because its units are not listed. In 瓶 the quantity is 36 + 6 = 42, and with no list
    // it is 0.
    auto cases = QVShopCarDeliveryTotals(*agent, { "箱" });
    EXPECT_DOUBLE_EQ(cases.money, 180 + 24 + 6);
    EXPECT_DOUBLE_EQ(cases.quantity, 3.5);
    auto byBottle = QVShopCarDeliveryTotals(*agent, { "瓶" });
    EXPECT_DOUBLE_EQ(byBottle.quantity, 42);
    EXPECT_DOUBLE_EQ(QVShopCarDeliveryTotals(*agent, {}).quantity, 0);
}

}
