// Speed of the home list: scrolling a list made from a 300-row home reply (head banner, banner
// rows, shortcut grids, activity cards; every picture already in the image cache) through layout
// and drawing at scale 2, one frame per step; and the once-a-minute remaining-time refresh over
// the cards in sight.
//
//   build-release/bench/home/home_bench
//
// Goals: at most 8.3 ms per scrolled frame; at most 0.2 ms per minute refresh.

#include "home/HomeScenes.h"
#include "home/QVHomePageActivityCell.h"
#include "home/QVHomePageController.h"
#include "home/QVHomePageViewModel.h"

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/Value.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Painter.h"
#include "platform/kit/WebImage.h"
#include "platform/render/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/QVHelper.h"
#include "ui/QVMainRouter.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int Rows = 300;

std::string imageURL(const std::string& kind, int i)
{
    return "https://img.tarnbrook.example/home/" + kind + "/" + std::to_string(i) + ".png";
}

std::string endDate(int i)
{
    // Spread over minutes to days ahead of the bench's clock.
    auto end = fnd::Date::now().dateByAddingTimeInterval(600 + 5317.0 * i);
    return QVHelper::dateToString(end);
}

// A home reply of a head banner and then runs of rows until there are 300 rows: a shortcut grid
// of eight tiles, a banner row, four activity cards.
nlohmann::json homeReply()
{
    nlohmann::json list = nlohmann::json::array();
    auto banners = [](int first, int count) {
        nlohmann::json content = nlohmann::json::array();
        for (int i = first; i < first + count; ++i)
            content.push_back({ { "itemId", i }, { "title", "横幅" + std::to_string(i) }, { "webPath", "https://shop.example/" + std::to_string(i) },
                { "mImage", imageURL("banner", i % 12) } });
        return nlohmann::json { { "type", "banner" }, { "showName", "横幅" }, { "autoScrolling", 5 }, { "content", content } };
    };
    list.push_back(banners(0, 4));
    static const char* const paths[] = { "cratemill://favorites", "cratemill://orders", "cratemill://mycoupons", "cratemill://message/activity",
        "cratemill://balance", "cratemill://support/4005550199", "cratemill://orders/waitCheck", "cratemill://mycoupons" };
    int rows = 0;
    int card = 0;
    while (rows < Rows) {
        nlohmann::json tiles = nlohmann::json::array();
        for (int t = 0; t < 8; ++t)
            tiles.push_back({ { "itemId", 100 + t }, { "title", "入口" + std::to_string(t) }, { "appPath", paths[t] }, { "badgeCount", t % 3 },
                { "mImage", imageURL("tile", t) } });
        list.push_back({ { "type", "shortcut" }, { "showName", "快捷" }, { "content", tiles } });
        ++rows;
        if (rows < Rows) {
            list.push_back(banners(rows, 3));
            ++rows;
        }
        nlohmann::json acts = nlohmann::json::array();
        for (int c = 0; c < 4 && rows < Rows; ++c, ++rows, ++card)
            acts.push_back({ { "activityId", 5000 + card }, { "title", "夏日畅饮节 第" + std::to_string(card) + "期" },
                { "agentName", "华东区域一级经销商" + std::to_string(card % 40) + "号" }, { "agentBind", card % 3 != 0 },
                { "cover", imageURL("cover", card % 16) }, { "endDate", endDate(card) } });
        list.push_back({ { "type", "activity" }, { "content", acts } });
    }
    return { { "code", 200 }, { "homeList", list } };
}

// Puts a picture for every URL of the reply into the memory cache.
void fillImageCache()
{
    auto& cache = kit::WebImage::sharedManager();
    auto put = [&](const std::string& url, const char* named) {
        if (auto image = gfx::Image::named(named))
            cache.storeImage(image, nullptr, url);
    };
    for (int i = 0; i < 12; ++i)
        put(imageURL("banner", i), "BannerBG");
    for (int i = 0; i < 8; ++i)
        put(imageURL("tile", i), "FavoriteIcon");
    for (int i = 0; i < 16; ++i)
        put(imageURL("cover", i), "PromotePlaceholder");
}

