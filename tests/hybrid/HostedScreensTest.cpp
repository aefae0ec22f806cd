/*
 * Checks the native screens that host script root views: the message list, activity reminders,
 * coupon receiving, store-name editing and the settings row that leads to it. Each test routes the
 * loopback server's replies, pushes the controller on the fixture's navigation stack, then waits
 * for script-rendered text to appear before checking views, requests and notifications. The tests
 * pin down each root view's module name, initial properties and bundle URL, how it is placed and
 * sized, and what taps and the complete button send. The last test installs a new bundle version
 * while a screen is open and checks which screens use it.
 */
#include "account/QVSettingController.h"
#include "account/QVSettingInfoCell.h"
#include "account/QVShopEditInfoController.h"
#include "hybrid/QVActivityMsgListController.h"
#include "hybrid/QVMsgListController.h"
#include "orders/QVCouponPopupView.h"
#include "orders/QVGetCouponController.h"
#include "platform/gfx/TextLayout.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "tests/hybrid/HybridFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class HostedScreensTest : public HybridFixture {
protected:
    // Depth-first search that returns the first text field in the tree, the view itself included,
    // or nullptr; v must not be null.
    static std::shared_ptr<ui::TextField> findField(const std::shared_ptr<ui::View>& v)
    {
        if (auto f = std::dynamic_pointer_cast<ui::TextField>(v))
            return f;
        for (const auto& s : v->subviews()) {
            if (auto f = findField(s))
                return f;
        }
        return nullptr;
    }

    void routeMessages(const std::string& list)
    {
        // Serves the given JSON array under the "messages" key of a success reply.
        server->route("GET", "/api/push/list", LoopbackServer::Reply::json(ok(R"("messages":)" + list)));
    }
};

// The messages come out of id order; sorted newest first by createTime they read 3, 2, 1, and only
// message 3 is unread.
const char* const ThreeMessages = R"([
    {"id": 1, "title": "订单已发货", "content": "您的订单 20261201 已由供应商发出。", "createTime": "2026-12-01 09:00:00", "isRead": true},
    {"id": 3, "title": "优惠券到账", "content": "满200减20的优惠券已放入您的账户，12月31日前有效。", "createTime": "2026-12-10 18:30:00", "isRead": false},
    {"id": 2, "title": "审核通过", "content": "您的门店资料已审核通过。", "createTime": "2026-12-05 12:00:00", "isRead": true}
])";

TEST_F(HostedScreensTest, MessageListIsTheWholeScreenNewestFirstAndATapMarksRead)
{
    routeMessages(ThreeMessages);
    // Only the read path of message 3 is routed, because only that message is tapped.
    server->route("POST", "/api/push/read/3", LoopbackServer::Reply::json(ok("")));
    auto controller = QVMsgListController::create();
    controller->setHidesBottomBarWhenPushed(true);
    push(controller);
    EXPECT_EQ(controller->title(), "消息");
    auto rootView = controller->rootView();
    ASSERT_TRUE(rootView);
    // The root view is not wrapped in another view but is the controller's view itself.
    EXPECT_EQ(controller->view(), rootView) << "the root view is the screen's view";
    EXPECT_EQ(rootView->moduleName(), "MessageView");
    EXPECT_TRUE(rootView->initialProperties().isDictionary());
    EXPECT_EQ(rootView->initialProperties().count(), 0u);
    EXPECT_EQ(rootView->bundleURL(), "file://" + RNFilesManager::defaultManager()->currentBundlePath());

    ASSERT_TRUE(waitForText(rootView, "审核通过"));
    auto shown = texts(rootView);
    // Index of a text in the shown order; a text that is missing gets the list's size.
    auto position = [&](const std::string& t) { return std::find(shown.begin(), shown.end(), t) - shown.begin(); };
    EXPECT_LT(position("优惠券到账"), position("审核通过"));
    EXPECT_LT(position("审核通过"), position("订单已发货"));
    screenshot("hybrid-message-list");

    tapOn(viewShowing(rootView, "优惠券到账"));
    // Tapping the unread message posts its read request; the already-read message 1 sends none.
    ASSERT_TRUE(runUntil([&] { return !server->requestsTo("/api/push/read/3").empty(); }));
    EXPECT_TRUE(server->requestsTo("/api/push/read/1").empty());
}

