/*
 * Drives the tab-bar shell against the fixture's loopback server: each case routes the user-info
 * endpoint with a canned reply, starts the shell through the router, then waits for fetches and
 * advances the test clock to watch the launch overlay, alerts, presented screens and popups. SetUp
 * resets the shared application, registry and router before building a window and signing in.
 * TearDown closes whatever is still presented before releasing the shell, window and router, then
 * resets the same singletons, so no state crosses from one case to the next. Version checks are
 * stubbed and counted to mark when the post-launch step runs.
 */
#include "shell/QVHomeTabBarController.h"

#include "account/QVSelfController.h"
#include "account/QVShopInfoController.h"
#include "cart/QVShopCarViewModel.h"
#include "orders/QVCouponPopupView.h"
#include "platform/kit/Popup.h"
#include "platform/render/Renderer.h"
#include "platform/rx/Errors.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "shell/QVManageViewModel.h"
#include "shell/ShellScenes.h"
#include "tests/net/ApiFixture.h"
#include "ui/QVMainRouter.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UITabBar+RedBadge.h"
#include "ui/UIViewController+Utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// The two endpoints whose requests the cases count with requestsTo.
const char* const UserInfoPath = "/api/auth/userInfo";
const char* const TokenPath = "/api/auth/token";
// User replies that differ only in initStatus and isInfoComplete; the cases show that initStatus 0
// leads to the binding notice, and a missing or false isInfoComplete leads to the store-details
// screen.
const char* const CompleteUser = R"({"data":{"code":200,"user":{"storeId":4242,"initStatus":1,"isInfoComplete":true}}})";
const char* const UnboundUser = R"({"data":{"code":200,"user":{"storeId":4242,"initStatus":0,"isInfoComplete":true}}})";
const char* const IncompleteUser = R"({"data":{"code":200,"user":{"storeId":4242,"initStatus":1}}})";
const char* const IncompleteUnboundUser = R"({"data":{"code":200,"user":{"storeId":4242,"initStatus":0,"isInfoComplete":false}}})";
// Token reply, installed in SetUp, so that every login or re-login the cases count is accepted.
const char* const Accepted = R"({"data":{"code":200,"user":{"storeId":4242}}})";

// Each name is removed from the storyboard registry in TearDown, so no case sees another case's
// storyboards.
const std::vector<std::string> Storyboards { "Home", "LoginRegister", "Category", "ShopCar", "UserCenter", "Setting", "Common",
    "PromoteSales", "Search", "Product", "LaunchLoading" };

class QVHomeTabBarControllerTest : public ApiFixture {
protected:
    void SetUp() override
    {
        // server, global and signIn belong to the fixture, so its SetUp has to run before anything
        // here uses them.
        ApiFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        // URLs are recorded instead of opened, and the handler reports success; the binding case
        // reads `opened`.
        ui::Application::sharedApplication()->setOpenURLHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        // The singletons are reset before the scenes are registered and before shareObject is
        // called, so the router used below is this case's own.
        QVManageViewModel::resetForTesting();
        QVMainRouter::resetForTesting();
        registerApplicationScenes();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        router = QVMainRouter::shareObject();
        router->setWindow(window);
        // The stubbed check counts its calls and answers false through a signal with one value, so
        // updateChecks tells exactly how often the post-launch step asked for an update check.
        global->setVersionCheck([this] {
            ++updateChecks;
            return rx::Signal<bool>::just(false);
        });
        // Stores credentials; the no-credentials case clears them again before starting the shell.
        signIn("13800000000", "secret");
        // Every token request gets the accepted reply with a session cookie, so the re-logins in
        // the 401 cases succeed.
        server->route("POST", TokenPath, Reply::json(Accepted).setCookie("SESSION", "s-2"));
    }

