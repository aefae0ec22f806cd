/*
 * Drives the application delegate through launch and its system callbacks on top of AppFixture,
 * which supplies the loopback server, the shared global data and the window root. Each case
 * chooses a first or a later start, optionally stores credentials with signIn, then calls
 * launch(). It checks the resulting root controller, the router's root index, the push client's
 * call log, the analytics page views and the counters of the update schedule. Time moves only
 * through advance(), runUntil() and the main run loop, so every expectation waits on those rather
 * than on real time.
 */
#include "app/AppDelegate.h"
#include "core/DeploymentSettings.h"

#include "account/QVLoginController.h"
#include "cart/QVShopCarController.h"
#include "home/QVIntroController.h"
#include "hybrid/QVWebViewController.h"
#include "orders/QVOrderListContainer.h"
#include "platform/dispatch/BackgroundWork.h"
#include "platform/foundation/Bundle.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/CrashReporter.h"
#include "platform/kit/Popup.h"
#include "platform/kit/PushClient.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "shell/QVHomeTabBarController.h"
#include "shell/QVLaunchController.h"
#include "shell/QVManageViewModel.h"
#include "shell/ShellScenes.h"
#include "tests/app/AppFixture.h"
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "ui/UIViewController+Utils.h"
#include "ui/QVMainRouter.h"

#include <gtest/gtest.h>

#include <atomic>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// Adds to AppFixture a cart route, launch helpers and two counters that the injected update
// actions increase.
class AppDelegateTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Every launch may load the cart tab, so a cart answer with an empty agent list is always
        // routed; cases that need more replace other routes themselves.
        server->route("GET", "/api/v1/shopping_cart/list", Reply::json(R"({"data":{"code":200,"agents":[]}})"));
    }

    // A start of the process after an earlier one: the intro was shown then.
    void laterStart()
    {
        // Global data is rebuilt from what the earlier start stored, and the assertion makes sure
        // the intro flag is off, so the launch goes past the intro.
        QVGlobalData::resetForTesting();
        global = QVGlobalData::sharedObj();
        ASSERT_FALSE(global->isShowIntro());
    }

    void launch()
    {
        // A new delegate per call: a case that launches twice must drop the first delegate and
        // reset the router and push client before it calls this again.
        delegate = AppDelegate::create();
        // The first action counts clean-ups and the second counts update checks;
        // TheUpdateScheduleChecksAtLaunch... reads both counters.
        delegate->setUpdateActionsForTesting({ [this] { ++cleanUps; }, [this] { ++checks; } });
        ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
    }

    // Null when the root is not the tab shell, so callers assert on the result before they use the
    // stack.
    std::shared_ptr<ui::NavigationController> homeTab() const
    {
        auto shell = std::dynamic_pointer_cast<QVHomeTabBarController>(root());
        // Tab 0 is expected to hold a navigation controller; at() throws on a shell with no tabs.
        return shell ? std::dynamic_pointer_cast<ui::NavigationController>(shell->viewControllers().at(0)) : nullptr;
    }

    // Only "contentView" events count, in the order they were logged, so a case can compare the
    // exact sequence of screen names.
    std::vector<std::string> pageViews() const
    {
        std::vector<std::string> names;
        for (auto& event : kit::Analytics::sharedInstance().events())
            if (event["event"] == Value("contentView"))
                names.push_back(event["name"].stringValue());
        return names;
    }

    // Waits up to 60 for every queued background job to finish, so that counter checks do not race
    // the update actions.
    bool backgroundIdle() { return runUntil([] { return dispatch::BackgroundWork::pending() == 0; }, 60); }

    // Atomic, because the update actions are counted while background work is pending and the main
    // thread reads the counters.
    std::atomic<int> cleanUps { 0 };
    std::atomic<int> checks { 0 };
};

}