TEST_F(HostedScreensTest, MessageListEmptyAndFailedStates)
{
    routeMessages("[]");
    auto controller = QVMsgListController::create();
    push(controller);
    EXPECT_TRUE(waitForText(controller->rootView(), "暂无消息"));

    // A code 500 reply makes the next new screen show the reply's desc text and a reload prompt.
    server->route("GET", "/api/push/list", LoopbackServer::Reply::json(R"({"data":{"code":500,"desc":"服务器繁忙"}})"));
    auto failing = QVMsgListController::create();
    push(failing);
    EXPECT_TRUE(waitForText(failing->rootView(), "服务器繁忙"));
    EXPECT_TRUE(showsText(failing->rootView(), "重新加载"));
}

TEST_F(HostedScreensTest, ActivityRemindersFollowTheScreenSize)
{
    server->route("GET", "/api/push/activity/remind", LoopbackServer::Reply::json(ok(R"("newMesNum": 2, "reminds": [
        {"id": 7, "actId": 88, "title": "双十二酱油节", "content": "全场酱油满300减30，12月12日开抢。", "createTime": "2026-12-11 10:00:00"},
        {"id": 6, "actId": 0, "title": "新品上架提醒", "content": "您常购的品牌有新品上架。", "createTime": "2026-12-08 08:00:00"}])")));
    auto controller = QVActivityMsgListController::create();
    push(controller);
    EXPECT_EQ(controller->title(), "活动提醒");
    auto rootView = controller->rootView();
    ASSERT_TRUE(rootView);
    EXPECT_EQ(rootView->moduleName(), "ActivityMessageView");
    // Unlike the message list's empty dictionary, this screen passes no initial properties at all.
    EXPECT_TRUE(rootView->initialProperties().isNull());
    ASSERT_TRUE(waitForText(rootView, "双十二酱油节"));
    window->layoutIfNeeded();
    // The root view fills the controller's view, and constraints keep it doing so after the view
    // is resized.
    EXPECT_EQ(rootView->frame(), controller->view()->bounds());
    screenshot("hybrid-activity-reminders");

    controller->view()->setFrame({ 0, 0, 320, 480 });
    controller->view()->layoutIfNeeded();
    EXPECT_EQ(rootView->frame(), gfx::Rect(0, 0, 320, 480)) << "the constraints follow the view";
}

TEST_F(HostedScreensTest, CouponScreenFromTheAppPathReceivesTheActivityId)
{
    // Coupon 502 is already received and shows as such; coupon 503 has no received key and a long
    // name.
    server->route("GET", "/api/coupon/activity/12", LoopbackServer::Reply::json(ok(R"("coupons": [
        {"couponId": 501, "couponName": "酱油专享券", "minus": 20, "full": 200, "startTime": "2026-12-01", "endTime": "2026-12-31", "received": false},
        {"couponId": 502, "couponName": "全场通用券", "minus": 5, "full": 50, "startTime": "2026-12-01", "endTime": "2026-12-15", "received": true},
        {"couponId": 503, "couponName": "休闲食品满200减20元专享券", "minus": 20, "full": 200, "startTime": "2026-12-01", "endTime": "2026-12-31"}])")));
    // The receive reply lists the coupon that was received, which the popup shows.
    server->route("POST", "/api/coupon/receive/501", LoopbackServer::Reply::json(ok(R"("coupons": [
        {"couponId": 501, "couponName": "酱油专享券", "minus": 20, "full": 200, "startTime": "2026-12-01", "endTime": "2026-12-31"}])")));

    // The activity id in the coupon path is parsed by the router and passed to the component as
    // actId.
    auto route = QVMainRouter::shareObject()->parserPath("cratemill://coupon/12");
    auto controller = std::dynamic_pointer_cast<QVGetCouponController>(QVMainRouter::shareObject()->constructViewController(route));
    ASSERT_TRUE(controller);
    push(controller);
    EXPECT_EQ(controller->actId(), 12);
    auto rootView = controller->rootView();
    ASSERT_TRUE(rootView);
    EXPECT_EQ(rootView->moduleName(), "ReceiveCouponView");
    EXPECT_EQ(rootView->initialProperties(), fnd::Value::dictionary({ { "actId", 12 } }));
    // The root view sits inside the controller's reactContentView rather than directly in its
    // view.
    EXPECT_EQ(rootView->superview(), controller->reactContentView());
    ASSERT_TRUE(waitForText(rootView, "酱油专享券"));
    EXPECT_TRUE(showsText(rootView, "已领取"));
    screenshot("hybrid-receive-coupon");
    // A long title takes a second line rather than being cut.
    auto title = std::dynamic_pointer_cast<ui::Label>(viewShowing(rootView, "休闲食品满200减20元专享券"));
    ASSERT_TRUE(title);
    // Lays the title out again with the label's own font, width and line limit, to prove it fits
    // in two lines without truncation and that the label is tall enough, within half a point.
    gfx::TextLayoutOptions options;
    options.font = title->font();
    options.maxWidth = title->bounds().width();
    options.maxLines = title->numberOfLines();
    gfx::TextLayout laidOut(title->text(), options);
    EXPECT_FALSE(laidOut.isTruncated()) << "the whole title shows";
    EXPECT_EQ(laidOut.lineCount(), 2);
    EXPECT_GE(title->bounds().height(), laidOut.exactSize().height - 0.5);

    // Tapping receive posts for coupon 501, opens a popup with the one returned coupon, and marks
    // the row received.
    tapOn(viewShowing(rootView, "立即领取"));
    ASSERT_TRUE(runUntil([&] { return !kit::Popup::shownPopups().empty(); }));
    auto popup = std::dynamic_pointer_cast<QVCouponPopupView>(kit::Popup::shownPopups().back()->contentView());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->couponCount(), 1u);
    EXPECT_TRUE(waitForText(rootView, "已领取"));
}

TEST_F(HostedScreensTest, ACouponIdThatIsNoNumberGivesZero)
{
    server->route("GET", "/api/coupon/activity/0", LoopbackServer::Reply::json(ok(R"("coupons": [])")));
    // A path segment that is not a number gives actId 0, and exactly one list request goes out for
    // activity 0.
    auto route = QVMainRouter::shareObject()->parserPath("cratemill://coupon/abc");
    auto controller = std::dynamic_pointer_cast<QVGetCouponController>(QVMainRouter::shareObject()->constructViewController(route));
    ASSERT_TRUE(controller);
    push(controller);
    EXPECT_EQ(controller->rootView()->initialProperties(), fnd::Value::dictionary({ { "actId", 0 } }));
    EXPECT_TRUE(waitForText(controller->rootView(), "本活动暂无可领取的优惠券"));
    EXPECT_EQ(server->requestsTo("/api/coupon/activity/0").size(), 1u);
}

TEST_F(HostedScreensTest, CompleteSavesTheNamePostsItAndPops)
{
    server->route("GET", "/api/store/info", LoopbackServer::Reply::json(ok(R"("store": {"title": "老王便利店", "address": "浦东新区"})")));
    server->route("POST", "/api/store/name", LoopbackServer::Reply::json(ok("")));
    // A screen is pushed first so the stack holds three once the editor is on it, which makes
    // complete pop back by one.
    push(ui::ViewController::create());
    auto controller = QVShopEditInfoController::create();
    push(controller);
    EXPECT_EQ(controller->title(), "修改商店名称");
    ASSERT_TRUE(controller->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(controller->navigationItem()->rightBarButtonItem()->title(), "确定");
    auto rootView = controller->rootView();
    ASSERT_TRUE(rootView);
    EXPECT_EQ(rootView->moduleName(), "ShopInfoView");
    // The field fills from the store info reply only after the script renders, so layout is run on
    // each poll.
    ASSERT_TRUE(runUntil([&] {
        window->layoutIfNeeded();
        auto f = findField(rootView);
        return f && f->text() == "老王便利店";
    }));
    screenshot("hybrid-shop-name");

    auto field = findField(rootView);
    field->becomeFirstResponder();
    field->clear();
    // The typed name has spaces around it; both the notification and the posted title carry it
    // trimmed.
    field->insertText("  王记小店 ");

    // Records the change notifications posted from here on.
    NotificationLog changes("reactNativeShopInfoChange");
    // The typed text reaches the script before the button is pressed.
    runUntil([&] { return dispatch::BackgroundWork::pending() == 0; });
    dispatch::RunLoop::main().runUntilIdle();
    // Complete posts the change notification, sends the new title to the server and pops the
    // editor.
    controller->onCompleteBtnClicked();
    ASSERT_TRUE(runUntil([&] { return !changes.notifications.empty(); }));
    EXPECT_EQ(changes.notifications[0].userInfo["shopTitle"], fnd::Value("王记小店"));
    auto saved = server->requestsTo("/api/store/name");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(json(saved[0].body)["title"], fnd::Value("王记小店"));
    ASSERT_TRUE(runUntil([&] { return navigation->viewControllers().size() == 2; })) << "a stack of three pops one";
    EXPECT_NE(navigation->topViewController(), controller);
}

TEST_F(HostedScreensTest, TheSettingsScreenShowsTheNameTheComponentSaved)
{
    server->route("GET", "/api/store/approveStatus", LoopbackServer::Reply::json(ok(R"("status": "ok")")));
    server->route("GET", "/api/store/info", LoopbackServer::Reply::json(ok(R"("store": {"title": "老王便利店"})")));
    server->route("POST", "/api/store/name", LoopbackServer::Reply::json(ok("")));
    // Built with no view model; its first row shows the store name from the store info reply.
    auto settings = QVBaseViewController::controllerWithViewModel<QVSettingController>(nullptr, "UserCenter");
    ASSERT_TRUE(settings);
    push(settings);
    // Reads the first row's info text after a layout pass, or an empty string while that cell does
    // not exist yet.
    auto firstRow = [&] {
        window->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<QVSettingInfoCell>(settings->settingTableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        return cell ? cell->infoLabel()->text() : std::string();
    };
    ASSERT_TRUE(runUntil([&] { return firstRow() == "老王便利店"; }));

    // The store-name row opens the script screen; its "确定" reaches the component.
    settings->didSelectRowAtIndexPath(*settings->settingTableView(), ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<QVShopEditInfoController>(navigation->topViewController()) != nullptr; }));
    auto editor = std::dynamic_pointer_cast<QVShopEditInfoController>(navigation->topViewController());
    window->layoutIfNeeded();
    std::shared_ptr<ui::TextField> field;
    ASSERT_TRUE(runUntil([&] {
        window->layoutIfNeeded();
        field = findField(editor->rootView());
        return field && field->text() == "老王便利店";
    }));
    field->becomeFirstResponder();
    field->clear();
    field->insertText("王记小店");
    runUntil([&] { return dispatch::BackgroundWork::pending() == 0; });
    dispatch::RunLoop::main().runUntilIdle();
    // The settings row must show the new name without fetching store info again.
    auto requestsBefore = server->requestsTo("/api/store/info").size();
    editor->onCompleteBtnClicked();
    ASSERT_TRUE(runUntil([&] { return firstRow() == "王记小店"; }));
    EXPECT_EQ(server->requestsTo("/api/store/info").size(), requestsBefore) << "shown without a new request";
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == settings; }));
}

