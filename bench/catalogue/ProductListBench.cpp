// Frame cost of the product list while it scrolls: QVProductListController alone in a 375 x 667
// window at scale 2, its search model holding 1,000 goods whose thumbnails are already in the
// web-image memory cache. Each frame moves the content offset, lays the window out (rows leaving
// the view are reused for the rows entering it) and draws the whole frame as the window host
// does (clear, the window's layers, the keyboard layer). One run scrolls down and back again at
// a fixed speed; the speeds go from a slow drag to a fling.
//
//   build-release/bench/catalogue/product_list_bench
//
// Goal: the 95th percentile of layout + render is at most 8.3 ms per frame, and the rows built
// stay at the rows visible at once plus two.

#include "catalogue/ProductListScenes.h"
#include "catalogue/QVProductListCell.h"
#include "catalogue/QVProductListController.h"
#include "catalogue/QVSearchViewModel.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/StringUtils.h"
#include "platform/foundation/Value.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Painter.h"
#include "platform/kit/WebImage.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Window.h"
#include "ui/QVMainRouter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int GoodsCount = 1000;
constexpr int Thumbnails = 24;
constexpr int FramesEachWay = 300;

std::string thumbURL(int i) { return "https://img.tarnbrook.example/goods/" + std::to_string(i % Thumbnails) + "/thumb.jpg"; }

// A page of 1,000 goods: normal goods, special offers, goods of an activity and goods of unbound
// suppliers in turn, with titles of one and two lines and suppliers of several name lengths.
fnd::Value goodsPage()
{
    static const char* const titles[] = { "农夫山泉饮用天然水550ml×24瓶 整箱装", "康师傅红烧牛肉面五连包", "统一冰红茶柠檬味500ml×15瓶",
        "可口可乐经典装330ml罐装 24听 夏日畅饮限定包装", "旺旺雪饼原味大礼包520g", "金龙鱼黄金比例食用调和油5L" };
    static const char* const types[] = { "normal", "special_offer", "sales_free", "special_offer" };
    fnd::Value goodses = fnd::Value::array();
    for (int i = 0; i < GoodsCount; ++i) {
        goodses.append(fnd::Value::dictionary({
            { "goodsId", 100000 + i },
            { "title", std::string(titles[i % 6]) + " 第" + std::to_string(i) + "款" },
            { "price", 45.5 + i % 17 },
            { "discountPrice", 39.9 + i % 7 },
            { "thumb", thumbURL(i) },
            { "agentName", "华东区域经销商" + std::to_string(i % 40) + "号" },
            { "activityId", i % 4 == 2 ? 7000 : 0 },
            { "activityType", types[i % 4] },
            { "salesUnit", i % 5 == 0 ? "" : "箱" },
            { "agentBind", i % 7 != 3 },
            { "isCollected", i % 3 == 0 },
        }));
    }
    return fnd::Value::dictionary({ { "goodses", std::move(goodses) } });
}

// Thumbnails as decoded pictures of 90 points at scale 2, put in the memory cache.
void cacheThumbnails()
{
    for (int i = 0; i < Thumbnails; ++i) {
        auto colour = gfx::Color::fromHex(0x204060 + unsigned(i) * 0x0A0705);
        auto image = gfx::Image::withColor(colour, { 90, 90 }, 2);
        kit::WebImage::sharedManager().storeImage(image, nullptr, thumbURL(i));
    }
}

struct Figures {
    double median { 0 }, p95 { 0 }, max { 0 };
};

Figures figuresOf(std::vector<double> ms)
{
    Figures f;
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.p95 = ms[std::min(ms.size() - 1, std::size_t(std::ceil(ms.size() * 0.95)) - 1)];
    f.max = ms.back();
    return f;
}

// state.range(0): points the content moves each frame.
void BM_ProductListScroll(benchmark::State& state)
{
    static bool registered = false;
    if (!registered) {
        registerProductListScenes();
        cacheThumbnails();
        registered = true;
    }
    const double step = double(state.range(0));

    auto window = ui::Window::create({ 0, 0, 375, 667 });
    window->makeKeyAndVisible();
    auto model = QVSearchViewModel::create();
    model->applyPage(goodsPage(), 0);
    model->setHaveMoreData(false);
    auto list = std::dynamic_pointer_cast<QVProductListController>(QVMainRouter::initVCWithIdentifier("QVProductListController", "Product"));
    if (!list) {
        state.SkipWithError("no product list scene");
        return;
    }
    list->setViewModel(model);
    list->setSearchingWhenViewDidLoad(false);
    auto builtBefore = QVProductListCell::instancesBuilt();
    window->setRootViewController(list);
    window->layoutIfNeeded();
    auto table = list->tableView();
    table->reloadData();
    window->layoutIfNeeded();
    dispatch::RunLoop::main().runUntilIdle();

    auto canvas = gfx::Canvas::create(window->bounds().size, 2.0);
    auto drawFrame = [&] {
        window->layoutIfNeeded();
        window->didRedraw();
        canvas->clear(gfx::Color::black());
        gfx::Painter painter = canvas->painter();
        render::Renderer::drawLayerContents(painter, *window->layer());
        render::Renderer::drawKeyboard(painter, *window);
    };
    drawFrame();

    const double end = table->contentSize().height - table->bounds().height();
    std::vector<double> frames;
    std::size_t mostVisible = 0;
    for (auto _ : state) {
        double y = 0;
        for (int direction : { 1, -1 }) {
            for (int i = 0; i < FramesEachWay; ++i) {
                y = std::clamp(y + direction * step, 0.0, end);
                auto start = Clock::now();
                table->setContentOffset({ 0, y });
                drawFrame();
                auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                frames.push_back(elapsed);
                mostVisible = std::max(mostVisible, table->visibleCells().size());
                dispatch::RunLoop::main().runUntilIdle();
            }
        }
        benchmark::DoNotOptimize(canvas->surface());
    }
    auto built = QVProductListCell::instancesBuilt() - builtBefore;
    auto f = figuresOf(frames);
    state.counters["median_ms"] = f.median;
    state.counters["p95_ms"] = f.p95;
    state.counters["max_ms"] = f.max;
    state.counters["cells_built"] = double(built);
    state.counters["rows_visible"] = double(mostVisible);
    std::printf("scroll %3.0f pt/frame: %zu frames, median %.2f ms, p95 %.2f ms, max %.2f ms; QVProductListCells built %zu "
                "(rows visible at once %zu, limit %zu)%s\n",
        step, frames.size(), f.median, f.p95, f.max, built, mostVisible, mostVisible + 2,
        f.p95 <= 8.3 && built <= mostVisible + 2 ? "" : "  <-- goal missed");
    window->setRootViewController(nullptr);
}
BENCHMARK(BM_ProductListScroll)->Arg(4)->Arg(12)->Arg(30)->Arg(60)->Arg(120)->Iterations(3)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
