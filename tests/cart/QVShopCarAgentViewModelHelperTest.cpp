/*
 * Checks that QVShopCarAgentViewModelHelper::transformJsonDicToAgents turns a parsed cart reply
 * into supplier view models, each holding activity groups of cart lines. The shape helper flattens
 * the result into one string, so a single comparison covers supplier order, group order, line
 * order and the onSale marks. One fixture reply is checked in detail. A table of small replies
 * then covers ended activities, duplicates, wrongly typed members, damaged lines, unknown
 * suppliers and a reply that is not a dictionary.
 */
#include "cart/QVShopCarAgentViewModelHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fnd::Value;

namespace {

// One supplier's shape: "<agentCode>: <activityId>[<shopCartGoodId>,...] ..." with "*" after an
// onSale line.
std::string shape(const std::vector<std::shared_ptr<QVShopCarAgentViewModel>>& agents)
{
    std::string out;
    for (auto& agent : agents) {
        if (!out.empty())
            out += " | ";
        // A supplier with no groups still contributes its code and colon, as E does in the
        // fixture.
        out += agent->agentCode() + ":";
        for (auto& activity : agent->activities()) {
            out += " " + std::to_string(activity->activityId()) + "[";
            bool first = true;
            for (auto& line : activity->products()) {
                out += (first ? "" : ",") + std::to_string(line->shopCartGoodId()) + (line->onSale() ? "*" : "");
                first = false;
            }
            out += "]";
        }
    }
    return out;
}

// Suppliers A (money condition 50) and B; C has goods but is not listed.
const char* const Reply = R"({
  "agents": [
    {"agentCode":"B","agentName":"Beta"},
    {"agentCode":"A","agentName":"Alpha","kind":"money","needAmount":50},
    {"agentCode":"E","agentName":"Empty"}
  ],
  "activities": [
    {"activityId":30,"agentCode":"A","activityType":"special_offer"},
    {"activityId":10,"agentCode":"A","activityType":"gift","freeType":"same","conditionType":"unit","conditionUnit":"瓶","conditionAmount":10,"freeAmount":1},
    {"activityId":20,"agentCode":"A","activityType":"gift","freeAmount":2,"conditionAmount":100},
    {"activityId":40,"agentCode":"B","activityType":"special_offer"},
    {"activityId":50,"agentCode":"C","activityType":"gift"}
  ],
  "goods": [
    {"shopCartGoodId":1,"goodsId":101,"amount":1,"agentCode":"A","activityId":0},
    {"shopCartGoodId":2,"goodsId":102,"amount":1,"agentCode":"A","activityId":30},
    {"shopCartGoodId":3,"goodsId":103,"amount":1,"agentCode":"A","activityId":20},
    {"shopCartGoodId":4,"goodsId":104,"amount":1,"agentCode":"A","activityId":99},
    {"shopCartGoodId":5,"goodsId":105,"amount":1,"agentCode":"B","activityId":40},
    {"shopCartGoodId":6,"goodsId":106,"amount":1,"agentCode":"C","activityId":50},
    {"shopCartGoodId":7,"goodsId":107,"amount":1,"agentCode":"A","activityId":30},
    {"shopCartGoodId":8,"goodsId":108,"amount":1,"agentCode":"A","activityId":10},
    {"shopCartGoodId":9,"goodsId":109,"amount":1,"agentCode":"B","activityId":40}
  ],
  "conditionUnit": ["箱"]
})";

TEST(QVShopCarAgentViewModelHelper, GroupsLinesBySupplierAndActivity)
{
    // Besides the grouping noted below, suppliers follow the order of the reply's agents list (B,
    // A, E). C is dropped because it is not listed, even though it has an activity and a line.
    // Special offers 30 and 40 get no group of their own.
    auto agents = QVShopCarAgentViewModelHelper::transformJsonDicToAgents(*Value::parseJson(Reply));
    // A: gifts 10 and 20 in first appearance, then the plain group with the special-offer lines
    // first and the lines of no or an ended activity after them. B: only special-offer lines.
    EXPECT_EQ(shape(agents), "B: 0[5*,9*] | A: 10[8] 20[3] 0[2*,7*,1,4] | E:");
    // Index 1 is A because the order follows the agents list, not the codes.
    ASSERT_EQ(agents.size(), 3u);
    EXPECT_EQ(agents[1]->agentName(), "Alpha");
    // limitAmount is read from needAmount. B sends none, so its value is null.
    EXPECT_EQ(agents[1]->limitAmount(), Value(50));
    EXPECT_TRUE(agents[0]->limitAmount().isNull());
    // Gift 10 has freeType same, which makes it the SameGoods kind. The plain group at index 2 has
    // no kind.
    EXPECT_EQ(agents[1]->activities()[0]->type(), QVShopCarActivityViewModel::SameGoods);
    EXPECT_EQ(agents[1]->activities()[2]->type(), QVShopCarActivityViewModel::None);
    // The plain group carries its supplier's code even though no activity in the reply supplies
    // it.
    EXPECT_EQ(agents[1]->activities()[2]->agentCode(), "A");
}