    void TearDown() override
    {
        // Popups are dismissed without animation before any presented controller is closed.
        kit::Popup::dismissAllPopups(false);
        // Alerts and screens still presented when a case ends are closed, so that nothing they
        // hold outlives the case.
        if (auto shownRoot = window ? window->rootViewController() : nullptr) {
            // Each pass dismisses the topmost presented controller through its presenter; the loop
            // stops as soon as the top has no presenter, and eight passes cap a deep chain.
            for (int i = 0; i < 8; ++i) {
                auto top = ::topViewController(shownRoot);
                auto presenting = top ? top->presentingViewController() : nullptr;
                if (!presenting)
                    break;
                presenting->dismissViewController(false);
            }
            // Lets the dismissals finish before the shell is released.
            dispatch::RunLoop::main().runUntilIdle();
        }
        // The shell is dropped and the root cleared and drained before the window and router go,
        // so work the shell queued still finds them.
        shell.reset();
        window->setRootViewController(nullptr);
        drain();
        window.reset();
        router.reset();
        QVMainRouter::resetForTesting();
        QVManageViewModel::resetForTesting();
        for (auto& name : Storyboards)
            ui::Storyboard::removeStoryboard(name);
        ui::Application::sharedApplication()->resetForTesting();
        // The fixture is torn down last, the reverse of SetUp.
        ApiFixture::TearDown();
    }

    // The shell as root; its view loads at once and the account check starts.
    void startShell()
    {
        // The router installs the home storyboard as the window's root; the cast fails, and the
        // helper's ASSERT fires, if that root is not the shell. An ASSERT only returns from this
        // helper, so callers keep running.
        router->toHomeStoryBoard();
        shell = std::dynamic_pointer_cast<QVHomeTabBarController>(window->rootViewController());
        ASSERT_TRUE(shell);
    }

    // Looked up through the shared registry on every call rather than kept.
    std::shared_ptr<QVUserViewModel::FetchCommand> fetch() const { return QVManageViewModel::shareObject()->user()->fetchUserInfo(); }

    // Waits for the fetches to have been asked `count` times in all and for the last to end.
    bool fetchesEnded(std::size_t userInfoRequests)
    {
        // True once the user-info endpoint has seen at least the given number of requests and the
        // command is idle; false if runUntil gives up at its limit. The drain afterwards lets the
        // work that follows a finished fetch run.
        bool ok = runUntil([&] { return server->requestsTo(UserInfoPath).size() >= userInfoRequests && !fetch()->isExecuting(); }, 60);
        drain();
        return ok;
    }

    // Null whenever the top controller is not an alert.
    std::shared_ptr<ui::AlertController> shownAlert() const { return std::dynamic_pointer_cast<ui::AlertController>(topViewController()); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVMainRouter> router;
    // Kept apart from the window's root so a case can release the shell while the window lives on.
    std::shared_ptr<QVHomeTabBarController> shell;
    std::vector<std::string> opened;
    int updateChecks { 0 };
};

}

