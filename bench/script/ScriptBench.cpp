// Speed of a script screen: from the start of a root view's bridge (the root view being made)
// to the first drawn frame that shows the built-in bundle's "MessageView" with 50 messages, which
// the component fetches from a store API on a loopback server. Each run makes a new root view
// (a new JavaScript thread and context, the bundle evaluated, the list fetched, laid out and
// drawn at scale 2).
//
//   build-release/bench/script/script_bench [runs]     (20 runs by default)
//
// Goal: the median run takes at most 150 ms.

#include "hybrid/HybridScenes.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/script/RootView.h"
#include "platform/script/UIManager.h"
#include "platform/ui/Label.h"
#include "scriptbundle/RNFilesManager.h"
#include "core/QVGlobalData.h"
#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string messages(int count)
{
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (!list.empty())
            list += ",";
        char time[32];
        std::snprintf(time, sizeof time, "2026-12-%02d %02d:%02d:00", 1 + i % 28, i % 24, i % 60);
        list += R"({"id":)" + std::to_string(i + 1) + R"(,"title":"通知 )" + std::to_string(i + 1) + R"(","content":"满200减20的优惠券已放入您的账户，请在有效期内使用。","createTime":")"
            + time + R"(","isRead":)" + (i % 3 ? "true" : "false") + "}";
    }
    return R"({"data":{"code":200,"messages":[)" + list + "]}}";
}

bool showsText(const std::shared_ptr<ui::View>& view, const std::string& text)
{
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && label->text() == text)
        return true;
    for (const auto& s : view->subviews()) {
        if (showsText(s, text))
            return true;
    }
    return false;
}

}

int main(int argc, char** argv)
{
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    auto home = std::filesystem::temp_directory_path() / ("script-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("CRATEMILL_HOME", home.c_str(), 1);

    LoopbackServer server(LoopbackServer::Connections::KeepAlive);
    server.route("GET", "/api/push/list", LoopbackServer::Reply::json(messages(50)));
    ::setenv("CRATEMILL_API_BASE_URL", server.baseURL().c_str(), 1);

    auto& loop = dispatch::RunLoop::main();
    registerHybridModules();
    QVGlobalData::sharedObj();
    auto bundle = "file://" + RNFilesManager::defaultManager()->currentBundlePath();

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        auto root = script::RootView::create(bundle, "MessageView", fnd::Value::dictionary(), {}, { 0, 0, 375, 603 });
        bool drawn = false;
        loop.runUntil([&] {
            // The 50th message is the oldest and so the last row.
            if (!showsText(root, "通知 50") && !showsText(root, "通知 49"))
                return false;
            root->layoutIfNeeded();
            drawn = render::renderToImage(*root) != nullptr;
            return true;
        }, 10);
        auto end = Clock::now();
        if (!drawn || root->isShowingError()) {
            std::fprintf(stderr, "run %d: the messages did not appear%s\n", run, root->isShowingError() ? " (script error)" : "");
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        root.reset();
        loop.runUntilIdle();
    }
    std::sort(times.begin(), times.end());
    std::printf("MessageView, 50 messages, bridge start to first drawn frame: median %.1f ms, best %.1f ms, worst %.1f ms (%d runs)\n",
        times[times.size() / 2], times.front(), times.back(), runs);
    std::filesystem::remove_all(home);
    return times[times.size() / 2] <= 150 ? 0 : 2;
}
