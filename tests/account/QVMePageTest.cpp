/*
 * Tests the me page and the settings screen on a fixture that provides a window, a navigation
 * controller, tab controllers and a loopback server. SetUp signs in user 42, routes the balance,
 * version, approval-status and store-info endpoints to default replies, removes the stored coupon
 * count, and installs a message-count hook. The hook's signal is the `haveMsg` subject, and its
 * check increments `messageChecks`. The page reloads its figures and checks the version on every
 * appearance, so `openMe` and `back` wait for both commands before any checks run. `QVSettingTest`
 * reuses all of this and adds helpers for the settings screen and its approval row.
 */
#include "account/QVAddressManagerController.h"
#include "account/QVRegisterViewModel.h"
#include "account/QVSelfController.h"
#include "account/QVSettingController.h"
#include "account/QVSettingInfoCell.h"
#include "account/QVShopEditInfoController.h"
#include "core/QVGlobalData.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/rx/Subject.h"
#include "scriptbundle/RNFilesManager.h"
#include "tests/account/MePageFixture.h"

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

const char* const BalancePath = "/api/balance/remind";
const char* const VersionPath = "/api/client/lastVersion";
const char* const StatusPath = "/api/store/approveStatus";
const char* const StorePath = "/api/store/info";

// The cash figure has three decimals so the tests can check rounding and grouping; `allCoupons` is
// the total the coupon dot is compared against.
std::string balanceReply(int allCoupons, bool cashStatus = true)
{
    return R"({"data":{"code":200,"useCash":12345.678,"useCouponNum":3,"cashStatus":)" + std::string(cashStatus ? "true" : "false")
        + R"(,"allCouponNum":)" + std::to_string(allCoupons) + "}}";
}

std::string versionReply(const char* version)
{
    // "999.0" is higher than the app's version and shows the update row; "0.0.1" hides it.
    return std::string(R"({"data":{"code":200,"version":")") + version + "\"}}";
}

class QVMePageTest : public MePageFixture {
protected:
    void SetUp() override
    {
        MePageFixture::SetUp();
        global->setUserName(std::string("13800000000"));
        global->setUserId(42);
        server->route("GET", BalancePath, Reply::json(balanceReply(3)));
        server->route("GET", VersionPath, Reply::json(versionReply("0.0.1")));
        server->route("GET", StatusPath, Reply::json(R"({"data":{"code":200,"status":"ok"}})"));
        server->route("GET", StorePath, Reply::json(R"({"data":{"code":200,"store":{"title":"好邻居便利店","address":"上海"}}})"));
        fnd::UserDefaults::standardUserDefaults().removeObjectForKey(kCouponCountKey);
        haveMsg = rx::Subject<bool>::create();
        // The first closure supplies the badge signal and the second counts each check. TearDown
        // installs an empty hook, so nothing keeps a pointer to this fixture after the test.
        QVSelfController::setMessageCount({ [this] { return haveMsg->signal(); }, [this] { ++messageChecks; } });
    }

    void TearDown() override
    {
        QVSelfController::setMessageCount({});
        MePageFixture::TearDown();
    }

    // The me tab's initial screen, shown, its figures and version check answered.
    std::shared_ptr<QVSelfController> openMe()
    {
        auto me = std::dynamic_pointer_cast<QVSelfController>(QVMainRouter::initVCWithIdentifier("QVSelfController", "UserCenter"));
        EXPECT_TRUE(me);
        showRoot(me);
        answered(me);
        return me;
    }

    // Waits for the figures and the version check of the last appearance.
    void answered(const std::shared_ptr<QVSelfController>& me)
    {
        // Waits up to 60 for both commands of the latest appearance, then settles so the results
        // are drawn.
        EXPECT_TRUE(runUntil([&] {
            return !me->viewModel()->refreshBalance()->isExecuting() && !me->viewModel()->checkVersionCommand()->isExecuting();
        }, 60));
        settle();
    }