// Four tabs with their titles and both images, the overlay above everything including the tab bar,
// the update check only after PostLaunchDelay, and the overlay gone after the fade.
TEST_F(QVHomeTabBarControllerTest, TheShellHasFourTabsUnderTheOverlayWhichFadesAfterACompleteAccount)
{
    server->route("GET", UserInfoPath, Reply::json(CompleteUser));
    startShell();
    ASSERT_EQ(shell->viewControllers().size(), 4u);
    const std::vector<std::pair<std::string, std::string>> items { { "首页", "homeTab" }, { "全部商品", "categoryTab" }, { "购物车", "carTab" },
        { "我", "userTab" } };
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto item = shell->viewControllers()[i]->tabBarItem();
        EXPECT_EQ(item->title(), items[i].first);
        // The streamed names only label which tab's image is missing.
        EXPECT_TRUE(item->image()) << items[i].second << "Disable";
        EXPECT_TRUE(item->selectedImage()) << items[i].second;
    }
    auto overlay = shell->launchController();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->view()->superview(), shell->view());
    EXPECT_EQ(shell->view()->subviews().back(), overlay->view()) << "over the tab bar too";
    EXPECT_TRUE(overlay->animating());
    EXPECT_TRUE(overlay->indicatorView()->isAnimating());
    EXPECT_TRUE(shell->isFirstCheckAgentBinding());

    // The end of the first fetch ends the launch check phase, seen in isFirstCheckAgentBinding
    // turning false.
    ASSERT_TRUE(fetchesEnded(1));
    EXPECT_FALSE(shell->isFirstCheckAgentBinding());
    EXPECT_EQ(updateChecks, 0);
    advance(QVHomeTabBarController::PostLaunchDelay);
    EXPECT_EQ(updateChecks, 1) << "the post-launch step: bound store, no coupons: only the update check";
    EXPECT_FALSE(shownAlert());
    EXPECT_TRUE(kit::Popup::shownPopups().empty());
    EXPECT_TRUE(shell->launchController()) << "still fading";
    // The overlay waits FadeDelay and then fades for FadeDuration; runUntilIdle lets the
    // completion remove its view.
    advance(QVHomeTabBarController::FadeDelay + QVHomeTabBarController::FadeDuration);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(shell->launchController());
    EXPECT_FALSE(overlay->view()->superview());
    EXPECT_FALSE(overlay->animating());
}

// An account with incomplete details gets the store-details screen, the update check waits for the
// presentation to end, and the overlay and the launch check phase stay.
TEST_F(QVHomeTabBarControllerTest, IncompleteDetailsPresentTheStoreDetailsScreenAndTheOverlayStays)
{
    server->route("GET", UserInfoPath, Reply::json(IncompleteUser));
    startShell();
    ASSERT_TRUE(fetchesEnded(1));
    EXPECT_TRUE(std::dynamic_pointer_cast<QVShopInfoController>(shell->presentedViewController()));
    EXPECT_EQ(updateChecks, 0) << "not before the presentation has ended";
    // The 0.05 beyond TransitionDuration leaves room for the completion to run.
    advance(ui::ViewController::TransitionDuration + 0.05);
    EXPECT_EQ(updateChecks, 1);
    advance(5);
    EXPECT_TRUE(shell->launchController());
    EXPECT_TRUE(shell->isFirstCheckAgentBinding());
}

// An unbound store sees the binding alert first; the coupon popup and the update check follow only
// after a button is tapped.
TEST_F(QVHomeTabBarControllerTest, AnUnboundStoreSeesTheBindingNoticeBeforeTheRegistrationCoupons)
{
    server->route("GET", UserInfoPath, Reply::json(IncompleteUnboundUser));
    startShell();
    ASSERT_TRUE(fetchesEnded(1));
    advance(ui::ViewController::TransitionDuration + 0.05);
    ASSERT_TRUE(shell->presentedViewController());
    EXPECT_EQ(updateChecks, 1) << "once the store-details screen is up";
    // Reset so that the later count covers only the post-launch step.
    updateChecks = 0;
    // As the store-details screen does once the details are saved: it goes, and hands back two
    // registration coupons.
    shell->dismissViewController(false);
    auto coupon = Value::dictionary({ { "minus", 10 }, { "couponName", "新店礼券" }, { "full", 100 }, { "startTime", "2026-12-01" },
        { "endTime", "2026-12-31" } });
    advance(0.2);
    // hideMaskView is given the coupons the store-details screen would hand back, as a
    // registCoupons array of two.
    shell->hideMaskView(Value::dictionary({ { "registCoupons", Value::array({ coupon, coupon }) } }));
    advance(QVHomeTabBarController::PostLaunchDelay);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), QVHomeTabBarController::BindingMessage);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "呼叫");
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Destructive);
    EXPECT_EQ(alert->actions()[1]->title(), "确定");
    EXPECT_TRUE(kit::Popup::shownPopups().empty()) << "the popup waits for a button";
    EXPECT_EQ(updateChecks, 0);

    // Tapping the destructive first button opens the phone URL and then shows the popup.
    ASSERT_TRUE(alert->tapAction(0, false));
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(opened, std::vector<std::string> { "tel://4005550199" });
    auto popups = kit::Popup::shownPopups();
    ASSERT_EQ(popups.size(), 1u);
    auto popup = std::dynamic_pointer_cast<QVCouponPopupView>(popups[0]->contentView());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->couponCount(), 2u);
    // 2 * 103 + 102 = 308: 103 points per coupon row plus 102 for the rest of the popup, for the
    // two coupons sent.
    EXPECT_EQ(popup->frame().size.height, 2 * 103 + 102);
    EXPECT_EQ(popup->titleLabel()->text(), "2张优惠券已存入账户中, 请到“我”查看");
    EXPECT_EQ(updateChecks, 1);
}