TEST_F(HostedScreensTest, ANameTheServerRefusesShowsItsTextAndStays)
{
    server->route("GET", "/api/store/info", LoopbackServer::Reply::json(ok(R"("store": {"title": "老王便利店"})")));
    // The server refuses the new name with a code 500 and a desc text.
    server->route("POST", "/api/store/name", LoopbackServer::Reply::json(R"({"data":{"code":500,"desc":"商店名称已被使用"}})"));
    push(ui::ViewController::create());
    auto controller = QVShopEditInfoController::create();
    push(controller);
    // Waits until the store info request has gone out and background work is done, so the editor
    // has loaded before complete is pressed.
    ASSERT_TRUE(runUntil([&] { return server->requestsTo("/api/store/info").size() == 1 && dispatch::BackgroundWork::pending() == 0; }));
    dispatch::RunLoop::main().runUntilIdle();
    NotificationLog changes("reactNativeShopInfoChange");
    controller->onCompleteBtnClicked();
    // The refusal text appears in a progress HUD on the window.
    ASSERT_TRUE(runUntil([&] {
        auto hud = kit::ProgressHUD::HUDForView(window);
        return hud && hud->labelText() == "商店名称已被使用";
    }));
    // A refused name posts no change notification and leaves the editor on top.
    EXPECT_TRUE(changes.notifications.empty());
    EXPECT_EQ(navigation->topViewController(), controller);
}

