/*
 * Benchmarks turning the 1,000-goods reply into goods models. BenchGoodsModel declares its members
 * through CM_PROPERTIES, supplies defaults and derives a null thumbnail from the image address.
 * mapGoods builds one model per entry of data.list through QVBaseViewModel::initWithInfo. One case
 * times parsing plus mapping; the other times mapping alone from a reply parsed once.
 */
#include "bench/GoodsReply.h"

#include "core/QVBaseViewModel.h"

#include "platform/foundation/Value.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace benchmodels {

using Strings = std::vector<std::string>;

// A goods model as the catalogue screens declare them: plain members, prices, flags, dates read
// from text, a nested dictionary, defaults for missing members and one conversion.
class BenchGoodsModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(BenchGoodsModel, QVBaseViewModel,
        (int64_t, goodsId, setGoodsId),
        (std::optional<std::string>, goodsName, setGoodsName),
        (std::optional<std::string>, barcode, setBarcode),
        (int64_t, categoryId, setCategoryId),
        (std::optional<std::string>, categoryName, setCategoryName),
        (double, retailPrice, setRetailPrice),
        (double, discountPrice, setDiscountPrice),
        (double, originalPrice, setOriginalPrice),
        (int64_t, stock, setStock),
        (int, minBuyCount, setMinBuyCount),
        (std::optional<std::string>, unit, setUnit),
        (std::optional<std::string>, spec, setSpec),
        (std::optional<std::string>, imageUrl, setImageUrl),
        (std::optional<std::string>, thumbUrl, setThumbUrl),
        (bool, isOnSale, setIsOnSale),
        (bool, isHot, setIsHot),
        (Strings, tags, setTags),
        (fnd::Value, brand, setBrand, "NSDictionary"),
        (std::optional<fnd::Date>, createTime, setCreateTime),
        (std::optional<fnd::Date>, updateTime, setUpdateTime),
        (std::optional<std::string>, remark, setRemark),
        (int, cartCount, setCartCount));

    // In the generated reply, remark is absent for every fourth goods and cartCount is never sent,
    // while unit is always present.
    fnd::Value defaultValue() const override
    {
        return fnd::Value::dictionary({ { "remark", "" }, { "discountPrice", 0 }, { "cartCount", 0 }, { "unit", "件" } });
    }
    fnd::Value convertValue(const fnd::Value& value, const std::string& name) override
    {
        // Only a null thumbUrl is replaced: it becomes imageUrl when that is set, and otherwise an
        // empty Value. The generated reply always sends thumbUrl, so this branch does not run
        // here. Every other member goes through the base conversion.
        if (name == "thumbUrl" && value.isNull())
            return (*this).imageUrl() ? fnd::Value(*imageUrl()) : fnd::Value();
        return QVBaseViewModel::convertValue(value, name);
    }
};

CM_DEFINE_CLASS(BenchGoodsModel)

}

namespace {

using benchmodels::BenchGoodsModel;

std::vector<std::shared_ptr<BenchGoodsModel>> mapGoods(const fnd::Value& reply)
{
    std::vector<std::shared_ptr<BenchGoodsModel>> goods;
    auto& list = reply["data"]["list"].items();
    // Reserving up front avoids regrowth across the 1,000 pushes.
    goods.reserve(list.size());
    for (auto& item : list)
        goods.push_back(QVBaseViewModel::initWithInfo<BenchGoodsModel>(item));
    return goods;
}

// JSON text to 1,000 goods models, measured against BM_JsonParse_Nlohmann.
void BM_GoodsModelsFromText(benchmark::State& state)
{
    const std::string& text = bench::goodsReply();
    // Keeps the last iteration's count, which is checked after timing so the check adds nothing
    // per iteration.
    std::size_t mapped = 0;
    for (auto _ : state) {
        auto reply = fnd::Value::parseJson(text);
        auto goods = mapGoods(*reply);
        mapped = goods.size();
        benchmark::DoNotOptimize(goods);
    }
    if (mapped != 1000)
        state.SkipWithError("the reply did not map to 1,000 goods");
}
BENCHMARK(BM_GoodsModelsFromText)->Unit(benchmark::kMicrosecond);

// The mapping alone, from a parsed reply.
void BM_GoodsModelsFromValue(benchmark::State& state)
{
    // Parsed once outside the loop, so only the per-goods initWithInfo work is timed.
    auto reply = *fnd::Value::parseJson(bench::goodsReply());
    for (auto _ : state) {
        auto goods = mapGoods(reply);
        benchmark::DoNotOptimize(goods);
    }
}
BENCHMARK(BM_GoodsModelsFromValue)->Unit(benchmark::kMicrosecond);

}