    // Back from a pushed screen: the page appears again.
    void back(const std::shared_ptr<QVSelfController>& me)
    {
        // Popping to the root makes the page appear again, which reloads the figures and repeats
        // the version check.
        navigation->popToRootViewController(false);
        settle();
        answered(me);
    }

    double height(const std::shared_ptr<QVSelfController>& me, std::ptrdiff_t row)
    {
        return me->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(row, 0)).height();
    }

    // The top screen cast to `StandInScreen`, or null when the top screen is of another type.
    std::shared_ptr<StandInScreen> pushedStandIn() const { return std::dynamic_pointer_cast<StandInScreen>(top()); }

    std::shared_ptr<rx::Subject<bool>> haveMsg;
    int messageChecks { 0 };
};

}

TEST_F(QVMePageTest, ThePageShowsTheUserTheFiguresWithTheirDotsAndTheUpdateRow)
{
    server->route("GET", VersionPath, Reply::json(versionReply("999.0")));
    auto me = openMe();
    EXPECT_EQ(me->shopNameLabel()->text(), "13800000000");
    EXPECT_EQ(me->moneyView()->title(), "我的余额");
    EXPECT_EQ(me->couponView()->title(), "优惠券");
    // 12345.678 is shown rounded to two places with a thousands separator.
    EXPECT_EQ(me->moneyView()->msg(), "12,345.68");
    EXPECT_EQ(me->couponView()->msg(), "3");
    EXPECT_TRUE(me->moneyView()->haveNewMsg());
    // The stored count was removed in SetUp, so a total of 3 counts as new.
    EXPECT_TRUE(me->couponView()->haveNewMsg()) << "first run with coupons";
    EXPECT_EQ(me->navigationItem()->rightBarButtonItem(), me->msgBarItem());
    EXPECT_EQ(me->msgBarItem()->iconImage(), gfx::Image::named("msgIcon"));
    ASSERT_TRUE(me->msgBarItem()->iconImage()) << "the artwork ships";
    EXPECT_TRUE(me->msgBarItem()->badgeHaveBorder());
    EXPECT_FALSE(navigation->navigationBar()->isTranslucent());
    // One message check per appearance so far; values sent on the subject set or clear the badge.
    EXPECT_EQ(messageChecks, 1);
    haveMsg->sendNext(true);
    EXPECT_TRUE(me->msgBarItem()->haveBadge());

    // The static rows and their heights, with the update row shown.
    EXPECT_EQ(me->checkUpdateCellHeight(), 44);
    // Row heights from top to bottom; the last two are the update spacer at 10 and the update row
    // at 44.
    const double heights[] = { 90, 80, 15, 44, 59, 15, 44, 44, 15, 44, 10, 44 };
    ASSERT_EQ(me->tableView()->numberOfRowsInSection(0), 12);
    for (std::ptrdiff_t row = 0; row < 12; ++row)
        EXPECT_EQ(height(me, row), heights[row]) << "row " << row;
    auto shot = renderScreenshot(*window, "QVSelfController-dotsAndUpdate");
    ASSERT_TRUE(hasDetail(shot));

    // A later check that answers NO hides the update row and its spacer again.
    server->route("GET", VersionPath, Reply::json(versionReply("0.0.1")));
    push(StandInScreen::named("other"));
    back(me);
    EXPECT_EQ(me->checkUpdateCellHeight(), 0);
    EXPECT_EQ(height(me, 10), 0);
    EXPECT_EQ(height(me, 11), 0);
    // The second appearance loaded the figures again and ran a second message check.
    EXPECT_EQ(server->requestsTo(BalancePath).size(), 2u) << "the figures reload on every appearance";
    EXPECT_EQ(messageChecks, 2);
    haveMsg->sendNext(false);
    EXPECT_FALSE(me->msgBarItem()->haveBadge());
    renderScreenshot(*window, "QVSelfController-noUpdate");

    // A failed reload leaves the page as it was.
    server->route("GET", BalancePath, Reply::json("{}", 500));
    push(StandInScreen::named("other"));
    back(me);
    EXPECT_EQ(me->moneyView()->msg(), "12,345.68");
}

