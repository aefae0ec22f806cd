#pragma once

#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/render/Renderer.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/kit/Popup.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/ui/Screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Screens on damaged store replies (tests/support/HostileReplies.h): what a window tells the user
// while a screen takes them, and one screen's walk through a row of the damage table.

// The texts a window shows about what is going on: progress HUDs and toasts, the banner,
// presented alerts. look() records what shows now; call it while the clock runs, since toasts
// and banners go away by themselves.
class NoticeWatch {
public:
    explicit NoticeWatch(std::shared_ptr<ui::Window> window)
        : m_window(std::move(window))
    {
    }

    void look()
    {
        lookIn(m_window);
        if (auto banner = kit::BannerMessage::currentBanner()) {
            note(banner->title());
            note(banner->subtitle().value_or(""));
        }
        for (auto vc = m_window->rootViewController(); vc; vc = vc->presentedViewController()) {
            if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(vc)) {
                note(alert->title());
                note(alert->message());
                if (alert->title().empty() && alert->message().empty())
                    note("(an alert without texts)");
            }
        }
    }

    const std::vector<std::string>& notices() const { return m_notices; }
    void clear() { m_notices.clear(); }

    // A progress HUD still spinning in the window.
    bool spinnerShown() const { return spinnerIn(m_window); }

    // The notices, each cut to a readable length, for failure messages.
    std::string summary() const
    {
        std::string out;
        for (auto& n : m_notices)
            out += (out.empty() ? "" : " | ") + (n.size() > 60 ? n.substr(0, 60) + "…(" + std::to_string(n.size()) + " bytes)" : n);
        return out.empty() ? "(nothing)" : out;
    }

private:
    static bool shown(const ui::View& v) { return !v.isHidden() && v.alpha() > 0.01; }

    void note(const std::string& text)
    {
        if (!text.empty() && std::find(m_notices.begin(), m_notices.end(), text) == m_notices.end())
            m_notices.push_back(text);
    }

    void lookIn(const std::shared_ptr<ui::View>& view)
    {
        if (!view || !shown(*view))
            return;
        if (auto hud = std::dynamic_pointer_cast<kit::ProgressHUD>(view)) {
            note(hud->labelText());
            note(hud->detailsLabelText());
        }
        for (auto& sub : view->subviews())
            lookIn(sub);
    }

    static bool spinnerIn(const std::shared_ptr<ui::View>& view)
    {
        if (!view || !shown(*view))
            return false;
        if (auto hud = std::dynamic_pointer_cast<kit::ProgressHUD>(view); hud && hud->mode() == kit::ProgressHUD::Mode::Indeterminate)
            return true;
        for (auto& sub : view->subviews())
            if (spinnerIn(sub))
                return true;
        return false;
    }

    std::shared_ptr<ui::Window> m_window;
    std::vector<std::string> m_notices;
};

// The texts of the labels that show in a view, in tree order, each cut to 40 bytes: what a
// screen shows, in short.
inline void collectVisibleTexts(const std::shared_ptr<ui::View>& view, std::string& out)
{
    if (!view || view->isHidden() || view->alpha() <= 0.01)
        return;
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && !label->text().empty())
        out += label->text().substr(0, 40) + "|";
    for (auto& sub : view->subviews())
        collectVisibleTexts(sub, out);
}

inline std::string visibleTexts(const std::shared_ptr<ui::View>& view)
{
    std::string out;
    collectVisibleTexts(view, out);
    return out;
}

// One screen of a feature and the replies it loads on opening.
struct HostileScreen {
    std::string name;
    hostile::ScreenReplies replies;
    // Makes the screen and shows it (its loads may still run).
    std::function<std::shared_ptr<ui::ViewController>()> open;
    // Optional: what the user does once the screen is there (taps a button whose reply is damaged).
    std::function<void(const std::shared_ptr<ui::ViewController>&)> act;
    // Optional: what the screen shows, in short: texts each ending in "|", as visibleTexts() gives
    // them; everything shown before a refused refresh must still show after it.
    std::function<std::string(const std::shared_ptr<ui::ViewController>&)> shown;
    // Optional: loads the shown screen again (pull to refresh, appearing again, a reload button).
    std::function<void(const std::shared_ptr<ui::ViewController>&)> refresh;
    // Optional: what the screen shows for a failure besides notices (a reload placeholder, say).
    std::function<bool(const std::shared_ptr<ui::ViewController>&)> failureShown;
    // Optional: more checks after a damaged load; returns what is wrong, or "".
    std::function<std::string(const std::shared_ptr<ui::ViewController>&, const hostile::Variant&)> check;
    // The screen may leave the window on a damaged reply (a form that closes after its action).
    bool mayClose { false };
    // The screen's design shows nothing for a failed load and keeps what it showed.
    bool failsSilently { false };
    // The screen's design empties it for a failed load and shows the failure instead.
    bool failureEmpties { false };
    // A script reads the replies with its own JSON reader, which takes what ours refuses (deeper
    // nesting, numbers beyond double): such a reply is no failure there.
    bool scriptReadsReplies { false };
};

