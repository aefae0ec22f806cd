// Start-up figures of the application:
//   1. process start to the first drawn frame of the login screen, in a window under SDL's
//      offscreen driver, drawn into a PNG and, when DISPLAY is set, in an X11 window (the
//      application run as a child process), each against the same start of a bare SDL + Cairo
//      program (cratemill_bare_sdl_cairo), the two run in turn, with the ratio run by run;
//   2. launch to the four-tab shell after a login against a loopback store API (in this process);
//   3. this process's resident memory after that login (the application's own figures, in its
//      window, come from cratemill_memory_bench).
// Run from a Release build directory: bench/startup/cratemill_startup_bench [runs]
// and for the X11 figures under Xvfb: xvfb-run -a -s '-screen 0 1280x1440x24' bench/startup/cratemill_startup_bench

#include "app/AppDelegate.h"
#include "account/QVLoginController.h"
#include "core/QVGlobalData.h"
#include "net/QVHTTPSessionManager.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/TLSSettings.h"
#include "platform/render/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "shell/QVHomeTabBarController.h"
#include "shell/QVManageViewModel.h"
#include "shell/ShellScenes.h"
#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string freshFolder(const char* tag)
{
    auto path = std::filesystem::temp_directory_path() / ("cratemill-bench-" + std::string(tag) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path.string();
}

// Milliseconds from spawning the application until it prints its first-frame line; -1 on failure.
double timeToFirstFrame(const std::string& exe, const std::vector<std::string>& extraEnv)
{
    // The inherited environment, but for the variables set here.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        auto name = entry.substr(0, entry.find('=') + 1);
        bool overridden = std::any_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& extra) { return extra.rfind(name, 0) == 0; });
        if (!overridden)
            env.push_back(std::move(entry));
    }
    for (auto& e : extraEnv)
        env.push_back(e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string path = exe;
    char* argv[] = { path.data(), nullptr };
    auto start = Clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buffer[256];
    double elapsed = -1;
    while (true) {
        auto n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, std::size_t(n));
        if (text.find("first frame") != std::string::npos) {
            elapsed = msSince(start);
            break;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return elapsed;
}

void report(const char* what, std::vector<double> samples, const char* unit)
{
    std::sort(samples.begin(), samples.end());
    if (samples.empty() || samples.front() < 0) {
        std::printf("%-52s failed\n", what);
        return;
    }
    std::printf("%-52s median %7.2f %s  min %7.2f  max %7.2f  (%zu runs)\n", what, samples[samples.size() / 2], unit, samples.front(),
        samples.back(), samples.size());
}

// The application and the reference started in turn, `runs` times each, under the same settings.
void comparePair(const char* what, const std::string& exe, const std::string& bare, const std::vector<std::string>& env, int runs)
{
    std::vector<double> app, reference, ratio;
    for (int i = 0; i < runs; ++i) {
        double a = timeToFirstFrame(exe, env);
        double b = timeToFirstFrame(bare, env);
        app.push_back(a);
        reference.push_back(b);
        ratio.push_back(a < 0 || b <= 0 ? -1 : a / b);
    }
    std::printf("%s\n", what);
    report("  application: process start -> first login frame", app, "ms");
    report("  bare SDL + Cairo program: the same", reference, "ms");
    report("  ratio, run by run (goal <= 1.2)", ratio, "x ");
}

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return -1;
}

}

int main(int argc, char** argv)
{
    auto& loop = dispatch::RunLoop::main();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    auto here = std::filesystem::canonical("/proc/self/exe").parent_path();
    auto exe = (here / "../../app/cratemill").lexically_normal().string();
    auto bare = (here / "cratemill_bare_sdl_cairo").string();

    // A data folder in which the intro was shown already: the application opens on the login screen.
    auto home = freshFolder("start");
    setenv("CRATEMILL_HOME", home.c_str(), 1);
    QVGlobalData::sharedObj();
    fnd::UserDefaults::standardUserDefaults().synchronize();
    QVGlobalData::resetForTesting();

    auto pngPath = home + "/first-frame.png";
    comparePair("SDL offscreen window", exe, bare, { "CRATEMILL_HOME=" + home, "SDL_VIDEODRIVER=offscreen", "CRATEMILL_EXIT_AFTER_FIRST_FRAME=1" },
        runs);
    comparePair("PNG", exe, bare, { "CRATEMILL_HOME=" + home, "CRATEMILL_FIRST_FRAME_PNG=" + pngPath }, runs);
    if (const char* display = std::getenv("DISPLAY"); display && *display)
        comparePair("X11 window", exe, bare, { "CRATEMILL_HOME=" + home, "SDL_VIDEODRIVER=x11", "CRATEMILL_EXIT_AFTER_FIRST_FRAME=1" }, runs);

    // Launch, log in against a loopback store API, and reach the shell with the account loaded.
    auto loginHome = freshFolder("login");
    setenv("CRATEMILL_HOME", loginHome.c_str(), 1);
    LoopbackServer server(LoopbackServer::Scheme::HTTPS);
    net::TLSSettings::setCertificateAuthorityFile(server.certificate()->authorityFile());
    setenv("CRATEMILL_API_BASE_URL", server.baseURL().c_str(), 1);
    server.route("POST", "/api/auth/token", LoopbackServer::Reply::json(R"({"data":{"code":200,"user":{"storeId":4242}}})").setCookie("SESSION", "s"));
    server.route("GET", "/api/auth/userInfo",
        LoopbackServer::Reply::json(R"({"data":{"code":200,"user":{"storeId":4242,"initStatus":1,"isInfoComplete":true}}})"));
    server.route("GET", "/api/v1/shopping_cart/list", LoopbackServer::Reply::json(R"({"data":{"code":200,"agents":[]}})"));
    QVGlobalData::sharedObj()->setIsShowIntro(false);

    auto start = Clock::now();
    registerApplicationScenes();
    auto delegate = AppDelegate::create();
    delegate->didFinishLaunchingWithOptions();
    auto window = delegate->window();
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
    auto login = navigation ? std::dynamic_pointer_cast<QVLoginController>(navigation->topViewController()) : nullptr;
    if (!login) {
        std::puts("login screen not shown");
        return 1;
    }
    render::renderToCanvas(*window);
    auto loginShown = msSince(start);
    login->accountTF()->becomeFirstResponder();
    login->accountTF()->insertText("13800000000");
    login->passwdTF()->becomeFirstResponder();
    login->passwdTF()->insertText("secret");
    auto tapped = Clock::now();
    login->loginBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    loop.runUntil([&] { return std::dynamic_pointer_cast<QVHomeTabBarController>(window->rootViewController()) != nullptr; }, 30);
    render::renderToCanvas(*window);
    auto shellShown = msSince(start);
    auto loginToShell = msSince(tapped);
    loop.runUntil([] { return QVGlobalData::sharedObj()->isInitComplete(); }, 30);
    render::renderToCanvas(*window);
    auto accountLoaded = msSince(start);
    std::printf("%-52s %7.1f ms\n", "launch -> login screen drawn (in process)", loginShown);
    std::printf("%-52s %7.1f ms (login tap -> shell drawn %.1f ms)\n", "launch -> shell drawn after login (loopback API)", shellShown, loginToShell);
    std::printf("%-52s %7.1f ms\n", "launch -> account check done, shell redrawn", accountLoaded);
    std::printf("%-52s %7.1f MB\n", "this process's resident memory after login", residentMegabytes());

    window->setRootViewController(nullptr);
    std::filesystem::remove_all(home);
    std::filesystem::remove_all(loginHome);
    std::fflush(stdout);
    std::_Exit(0);
}