TEST_F(QVMePageTest, UpdateRowHeightsFollowTheUpdateHeight)
{
    struct Case {
        double update;
        double spacer;
    };
    // The spacer is 10 only when the update height is above 10: 0 and 10 give no spacer, while 11
    // and 44 give 10. The update row's height is the value passed in.
    for (auto c : { Case { 0, 0 }, Case { 44, 10 }, Case { 10, 0 }, Case { 11, 10 } }) {
        EXPECT_EQ(QVSelfController::rowHeight(QVSelfController::UpdateSpacerRow, c.update), c.spacer) << c.update;
        EXPECT_EQ(QVSelfController::rowHeight(QVSelfController::UpdateRow, c.update), c.update);
    }
    // Row indexes outside 0 to 11 have zero height.
    EXPECT_EQ(QVSelfController::rowHeight(12, 44), 0) << "no further rows";
    EXPECT_EQ(QVSelfController::rowHeight(-1, 44), 0);
}

TEST_F(QVMePageTest, TheCouponDotClearsWhenTheCouponPagesOpenAndReturnsOnlyWhenTheTotalGrows)
{
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    auto me = openMe();
    ASSERT_TRUE(me->couponView()->haveNewMsg());

    struct Step {
        int total;    // the server's total on this appearance
        bool open;    // the coupon pages are opened afterwards
        bool dot;     // the dot on this appearance
    };
    // The dot compares each total with the count stored when the coupon pages were last opened. 3
    // with nothing stored shows it, and opening stores 3. 3 again hides it. 4 shows it and stays
    // shown until opened, which stores 4. After that, 4 and then 2 show nothing.
    const Step steps[] = {
        { 3, true, true },
        { 3, false, false },
        { 4, false, true },
        { 4, true, true },
        { 4, false, false },
        { 2, false, false },
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.total);
        server->route("GET", BalancePath, Reply::json(balanceReply(step.total)));
        push(StandInScreen::named("other"));
        back(me);
        EXPECT_EQ(me->couponView()->haveNewMsg(), step.dot);
        if (step.open) {
            me->couponView()->btn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            settle();
            ASSERT_TRUE(pushedStandIn());
            EXPECT_EQ(pushedStandIn()->name, "QVCouponController");
            EXPECT_FALSE(me->couponView()->haveNewMsg());
            // Opening the coupon pages stores the total from this appearance.
            EXPECT_EQ(defaults.integerForKey(kCouponCountKey), step.total);
        }
    }

    // Another user on the device shares the stored count.
    global->setUserName(std::string("13900000000"));
    global->setUserId(43);
    server->route("GET", BalancePath, Reply::json(balanceReply(2)));
    push(StandInScreen::named("other"));
    back(me);
    EXPECT_FALSE(me->couponView()->haveNewMsg());
}

