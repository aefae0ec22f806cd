/*
 * Checks that the me tab's balance figure opens the balance page and follows a cash-out made from
 * the form reached there. The fixture signs in user 42 and routes the remind reply that gives the
 * me page its figure of 100. showRoot mounts a screen as the root of a navigation controller
 * inside a tab bar. settle() steps the clock ten times by 0.1 s, running the main loop idle after
 * each step, then lays out the window. Day-book and apply replies are routed inside the test, just
 * before the taps that fetch them.
 */
#include "account/QVSelfController.h"
#include "account/QVSelfViewModel.h"
#include "orders/FinanceScenes.h"
#include "orders/QVBalanceApplyController.h"
#include "orders/QVBalanceController.h"
#include "account/AccountScenes.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "ui/QVMainRouter.h"

#include <gtest/gtest.h>

using Reply = LoopbackServer::Reply;

namespace {

const char* const RemindPath = "/api/balance/remind";
const char* const DaybookPath = "/api/balance/daybook";
const char* const ApplyPath = "/api/balance/apply";

// The me tab with the real balance page and cash-out form, against a signed-in store.
class QVBalanceMePageTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        QVMainRouter::resetForTesting();
        registerAccountScenes();
        registerFinanceScenes();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        QVMainRouter::shareObject()->setWindow(window);
        global->setUserName(std::string("13800000000"));
        global->setUserId(42);
        // useCash 100 here is what the me page's money view shows after its first balance refresh.
        server->route("GET", RemindPath, Reply::json(R"({"data":{"code":200,"useCash":100,"useCouponNum":0,"allCouponNum":0}})"));
        server->route("GET", "/api/client/lastVersion", Reply::json(R"({"data":{"code":200,"version":"0.0.1"}})"));
    }

    void TearDown() override
    {
        // HUDs are hidden and the navigation stack is dropped before the window loses its root and
        // is released. The router, which was given the window in SetUp, is reset after that.
        kit::ProgressHUD::hideAllHUDsForView(window, false);
        navigation.reset();
        window->setRootViewController(nullptr);
        window.reset();
        QVMainRouter::resetForTesting();
        for (auto name : { "LoginRegister", "UserCenter", "Setting" })
            ui::Storyboard::removeStoryboard(name);
        ui::Application::sharedApplication()->resetForTesting();
        ApiFixture::TearDown();
    }

    // The me page as the root of a navigation controller in a tab bar, as the me tab shows it.
    void showRoot(const std::shared_ptr<ui::ViewController>& screen)
    {
        navigation = ui::NavigationController::create(screen);
        navigation->navigationBar()->setTranslucent(false);
        tabs = ui::TabBarController::create();
        tabs->setViewControllers({ navigation });
        window->setRootViewController(tabs);
        settle();
    }

    void settle()
    {
        // One simulated second in ten steps; work queued on the main loop runs between steps, so
        // timers and transitions can finish.
        for (int i = 0; i < 10; ++i) {
            advance(0.1);
            dispatch::RunLoop::main().runUntilIdle();
        }
        window->layoutIfNeeded();
    }

    std::shared_ptr<ui::ViewController> top() const { return navigation->topViewController(); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::TabBarController> tabs;
};

}

TEST_F(QVBalanceMePageTest, TheMePageOpensTheBalanceAndItsFigureFollowsACashOut)
{
    auto me = std::dynamic_pointer_cast<QVSelfController>(QVMainRouter::initVCWithIdentifier("QVSelfController", "UserCenter"));
    ASSERT_TRUE(me);
    showRoot(me);
    // Waits for the me page's balance refresh to stop before its figure is read.
    ASSERT_TRUE(runUntil([&] { return !me->viewModel()->refreshBalance()->isExecuting(); }));
    settle();
    EXPECT_EQ(me->moneyView()->msg(), "100");

    // The day book the balance page loads when it opens: one entry and the same balance of 100.
    server->route("GET", DaybookPath, Reply::json(R"({"data":{"code":200,"total":1,"limitMoney":50,"useCash":100,
        "dayBook":[{"type":"return_cash","money":100,"outIn":1,"creationDate":"2016-05-01 10:00:00"}]}})"));
    me->moneyView()->btn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    auto balance = std::dynamic_pointer_cast<QVBalanceController>(top());
    ASSERT_TRUE(balance);
    // drain lets the day-book request complete, then settle lets the page lay out what it
    // received.
    drain();
    settle();
    EXPECT_EQ(balance->balanceLabel()->text(), "100");
    EXPECT_EQ(balance->balanceTable()->numberOfRowsInSection(0), 1);

    balance->applyBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    auto apply = std::dynamic_pointer_cast<QVBalanceApplyController>(top());
    ASSERT_TRUE(apply);
    apply->moneyField()->setText("60");
    apply->applyChannelField()->setText("wx_42");
    apply->applyBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The confirmation is presented on the navigation controller before any request is sent, so
    // the apply reply and the reloaded day book can still be routed after it appears.
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(navigation->presentedViewController());
    ASSERT_TRUE(alert);
    server->route("POST", ApplyPath, Reply::json(R"({"data":{"code":200}})"));
    // The reload after the cash-out: a balance of 40, which is 100 less the 60 applied, with the
    // new withdrawal ahead of the old credit.
    server->route("GET", DaybookPath, Reply::json(R"({"data":{"code":200,"total":2,"limitMoney":50,"useCash":40,
        "dayBook":[{"type":"withdrawals","money":60,"outIn":0,"status":"processing","creationDate":"2016-05-02 10:00:00",
        "accountType":"微信","accountNum":"wx_42"},{"type":"return_cash","money":100,"outIn":1,"creationDate":"2016-05-01 10:00:00"}]}})"));
    ASSERT_TRUE(alert->tapAction(0, false));
    drain();
    settle();
    EXPECT_EQ(me->moneyView()->msg(), "40") << "the me page's figure follows the balance page's model";
    // After the success the form has been popped, leaving the balance page on top.
    EXPECT_EQ(top(), balance);
    drain();
    settle();
    EXPECT_EQ(balance->balanceLabel()->text(), "40");
    EXPECT_EQ(balance->balanceTable()->numberOfRowsInSection(0), 2) << "the day-book reloaded with the cash-out";
    // One confirmation sends exactly one apply request.
    EXPECT_EQ(server->requestsTo(ApplyPath).size(), 1u);
}