// Walks a screen through every variant of a damage row. The fixture provides the server, the
// window, a way to let loads and animations end while looking at the window, and a way to take
// the screen away again.
class HostileScreenWalk {
public:
    struct Host {
        LoopbackServer* server;
        std::shared_ptr<ui::Window> window;
        // Lets requests, posted work and animations end; calls look() between steps.
        std::function<void(const std::function<void()>& look)> settle;
        // Takes the screen off the window and lets what it started end.
        std::function<void()> close;
    };

    static void run(const Host& host, const HostileScreen& screen, const hostile::Damage& damage)
    {
        auto variants = damage.variants(screen.replies.bodies());
        ASSERT_FALSE(variants.empty());
        for (auto& variant : variants) {
            SCOPED_TRACE(screen.name + ", " + damage.name + ": " + variant.what);
            first(host, screen, variant);
            if (screen.refresh && screen.shown)
                again(host, screen, variant);
            host.close();
        }
    }

private:
    // A file name for the variant's picture (written only when CRATEMILL_SCREENSHOT_DIR is set).
    static std::string shotName(const std::string& what)
    {
        std::string name;
        for (unsigned char c : what)
            name += std::isalnum(c) ? char(c) : '_';
        return name;
    }

    static void first(const Host& host, const HostileScreen& screen, const hostile::Variant& variant)
    {
        NoticeWatch watch(host.window);
        bool refused = screen.replies.serve(*host.server, variant) && !screen.scriptReadsReplies;
        auto vc = screen.open();
        ASSERT_TRUE(vc);
        host.settle([&] { watch.look(); });
        if (screen.act) {
            screen.act(vc);
            host.settle([&] { watch.look(); });
        }
        if (!screen.mayClose) {
            EXPECT_TRUE(vc->isViewLoaded() && vc->view()->window()) << "the screen is still there";
        }
        EXPECT_FALSE(watch.spinnerShown()) << "no spinner is left turning; notices: " << watch.summary();
        EXPECT_TRUE(renderScreenshot(*host.window, "hostile-" + screen.name + "-" + shotName(variant.what))) << "the window draws";
        if (refused && !screen.failsSilently) {
            EXPECT_TRUE(!watch.notices().empty() || (screen.failureShown && screen.failureShown(vc)))
                << "a reply that cannot be read is told as a failure";
        }
        if (screen.check) {
            auto wrong = screen.check(vc, variant);
            EXPECT_EQ(wrong, "") << "notices: " << watch.summary();
        }
    }

    // The screen shown on good replies, then loaded again on damaged ones: a refused reply
    // leaves what was shown.
    static void again(const Host& host, const HostileScreen& screen, const hostile::Variant& variant)
    {
        host.close();
        NoticeWatch watch(host.window);
        screen.replies.serve(*host.server);
        auto vc = screen.open();
        ASSERT_TRUE(vc);
        host.settle([&] { watch.look(); });
        auto before = screen.shown(vc);
        bool refused = screen.replies.serve(*host.server, variant) && !screen.scriptReadsReplies;
        watch.clear();
        screen.refresh(vc);
        host.settle([&] { watch.look(); });
        EXPECT_FALSE(watch.spinnerShown()) << "after the refresh; notices: " << watch.summary();
        EXPECT_TRUE(render::renderToImage(*host.window));
        if (refused && !screen.failureEmpties) {
            // What was shown stays (a failure view may come over it).
            auto after = screen.shown(vc);
            for (std::size_t start = 0, end; (end = before.find('|', start)) != std::string::npos; start = end + 1) {
                EXPECT_NE(after.find(before.substr(start, end - start + 1)), std::string::npos)
                    << "a refused refresh keeps \"" << before.substr(start, end - start) << "\"; now: " << after;
            }
        }
        if (refused && !screen.failsSilently) {
            EXPECT_TRUE(!watch.notices().empty() || (screen.failureShown && screen.failureShown(vc))) << "a refused refresh says so";
        }
    }
};