TEST_F(QVMePageTest, RowsButtonsAndTheMessageItemLeadToTheirScreens)
{
    server->route("GET", VersionPath, Reply::json(versionReply("999.0")));
    auto me = openMe();

    struct RowCase {
        std::ptrdiff_t row;
        const char* screen;
        const char* oriType;
        bool hidesBottomBar;
    };
    // Rows 3, 6 and 7 push their screens with the order type and bottom bar setting listed in each
    // case.
    for (auto c : { RowCase { 3, "QVOrderListContainer", "all", false }, RowCase { 6, "QVSupplierListController", "", true },
             RowCase { 7, "QVFavoritesGoodsesController", "", true } }) {
        SCOPED_TRACE(c.row);
        me->tableView()->tap(ui::IndexPath::forRow(c.row, 0));
        settle();
        auto screen = pushedStandIn();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->name, c.screen);
        EXPECT_EQ(screen->oriType(), c.oriType);
        EXPECT_EQ(screen->hidesBottomBarWhenPushed(), c.hidesBottomBar);
        back(me);
    }

    // The user row pushes the real settings controller.
    me->tableView()->tap(ui::IndexPath::forRow(QVSelfController::UserRow, 0));
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QVSettingController>(top()));
    back(me);

    struct ButtonCase {
        std::shared_ptr<ui::Button> button;
        const char* oriType;
    };
    // Each order button opens the order list with its own order type.
    for (auto c : { ButtonCase { me->waitForCheckBtn(), "waitCheck" }, ButtonCase { me->waitForReciveBtn(), "checked" },
             ButtonCase { me->completeBtn(), "finish" } }) {
        SCOPED_TRACE(c.oriType);
        c.button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        settle();
        ASSERT_TRUE(pushedStandIn());
        EXPECT_EQ(pushedStandIn()->name, "QVOrderListContainer");
        EXPECT_EQ(pushedStandIn()->oriType(), c.oriType);
        back(me);
    }

    // The balance clears its dot and opens the balance page.
    ASSERT_TRUE(me->moneyView()->haveNewMsg());
    me->moneyView()->btn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    ASSERT_TRUE(pushedStandIn());
    EXPECT_EQ(pushedStandIn()->name, "QVBalanceController");
    // Opening the balance clears the model's new-balance flag.
    EXPECT_FALSE(me->viewModel()->haveNewBalance());
    back(me);

    // The message item opens the message list.
    me->msgBarItem()->btn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    ASSERT_TRUE(pushedStandIn());
    EXPECT_EQ(pushedStandIn()->name, "QVMsgListController");
    EXPECT_EQ(pushedStandIn()->title(), "消息");
    EXPECT_TRUE(pushedStandIn()->hidesBottomBarWhenPushed());
    back(me);

    // The hot line goes through the platform, which asks before it dials; the update row opens the
    // store page. Neither pushes a screen.
    std::vector<std::string> opened;
    // URLs are recorded instead of opened; the handler returns true to report them as handled.
    ui::Application::sharedApplication()->setOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    me->tableView()->tap(ui::IndexPath::forRow(QVSelfController::HotLineRow, 0));
    me->tableView()->tap(ui::IndexPath::forRow(QVSelfController::UpdateRow, 0));
    settle();
    EXPECT_EQ(top(), me);
    ASSERT_FALSE(opened.empty());
    // The hot line was tapped first, so its URL is first.
    EXPECT_EQ(opened[0], "telprompt://4005550199");
}

TEST_F(QVMePageTest, TheUpdateRowOpensTheStorePageOfTheDeployment)
{
    server->route("GET", VersionPath, Reply::json(versionReply("999.0")));
    auto me = openMe();
    std::vector<std::string> opened;
    auto app = ui::Application::sharedApplication();
    app->setOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    me->tableView()->tap(ui::IndexPath::forRow(QVSelfController::UpdateRow, 0));
    me->tableView()->tap(ui::IndexPath::forRow(QVSelfController::HotLineRow, 0));
    app->setOpenURLHandler(nullptr);
    // The update row opens the router's store page URL; it must not be empty, or the row would
    // open nothing.
    EXPECT_EQ(opened, (std::vector<std::string> { QVMainRouter::storePageURL(), "telprompt://4005550199" }));
    EXPECT_FALSE(opened[0].empty());
}

// Settings

namespace {

class QVSettingTest : public QVMePageTest {
protected:
    std::shared_ptr<QVSettingController> openSettings()
    {
        // No view model is passed in; the tests below still use `settings->viewModel()`, so the
        // controller must have one once it is shown.
        auto settings = QVBaseViewController::controllerWithViewModel<QVSettingController>(nullptr, "UserCenter");
        EXPECT_TRUE(settings);
        showRoot(settings);
        return settings;
    }

    std::shared_ptr<QVSettingInfoCell> cell(const std::shared_ptr<QVSettingController>& settings, std::ptrdiff_t section, std::ptrdiff_t row)
    {
        // Lays out the window before asking for the cell, so the cell shows the latest data.
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<QVSettingInfoCell>(
            settings->settingTableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, section)));
    }

    bool answered(const std::shared_ptr<QVSettingController>& settings)
    {
        auto checking = settings->viewModel()->shopCheckingViewModel();
        // Waits up to 60 until the approval status has a value and the store info command is idle;
        // the result is returned so callers can ASSERT on it.
        bool done = runUntil([&] { return checking->status().has_value() && !checking->shopInfoCommand()->isExecuting(); }, 60);
        settle();
        return done;
    }
};

}

