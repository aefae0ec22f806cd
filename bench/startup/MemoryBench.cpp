// Resident memory of the application in a window, launched as the executable launches it, against a
// loopback store API in a child process of its own:
//   1. at the first frame of the login screen;
//   2. after a login and a visit of the four tabs (each drawn), before any web or script screen;
//   3. with the orders screen open (one tap from the payment page), which starts the engines'
//      warm-up: once it is done.
// Also the shared objects mapped at each point, and which engines among them.
//
// The window is an X11 window when DISPLAY is set, else SDL's offscreen one. Run from a Release
// build directory, once per window kind (--cold: without the engines' warm-up, to see its cost):
//   SDL_VIDEODRIVER=offscreen bench/startup/cratemill_memory_bench
//   xvfb-run -a -s '-screen 0 1280x1440x24' bench/startup/cratemill_memory_bench

#include "account/QVLoginController.h"
#include "app/ApplicationMain.h"
#include "bench/startup/StoreProcess.h"
#include "core/QVGlobalData.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/net/TLSSettings.h"
#include "platform/ui/NavigationController.h"
#include "shell/QVHomeTabBarController.h"
#include "ui/QVMainRouter.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace {

double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
    }
    return -1;
}

// The shared objects mapped into this process.
std::set<std::string> mappedObjects()
{
    std::set<std::string> objects;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        auto slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        auto path = line.substr(slash);
        if (path.find(".so") != std::string::npos)
            objects.insert(path);
    }
    return objects;
}

std::string engines(const std::set<std::string>& objects)
{
    std::string found;
    for (auto [name, marker] : { std::pair { "WPE WebKit", "libWPEWebKit" }, std::pair { "JavaScriptCore", "libjavascriptcore" },
             std::pair { "GStreamer", "libgstreamer" }, std::pair { "ZXing", "libZXing" }, std::pair { "libGL", "libGL" },
             std::pair { "LLVM", "libLLVM" } }) {
        for (const auto& object : objects) {
            if (object.find(marker) != std::string::npos) {
                found += found.empty() ? name : std::string(", ") + name;
                break;
            }
        }
    }
    return found.empty() ? "none" : found;
}

// The largest resident mappings, grouped by file (anonymous memory as "[anon]").
void reportMappings()
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line, current;
    std::map<std::string, std::pair<long, long>> resident; // name -> (Rss, Private_Dirty) in kB
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
            auto slash = line.find_first_of("/[");
            current = slash == std::string::npos ? "[anon]" : line.substr(slash);
        } else if (line.rfind("Rss:", 0) == 0) {
            resident[current].first += std::strtol(line.c_str() + 4, nullptr, 10);
        } else if (line.rfind("Private_Dirty:", 0) == 0) {
            resident[current].second += std::strtol(line.c_str() + 14, nullptr, 10);
        }
    }
    std::vector<std::pair<std::string, std::pair<long, long>>> sorted(resident.begin(), resident.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
    for (std::size_t i = 0; i < sorted.size() && i < 20; ++i)
        std::printf("    %6.1f MiB resident, %6.1f MiB private dirty  %s\n", sorted[i].second.first / 1024.0, sorted[i].second.second / 1024.0,
            sorted[i].first.c_str());
}

// The whole process in /proc/self/smaps_rollup (private and shared, anonymous and file-backed),
// and what malloc holds: in use, free but kept, and in blocks mapped of their own.
void reportTotals()
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string line, shown;
    while (std::getline(rollup, line)) {
        for (const char* field : { "Rss:", "Pss:", "Shared_Clean:", "Private_Clean:", "Private_Dirty:", "Anonymous:" }) {
            if (line.rfind(field, 0) == 0) {
                char part[64];
                std::snprintf(part, sizeof part, "  %s %.1f MiB", field, std::strtol(line.c_str() + std::strlen(field), nullptr, 10) / 1024.0);
                shown += part;
            }
        }
    }
    std::printf("   %s\n", shown.c_str());
    auto heap = mallinfo2();
    std::printf("    malloc: %.1f MiB in use, %.1f MiB free in its arenas (%.1f MiB at their tops), %.1f MiB in %zu blocks mapped alone\n",
        heap.uordblks / 1048576.0, heap.fordblks / 1048576.0, heap.keepcost / 1048576.0, heap.hblkhd / 1048576.0, heap.hblks);
}