TEST_F(HostedScreensTest, ABundleInstalledWhileAScreenIsOpenServesTheNextScreen)
{
    routeMessages(ThreeMessages);
    auto first = QVMsgListController::create();
    push(first);
    ASSERT_TRUE(waitForText(first->rootView(), "审核通过"));

    auto files = RNFilesManager::defaultManager();
    // Installs version 2 with a manifest and a bundle that registers MessageView to render a
    // single text.
    auto version = std::filesystem::path(files->homeDirectory()) / "2";
    std::filesystem::create_directories(version);
    std::ofstream(version / "Corvane.json") << R"({"bundleV": "2"})";
    std::ofstream(version / "Corvane.jsbundle") << R"(
        AppRegistry.registerRunnable("MessageView", function (p) {
            NativeModules.UIManager.batch([["create", 2, "Text", {text: "新版本的消息"}], ["children", p.rootTag, [2]]]);
        });)";

    auto second = QVMsgListController::create();
    push(second);
    // A screen created after the install loads the new version's bundle, while the screen already
    // open keeps the old one and its content.
    EXPECT_EQ(second->rootView()->bundleURL(), "file://" + (version / "Corvane.jsbundle").string());
    EXPECT_TRUE(waitForText(second->rootView(), "新版本的消息"));
    EXPECT_TRUE(showsText(first->rootView(), "审核通过")) << "the open screen keeps its bundle";
    EXPECT_FALSE(showsText(first->rootView(), "新版本的消息"));
}

}
