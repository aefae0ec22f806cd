// Web view figures: milliseconds from the load request of a local page (served on 127.0.0.1) to
// the first frame that shows it, drawn into the view's layer on the main loop:
//   1. the first web view of the process (the engine and its processes start too);
//   2. each further web view, made afresh.
// Run from a Release build directory: bench/web/cratemill_web_bench [runs] [--warm]
// (--warm: the engine is warmed up first, as the application does on the screens that lead to a
// web page).

#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/web/WebView.h"
#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A page whose whole area is one colour, so that its first frame is easy to tell.
const char* Page = "<html><head><title>Bench</title></head><body style='margin:0;background:#10c060'>"
                   "<h1 style='font:24px sans-serif;color:#fff;padding:20px'>Cratemill</h1></body></html>";

double loadToFirstFrame(LoopbackServer& server)
{
    auto view = web::WebView::create({ 0, 0, 375, 667 });
    auto shows = [&] {
        auto frame = view->layer()->contents();
        return frame && frame->colorAt(frame->pixelWidth() - 4, frame->pixelHeight() - 4) == gfx::Color::fromHex(0x10c060);
    };
    net::URLRequest request;
    request.URL = server.baseURL() + "bench";
    auto start = Clock::now();
    view->loadRequest(request);
    auto waiting = dispatch::BackgroundWork::hold();
    bool shown = dispatch::RunLoop::main().runUntil(shows, 30);
    double ms = msSince(start);
    waiting.release();
    view.reset();
    dispatch::RunLoop::main().runUntilIdle();
    return shown ? ms : -1;
}

}

int main(int argc, char** argv)
{
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    LoopbackServer server;
    server.route("GET", "/bench", LoopbackServer::Reply::text(Page, "text/html; charset=utf-8"));

    // As the application does on the screens that lead to a web page: the engine warmed up before
    // the first view.
    if (argc > 2 && std::string(argv[2]) == "--warm") {
        bool ready = false;
        web::WebView::prepareEngine([&](bool engineReady) { ready = engineReady; });
        auto waiting = dispatch::BackgroundWork::hold();
        dispatch::RunLoop::main().runUntil([&] { return ready; }, 30);
    }
    double first = loadToFirstFrame(server);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(loadToFirstFrame(server));
    std::sort(times.begin(), times.end());
    if (first < 0 || times.front() < 0) {
        std::printf("web view: a page never showed\n");
        return 1;
    }
    std::printf("web view, load request to first frame of a local page (goal <= 500 ms)\n");
    std::printf("  first view of the process: %.1f ms\n", first);
    std::printf("  further views (%d runs): median %.1f ms, best %.1f ms, worst %.1f ms\n", runs, times[times.size() / 2],
        times.front(), times.back());
    return 0;
}