// The store API fixture with a window of the application's size, for folders whose own fixtures
// live inside their test files.
class WindowedApiFixture : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        window = ui::Window::create({ 0, 0, 375, 667 });
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        window->setRootViewController(nullptr);
        window.reset();
        ApiFixture::TearDown();
    }

    std::shared_ptr<ui::Window> window;
};

// What a feature's table test of damaged replies needs around a fixture of its folder (one that
// derives from ApiFixture and has a `window`): settling while watching, closing the screen again,
// showing a screen in a navigation controller, and the walk's host.
template<class Base>
class HostileScreenFixture : public Base, public ::testing::WithParamInterface<std::tuple<std::string, std::string>> {
protected:
    void TearDown() override
    {
        close();
        Base::TearDown();
    }

    // Lets loads, toasts, banners and transitions end, looking at the window between steps (with
    // the last look given, also while a screen's own steps settle).
    void settleWatching(const std::function<void()>& look = {})
    {
        if (look)
            m_watching = look;
        for (int i = 0; i < 24; ++i) {
            this->drain();
            this->advance(0.25);
            dispatch::RunLoop::main().runUntilIdle();
            this->window->layoutIfNeeded();
            if (m_watching)
                m_watching();
        }
    }

    // Takes the screen off the window and lets what it started end.
    virtual void close()
    {
        kit::Popup::dismissAllPopups(false);
        kit::BannerMessage::dismissAllNotifications();
        kit::ProgressHUD::hideAllHUDsForView(this->window, false);
        ui::Keyboard::shared().resetForTesting();
        if (auto root = this->window->rootViewController(); root && root->presentedViewController())
            root->dismissViewController(false);
        this->window->setRootViewController(nullptr);
        navigation.reset();
        m_watching = {};
        this->drain();
        this->advance(1);
        dispatch::RunLoop::main().runUntilIdle();
    }

    std::shared_ptr<ui::ViewController> showInNavigation(const std::shared_ptr<ui::ViewController>& screen)
    {
        navigation = ui::NavigationController::create(screen);
        navigation->navigationBar()->setTranslucent(false);
        this->window->setRootViewController(navigation);
        this->window->layoutIfNeeded();
        return screen;
    }

    // Pushed above a plain root screen, as a screen opened from another one.
    std::shared_ptr<ui::ViewController> pushInNavigation(const std::shared_ptr<ui::ViewController>& screen)
    {
        showInNavigation(ui::ViewController::create());
        navigation->pushViewController(screen, false);
        this->window->layoutIfNeeded();
        return screen;
    }

    // The shown screen appears again: something is pushed over it and taken off.
    void appearAgain()
    {
        navigation->pushViewController(ui::ViewController::create(), false);
        dispatch::RunLoop::main().runUntilIdle();
        navigation->popViewController(false);
        dispatch::RunLoop::main().runUntilIdle();
    }

    // Walks the screen named by the test's parameter through the damage row it names.
    void walk(const HostileScreen& screen)
    {
        ASSERT_TRUE(screen.open) << "no screen " << std::get<0>(this->GetParam());
        HostileScreenWalk::Host host { this->server.get(), this->window,
            [this](const std::function<void()>& look) { settleWatching(look); }, [this] { close(); } };
        HostileScreenWalk::run(host, screen, hostile::damageNamed(std::get<1>(this->GetParam())));
    }

    std::shared_ptr<ui::NavigationController> navigation;

private:
    std::function<void()> m_watching;
};

// Every screen name with every row of the damage table, and the test names they make.
inline auto hostileCases(std::vector<std::string> screens)
{
    return ::testing::Combine(::testing::ValuesIn(std::move(screens)), ::testing::ValuesIn(hostile::damageNames()));
}

inline std::string hostileCaseName(const ::testing::TestParamInfo<std::tuple<std::string, std::string>>& info)
{
    return std::get<0>(info.param) + "_" + std::get<1>(info.param);
}