// The fetch ending and hideMaskView both end the launch phase; the post-launch step still runs
// once, giving one notice and one update check, and the overlay is gone afterwards.
TEST_F(QVHomeTabBarControllerTest, TwoEndsOfTheLaunchPhaseRunThePostLaunchStepOnce)
{
    server->route("GET", UserInfoPath, Reply::json(UnboundUser));
    startShell();
    ASSERT_TRUE(fetchesEnded(1)); // the first end
    advance(0.2);
    shell->hideMaskView();
    advance(3);
    ASSERT_TRUE(shownAlert());
    ASSERT_TRUE(shownAlert()->tapAction(1, false));
    advance(3);
    EXPECT_FALSE(shownAlert()) << "one notice only";
    EXPECT_EQ(updateChecks, 1);
    EXPECT_FALSE(shell->launchController());
}

// While the reply is held past FetchTimeout, the shell shows the timeout alert with one retry
// button and keeps the overlay.
TEST_F(QVHomeTabBarControllerTest, ATimedOutFetchOffersARetryThatFetchesAgain)
{
    auto gate = server->hold("GET", UserInfoPath, Reply::json(CompleteUser));
    startShell();
    ASSERT_TRUE(gate->waitForArrival());
    advance(QVUserViewModel::FetchTimeout);
    dispatch::RunLoop::main().runUntilIdle();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "请求超时");
    EXPECT_EQ(alert->message(), "");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "重试");
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Default);
    EXPECT_TRUE(shell->launchController());
    // The held reply is let go and drained before the route is replaced, so the retry is answered
    // by the new route.
    gate->release();
    drain();

    server->route("GET", UserInfoPath, Reply::json(CompleteUser));
    ASSERT_TRUE(alert->tapAction(0, false));
    ASSERT_TRUE(fetchesEnded(2));
    // Advancing 1.05 lets the overlay finish fading out.
    advance(1.05);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(shell->launchController()) << "the overlay faded";
    EXPECT_FALSE(shownAlert());
}

// A failure reply's desc becomes the alert title.
TEST_F(QVHomeTabBarControllerTest, AFailureWithItsOwnTextIsTheAlertTitle)
{
    server->route("GET", UserInfoPath, Reply::json(R"({"data":{"code":50010,"desc":"门店已停用"}})"));
    startShell();
    ASSERT_TRUE(fetchesEnded(1));
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->title(), "门店已停用");
    shownAlert()->presentingViewController()->dismissViewController(false);
    // Once the shell is gone a late failure shows nothing.
    router->toLoginRegisterStoryBoard();
    shell.reset();
    dispatch::RunLoop::main().runUntilIdle();
    fetch()->execute();
    ASSERT_TRUE(fetchesEnded(2));
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::AlertController>(topViewController()));
}

