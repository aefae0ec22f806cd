// The payment page: milliseconds from the tap on a bill's pay button to the first frame of the
// payment page in its web view, the application launched as the executable launches it (in SDL's
// offscreen window) against a loopback store API over HTTPS in a child process:
//   warm: the web engine was warmed up before the tap, as the application does once the order
//         list has been open for a few seconds (the figure with a goal);
//   cold: no warm-up, the payment page is the first web page of the process;
//   other site: warm, with the payment page on another site than the warm-up's page (at
//         "localhost" rather than 127.0.0.1), as a payment host on the internet is.
// Each run is a fresh process (this program started again with --once warm|other-site|cold).
// Run from a Release build directory: bench/web/cratemill_payment_bench [runs]

#include "account/QVLoginController.h"
#include "app/ApplicationMain.h"
#include "bench/startup/StoreProcess.h"
#include "core/QVGlobalData.h"
#include "orders/QVBillPayController.h"
#include "orders/QVOderMainInfoCell.h"
#include "orders/QVOrderListContainer.h"
#include "orders/QVOrderListController.h"
#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/net/TLSSettings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageViewController.h"
#include "platform/web/WebView.h"
#include "shell/QVHomeTabBarController.h"
#include "ui/QVMainRouter.h"
#include "ui/UIViewController+Utils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The web content processes started by this process (directly or through the sandbox).
int webProcesses()
{
    auto parentOf = [](int pid, std::string* name) {
        std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
        if (!file)
            return -1;
        char text[512] = {};
        std::size_t n = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        std::string stat(text, n);
        auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            return -1;
        if (name)
            *name = stat.substr(open + 1, close - open - 1);
        return std::atoi(stat.c_str() + close + 4);
    };
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        int pid = std::atoi(entry.path().filename().c_str());
        std::string name;
        if (pid <= 0 || parentOf(pid, &name) < 0 || name != "WPEWebProcess")
            continue;
        for (int up = pid; up > 1; up = parentOf(up, nullptr)) {
            if (up == getpid()) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// Runs the loop in real time, waiting for background work (the web engine's) as it comes.
bool runUntil(const std::function<bool()>& condition, double seconds)
{
    auto waiting = dispatch::BackgroundWork::hold();
    bool met = dispatch::RunLoop::main().runUntil(condition, seconds);
    waiting.release();
    return met;
}

void runFor(double seconds)
{
    auto until = Clock::now() + std::chrono::duration<double>(seconds);
    runUntil([&] { return Clock::now() >= until; }, seconds + 1);
}

// Starts the warm-up that the application starts on the order list, and waits until it is done.
bool waitForWarmEngine()
{
    std::optional<bool> ready;
    web::WebView::prepareEngine([&](bool engineReady) { ready = engineReady; });
    return runUntil([&] { return ready.has_value(); }, 30) && *ready;
}

// The bench's store, with the payment page's address at "localhost" when it is to be on another
// site than 127.0.0.1 (the server's certificate names both).
void scriptShopOnSite(LoopbackServer& server, const std::string& baseURL, bool otherSite)
{
    StoreProcess::scriptShop(server, baseURL);
    if (!otherSite)
        return;
    std::string payURL = baseURL;
    payURL.replace(payURL.find("127.0.0.1"), 9, "localhost");
    server.route("POST", "/api/pay/gopay/5", LoopbackServer::Reply::json(R"({"data":{"code":200,"payUrl":")" + payURL + R"(pay/5"}})"));
}

// One launch: the milliseconds from the tap to the payment page's first frame; -1 on failure.
double once(bool warm, bool otherSite)
{
    StoreProcess store([otherSite](LoopbackServer& server, const std::string& baseURL) { scriptShopOnSite(server, baseURL, otherSite); });
    if (!store.running())
        return -1;
    auto home = std::filesystem::temp_directory_path() / ("cratemill-payment-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    setenv("CRATEMILL_HOME", home.c_str(), 1);
    setenv("CRATEMILL_API_BASE_URL", store.baseURL().c_str(), 1);
    setenv("CRATEMILL_WEB_ALLOWED_HOSTS", "127.0.0.1 localhost", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    net::TLSSettings::setCertificateAuthorityFile(store.authorityFile());
    QVGlobalData::sharedObj()->setIsShowIntro(false);

    std::string error;
    auto application = launchApplicationWindow(error, warm);
    if (!application) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return -1;
    }
    auto window = application->delegate->window();
    auto root = [&] { return window->rootViewController(); };
    if (!runUntil([&] { return application->host->framesDrawn() > 0; }, 30))
        return -1;
    if (warm && !waitForWarmEngine())
        return -1;

    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root());
    auto login = navigation ? std::dynamic_pointer_cast<QVLoginController>(navigation->topViewController()) : nullptr;
    if (!login)
        return -1;
    login->accountTF()->becomeFirstResponder();
    login->accountTF()->insertText("13800000000");
    login->passwdTF()->becomeFirstResponder();
    login->passwdTF()->insertText("secret");
    login->loginBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    if (!runUntil([&] { return std::dynamic_pointer_cast<QVHomeTabBarController>(root()) != nullptr; }, 30)
        || !runUntil([] { return QVGlobalData::sharedObj()->isInitComplete(); }, 30))
        return -1;
    runFor(2.0);

    QVMainRouter::shareObject()->fromHomeToPath("cratemill://orders/checked");
    auto shell = std::dynamic_pointer_cast<QVHomeTabBarController>(root());
    std::shared_ptr<QVOderMainInfoCell> card;
    runUntil([&] {
        auto homeNavigation = shell ? std::dynamic_pointer_cast<ui::NavigationController>(shell->selectedViewController()) : nullptr;
        auto orders = homeNavigation ? std::dynamic_pointer_cast<QVOrderListContainer>(homeNavigation->topViewController()) : nullptr;
        auto pages = orders && orders->pageViewController() ? orders->pageViewController()->viewControllers()
                                                             : std::vector<std::shared_ptr<ui::ViewController>> {};
        auto page = pages.empty() ? nullptr : std::dynamic_pointer_cast<QVOrderListController>(pages.back());
        auto table = page ? page->orderTable() : nullptr;
        if (table)
            table->layoutIfNeeded();
        card = table ? std::dynamic_pointer_cast<QVOderMainInfoCell>(table->cellForRowAtIndexPath({ 0, 0 })) : nullptr;
        return card && card->payBtn() && !card->payBtn()->isHidden();
    }, 30);
    if (!card)
        return -1;
    runFor(1.0);

    int framesBefore = application->host->framesDrawn();
    if (std::getenv("CRATEMILL_BENCH_VERBOSE"))
        std::fprintf(stderr, "  web processes before the tap: %d\n", webProcesses());
    auto tapped = Clock::now();
    card->payBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    std::shared_ptr<QVBillPayController> pay;
    // With CRATEMILL_BENCH_VERBOSE: when each step was first seen, in milliseconds from the tap.
    bool verbose = std::getenv("CRATEMILL_BENCH_VERBOSE") != nullptr;
    std::vector<std::pair<std::string, double>> steps;
    auto step = [&](const char* name, bool reached) {
        if (verbose && reached && std::none_of(steps.begin(), steps.end(), [&](const auto& s) { return s.first == name; }))
            steps.emplace_back(name, msSince(tapped));
    };
    bool shown = runUntil([&] {
        if (!pay)
            pay = std::dynamic_pointer_cast<QVBillPayController>(::topViewController(root()));
        auto web = pay ? pay->webView() : nullptr;
        step("page presented", pay != nullptr);
        step("address asked", pay && pay->m_isExe);
        step("load requested", web && web->isLoading());
        step("page's address", web && !web->URL().empty());
        step("a frame", web && web->frameCount() > 0);
        auto frame = web ? web->layer()->contents() : nullptr;
        return frame && frame->colorAt(frame->pixelWidth() / 2, frame->pixelHeight() - 4) == gfx::Color::fromHex(0x10c060);
    }, 60);
    for (auto& [name, ms] : steps)
        std::fprintf(stderr, "  %-16s %7.1f ms\n", name.c_str(), ms);
    if (verbose) {
        std::fprintf(stderr, "  %d window frames drawn meanwhile\n", application->host->framesDrawn() - framesBefore);
        std::fprintf(stderr, "  web processes after: %d\n", webProcesses());
    }
    double ms = shown ? msSince(tapped) : -1;
    application->host->stop();
    std::filesystem::remove_all(home);
    return ms;
}

// Starts this program again for one launch and reads its figure.
double launchChild(const std::string& self, const char* mode)
{
    std::string command = "'" + self + "' --once " + mode + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char line[128] = {};
    double ms = -1;
    if (std::fgets(line, sizeof line, pipe))
        ms = std::strtod(line, nullptr);
    ::pclose(pipe);
    return ms;
}

void report(const char* what, std::vector<double> samples, const char* goal)
{
    std::sort(samples.begin(), samples.end());
    if (samples.empty() || samples.front() < 0) {
        std::printf("%-44s failed\n", what);
        return;
    }
    std::printf("%-44s median %7.1f ms  min %7.1f  max %7.1f  (%zu runs%s%s)\n", what, samples[samples.size() / 2], samples.front(),
        samples.back(), samples.size(), goal ? "; goal " : "", goal ? goal : "");
}

}

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--once") == 0) {
        bool otherSite = std::strcmp(argv[2], "other-site") == 0;
        double ms = once(otherSite || std::strcmp(argv[2], "warm") == 0, otherSite);
        std::printf("%.1f\n", ms);
        std::fflush(stdout);
        std::_Exit(ms < 0 ? 1 : 0);
    }
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    auto self = std::filesystem::canonical("/proc/self/exe").string();
    std::vector<double> warm, otherSite, cold;
    for (int i = 0; i < runs; ++i) {
        warm.push_back(launchChild(self, "warm"));
        otherSite.push_back(launchChild(self, "other-site"));
        cold.push_back(launchChild(self, "cold"));
    }
    std::printf("payment page, tap -> first frame of the page in its web view\n");
    report("  with a warm web engine", warm, "<= 500 ms");
    report("  warm, the page on another site", otherSite, "<= 500 ms");
    report("  first web page of the process", cold, nullptr);
    return 0;
}
