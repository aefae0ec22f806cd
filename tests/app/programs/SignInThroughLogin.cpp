// Stands in for the application program under tools/run: the real application delegate in an
// SDL window (the offscreen driver in tests), signed in through its login screen with the demo
// account, as a person would type it. Prints "signed in as <mobile>, store <id>", then the
// activity cards of the home page as "activity <title>: <time left>", and ends, or with --stay
// keeps running until it is stopped. With --screenshots <folder> it also draws the home page, the
// categories, the goods of an activity and the cart into PNG files there. --clock @SECONDS starts
// its dates at that moment (the clock then runs on), as the demo store's --clock does.

#include "app/AppDelegate.h"
#include "account/QVLoginController.h"
#include "home/QVHomePageActivityCell.h"
#include "catalogue/QVExtendSearchController.h"
#include "catalogue/QVSearchViewModel.h"
#include "cart/QVShopCarViewModel.h"
#include "core/QVGlobalData.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Renderer.h"
#include "platform/render/WindowHost.h"
#include "platform/ui/NavigationController.h"
#include "shell/QVHomeTabBarController.h"
#include "shell/QVManageViewModel.h"
#include "shell/ShellScenes.h"
#include "ui/QVMainRouter.h"
#include "ui/UIViewController+Utils.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* Mobile = "13800000000";
constexpr const char* Password = "demo1234";
constexpr double Patience = 90; // seconds until the program gives up

void tapCentre(ui::Window& window, const std::shared_ptr<ui::View>& view)
{
    auto centre = view->convertPointToView({ view->bounds().width() / 2, view->bounds().height() / 2 }, nullptr);
    window.tap(centre);
}

// The real clock, with dates from a given moment on.
class ClockFrom final : public dispatch::Clock {
public:
    explicit ClockFrom(dispatch::TimeInterval moment)
        : m_moment(moment)
        , m_started(m_real.now())
    {
    }
    dispatch::TimeInterval now() const override { return m_real.now(); }
    dispatch::TimeInterval wallTime() const override { return m_moment + (m_real.now() - m_started); }

private:
    dispatch::RealClock m_real;
    dispatch::TimeInterval m_moment;
    dispatch::TimeInterval m_started;
};

void collectActivityCards(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<QVHomePageActivityCell>>& cards)
{
    if (auto card = std::dynamic_pointer_cast<QVHomePageActivityCell>(view))
        cards.push_back(card);
    for (auto& subview : view->subviews())
        collectActivityCards(subview, cards);
}

}

int main(int argc, char** argv)
{
    bool stay = false;
    std::string screenshots;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--stay")
            stay = true;
        else if (argument == "--screenshots" && i + 1 < argc)
            screenshots = argv[++i];
        else if (argument == "--clock" && i + 1 < argc && argv[i + 1][0] == '@') {
            std::string_view digits(argv[++i] + 1);
            long long seconds = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
            if (error != std::errc() || end != digits.data() + digits.size()) {
                std::printf("not a moment: %s\n", argv[i]);
                return 2;
            }
            dispatch::Clock::setCurrent(std::make_shared<ClockFrom>(dispatch::TimeInterval(seconds)));
        }
    }
    std::printf("program pid %d\n", int(getpid()));
    std::fflush(stdout);

    auto& loop = dispatch::RunLoop::main();
    // A later start: the intro was seen.
    fnd::UserDefaults::standardUserDefaults().setObject(fnd::Value(1), "QVIntroVer");
    registerApplicationScenes();
    auto delegate = AppDelegate::create();
    delegate->didFinishLaunchingWithOptions();
    auto window = delegate->window();
    auto host = render::WindowHost::create(window);
    if (!host) {
        std::printf("no window: %s\n", render::WindowHost::lastError().c_str());
        return 1;
    }

    // The steps, each taken once its condition holds; a step returns true when it is done.
    std::vector<std::function<bool()>> steps;
    auto root = [&] { return window->rootViewController(); };
    auto shell = [&] { return std::dynamic_pointer_cast<QVHomeTabBarController>(root()); };
    steps.push_back([&] {
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root());
        auto login = navigation ? std::dynamic_pointer_cast<QVLoginController>(navigation->topViewController()) : nullptr;
        if (!login || !login->isViewLoaded() || !host->framesDrawn())
            return false;
        tapCentre(*window, login->accountTF());
        login->accountTF()->insertText(Mobile);
        tapCentre(*window, login->passwdTF());
        login->passwdTF()->insertText(Password);
        tapCentre(*window, login->loginBtn());
        return true;
    });
    steps.push_back([&] {
        if (!shell() || !QVGlobalData::sharedObj()->isInitComplete())
            return false;
        std::printf("signed in as %s, store %lld\n", Mobile, static_cast<long long>(QVGlobalData::sharedObj()->userId().value_or(0)));
        std::fflush(stdout);
        return true;
    });
    steps.push_back([&] {
        std::vector<std::shared_ptr<QVHomePageActivityCell>> cards;
        collectActivityCards(window, cards);
        bool shown = false;
        for (auto& card : cards)
            shown = shown || (!card->isHidden() && card->titleLab() && !card->titleLab()->text().empty() && card->timeLab() && !card->timeLab()->text().empty());
        if (!shown)
            return false;
        for (auto& card : cards) {
            if (card->isHidden() || !card->titleLab() || card->titleLab()->text().empty())
                continue;
            std::printf("activity %s: %s\n", card->titleLab()->text().c_str(), card->timeLab() ? card->timeLab()->text().c_str() : "");
        }
        std::fflush(stdout);
        return true;
    });
    if (!screenshots.empty()) {
        // Each picture once the screen had a few seconds to load its data and pictures.
        auto shoot = [&](std::string name, std::function<void()> open) {
            auto started = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
            steps.push_back([&, name, open, started] {
                if (!*started) {
                    open();
                    *started = std::chrono::steady_clock::now();
                    return false;
                }
                if (std::chrono::steady_clock::now() - **started < std::chrono::seconds(4))
                    return false;
                render::renderToPNG(*window, screenshots + "/" + name + ".png");
                std::printf("drew %s\n", name.c_str());
                std::fflush(stdout);
                return true;
            });
        };
        shoot("home", [] { });
        shoot("categories", [&] { shell()->setSelectedIndex(1); });
        shoot("activity-goods", [&] {
            shell()->setSelectedIndex(0);
            QVMainRouter::shareObject()->fromHomeToPath("cratemill://activity/101");
        });
        shoot("cart", [&] { shell()->setSelectedIndex(2); });
        shoot("me", [&] { shell()->setSelectedIndex(3); });
    }

    std::size_t next = 0;
    int status = 1;
    auto began = std::chrono::steady_clock::now();
    dispatch::TimerId ticks = loop.scheduleRepeating(0.05, [&] {
        while (next < steps.size() && steps[next]())
            ++next;
        if (next == steps.size() && !stay) {
            status = 0;
            loop.cancel(ticks);
            loop.quit();
            return;
        }
        if (next < steps.size() && std::chrono::steady_clock::now() - began > std::chrono::duration<double>(Patience)) {
            std::printf("gave up at step %zu\n", next);
            std::fflush(stdout);
            loop.cancel(ticks);
            loop.quit();
        }
    });
    host->run();
    host->stop();
    return status;
}