TEST_F(QVHomeTabBarControllerTest, NotSignedInTwiceLogsInAgainAndFetchesWithoutAnAlert)
{
    // The first fetch and its repeat after the HTTP layer's own re-login both answer 401; then
    // the shell logs in again and the next fetch succeeds.
    std::atomic<int> served { 0 };
    server->route("GET", UserInfoPath, [&](const LoopbackServer::Request&) {
        // The first two requests get 401 and every later one the complete user, so the third
        // request is the one that succeeds.
        return ++served <= 2 ? Reply::json(R"({"data":{}})", 401) : Reply::json(CompleteUser);
    });
    startShell();
    ASSERT_TRUE(fetchesEnded(3));
    EXPECT_EQ(server->requestsTo(TokenPath).size(), 2u) << "the HTTP layer's re-login, then the shell's";
    EXPECT_FALSE(shownAlert());
    EXPECT_FALSE(shell->isFirstCheckAgentBinding()) << "the launch phase ended";
}

// When every fetch is refused, the re-login is bounded: the counts stop at the numbers below and
// the shell shows the retry alert with the overlay kept.
TEST_F(QVHomeTabBarControllerTest, TheReLoginIsBoundedAStillRefusedFetchShowsTheRetryAlert)
{
    server->route("GET", UserInfoPath, Reply::json(R"({"data":{}})", 401));
    startShell();
    ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }, 60));
    drain();
    EXPECT_EQ(server->requestsTo(UserInfoPath).size(), 4u) << "two fetches, each repeated once by the HTTP layer";
    EXPECT_EQ(server->requestsTo(TokenPath).size(), 3u) << "the layer's re-logins and one of the shell's";
    auto alert = shownAlert();
    EXPECT_EQ(alert->title(), "获取信息异常，请重新尝试");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "重试");
    EXPECT_TRUE(shell->launchController());

    // The user's retry may log in once more, and again stops at the alert.
    ASSERT_TRUE(alert->tapAction(0, false));
    // The retry repeats the whole bounded round, doubling both counts.
    ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }, 60));
    drain();
    EXPECT_EQ(server->requestsTo(UserInfoPath).size(), 8u);
    EXPECT_EQ(server->requestsTo(TokenPath).size(), 6u);
}

TEST_F(QVHomeTabBarControllerTest, NoStoredCredentialsShowNothingAndTheOverlayStays)
{
    // Both stored password fields are cleared, so no re-login can be tried.
    global->updatePassword(std::nullopt);
    global->setPassword(std::nullopt);
    server->route("GET", UserInfoPath, Reply::json(R"({"data":{}})", 401));
    // The list is shared with the subscriber lambda so it stays valid for as long as the
    // subscription; the subscription is disposed at the end.
    auto errors = std::make_shared<std::vector<fnd::Error>>();
    auto watch = fetch()->errors().subscribeNext([errors](const fnd::Error& e) { errors->push_back(e); });
    startShell();
    ASSERT_TRUE(fetchesEnded(1));
    advance(3);
    ASSERT_EQ(errors->size(), 1u);
    // The refused fetch surfaces only on the errors stream, with this code, and no token request
    // is made.
    EXPECT_EQ((*errors)[0].code(), -10002);
    EXPECT_FALSE(shownAlert());
    EXPECT_TRUE(shell->launchController());
    EXPECT_TRUE(server->requestsTo(TokenPath).empty());
    watch->dispose();
}

TEST_F(QVHomeTabBarControllerTest, TheCartTabShowsADotWhileTheCartHoldsGoods)
{
    server->route("GET", UserInfoPath, Reply::json(CompleteUser));
    startShell();
    // Index 2 is the cart, the third tab.
    auto dot = [&] { return badgeAtIndex(*shell->tabBar(), 2); };
    ASSERT_TRUE(dot());
    EXPECT_TRUE(dot()->isHidden()) << "no cart yet";
    auto registry = QVManageViewModel::shareObject();
    auto cart = QVShopCarViewModel::create();
    registry->setShopCarViewModel(cart);
    // A registered cart that holds no goods keeps the dot hidden; only setHaveProduct(true) shows
    // it, and removing the cart hides it again.
    EXPECT_TRUE(dot()->isHidden());
    cart->setHaveProduct(true);
    EXPECT_FALSE(dot()->isHidden());
    registry->setShopCarViewModel(nullptr);
    EXPECT_TRUE(dot()->isHidden());
    // Lets the launch fetch end before the case does.
    ASSERT_TRUE(fetchesEnded(1));
}

