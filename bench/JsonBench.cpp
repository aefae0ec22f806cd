/*
 * Google Benchmark cases that compare parsing the default 1,000-goods reply with nlohmann::json
 * and with fnd::Value::parseJson, and that time dumping a parsed Value back to text. The reply
 * text is built once and shared by all three.
 */
#include "bench/GoodsReply.h"

#include "platform/foundation/Value.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

// The library alone: the reference the Value parse is measured against.
void BM_JsonParse_Nlohmann(benchmark::State& state)
{
    const std::string& text = bench::goodsReply();
    for (auto _ : state) {
        // With no callback and allow_exceptions false, invalid input yields a discarded value
        // instead of throwing.
        auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonParse_Nlohmann)->Unit(benchmark::kMicrosecond);

void BM_JsonParse_Value(benchmark::State& state)
{
    const std::string& text = bench::goodsReply();
    for (auto _ : state) {
        auto v = fnd::Value::parseJson(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonParse_Value)->Unit(benchmark::kMicrosecond);

void BM_JsonDump_Value(benchmark::State& state)
{
    // Parsed once before the loop, so the loop times dump alone.
    auto v = *fnd::Value::parseJson(bench::goodsReply());
    for (auto _ : state) {
        auto text = v.dump();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_JsonDump_Value)->Unit(benchmark::kMicrosecond);

}
