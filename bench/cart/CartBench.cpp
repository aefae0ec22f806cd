// Speed of the cart's work on one large cart: a list reply of 500 lines from 20 suppliers, with
// fixed, same-goods and choice gifts, special offers, plain lines, lines of ended activities and a
// whole-case unit list. One run groups the parsed reply into the tree, totals the selection, asks
// every activity for its reached amount, gift multiple and gift dictionary, totals every
// supplier's delivery condition and makes the order confirmation. Parsing the reply text is
// measured on its own.
//
//   build-release/bench/cart/cart_bench [runs]     (100 runs by default)
//
// Goal: the median run of the cart's work takes at most 5 ms.

#include "cart/QVShopCarAgentViewModelHelper.h"
#include "cart/QVShopCarViewModel.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Value.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Suppliers = 20;
constexpr int LinesPerSupplier = 25;

// Each supplier: a fixed-gift activity, a same-goods gift, a choice gift and a special offer with
// five lines each, and five lines without an activity or of an activity that has ended.
std::string cartReply()
{
    nlohmann::json agents = nlohmann::json::array();
    nlohmann::json activities = nlohmann::json::array();
    nlohmann::json goods = nlohmann::json::array();
    std::int64_t lineId = 1000;
    for (int s = 0; s < Suppliers; ++s) {
        std::string code = "AG" + std::to_string(s);
        nlohmann::json agent = { { "agentCode", code }, { "agentName", "华东区域一级经销商" + std::to_string(s) + "号" },
            { "kind", s % 2 ? "unit" : "money" } };
        if (s % 4 != 3)
            agent["needAmount"] = s % 2 ? 2.5 : 300;
        agents.push_back(agent);

        std::int64_t base = 7000 + s * 10;
        activities.push_back({ { "activityId", base + 1 }, { "agentCode", code }, { "activityTitle", "满200元送保温杯" },
            { "activityType", "sales_free" }, { "conditionType", "money" }, { "conditionAmount", 200 }, { "freeAmount", 0 },
            { "freeUnit", "个" },
            { "freeGoods", { { { "goodsId", 90001 }, { "freeUnit", "个" }, { "unit", "个" }, { "assitUnit", "箱" }, { "unitFactor", 20 },
                               { "thumb", "https://img.tarnbrook.example/goods/90001.jpg" }, { "amount", 1 }, { "title", "保温杯" } },
                { { "goodsId", 90002 }, { "freeUnit", "包" }, { "unit", "包" }, { "assitUnit", "箱" }, { "unitFactor", 50 },
                    { "thumb", "https://img.tarnbrook.example/goods/90002.jpg" }, { "amount", 2 }, { "title", "纸巾" } } } } });
        activities.push_back({ { "activityId", base + 2 }, { "agentCode", code }, { "activityTitle", "买十瓶送一瓶" },
            { "activityType", "sales_free" }, { "freeType", "same" }, { "conditionType", "unit" }, { "conditionUnit", "瓶" },
            { "conditionAmount", 10 }, { "freeAmount", 1 }, { "freeUnit", "瓶" } });
        activities.push_back({ { "activityId", base + 3 }, { "agentCode", code }, { "activityTitle", "满两件任选赠品" },
            { "activityType", "sales_free" }, { "conditionType", "unit" }, { "conditionUnit", "整件" }, { "conditionAmount", 2 },
            { "freeAmount", 1 }, { "freeUnit", "包" },
            { "freeGoods", { { { "goodsId", 91001 }, { "title", "薯片" }, { "unit", "包" } }, { { "goodsId", 91002 }, { "title", "坚果" }, { "unit", "包" } } } } });
        activities.push_back({ { "activityId", base + 4 }, { "agentCode", code }, { "activityTitle", "特价" },
            { "activityType", "special_offer" } });

        for (int i = 0; i < LinesPerSupplier; ++i) {
            int group = i / 5;
            std::int64_t activityId = group < 4 ? base + 1 + group : (i % 2 ? 0 : 6999);
            bool byCase = i % 3 == 0;
            goods.push_back({ { "shopCartGoodId", lineId++ }, { "goodsId", 100000 + s * 100 + i }, { "agentCode", code },
                { "title", "农夫山泉饮用天然水550ml 第" + std::to_string(i) + "款" }, { "amount", byCase ? 2 + i % 3 : 12 + i },
                { "activityId", activityId }, { "unit", "瓶" }, { "salesUnitFactor", byCase ? 1 : 6 }, { "salesUnit", byCase ? "箱" : "瓶" },
                { "assitUnit", "箱" }, { "unitFactor", 24 }, { "thumb", "https://img.tarnbrook.example/goods/" + std::to_string(i) + ".jpg" },
                { "price", byCase ? 45.5 + i : 1.9 + i * 0.1 }, { "originalPrice", 52.0 + i }, { "isActivity", activityId != 6999 },
                { "status", i == 24 ? "disable" : "enable" } });
        }
    }
    nlohmann::json data = { { "code", 200 }, { "agents", agents }, { "activities", activities }, { "goods", goods },
        { "conditionUnit", { "箱", "件" } } };
    return nlohmann::json({ { "data", data } }).dump();
}