// Fresh global data has the intro flag set, so this is the first-start path: intro root, no router
// bootstrap, crash reporter and push client started.
TEST_F(AppDelegateTest, AFirstLaunchShowsTheIntroInAWhiteKeyWindowWithEverythingStarted)
{
    ASSERT_TRUE(global->isShowIntro());
    // A nonzero badge before launch shows that launching clears it to 0.
    ui::Application::sharedApplication()->setApplicationIconBadgeNumber(5);
    launch();
    auto window = delegate->window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->backgroundColor(), gfx::Color::white());
    auto intro = std::dynamic_pointer_cast<QVIntroController>(root());
    ASSERT_TRUE(intro);
    EXPECT_EQ(QVMainRouter::shareObject()->window(), window);
    EXPECT_EQ(QVMainRouter::shareObject()->currentRootIndex(), QVMainRouter::RootNone) << "no bootstrap while the intro shows";
    EXPECT_TRUE(kit::CrashReporter::sharedInstance().isStarted());
    EXPECT_EQ(ui::Application::sharedApplication()->applicationIconBadgeNumber(), 0);
    const auto& push = kit::PushClient::shared();
    EXPECT_TRUE(push.isStarted());
    // The first two push calls must be start with the app id and then setupWithOption, in that
    // order; later entries are not checked.
    ASSERT_GE(push.log().size(), 2u);
    EXPECT_EQ(push.log()[0], "start " + std::to_string(push.appId()));
    EXPECT_EQ(push.log()[1], "setupWithOption");
    EXPECT_EQ(push.appKey(), DeploymentSettings::pushAppKey());
    // Only the length of the deployment key is checked, so the key itself never appears in the
    // test.
    EXPECT_EQ(push.appKey().size(), 12u);
    EXPECT_GT(push.appId(), 0u);

    // The intro lies over the launch overlay, whose spinner is stopped.
    auto overlay = std::dynamic_pointer_cast<QVLaunchController>(intro->launchController());
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->animating());
    EXPECT_EQ(overlay->view()->superview(), intro->view());

    // Finishing the intro installs the router's first root: no password, the login screens.
    ASSERT_TRUE(intro->introView());
    // The intro's finish callback passes control to the router; with no password stored it
    // installs the login and register root.
    intro->introDidFinish(*intro->introView());
    EXPECT_EQ(QVMainRouter::shareObject()->currentRootIndex(), QVMainRouter::RootLoginRegister);
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root());
    ASSERT_TRUE(navigation);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVLoginController>(navigation->topViewController()));

    // The intro and its overlay go with the old root.
    std::weak_ptr<QVIntroController> weakIntro = intro;
    std::weak_ptr<QVLaunchController> weakOverlay = overlay;
    std::weak_ptr<ui::View> overlayView = overlay->view();
    // The test drops its own strong references and lets the run loop finish the root swap, so the
    // weak pointers show that nothing else keeps the intro, its overlay or the overlay's view
    // alive.
    intro.reset();
    overlay.reset();
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(weakIntro.expired());
    EXPECT_TRUE(weakOverlay.expired());
    EXPECT_TRUE(overlayView.expired());
}

// Two starts in one case: without credentials the login screen shows and push registration stays
// at its two setup calls; after signIn the stored user reaches the home shell and re-registers for
// pushes.
TEST_F(AppDelegateTest, ALaterStartShowsTheShellOnlyWhenAPasswordIsStored)
{
    laterStart();
    launch();
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root());
    ASSERT_TRUE(navigation);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVLoginController>(navigation->topViewController()));
    EXPECT_EQ(kit::PushClient::shared().log().size(), 2u) << "no user name: no push registration";
    root()->view();
    // Tears the first launch down by hand (window root, delegate, router, push log) so the second
    // launch starts from the same state as a new process.
    delegate->window()->setRootViewController(nullptr);
    delegate.reset();
    QVMainRouter::resetForTesting();
    kit::PushClient::shared().resetForTesting();

    // The stored credentials and the userInfo answer (init status 1, info complete) are what let
    // the second start route to RootHome.
    signIn("13800000000", "secret");
    server->route("GET", "/api/auth/userInfo", Reply::json(R"({"data":{"code":200,"user":{"storeId":7,"initStatus":1,"isInfoComplete":true}}})"));
    laterStart();
    launch();
    EXPECT_TRUE(std::dynamic_pointer_cast<QVHomeTabBarController>(root()));
    EXPECT_EQ(QVMainRouter::shareObject()->currentRootIndex(), QVMainRouter::RootHome);
    const auto& log = kit::PushClient::shared().log();
    EXPECT_NE(std::find(log.begin(), log.end(), "prepareForReRegistration"), log.end()) << "the stored user registers for pushes";
}