TEST_F(QVSettingTest, TheApprovalRowShowsASpinnerUntilTheStateIsKnownThenEachStatusAndItsTap)
{
    struct Case {
        const char* name;
        std::optional<std::string> reply; // the status text, or a failed query
        const char* text;
        int colour;
        bool indicator;
        const char* opens; // pushed on a tap, or "" for nothing, or "query" for a new query
    };
    // Each status reply gives a label text, a colour style, whether a disclosure indicator shows,
    // and what a tap does. No reply means the server answers 500, which shows the retry text, and
    // a tap then asks again.
    const Case cases[] = {
        { "submit", "submit", "审核中", 5, false, "" },
        { "failed", "failed", "审核失败", 7, true, "QVShopCheckingController" },
        { "ok", "ok", "已审核", 5, false, "" },
        { "error", std::nullopt, "无法获取状态，点击重试", 5, false, "query" },
        { "empty", "", "未审核", 5, true, "QVShopCheckingController" },
        { "other", "unknown", "未审核", 5, true, "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The status reply is held until the gate is released, so the loading state can be checked
        // first.
        auto gate = server->hold("GET", StatusPath,
            c.reply ? Reply::json(R"({"data":{"code":200,"status":")" + *c.reply + "\"}}") : Reply::json("{}", 500));
        auto settings = openSettings();
        auto approval = cell(settings, 1, 0);
        ASSERT_TRUE(approval);
        EXPECT_EQ(approval->settingNameLabel()->text(), "商店审核");
        EXPECT_TRUE(approval->indicatorView()->isAnimating()) << "a spinner while the state is asked";
        EXPECT_FALSE(approval->indicatorView()->isHidden());
        EXPECT_EQ(approval->infoLabel()->text(), "");
        if (std::string(c.name) == "submit")
            renderScreenshot(*window, "QVSettingController-spinner");
        // A tap while the state loads does nothing.
        settings->settingTableView()->tap(ui::IndexPath::forRow(0, 1));
        settle();
        EXPECT_EQ(top(), settings);

        gate->release();
        ASSERT_TRUE(answered(settings));
        approval = cell(settings, 1, 0);
        EXPECT_EQ(approval->infoLabel()->text(), c.text);
        EXPECT_EQ(approval->infoLabel()->fontColorStyle(), c.colour);
        EXPECT_FALSE(approval->indicatorView()->isAnimating());
        EXPECT_TRUE(approval->indicatorView()->isHidden());
        EXPECT_EQ(approval->accessoryType(), c.indicator ? ui::TableViewCellAccessoryType::DisclosureIndicator
                                                         : ui::TableViewCellAccessoryType::None);
        // The label's right margin is 0 beside a disclosure indicator and 15 without one.
        EXPECT_EQ(approval->rightConstraint(), c.indicator ? 0 : 15);
        auto shot = renderScreenshot(*window, std::string("QVSettingController-") + c.name);
        ASSERT_TRUE(hasDetail(shot));

        auto queries = server->requestsTo(StatusPath).size();
        std::string opens = c.opens;
        std::shared_ptr<LoopbackServer::Gate> again;
        // The repeated query is held too, so the spinner can be seen before its answer comes back
        // "ok".
        if (opens == "query")
            again = server->hold("GET", StatusPath, Reply::json(R"({"data":{"code":200,"status":"ok"}})"));
        settings->settingTableView()->tap(ui::IndexPath::forRow(0, 1));
        settle();
        if (opens == "query") {
            EXPECT_TRUE(cell(settings, 1, 0)->indicatorView()->isAnimating()) << "the spinner until the new answer";
            again->release();
            ASSERT_TRUE(answered(settings));
            EXPECT_EQ(server->requestsTo(StatusPath).size(), queries + 1);
            EXPECT_EQ(cell(settings, 1, 0)->infoLabel()->text(), "已审核");
            EXPECT_EQ(top(), settings);
        } else if (opens.empty()) {
            EXPECT_EQ(top(), settings);
        } else {
            ASSERT_TRUE(pushedStandIn());
            EXPECT_EQ(pushedStandIn()->name, opens);
            // The pushed screen shares the settings view model's shop checking model.
            EXPECT_EQ(pushedStandIn()->viewModel(), settings->viewModel()->shopCheckingViewModel());
        }
        // Clears the root and the fixture's controllers, so the next case's `openSettings` starts
        // on a fresh screen.
        drain();
        window->setRootViewController(nullptr);
        navigation.reset();
        tabs.reset();
    }
}