TEST(QVShopCarAgentViewModelHelper, EdgeRepliesTable)
{
    struct Case {
        const char* what;
        const char* reply;
        const char* shape;
    };
    const Case cases[] = {
        { "several ended activities share one plain group",
            R"({"agents":[{"agentCode":"A"}],"goods":[{"shopCartGoodId":1,"goodsId":101,"amount":1,"agentCode":"A","activityId":7},{"shopCartGoodId":2,"goodsId":102,"amount":1,"agentCode":"A","activityId":8}]})",
            "A: 0[1,2]" },
        { "a special offer without goods makes no plain group",
            R"({"agents":[{"agentCode":"A"}],"activities":[{"activityId":3,"agentCode":"A","activityType":"special_offer"},{"activityId":4,"agentCode":"A","activityType":"gift"}],
                "goods":[{"shopCartGoodId":1,"goodsId":101,"amount":1,"agentCode":"A","activityId":4}]})",
            "A: 4[1]" },
        { "duplicates: the later one replaces the earlier in its place",
            R"({"agents":[{"agentCode":"A","agentName":"old"},{"agentCode":"B"},{"agentCode":"A","agentName":"new"}],
                "activities":[{"activityId":4,"agentCode":"A","activityType":"gift","activityTitle":"old"},{"activityId":5,"agentCode":"A","activityType":"gift"},
                              {"activityId":4,"agentCode":"A","activityType":"gift","activityTitle":"new"}],
                "goods":[{"shopCartGoodId":1,"goodsId":101,"amount":1,"agentCode":"A","activityId":4},{"shopCartGoodId":2,"goodsId":102,"amount":1,"agentCode":"A","activityId":5}]})",
            "A: 4[1] 5[2] | B:" },
        { "wrongly typed lists and elements",
            R"({"agents":[{"agentCode":"A"},"x",7,null],"activities":{"activityId":1},"goods":[{"shopCartGoodId":1,"goodsId":101,"amount":1,"agentCode":"A"},"y"]})",
            "A: 0[1]" },
        // Every save writes a line's id, goods, quantity and activity back: a line that brings a
        // damaged one is left out, so that the stored line stays as it is.
        { "lines with a damaged id, goods, quantity or activity are left out",
            R"({"agents":[{"agentCode":"A"}],"goods":[{"shopCartGoodId":1,"goodsId":101,"amount":"2","agentCode":"A"},
                {"shopCartGoodId":2,"goodsId":102,"agentCode":"A"},{"shopCartGoodId":3,"goodsId":103,"amount":0,"agentCode":"A"},
                {"shopCartGoodId":4,"goodsId":104,"amount":-1,"agentCode":"A"},{"shopCartGoodId":5,"goodsId":105,"amount":2.5,"agentCode":"A"},
                {"shopCartGoodId":6,"goodsId":106,"amount":"NaN","agentCode":"A"},{"shopCartGoodId":7,"goodsId":107,"amount":1e300,"agentCode":"A"},
                {"shopCartGoodId":8,"goodsId":108,"amount":2147483648,"agentCode":"A"},{"shopCartGoodId":9,"goodsId":109,"amount":"壹佰","agentCode":"A"},
                {"shopCartGoodId":"x","goodsId":110,"amount":1,"agentCode":"A"},{"shopCartGoodId":0,"goodsId":111,"amount":1,"agentCode":"A"},
                {"goodsId":112,"amount":1,"agentCode":"A"},{"shopCartGoodId":13,"goodsId":-1,"amount":1,"agentCode":"A"},
                {"shopCartGoodId":14,"amount":1,"agentCode":"A"},{"shopCartGoodId":15,"goodsId":115,"amount":1,"agentCode":"A","activityId":[1]},
                {"shopCartGoodId":16,"goodsId":116,"amount":1,"agentCode":"A","activityId":-3},
                {"shopCartGoodId":17,"goodsId":117,"amount":2147483647,"agentCode":"A","activityId":"0"}]})",
            "A: 0[1,17]" },
        { "unknown supplier codes are dropped", R"({"agents":[],"goods":[{"shopCartGoodId":1,"goodsId":101,"amount":1,"agentCode":"Z"}]})", "" },
        { "not a dictionary", R"([1,2])", "" },
    };
    for (auto& c : cases) {
        // SCOPED_TRACE attaches the case description to any failure inside this iteration.
        SCOPED_TRACE(c.what);
        auto agents = QVShopCarAgentViewModelHelper::transformJsonDicToAgents(*Value::parseJson(c.reply));
        EXPECT_EQ(shape(agents), c.shape);
    }
    // The duplicate case is parsed again because shape shows only ids. This checks that the later
    // supplier and activity supply the name and title while keeping the earlier position.
    auto dup = QVShopCarAgentViewModelHelper::transformJsonDicToAgents(*Value::parseJson(cases[2].reply));
    EXPECT_EQ(dup[0]->agentName(), "new");
    EXPECT_EQ(dup[0]->activities()[0]->activityTitle(), "new");
}

}
