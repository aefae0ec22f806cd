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
    {"shopCartGoodId":1,"agentCode":"A","activityId":0},
    {"shopCartGoodId":2,"agentCode":"A","activityId":30},
    {"shopCartGoodId":3,"agentCode":"A","activityId":20},
    {"shopCartGoodId":4,"agentCode":"A","activityId":99},
    {"shopCartGoodId":5,"agentCode":"B","activityId":40},
    {"shopCartGoodId":6,"agentCode":"C","activityId":50},
    {"shopCartGoodId":7,"agentCode":"A","activityId":30},
    {"shopCartGoodId":8,"agentCode":"A","activityId":10},
    {"shopCartGoodId":9,"agentCode":"B","activityId":40}
  ],
  "conditionUnit": ["箱"]
})";

TEST(QVShopCarAgentViewModelHelper, GroupsLinesBySupplierAndActivity)
{
    auto agents = QVShopCarAgentViewModelHelper::transformJsonDicToAgents(*Value::parseJson(Reply));
    // A: gifts 10 and 20 in first appearance, then the plain group with the special-offer lines
    // first and the lines of no or an ended activity after them. B: only special-offer lines.
    EXPECT_EQ(shape(agents), "B: 0[5*,9*] | A: 10[8] 20[3] 0[2*,7*,1,4] | E:");
    ASSERT_EQ(agents.size(), 3u);
    EXPECT_EQ(agents[1]->agentName(), "Alpha");
    EXPECT_EQ(agents[1]->limitAmount(), Value(50));
    EXPECT_TRUE(agents[0]->limitAmount().isNull());
    EXPECT_EQ(agents[1]->activities()[0]->type(), QVShopCarActivityViewModel::SameGoods);
    EXPECT_EQ(agents[1]->activities()[2]->type(), QVShopCarActivityViewModel::None);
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
            R"({"agents":[{"agentCode":"A"}],"goods":[{"shopCartGoodId":1,"agentCode":"A","activityId":7},{"shopCartGoodId":2,"agentCode":"A","activityId":8}]})",
            "A: 0[1,2]" },
        { "a special offer without goods makes no plain group",
            R"({"agents":[{"agentCode":"A"}],"activities":[{"activityId":3,"agentCode":"A","activityType":"special_offer"},{"activityId":4,"agentCode":"A","activityType":"gift"}],
                "goods":[{"shopCartGoodId":1,"agentCode":"A","activityId":4}]})",
            "A: 4[1]" },
        { "duplicates: the later one replaces the earlier in its place",
            R"({"agents":[{"agentCode":"A","agentName":"old"},{"agentCode":"B"},{"agentCode":"A","agentName":"new"}],
                "activities":[{"activityId":4,"agentCode":"A","activityType":"gift","activityTitle":"old"},{"activityId":5,"agentCode":"A","activityType":"gift"},
                              {"activityId":4,"agentCode":"A","activityType":"gift","activityTitle":"new"}],
                "goods":[{"shopCartGoodId":1,"agentCode":"A","activityId":4},{"shopCartGoodId":2,"agentCode":"A","activityId":5}]})",
            "A: 4[1] 5[2] | B:" },
        { "wrongly typed lists and elements",
            R"({"agents":[{"agentCode":"A"},"x",7,null],"activities":{"activityId":1},"goods":[{"shopCartGoodId":1,"agentCode":"A","activityId":[1]},"y"]})",
            "A: 0[1]" },
        { "unknown supplier codes are dropped", R"({"agents":[],"goods":[{"shopCartGoodId":1,"agentCode":"Z"}]})", "" },
        { "not a dictionary", R"([1,2])", "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto agents = QVShopCarAgentViewModelHelper::transformJsonDicToAgents(*Value::parseJson(c.reply));
        EXPECT_EQ(shape(agents), c.shape);
    }
    auto dup = QVShopCarAgentViewModelHelper::transformJsonDicToAgents(*Value::parseJson(cases[2].reply));
    EXPECT_EQ(dup[0]->agentName(), "new");
    EXPECT_EQ(dup[0]->activities()[0]->activityTitle(), "new");
}

}