TEST_F(AppDelegateTest, PushPayloadsOpenTheirAppPathFirstAndOnlySecureWebPaths)
{
    // Makes shop.example the allowed web host for the whole case, which decides which webPath
    // values open inside the app.
    fnd::testing::ScopedEnvironment webHosts { "CRATEMILL_WEB_ALLOWED_HOSTS", "shop.example" };
    std::vector<std::string> browser;
    ui::Application::sharedApplication()->setOpenURLHandler([&](const std::string& url) {
        browser.push_back(url);
        return true;
    });
    signIn("13800000000", "secret");
    server->route("GET", "/api/auth/userInfo", Reply::json(R"({"data":{"code":200,"user":{"storeId":7,"initStatus":1,"isInfoComplete":true}}})"));
    laterStart();
    launch();
    ASSERT_TRUE(homeTab());
    struct Case {
        Value payload;
        std::string opens; // the class on top of the home tab afterwards, "" for nothing new
    };
    // Read the table as follows: a valid appPath wins over webPath; an unknown appPath opens
    // nothing even with a good webPath; an empty or non-string appPath falls back to webPath; only
    // https on the allowed host opens in the app; another https host goes to the browser; http, a
    // javascript scheme, a non-string webPath and a payload with only aps open nothing.
    const std::vector<Case> cases {
        { Value::dictionary({ { "appPath", "cratemill://orders/finish" }, { "webPath", "https://shop.example/a" } }), "QVOrderListContainer" },
        { Value::dictionary({ { "appPath", "cratemill://nothing" }, { "webPath", "https://shop.example/a" } }), "" },
        { Value::dictionary({ { "appPath", "" }, { "webPath", "https://shop.example/a" } }), "QVWebViewController" },
        { Value::dictionary({ { "appPath", 12 }, { "webPath", "https://shop.example/b" } }), "QVWebViewController" },
        { Value::dictionary({ { "webPath", "http://shop.example/a" } }), "" },
        { Value::dictionary({ { "webPath", "https://elsewhere.example/a" } }), "" }, // in the browser
        { Value::dictionary({ { "webPath", "javascript:alert(1)" } }), "" },
        { Value::dictionary({ { "webPath", Value::array({ "https://shop.example/a" }) } }), "" },
        { Value::dictionary({ { "aps", Value::dictionary({ { "alert", "新消息" } }) } }), "" },
    };
    // Each payload is measured against the stack and push log sizes taken just before it, so one
    // case's leftovers do not change how the next is judged.
    for (const auto& c : cases) {
        auto before = homeTab()->viewControllers().size();
        auto handled = kit::PushClient::shared().log().size();
        delegate->didReceiveRemoteNotification(c.payload);
        // Waits out one transition plus 0.05 so that a push started by the payload has finished
        // before the stack is read.
        advance(ui::ViewController::TransitionDuration + 0.05);
        const auto& log = kit::PushClient::shared().log();
        // Every payload, opened or not, is passed to the push client exactly once.
        ASSERT_EQ(log.size(), handled + 1) << c.payload.dump();
        EXPECT_EQ(log.back(), "handleRemoteNotification");
        auto stack = homeTab()->viewControllers();
        if (c.opens.empty()) {
            // "Less or equal" rather than "equal", because a payload that opens nothing must not
            // grow the stack but need not keep it the same.
            EXPECT_LE(stack.size(), before) << c.payload.dump();
            continue;
        }
        ASSERT_GE(stack.size(), 2u) << c.payload.dump();
        EXPECT_EQ(stack.back()->className(), c.opens) << c.payload.dump();
        if (auto web = std::dynamic_pointer_cast<QVWebViewController>(stack.back())) {
            EXPECT_EQ(web->webUrl(), c.payload["webPath"].stringValue());
        }
    }
    // Of all the cases, only the https address on the disallowed host reaches the system browser.
    EXPECT_EQ(browser, std::vector<std::string> { "https://elsewhere.example/a" });
}

