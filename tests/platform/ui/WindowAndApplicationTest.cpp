/*
 * Tests responder, touch and application behaviour: one first responder per window, touch routing
 * and a page control, the order of application state notifications, and URL opening through
 * outside programs. Small helpers write shell scripts into the test's data folder to serve as the
 * URL opener and the scheme query program. The opener writes what it received to a file, and the
 * test polls that file because the opener runs as its own process. The application is shared
 * across tests, so TearDown resets it.
 */
#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace ui;

namespace {

// Can always become first responder, but lets go only when it was created with willResign. It
// records the tap count of each touch that begins and where each touch ends, in its own
// coordinates.
class TextView : public View {
public:
    static std::shared_ptr<TextView> create(bool willResign = true) { return make<TextView>({ 0, 0, 10, 10 }, willResign); }
    bool canBecomeFirstResponder() const override { return true; }
    bool canResignFirstResponder() const override { return m_willResign; }
    std::vector<std::string> touches;
    void touchesBegan(const TouchSet& t, const Event&) override { touches.push_back("began " + std::to_string(t.front()->tapCount())); }
    void touchesEnded(const TouchSet& t, const Event&) override
    {
        auto p = t.front()->locationInView(sharedView());
        touches.push_back("ended " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }

protected:
    explicit TextView(bool willResign) : m_willResign(willResign) { }
    friend class View;

private:
    bool m_willResign;
};

class WindowAndApplicationTest : public VirtualClockFixture {
protected:
    // The shared application lives on between tests, so its state and programs are reset before
    // the fixture's own teardown.
    void TearDown() override
    {
        Application::sharedApplication()->resetForTesting();
        VirtualClockFixture::TearDown();
    }
};

}

TEST_F(WindowAndApplicationTest, FirstResponderIsOnePerWindowAndEndEditingResignsIt)
{
    auto window = Window::create();
    auto form = View::create({ 0, 0, 100, 100 });
    auto a = TextView::create();
    auto stubborn = TextView::create(false);
    form->addSubview(a);
    form->addSubview(stubborn);

    // Only a view inside a window can become first responder.
    EXPECT_FALSE(a->becomeFirstResponder()); // not in a window yet
    window->addSubview(form);
    EXPECT_FALSE(form->becomeFirstResponder()); // plain views cannot
    EXPECT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(a->isFirstResponder());
    // Taking over from a view that gives way willingly makes that view stop being first responder,
    // since a window has just one.
    EXPECT_TRUE(stubborn->becomeFirstResponder());
    EXPECT_FALSE(a->isFirstResponder());

    // Without force, endEditing fails while the current responder refuses to resign. With force,
    // it clears the responder anyway.
    EXPECT_FALSE(form->endEditing(false));
    EXPECT_TRUE(stubborn->isFirstResponder());
    EXPECT_FALSE(a->becomeFirstResponder()); // the current one will not let go
    EXPECT_TRUE(form->endEditing(true));
    EXPECT_EQ(window->firstResponder(), nullptr);

    // A first responder taken out of the window stops being one.
    EXPECT_TRUE(a->becomeFirstResponder());
    form->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_FALSE(a->isFirstResponder());
}

TEST_F(WindowAndApplicationTest, TouchesGoToTheViewHitAndFollowIt)
{
    auto window = Window::create();
    window->makeKeyAndVisible();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(window->isHidden());
    auto target = TextView::create();
    target->setFrame({ 100, 200, 50, 50 });
    window->addSubview(target);

    // The touch begins inside target (100, 200, 50, 50) with a tap count of 2. The touch stays
    // with target even when it moves outside, and it ends at (120, 230), which is (20, 30) in
    // target's own coordinates.
    auto touch = window->touchDown({ 110, 215 }, 2);
    window->touchMove(touch, { 400, 400 });
    window->touchUp(touch, { 120, 230 });
    EXPECT_EQ(target->touches, (std::vector<std::string> { "began 2", "ended 20,30" }));
    // A tap that hits no subview lands on the window itself.
    EXPECT_EQ(window->tap({ 5, 5 }), window);

    // A page control steps towards the side tapped and reports it.
    auto dots = PageControl::create({ 0, 0, 100, 37 });
    dots->setNumberOfPages(3);
    int reported = -1;
    dots->setValueChangedHandler([&](int page) { reported = page; });
    window->addSubview(dots);
    // On a control 100 wide, a tap at x 90 lands on the right side and moves from page 0 to page
    // 1. Two taps on the left go back to 0, and the second one stays there.
    window->tap({ 90, 10 });
    EXPECT_EQ(dots->currentPage(), 1);
    EXPECT_EQ(reported, 1);
    window->tap({ 10, 10 });
    window->tap({ 10, 10 });
    EXPECT_EQ(dots->currentPage(), 0);
    dots->setNumberOfPages(1);
    dots->setHidesForSinglePage(true);
    // A page control with one page and hidesForSinglePage set is hidden, so the tap falls through
    // to the window.
    EXPECT_EQ(window->tap({ 50, 10 }), window);
}

TEST_F(WindowAndApplicationTest, StateChangesPostTheirNotificationsInOrder)
{
    auto app = Application::sharedApplication();
    std::vector<std::string> posted;
    auto& center = fnd::NotificationCenter::defaultCenter();
    // An empty name with the app as object receives every notification the app posts. Each entry
    // also records the state at the moment of posting, which shows whether it came before or after
    // the change.
    auto token = center.addObserverForName("", fnd::Value(app), [&](const fnd::Notification& n) {
        posted.push_back(n.name + (app->applicationState() == ApplicationState::Active ? "@active"
                                      : app->applicationState() == ApplicationState::Inactive ? "@inactive" : "@background"));
    });
    app->setApplicationState(ApplicationState::Background);
    // Setting the same state twice posts nothing. Going to Inactive posts only the resign
    // notification.
    app->setApplicationState(ApplicationState::Background);
    app->setApplicationState(ApplicationState::Active);
    app->setApplicationState(ApplicationState::Inactive);
    center.removeObserver(token);
    EXPECT_EQ(posted, (std::vector<std::string> {
                          "UIApplicationWillResignActiveNotification@active",
                          "UIApplicationDidEnterBackgroundNotification@background",
                          "UIApplicationWillEnterForegroundNotification@background",
                          "UIApplicationDidBecomeActiveNotification@active",
                          "UIApplicationWillResignActiveNotification@active",
                      }));
}

namespace {

namespace fs = std::filesystem;

// An executable shell script in the test's data folder.
fs::path script(const std::string& name, const std::string& body)
{
    // Creates the programs folder when needed. Each call overwrites any script of the same name
    // and makes it executable by its owner.
    fs::path dir = fs::path(std::getenv("CRATEMILL_HOME")) / "programs";
    fs::create_directories(dir);
    fs::path path = dir / name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// A stand-in opener: writes the count of its arguments and the first one to `out`, at once.
fs::path recordingOpener(const fs::path& out)
{
    // Writes to a temporary file and then renames it, so the output file appears only when it is
    // complete and a poll can never read half of it.
    return script("open.sh", "printf '%s|%s' \"$#\" \"$1\" > \"" + out.string() + ".tmp\"\nmv \"" + out.string() + ".tmp\" \"" + out.string() + "\"\n");
}

// What the opener wrote, once it has run (it runs as a process of its own).
std::string openerOutput(const fs::path& out)
{
    // Polls for up to 500 × 10 ms, about five seconds, and returns an empty string if nothing
    // appears.
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        if (!text.str().empty())
            return text.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

}

TEST_F(WindowAndApplicationTest, PhoneLinksGoToTheDesktopsHandlerOnlyWhenOneIsRegistered)
{
    auto app = Application::sharedApplication();
    struct Case {
        const char* what;
        std::string query; // the scheme query program's script, "" for a missing program
        bool registered;
    };
    const Case cases[] = {
        { "a handler", "[ \"$*\" = 'query default x-scheme-handler/tel' ] && echo org.example.Dialer.desktop\n", true },
        { "none", "exit 0\n", false },
        { "only blanks", "echo '  '\n", false },
        { "a failing query", "echo org.example.Dialer.desktop; exit 3\n", false },
        { "no query program", "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset drops any answer cached by the previous case.
        app->resetForTesting();
        fs::path out = fs::path(std::getenv("CRATEMILL_HOME")) / "args.txt";
        // The old output is removed so that the check for no output stays valid in each case.
        fs::remove(out);
        app->setURLOpenerProgram(recordingOpener(out).string());
        app->setSchemeQueryProgram(c.query.empty() ? "/nonexistent/xdg-mime" : script("query.sh", c.query).string());

        // The query runs in the background, so until it has answered, the result is false.
        EXPECT_FALSE(app->canOpenURL("tel:4008001234")) << "no before the desktop has answered";
        // First waits for the background query to finish, then drains the main loop so its answer
        // reaches the application.
        runUntil([] { return dispatch::BackgroundWork::pending() == 0; });
        dispatch::RunLoop::main().runUntilIdle();
        EXPECT_EQ(app->canOpenURL("tel:4008001234"), c.registered);
        EXPECT_EQ(app->canOpenURL("telprompt://10086"), c.registered);
        EXPECT_EQ(app->openURL("telprompt://10086"), c.registered);
        if (c.registered)
            EXPECT_EQ(openerOutput(out), "1|tel://10086") << "handed over as a tel: link";
        else
            EXPECT_FALSE(fs::exists(out)) << "nothing runs";
        // A URL with a line break is refused, even when a handler is registered.
        EXPECT_FALSE(app->openURL("tel:1\n2"));
        // The settings page has no desktop counterpart.
        EXPECT_FALSE(app->canOpenURL("app-settings:"));
        EXPECT_FALSE(app->openURL("app-settings:"));
    }
}

TEST_F(WindowAndApplicationTest, WebLinksGoToTheOpenerAsOneArgument)
{
    auto app = Application::sharedApplication();
    // An ftp URL and a URL with a trailing newline are refused before any program runs.
    EXPECT_FALSE(app->openURL("ftp://example.com/"));
    EXPECT_FALSE(app->openURL("https://example.com/\n"));

    // Shell syntax in the URL stays text.
    fs::path out = fs::path(std::getenv("CRATEMILL_HOME")) / "args.txt";
    app->setURLOpenerProgram(recordingOpener(out).string());
    // The URL holds shell syntax. If a shell ran it, a file would appear in the data folder. The
    // opener must get the URL as one unchanged argument.
    const std::string url = "https://example.com/a?b=1;touch${IFS}pwned&c=$(id)";
    EXPECT_TRUE(app->canOpenURL(url));
    ASSERT_TRUE(app->openURL(url));
    EXPECT_EQ(openerOutput(out), "1|" + url);
    EXPECT_FALSE(fs::exists(fs::path(std::getenv("CRATEMILL_HOME")) / "pwned"));

    // When the opener program does not exist, web URLs can be neither checked nor opened.
    app->setURLOpenerProgram((out.parent_path() / "missing-opener").string());
    EXPECT_FALSE(app->canOpenURL("http://example.com"));
    EXPECT_FALSE(app->openURL("http://example.com"));

    // A replaced handler sees every URL.
    std::vector<std::string> seen;
    // The replaced handler receives every URL, including tel links, and its return value becomes
    // the result of openURL.
    app->setOpenURLHandler([&](const std::string& u) { seen.push_back(u); return false; });
    EXPECT_FALSE(app->openURL("tel:1"));
    EXPECT_EQ(seen, std::vector<std::string> { "tel:1" });
}