TEST_F(QVHomeTabBarControllerTest, TheLaunchOverlayAndTheShellRender)
{
    // The held reply keeps the overlay up while the first screenshot is taken.
    auto gate = server->hold("GET", UserInfoPath, Reply::json(CompleteUser));
    startShell();
    ASSERT_TRUE(gate->waitForArrival());
    auto folder = std::filesystem::path(dataFolder->path());
    ASSERT_TRUE(render::renderToPNG(*window, (folder / "launch.png").string()));
    gate->release();
    ASSERT_TRUE(fetchesEnded(1));
    advance(1.05);
    dispatch::RunLoop::main().runUntilIdle();
    auto cart = QVShopCarViewModel::create();
    cart->setHaveProduct(true);
    QVManageViewModel::shareObject()->setShopCarViewModel(cart);
    ASSERT_TRUE(render::renderToPNG(*window, (folder / "tabbar.png").string()));
    auto image = render::renderToImage(*window);
    ASSERT_TRUE(image);
    // The selected tab's title in C7 and the cart's dot in C7 on the bar.
    auto dot = badgeAtIndex(*shell->tabBar(), 2);
    // The dot's centre is converted with no target view into the coordinates the rendered image
    // uses.
    auto centre = dot->convertPointToView({ dot->bounds().width() / 2, dot->bounds().height() / 2 }, nullptr);
    // The factor 2 turns points into image pixels, so the image is taken to be rendered at twice
    // the point size.
    auto pixel = image->colorAt(int(centre.x * 2), int(centre.y * 2));
    // Strong red with little green at the dot's centre.
    EXPECT_GT(pixel.red, 0.85);
    EXPECT_LT(pixel.green, 0.2);
    // When this variable names a folder, both screenshots are copied there, replacing older
    // copies.
    if (const char* keep = std::getenv("CRATEMILL_KEEP_SCREENSHOT_DIR")) {
        for (auto name : { "launch.png", "tabbar.png" })
            std::filesystem::copy_file(folder / name, std::filesystem::path(keep) / name, std::filesystem::copy_options::overwrite_existing);
    }
}

// On the "me" tab, the message badge follows the registry's unread flag: the page's request on
// appearing, answered with newMesNum 2, sets the flag, and clearing the flag removes the badge.
TEST_F(QVHomeTabBarControllerTest, TheMeTabsMessageBadgeFollowsTheRegistrysUnreadMessages)
{
    server->route("GET", UserInfoPath, Reply::json(CompleteUser));
    server->route("GET", "/api/push/remind", Reply::json(R"({"data":{"code":200,"newMesNum":2}})"));
    startShell();
    ASSERT_TRUE(fetchesEnded(1));
    // Index 3 is the "me" tab, a navigation controller with the self page on top.
    shell->setSelectedIndex(3);
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(shell->selectedViewController());
    ASSERT_TRUE(navigation);
    auto me = std::dynamic_pointer_cast<QVSelfController>(navigation->topViewController());
    ASSERT_TRUE(me);
    ASSERT_TRUE(me->isViewLoaded());
    auto messages = QVManageViewModel::shareObject()->msg();
    ASSERT_TRUE(runUntil([&] { return messages->haveMsg(); }, 60)) << "the page asks for messages as it appears";
    EXPECT_TRUE(me->msgBarItem()->haveBadge());
    messages->setHaveMsg(false);
    EXPECT_FALSE(me->msgBarItem()->haveBadge());
}