TEST_F(QVSettingTest, TheRowsTheirTapsAndTheVersionLine)
{
    auto settings = openSettings();
    ASSERT_TRUE(answered(settings));
    EXPECT_EQ(settings->title(), "设置");
    EXPECT_EQ(settings->tableTopCons()->constant(), 0);
    EXPECT_EQ(settings->tableBottomCons()->constant(), 0);
    auto config = RNFilesManager::defaultManager()->currentBundleConfig();
    // The line reads "APP:" plus the app version, then " RN:" plus the bundle version, taken as
    // text or as its JSON dump if it is not text. It ends with "(In)" for a built-in bundle and
    // "(Out)" otherwise.
    EXPECT_EQ(settings->versionLabel()->text(), "APP:" + global->version() + " RN:" + config["bundleV"].asString().value_or(config["bundleV"].dump())
            + (config["isBuiltIn"].boolValue() ? "(In)" : "(Out)"));
    EXPECT_EQ(settings->versionLabel()->text().rfind("APP:", 0), 0u);

    auto table = settings->settingTableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    EXPECT_EQ(table->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).height(), 44);
    EXPECT_EQ(table->rectForHeaderInSection(1).height(), 15);
    const char* titles[] = { "商店名称", "设置密码", "收货地址" };
    for (std::ptrdiff_t row = 0; row < 3; ++row) {
        auto c = cell(settings, 0, row);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->settingNameLabel()->text(), titles[row]);
        EXPECT_EQ(c->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
        EXPECT_TRUE(c->indicatorView()->isHidden());
        // Only the store name row shows information, taken from the store info reply.
        EXPECT_EQ(c->infoLabel()->text(), row == 0 ? "好邻居便利店" : "");
    }

    table->tap(ui::IndexPath::forRow(0, 0));
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QVShopEditInfoController>(top()));
    navigation->popToRootViewController(false);

    table->tap(ui::IndexPath::forRow(1, 0));
    settle();
    auto passwordScreen = std::dynamic_pointer_cast<QVBaseViewController>(top());
    ASSERT_TRUE(passwordScreen);
    EXPECT_EQ(passwordScreen->storyboardIdentifier(), "QVRegisterMobileController");
    auto registration = std::dynamic_pointer_cast<QVRegisterViewModel>(passwordScreen->viewModel());
    ASSERT_TRUE(registration);
    // Set password opens the mobile number screen with form type 2.
    EXPECT_EQ(registration->type(), 2);
    navigation->popToRootViewController(false);

    // The address list loads receiving addresses when it opens, so that route is answered with an
    // empty list.
    server->route("GET", "/api/store/receiveInfos", Reply::json(R"({"data":{"code":200,"receiveInfos":[]}})"));
    table->tap(ui::IndexPath::forRow(2, 0));
    settle();
    auto addresses = std::dynamic_pointer_cast<QVAddressManagerController>(top());
    ASSERT_TRUE(addresses);
    EXPECT_TRUE(addresses->viewModel()) << "the list makes its own book";
}