void report(const char* when)
{
    auto objects = mappedObjects();
    std::printf("%-34s resident %6.1f MiB  peak %6.1f MiB  shared objects %3zu  (heavy: %s)\n", when, statusMegabytes("VmRSS"),
        statusMegabytes("VmHWM"), objects.size(), engines(objects).c_str());
    if (std::getenv("CRATEMILL_BENCH_VERBOSE")) {
        reportTotals();
        reportMappings();
    }
    std::fflush(stdout);
}

// Runs the loop in real time for a while (the window host draws meanwhile).
void runFor(double seconds)
{
    auto& loop = dispatch::RunLoop::main();
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    loop.runUntil([&] { return std::chrono::steady_clock::now() >= until; }, seconds + 1);
}

}

int main(int argc, char** argv)
{
    // --cold: the engines are not warmed up (what the warm-up costs).
    bool warmUp = !(argc > 1 && std::string(argv[1]) == "--cold");
    StoreProcess store(StoreProcess::scriptShop);
    if (!store.running()) {
        std::puts("the loopback store did not start");
        return 1;
    }
    auto home = std::filesystem::temp_directory_path() / ("cratemill-memory-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    setenv("CRATEMILL_HOME", home.c_str(), 1);
    setenv("CRATEMILL_API_BASE_URL", store.baseURL().c_str(), 1);
    net::TLSSettings::setCertificateAuthorityFile(store.authorityFile());
    // A later start: the intro was seen, the login screen comes first.
    QVGlobalData::sharedObj()->setIsShowIntro(false);

    std::printf("window: %s, %s\n", std::getenv("DISPLAY") && *std::getenv("DISPLAY") ? "X11" : "SDL offscreen",
        warmUp ? "the engines warmed up from the orders screen" : "no warm-up");
    std::string error;
    auto application = launchApplicationWindow(error, warmUp);
    if (!application) {
        std::printf("no window: %s\n", error.c_str());
        return 1;
    }
    auto& loop = dispatch::RunLoop::main();
    auto host = application->host;
    auto window = application->delegate->window();
    if (!loop.runUntil([&] { return host->framesDrawn() > 0; }, 30)) {
        std::puts("no first frame");
        return 1;
    }
    report("at the first frame");
    // The first screen idles a moment, as a person reads it.
    runFor(1.0);
    report("login screen, idle 1 s");

    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
    auto login = navigation ? std::dynamic_pointer_cast<QVLoginController>(navigation->topViewController()) : nullptr;
    if (!login) {
        std::puts("the login screen is not shown");
        return 1;
    }
    login->accountTF()->becomeFirstResponder();
    login->accountTF()->insertText("13800000000");
    login->passwdTF()->becomeFirstResponder();
    login->passwdTF()->insertText("secret");
    login->loginBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    bool shown = loop.runUntil([&] { return std::dynamic_pointer_cast<QVHomeTabBarController>(window->rootViewController()) != nullptr; }, 30)
        && loop.runUntil([] { return QVGlobalData::sharedObj()->isInitComplete(); }, 30);
    auto shell = std::dynamic_pointer_cast<QVHomeTabBarController>(window->rootViewController());
    if (!shown || !shell) {
        std::puts("the login did not reach the tabs");
        return 1;
    }
    // The launch overlay fades; then each tab is shown and drawn in turn.
    runFor(2.0);
    for (int tab = 0; tab < 4; ++tab) {
        shell->setSelectedIndex(tab);
        runFor(1.0);
    }
    // Back on the home tab, idle for a few seconds, as a person reads it (the application trims
    // its heap two seconds after the last screen appeared).
    shell->setSelectedIndex(0);
    runFor(3.0);
    report("after login and the four tabs");

    // The orders screen, as the home page's shortcut opens it; with the warm-up, until the script
    // runtime (its last step) is loaded and the web engine's background work is over.
    auto opened = std::chrono::steady_clock::now();
    QVMainRouter::shareObject()->fromHomeToPath("cratemill://orders/all");
    runFor(1.0);
    if (warmUp) {
        bool warmed = loop.runUntil([] {
            auto objects = mappedObjects();
            return std::any_of(objects.begin(), objects.end(),
                [](const std::string& object) { return object.find("cratemill_script_runtime") != std::string::npos; });
        }, 60);
        if (!warmed)
            std::puts("the warm-up did not load the script runtime");
        else
            std::printf("the script runtime (the warm-up's last step) was loaded %.1f s after the orders screen opened\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count());
    }
    runFor(3.0);
    report(warmUp ? "orders screen, engines warmed up" : "orders screen, no warm-up");

    host->stop();
    std::filesystem::remove_all(home);
    std::fflush(stdout);
    // The store ends with this process; nothing else needs taking down.
    std::_Exit(0);
}