struct HomeScreen {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVHomePageController> home;
    double contentHeight { 0 };
};

HomeScreen& screen()
{
    static HomeScreen s = [] {
        static std::string dataDir = (std::filesystem::temp_directory_path() / "cratemill-home-bench").string();
        std::filesystem::create_directories(dataDir);
        setenv("CRATEMILL_HOME", dataDir.c_str(), 1);
        registerHomeScenes();
        fillImageCache();
        HomeScreen h;
        h.window = ui::Window::create({ 0, 0, 375, 667 });
        h.window->makeKeyAndVisible();
        auto navigation = QVMainRouter::initVCWithIdentifier("QVHomePageNavigationController", "Home");
        h.window->setRootViewController(navigation);
        h.window->layoutIfNeeded();
        h.home = std::dynamic_pointer_cast<QVHomePageController>(std::static_pointer_cast<ui::NavigationController>(navigation)->topViewController());
        auto mapped = QVHomePageViewModel::mapHomeList(fnd::Value::fromJson(homeReply()));
        h.home->viewModel()->setHeadBannerData(mapped.headBanner);
        h.home->viewModel()->setHomePageList(mapped.list);
        h.home->setIsAppearView(true);
        h.window->layoutIfNeeded();
        h.contentHeight = h.home->homeTableView()->contentSize().height;
        return h;
    }();
    return s;
}

// One frame per step: the list moves on by 9 points (a brisk scroll at 60 frames a second), is
// laid out (cells reused and bound as they come into sight) and drawn at scale 2.
void BM_HomeListScrollFrame(benchmark::State& state)
{
    auto& s = screen();
    auto table = s.home->homeTableView();
    if (s.home->viewModel()->homePageList().size() != Rows)
        state.SkipWithError("the list does not hold 300 rows");
    auto canvas = gfx::Canvas::create(s.window->bounds().size, 2.0);
    double y = 0;
    double end = s.contentHeight - table->bounds().height();
    for (auto _ : state) {
        y += 9;
        if (y > end)
            y = 0;
        table->setContentOffset({ 0, y });
        s.window->layoutIfNeeded();
        gfx::Painter painter = canvas->painter();
        render::Renderer::drawLayerContents(painter, *s.window->layer());
    }
    state.counters["rows"] = double(s.home->viewModel()->homePageList().size());
}
BENCHMARK(BM_HomeListScrollFrame)->Unit(benchmark::kMillisecond);

// The minute refresh: every card in sight works out its remaining time again.
void BM_HomeMinuteRefresh(benchmark::State& state)
{
    auto& s = screen();
    auto table = s.home->homeTableView();
    // Where two cards are in sight.
    table->setContentOffset({ 0, 700 });
    s.window->layoutIfNeeded();
    int cards = 0;
    for (auto& cell : table->visibleCells())
        cards += bool(std::dynamic_pointer_cast<QVHomePageActivityCell>(cell));
    if (cards == 0)
        state.SkipWithError("no card in sight");
    for (auto _ : state)
        s.home->refreshActExpires();
    state.counters["cards"] = cards;
}
BENCHMARK(BM_HomeMinuteRefresh)->Unit(benchmark::kMicrosecond);

// The same, a minute later each time: every card's text and colour change, and the supplier
// name's width is worked out again.
void BM_HomeMinuteRefreshAMinuteLater(benchmark::State& state)
{
    auto& s = screen();
    auto table = s.home->homeTableView();
    table->setContentOffset({ 0, 700 });
    s.window->layoutIfNeeded();
    auto real = dispatch::Clock::current();
    auto clock = dispatch::VirtualClock::install();
    const double start = real->wallTime();
    int minute = 0;
    // Round and round through the first hour, so that the cards' texts keep changing.
    for (auto _ : state) {
        minute = (minute + 1) % 60;
        clock->setWallTime(start + 60.0 * minute);
        s.home->refreshActExpires();
    }
    dispatch::Clock::setCurrent(nullptr);
}
BENCHMARK(BM_HomeMinuteRefreshAMinuteLater)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