TEST_F(QVSettingTest, AScriptsNewStoreNameRenamesTheFirstRowAtOnceAndAnythingButTextIsIgnored)
{
    auto settings = openSettings();
    ASSERT_TRUE(answered(settings));
    ASSERT_EQ(cell(settings, 0, 0)->infoLabel()->text(), "好邻居便利店");
    auto requests = server->requests().size();
    auto& centre = fnd::NotificationCenter::defaultCenter();

    // A string store title from the notification replaces the first row's text at once, with the
    // markup kept as plain text.
    centre.postNotificationName(kReactNativeShopInfoChange, {}, Value::dictionary({ { "shopTitle", "<b>新邻居</b>" } }));
    window->layoutIfNeeded();
    EXPECT_EQ(cell(settings, 0, 0)->infoLabel()->text(), "<b>新邻居</b>") << "shown as plain text";
    EXPECT_FALSE(cell(settings, 0, 0)->infoLabel()->attributedText()) << "no markup is read";
    // A number, an array, a missing key and no value at all are all ignored, and the title stays
    // as it was.
    for (auto ignored : { Value::dictionary({ { "shopTitle", 7 } }), Value::dictionary({ { "shopTitle", Value::array({ "x" }) } }),
             Value::dictionary({ { "name", "x" } }), Value() }) {
        centre.postNotificationName(kReactNativeShopInfoChange, {}, ignored);
        EXPECT_EQ(cell(settings, 0, 0)->infoLabel()->text(), "<b>新邻居</b>") << ignored.dump();
    }
    drain();
    // The rename uses only the notification and sends no request.
    EXPECT_EQ(server->requests().size(), requests) << "no new request";
}

TEST_F(QVSettingTest, LogoutAsksFirstACancelChangesNothingAndAConfirmSignsOutEvenOffline)
{
    for (bool online : { true, false }) {
        SCOPED_TRACE(online);
        global->setUserName(std::string("13800000000"));
        global->setUserId(42);
        global->setPassword(std::string("secret"));
        if (online)
            server->route("POST", "/api/auth/logout", Reply::json(R"({"data":{"code":200}})"));
        else
            server->drop("POST", "/api/auth/logout");
        auto settings = openSettings();
        ASSERT_TRUE(answered(settings));
        const auto logouts = server->requestsTo("/api/auth/logout").size();

        settings->quitBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        settle();
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "确定退出登录?");
        EXPECT_EQ(alert->message(), "");
        EXPECT_EQ(actionTitles(*alert), (std::vector<std::string> { "取消", "确定" }));
        EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Cancel);
        EXPECT_EQ(alert->actions()[1]->style(), ui::AlertActionStyle::Default);
        if (online)
            renderScreenshot(*window, "QVSettingController-logoutAlert");
        // Action 0 is Cancel and leaves the session, the root and the logout count unchanged.
        alert->tapAction(0);
        settle();
        drain();
        EXPECT_EQ(global->userName(), "13800000000") << "a cancel signs nothing out";
        EXPECT_EQ(window->rootViewController(), tabs);
        EXPECT_EQ(server->requestsTo("/api/auth/logout").size(), logouts);

        settings->quitBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        settle();
        ASSERT_TRUE(shownAlert());
        shownAlert()->tapAction(1);
        settle();
        // Confirming clears the name, id and password and switches to the login root without
        // waiting for the logout reply, so it works offline too.
        EXPECT_EQ(global->userName(), std::nullopt);
        EXPECT_EQ(global->userId(), std::nullopt);
        EXPECT_EQ(global->password(), std::nullopt);
        EXPECT_EQ(QVMainRouter::shareObject()->currentRootIndex(), QVMainRouter::RootLoginRegister);
        EXPECT_NE(window->rootViewController(), tabs);
        EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(settings->view()).empty());
        EXPECT_TRUE(runUntil([&] { return server->requestsTo("/api/auth/logout").size() == logouts + 1; }, 60));
        drain();
        window->setRootViewController(nullptr);
        navigation.reset();
        tabs.reset();
        // The router is reset and given the window again, so the next pass can open the settings
        // screen once more.
        QVMainRouter::resetForTesting();
        QVMainRouter::shareObject()->setWindow(window);
    }
}
