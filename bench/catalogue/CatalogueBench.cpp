// Speed of one page of 1,000 goods in an activity-scoped search: parsing the reply text with
// nlohmann::json alone, applying the parsed page (goods models, activity values and copies, their
// notification observers, products set), and releasing that page through a reload.
//
//   build-release/bench/catalogue/catalogue_bench
//
// Goal: applying the page costs at most 1.2 times the parsing, and releasing it at most 5 ms.
// On a loaded machine compare the CPU column (the thread's own time) and run the three in turn:
//   --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true

#include "catalogue/QVPromotionActViewModel.h"
#include "catalogue/QVSearchViewModel.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

constexpr int GoodsCount = 1000;

// A search reply of `count` goods objects carrying every key of the goods model.
const std::string& searchReply()
{
    static const std::string text = [] {
        static const char* const titles[] = { "农夫山泉饮用天然水550ml", "康师傅红烧牛肉面五连包", "统一冰红茶柠檬味500ml",
            "可口可乐经典装330ml罐装", "旺旺雪饼原味大礼包520g", "金龙鱼黄金比例食用调和油5L" };
        static const char* const brands[] = { "农夫山泉", "康师傅", "统一", "可口可乐", "旺旺", "金龙鱼" };
        nlohmann::json goodses = nlohmann::json::array();
        for (int i = 0; i < GoodsCount; ++i) {
            std::string id = std::to_string(100000 + i);
            goodses.push_back({
                { "goodsId", 100000 + i },
                { "title", std::string(titles[i % 6]) + " 第" + std::to_string(i) + "款" },
                { "barcode", "69" + std::to_string(10000000000LL + i) },
                { "brand", brands[i % 6] },
                { "spec", "500ml*24瓶" },
                { "series", "经典系列" },
                { "price", 45.5 + i % 17 },
                { "discountPrice", 39.9 + i % 7 },
                { "discount", 88 },
                { "thumb", "https://img.tarnbrook.example/goods/" + id + "/thumb.jpg" },
                { "mainPictures", "https://img.tarnbrook.example/goods/" + id + "/1.jpg;https://img.tarnbrook.example/goods/" + id
                        + "/2.jpg;https://img.tarnbrook.example/goods/" + id + "/3.jpg" },
                { "unit", "瓶" },
                { "assitUnit", "箱" },
                { "unitFactor", 24 },
                { "remark", "产地：浙江杭州；保质期内请存放于阴凉干燥处，避免阳光直射。" },
                { "agentCode", "AG" + std::to_string(i % 40) },
                { "agentName", "华东区域一级经销商" + std::to_string(i % 40) + "号" },
                { "activityId", 7000 + i % 5 },
                { "activityName", "夏日畅饮节" },
                { "salesUnitFactor", 24 },
                { "salesUnit", "箱" },
                { "activityRemark", "满10箱送1箱" },
                { "activityType", "sales_free" },
                { "agentBind", i % 3 != 0 },
                { "retailPrice", 2.5 },
                { "validPeriod", "12个月" },
                { "isCollected", i % 4 == 0 },
                { "isActTimeout", false },
                { "isGoodInvalid", i % 50 == 0 },
            });
        }
        nlohmann::json reply = { { "data", { { "code", 200 }, { "desc", "成功" }, { "goodses", goodses } } } };
        return reply.dump();
    }();
    return text;
}

const fnd::Value& parsedPage()
{
    static const fnd::Value data = (*fnd::Value::parseJson(searchReply()))["data"];
    return data;
}

std::shared_ptr<QVPromotionActViewModel> activity()
{
    return QVBaseViewModel::initWithInfo<QVPromotionActViewModel>(*fnd::Value::parseJson(R"({"activityId":7001,
        "agentName":"华东区域一级经销商","agentCode":"AG1","agentBind":true,"code":"ACT-7001","title":"夏日畅饮节",
        "cover":"https://img.tarnbrook.example/act/7001.jpg","status":"online","activityType":"sales_free","freeType":"goods",
        "conditionType":"amount","conditionAmount":10,"freeAmount":1,"startDate":"2026-06-01 00:00:00",
        "endDate":"2026-08-31 23:59:59","specialDiscount":0,"remark":"满10箱送1箱","createdBy":12,
        "creationDate":"2026-05-20 10:00:00","isSelectCustomerType":false,"lastUpdateDate":"2026-05-21 09:30:00",
        "lastUpdatedBy":13,"participantType":"all"})"));
}

// (a) The reply text parsed by nlohmann::json alone.
void ParseReplyText(benchmark::State& state)
{
    const std::string& text = searchReply();
    for (auto _ : state) {
        auto json = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseReplyText)->Unit(benchmark::kMillisecond);

// (b) The parsed reply applied as the first page of an activity search.
void ApplyActivityPage(benchmark::State& state)
{
    const fnd::Value& data = parsedPage();
    auto act = activity();
    for (auto _ : state) {
        state.PauseTiming();
        auto model = QVSearchViewModel::initWithPromotionAct(act);
        state.ResumeTiming();
        model->applyPage(data, 0);
        benchmark::DoNotOptimize(model->products().size());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * GoodsCount);
}
BENCHMARK(ApplyActivityPage)->Unit(benchmark::kMillisecond);

// The release of those 1,000 models: a reload whose page replaces them.
void ReleasePageByReload(benchmark::State& state)
{
    const fnd::Value& data = parsedPage();
    const fnd::Value empty = *fnd::Value::parseJson(R"({"code":200,"goodses":[]})");
    auto act = activity();
    for (auto _ : state) {
        state.PauseTiming();
        auto model = QVSearchViewModel::initWithPromotionAct(act);
        model->applyPage(data, 0);
        state.ResumeTiming();
        model->applyPage(empty, 0);
        benchmark::DoNotOptimize(model->products().size());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * GoodsCount);
}
BENCHMARK(ReleasePageByReload)->Unit(benchmark::kMillisecond);

// Adding and then removing N observers of one name: the cost per observer should not grow with N.
void ObserverChurn(benchmark::State& state)
{
    auto count = static_cast<std::size_t>(state.range(0));
    std::vector<fnd::ObserverToken> tokens(count);
    for (auto _ : state) {
        auto& center = fnd::NotificationCenter::defaultCenter();
        for (auto& token : tokens)
            token = center.addObserverForName(kGoodsCollectStatusChange, {}, [](const fnd::Notification&) { });
        for (auto token : tokens)
            center.removeObserver(token);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(ObserverChurn)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