struct Figures {
    double median;
    double min;
    double max;
};

template<class Work>
Figures measure(int runs, Work work)
{
    std::vector<double> times;
    times.reserve(std::size_t(runs));
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // Whatever the run posted (the confirmation's state query) is handled between runs.
        dispatch::RunLoop::main().runUntilIdle();
    }
    std::sort(times.begin(), times.end());
    return { times[times.size() / 2], times.front(), times.back() };
}

}

int main(int argc, char** argv)
{
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    // The confirmation starts a state query: send it to a closed local port, and keep this
    // program's files out of the user's data folder.
    auto home = std::filesystem::temp_directory_path() / "cratemill-cart-bench";
    std::filesystem::create_directories(home);
    setenv("CRATEMILL_HOME", home.c_str(), 1);
    setenv("CRATEMILL_API_BASE_URL", "http://127.0.0.1:9/", 1);

    std::string text = cartReply();
    std::size_t lines = 0;
    Figures parsing = measure(runs, [&] {
        auto parsed = fnd::Value::parseJson(text);
        lines = (*parsed)["data"]["goods"].count();
    });
    fnd::Value data = (*fnd::Value::parseJson(text))["data"];

    auto cart = QVShopCarViewModel::create();
    QVUnitList units;
    for (auto& unit : data["conditionUnit"].items())
        units.push_back(unit.stringValue());
    std::size_t bills = 0;
    double checksum = 0;
    Figures work = measure(runs, [&] {
        auto agents = QVShopCarAgentViewModelHelper::transformJsonDicToAgents(data);
        cart->setLimitUnits(units);
        cart->setAgents(std::move(agents));
        cart->reCaculateTotalPrice();
        for (auto& agent : cart->agents()) {
            for (auto& activity : agent->activities()) {
                checksum += activity->count(units) + activity->giftCount(units);
                checksum += activity->activitySelecteGiftDic(units).count();
            }
            checksum += QVShopCarDeliveryTotals(*agent, units).quantity;
        }
        auto confirmation = cart->makeOrder();
        bills = confirmation ? confirmation->orders().size() : 0;
    });

    std::printf("cart reply: %zu bytes, %zu lines, %d suppliers; %zu bills made (checksum %.1f)\n", text.size(), lines, Suppliers, bills,
        checksum);
    std::printf("%-40s median %7.3f ms  min %7.3f  max %7.3f  (%d runs)\n", "JSON parse of the reply", parsing.median, parsing.min,
        parsing.max, runs);
    std::printf("%-40s median %7.3f ms  min %7.3f  max %7.3f  (%d runs)  goal <= 5 ms: %s\n", "grouping, totals, gift rules, makeOrder",
        work.median, work.min, work.max, runs, work.median <= 5.0 ? "met" : "NOT met");
    return 0;
}