TEST_F(AppDelegateTest, DeviceTokensAndLocalNotificationsGoToThePushClient)
{
    laterStart();
    launch();
    kit::PushClient::shared().resetForTesting();
    // Token bytes reach the client as lower-case hex, two digits per byte: { 0xab, 0x01 } becomes
    // "ab01".
    delegate->didRegisterForRemoteNotificationsWithDeviceToken({ 0xab, 0x01 });
    EXPECT_EQ(kit::PushClient::shared().log(), std::vector<std::string> { "registerDeviceToken ab01" });
    global->setUserName("13800000000");
    // Once a user name is set, a new token first binds the account and then registers, which is
    // why "setAccount" comes before "registerDeviceToken 02".
    delegate->didRegisterForRemoteNotificationsWithDeviceToken({ 0x02 });
    EXPECT_EQ(kit::PushClient::shared().log(),
        (std::vector<std::string> { "registerDeviceToken ab01", "setAccount 13800000000", "registerDeviceToken 02" }));
    delegate->didReceiveLocalNotification(Value::dictionary({ { "clockID", "myid" } }));
    EXPECT_EQ(kit::PushClient::shared().log().back(), "deleteLocalNotification");
    bool completed = false;
    // The completion handler must run even for an action the case gives no data.
    delegate->handleActionWithIdentifier("ACCEPT_IDENTIFIER", Value(), [&] { completed = true; });
    EXPECT_TRUE(completed);
    ui::Application::sharedApplication()->setApplicationIconBadgeNumber(3);
    // Resigning active clears the badge as well as launching does.
    delegate->applicationWillResignActive();
    EXPECT_EQ(ui::Application::sharedApplication()->applicationIconBadgeNumber(), 0);
}

TEST_F(AppDelegateTest, TitledScreensLogAPageViewOnEveryAppearanceAndOthersNone)
{
    signIn("13800000000", "secret");
    server->route("GET", "/api/auth/userInfo", Reply::json(R"({"data":{"code":200,"user":{"storeId":7,"initStatus":1,"isInfoComplete":true}}})"));
    laterStart();
    launch();
    EXPECT_TRUE(pageViews().empty()) << "the home page and the containers have no title";
    auto shell = std::dynamic_pointer_cast<QVHomeTabBarController>(root());
    ASSERT_TRUE(shell);

    // Tab 2 is the cart, whose screen has a title, so each time it appears one page view with that
    // title is logged.
    shell->setSelectedIndex(2);
    EXPECT_EQ(pageViews(), std::vector<std::string> { "购物车" });
    shell->setSelectedIndex(0);
    shell->setSelectedIndex(2);
    EXPECT_EQ(pageViews(), (std::vector<std::string> { "购物车", "购物车" })) << "again after it was hidden";

    // A pushed titled screen logs, and its cover logs again when it comes back.
    auto cart = std::dynamic_pointer_cast<ui::NavigationController>(shell->viewControllers()[2]);
    // Pushed without animation, so its appearance and the page view happen before the next line.
    cart->pushViewController(QVMainRouter::initVCWithIdentifier("QVBalanceController", "UserCenter"), false);
    EXPECT_EQ(pageViews().back(), "我的余额");
    cart->popViewController(false);
    // The pop makes the cart appear again, adding a fourth entry after the balance screen's.
    EXPECT_EQ(pageViews(), (std::vector<std::string> { "购物车", "购物车", "我的余额", "购物车" }));
    // Page views carry only a name: type and id stay null and attributes an empty dictionary.
    for (auto& event : kit::Analytics::sharedInstance().events()) {
        if (event["event"] == Value("contentView")) {
            EXPECT_TRUE(event["type"].isNull());
            EXPECT_TRUE(event["id"].isNull());
            EXPECT_EQ(event["attributes"], Value::dictionary());
        }
    }
}

TEST_F(AppDelegateTest, TheUpdateScheduleChecksAtLaunchAndThenOnlyOnTicksWhileActive)
{
    laterStart();
    // Starting inactive shows that the launch-time clean-up and check run whatever the application
    // state.
    ui::Application::sharedApplication()->setApplicationState(ui::ApplicationState::Inactive);
    launch();
    // After launch one clean-up has run; the clean-up never runs again in this case.
    ASSERT_TRUE(backgroundIdle());
    EXPECT_EQ(cleanUps, 1);
    // Ticks that come while the application is inactive or in the background start nothing: only
    // the launch-time check ran.
    advance(300);
    ASSERT_TRUE(backgroundIdle());
    // A tick while in the background also starts nothing, so the check count stays at the launch
    // one.
    ui::Application::sharedApplication()->setApplicationState(ui::ApplicationState::Background);
    advance(600);
    ASSERT_TRUE(backgroundIdle());
    EXPECT_EQ(checks, 1);

    // Active again: the next tick checks.
    ui::Application::sharedApplication()->setApplicationState(ui::ApplicationState::Active);
    advance(300);
    EXPECT_TRUE(runUntil([&] { return checks >= 2; }, 60));
    EXPECT_EQ(cleanUps, 1);
}

// The application from launch to the four-tab shell: the login screen, a login against the
// loopback store API, the account check and the fading overlay.
TEST_F(AppDelegateTest, EndToEndTheApplicationLogsInAndArrivesAtTheShell)
{
    // The token answer sets the SESSION cookie, and the later userInfo request must carry it,
    // which shows that the session manager keeps cookies between calls.
    server->route("POST", "/api/auth/token", Reply::json(R"({"data":{"code":200,"user":{"storeId":4242}}})").setCookie("SESSION", "s-9"));
    server->route("GET", "/api/auth/userInfo",
        Reply::json(R"({"data":{"code":200,"user":{"storeId":4242,"initStatus":1,"isInfoComplete":true,"mobile":"13800000000"}}})"));
    laterStart();
    launch();
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root());
    ASSERT_TRUE(navigation);
    auto login = std::dynamic_pointer_cast<QVLoginController>(navigation->topViewController());
    ASSERT_TRUE(login);

    auto window = delegate->window();
    // Taps at the centre of a view converted to window coordinates, so the window's hit testing
    // decides what receives the tap.
    auto tapCentre = [&](const std::shared_ptr<ui::View>& view) {
        auto centre = view->convertPointToView({ view->bounds().width() / 2, view->bounds().height() / 2 }, nullptr);
        window->tap(centre);
    };
    tapCentre(login->accountTF());
    login->accountTF()->insertText("13800000000");
    tapCentre(login->passwdTF());
    login->passwdTF()->insertText("secret");
    tapCentre(login->loginBtn());

    // Logging in is asynchronous over the loopback server, so the case polls up to 60 for the
    // shell and then for init completion.
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<QVHomeTabBarController>(root()) != nullptr; }, 60));
    auto shell = std::dynamic_pointer_cast<QVHomeTabBarController>(root());
    ASSERT_TRUE(runUntil([&] { return global->isInitComplete(); }, 60));
    // Drains pending work and then advances 1.05 so that the launch overlay's fade can finish
    // before its removal is checked.
    drain();
    advance(1.05);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(shell->launchController()) << "the overlay faded";
    EXPECT_EQ(shell->selectedIndex(), 0);
    EXPECT_EQ(QVManageViewModel::shareObject()->user()->storeId(), 4242);
    EXPECT_EQ(global->userId(), 4242);
    // One userInfo request only: the account check runs once per login.
    EXPECT_EQ(server->requestsTo("/api/auth/userInfo").size(), 1u);
    EXPECT_EQ(server->requestsTo("/api/auth/userInfo")[0].cookies.at("SESSION"), "s-9");
    // A new global data object reads the password back from storage, which shows that the login
    // stored it.
    EXPECT_EQ(QVGlobalData::create()->password(), "secret") << "kept for the next start";
}
