#include "account/QVLoginController.h"
#include "catalogue/QVSearchHistoryController.h"
#include "account/QVRegisterMobileController.h"
#include "account/QVRegisterPasswdController.h"
#include "account/QVSettingController.h"
#include "account/QVShopInfoController.h"
#include "account/QVShopInfoViewModel.h"
#include "catalogue/QVSearchController.h"
#include "cart/QVSelectGiftCell.h"
#include "cart/QVSelectGiftsController.h"
#include "hybrid/QVWebViewController.h"
#include "orders/QVBillPayController.h"
#include "orders/QVOderMainInfoCell.h"
#include "orders/QVOrderListContainer.h"
#include "orders/QVOrderListController.h"
#include "home/QVHomePageController.h"
#include "platform/ui/TableView.h"
#include "home/QVIntroController.h"
#include "platform/kit/IntroPager.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/NavigationBar.h"
#include "tests/app/AppWindowFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

using Reply = LoopbackServer::Reply;

namespace {

// The whole application in its SDL window against the loopback store world, reached screen by
// screen as a person does. Every screen passes the checks of the fixture; at the end every scene
// and nib registered at start-up was visited or is named below with the reason.
class TourOfTheScreensTest : public AppWindowFixture {
protected:
    void SetUp() override
    {
        AppWindowFixture::SetUp();
        scriptStoreWorld(*server);
        scriptCartWithAChoiceOfGifts(*server);
        server->route("POST", "/api/register/sms", Reply::json(R"({"data":{"code":200}})"));
        server->route("POST", "/api/auth/pwdsms", Reply::json(R"({"data":{"code":200}})"));
        // A new store: its details are asked for after the sign-in, and taken.
        server->route("GET", "/api/auth/userInfo", [this](const LoopbackServer::Request&) {
            return Reply::json(std::string(R"({"data":{"code":200,"user":{"storeId":4242,"initStatus":1,"isInfoComplete":)")
                + (storeComplete ? "true" : "false") + R"(,"mobile":"13800000000","storeName":"老王便利店"}}})");
        });
        server->route("POST", "/api/store/info", [this](const LoopbackServer::Request&) {
            storeComplete = true;
            return Reply::json(R"({"data":{"code":200,"registCoupons":[]}})");
        });
        // The store's photo was refused: the settings lead to the check of the store.
        server->route("GET", "/api/store/approveStatus", Reply::json(R"({"data":{"code":200,"status":"failed","msg":"照片不清晰"}})"));
    }

    std::atomic<bool> storeComplete { false };

    // A screen reached: its picture, then every check.
    void visit(const std::string& name, const std::shared_ptr<ui::View>& namedWayBack = nullptr, bool underTheStatusBarByDesign = false)
    {
        settle();
        shot("tour-" + name);
        expectNothingUnderTheBars(name, underTheStatusBarByDesign);
        expectTextsClear(name);
        expectAWayBack(name, namedWayBack);
        expectNoEnglishPlatformText(name);
        visited.push_back(name);
    }

    std::vector<std::string> visited;
};

// Scenes and nibs the tour cannot reach, with the reason.
const std::map<std::string, std::string> Unreachable {
    { "LaunchLoading/QVLaunchController", "shown only while a start-up advertisement is configured, which the store world has none of" },
    { "Category/QVCategoryController", "no tab, cell, button or app path opens it; only a route dictionary naming it (from a script screen) would" },
    { "PromoteSales/QVPromoteHomeController", "no tab, cell, button or app path opens it; only a route dictionary naming it (from a script screen) would" },
    { "QVPromoteHeadBannerView", "the banner of the promotion home, which nothing opens (above)" },
    { "SAShareView", "registered with the home scenes, but no screen shows the share panel" },
    { "SAShareViewCell", "the share panel's cell (above)" },
};

}

TEST_F(TourOfTheScreensTest, EveryScreenAsAPersonReachesIt)
{
    auto scenes = ui::registeredScenes();
    auto nibs = ui::registeredNibNames();
    ASSERT_FALSE(scenes.empty());
    // Before the start for the nibs of the intro; after it again, as the start-up sets its own
    // observer of appearing screens.
    recordVisits();
    launch(true, true);
    recordVisits();
    settle();

    // The intro, then the login screen and its forms.
    auto intro = std::dynamic_pointer_cast<QVIntroController>(root());
    ASSERT_TRUE(intro);
    visit("intro");
    drag({ 300, 330 }, { 40, 330 });
    visit("intro-second-page");
    tap(intro->introView()->skipButton());
    intro.reset();
    ASSERT_TRUE(runUntil([&] { settle(); return std::dynamic_pointer_cast<QVLoginController>(shown()) != nullptr; }, 30));
    auto login = std::dynamic_pointer_cast<QVLoginController>(shown());
    visit("login");
    fillIn(login, "tour-login");

    tap(login->registerBtn());
    auto mobile = std::dynamic_pointer_cast<QVRegisterMobileController>(shown());
    ASSERT_TRUE(mobile);
    visit("register-mobile");
    fillIn(mobile, "tour-register-mobile");
    tap(mobile->nextBtn());
    ASSERT_TRUE(runUntil([&] { settle(); return std::dynamic_pointer_cast<QVRegisterPasswdController>(shown()) != nullptr; }, 30));
    visit("register-password");
    fillIn(shown(), "tour-register-password");
    tapBack();
    ASSERT_EQ(shown(), mobile);
    tapBack();
    ASSERT_EQ(shown(), login);
    tap(login->smsBtn());
    visit("reset-mobile");
    tapBack();
    ASSERT_EQ(shown(), login);

    login->accountTF()->setText("");
    login->passwdTF()->setText("");
    tap(login->accountTF());
    type("13800000000");
    tap(login->passwdTF());
    type("secret");
    tap(login->loginBtn());
    ASSERT_TRUE(runUntil([&] { return shell() != nullptr; }, 60));

    // The new store's details, filled in and sent.
    ASSERT_TRUE(runUntil([&] { settle(); return std::dynamic_pointer_cast<QVShopInfoController>(shown()) != nullptr; }, 60));
    auto details = std::dynamic_pointer_cast<QVShopInfoController>(shown());
    visit("store-details");
    // The area comes from the area picker of its own screen.
    details->viewModel()->setProvince("上海市");
    details->viewModel()->setCity("上海市");
    details->viewModel()->setCounty("浦东新区");
    details->viewModel()->setTown("张江镇");
    settle();
    fillIn(details, "tour-store-details");
    ASSERT_TRUE(reachable(details->doneBtn()));
    tap(details->doneBtn());
    ASSERT_TRUE(runUntil([&] { settle(); return !std::dynamic_pointer_cast<QVShopInfoController>(shown()); }, 60));
    ASSERT_TRUE(runUntil([&] { return global->isInitComplete(); }, 60));
    settle();

    // Home and every way out of it.
    auto home = std::dynamic_pointer_cast<QVHomePageController>(shown());
    ASSERT_TRUE(home);
    // The home page shows its banner under a light status bar, with the search strip over it.
    visit("home", nullptr, true);
    for (auto way : { "优惠券", "我的订单", "常购商品", "我的余额", "活动提醒", "领券中心", "待审核", "夏季饮品节" }) {
        tapText(way);
        visit(std::string("home-") + way);
        tapBack();
        ASSERT_EQ(shown(), home) << way;
    }
    // The banner's second picture opens its page of the allowed host in the web screen.
    drag({ 320, 200 }, { 40, 200 });
    settle();
    click({ 187, 150 });
    settle();
    auto notice = std::dynamic_pointer_cast<QVWebViewController>(shown());
    ASSERT_TRUE(notice);
    ASSERT_TRUE(waitForPage(notice->webViewForiOS7(), server->baseURL() + "notice", [&] { return notice->title() == "门店公告"; }))
        << notice->webViewForiOS7()->URL() << " " << notice->title();
    visit("home-web-page");
    tapBack();
    ASSERT_EQ(shown(), home);
    notice.reset();
    tapText("客服热线");
    visit("home-hot-line");
    tapText("取消");
    tap(home->msgBtn());
    visit("messages");
    tapBack();
    tap(home->searchTF());
    auto history = std::dynamic_pointer_cast<QVSearchHistoryController>(shown());
    ASSERT_TRUE(history);
    visit("search-history", history->cancelBtn());
    fillIn(history, "tour-search");
    tap(history->cancelBtn());
    ASSERT_EQ(shown(), home);

    // Catalogue.
    tapTab(1);
    visit("category");
    tapText("青岛");
    visit("brand-goods");
    auto goods = std::dynamic_pointer_cast<QVSearchController>(shown());
    ASSERT_TRUE(goods);
    tap(goods->filterBtn());
    visit("brand-goods-filter");
    tap(goods->filterBtn());
    tapText("青岛 商品1");
    visit("goods-detail");
    tapBack();
    tapBack();

    // Cart and ordering.
    tapTab(2);
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("东方食品批发") != nullptr; }, 30));
    visit("cart");
    tapText("已得赠品");
    visit("cart-activity");
    tapBack();
    // The orange juice earns one bag to choose, the crisps offered first; nuts are chosen in
    // their place, then the confirmation follows.
    tapText("去结算");
    auto gifts = std::dynamic_pointer_cast<QVSelectGiftsController>(shown());
    ASSERT_TRUE(gifts);
    visit("select-gifts");
    auto giftCell = [&](std::ptrdiff_t row) {
        return std::dynamic_pointer_cast<QVSelectGiftCell>(gifts->makeOrderTableView()->cellForRowAtIndexPath({ 0, row }));
    };
    ASSERT_TRUE(giftCell(0) && giftCell(1));
    tap(giftCell(0)->numberView()->subBtn());
    EXPECT_FALSE(gifts->sureBtn()->isEnabled()) << "no gift chosen";
    tap(giftCell(1)->numberView()->addBtn());
    EXPECT_TRUE(gifts->sureBtn()->isEnabled());
    ASSERT_TRUE(findLabel("已选1/1"));
    visit("select-gifts-nuts");
    tap(gifts->sureBtn());
    visit("confirm-order");
    tapText("西城饮料商行");
    visit("confirm-order-goods");
    EXPECT_TRUE(findLabel("[赠品]坚果")) << "the chosen gift goes with the order";
    tapBack();
    tapText("优惠券");
    visit("coupon-chooser");
    tapBack();
    tapBack();
    ASSERT_EQ(shown(), gifts);
    tapBack();
    gifts.reset();

    // Me.
    tapTab(3);
    visit("me");
    tapText("查看全部订单");
    visit("orders");
    tapText("DD20160502");
    visit("order-detail");
    tapBack();
    // The approved bill is paid on the payment page, which closes once the page confirms.
    auto orders = std::dynamic_pointer_cast<QVOrderListContainer>(shown());
    ASSERT_TRUE(orders);
    auto bills = std::dynamic_pointer_cast<QVOrderListController>(orders->pageViewController()->viewControllers().back());
    ASSERT_TRUE(bills);
    std::shared_ptr<QVOderMainInfoCell> approved;
    for (auto& cell : bills->orderTable()->visibleCells())
        if (auto card = std::dynamic_pointer_cast<QVOderMainInfoCell>(cell); card && !approved && !card->payBtn()->isHidden())
            approved = card;
    ASSERT_TRUE(approved);
    tap(approved->payBtn());
    auto pay = std::dynamic_pointer_cast<QVBillPayController>(shown());
    ASSERT_TRUE(pay);
    ASSERT_TRUE(waitForPage(pay->webView(), server->baseURL() + "pay/2", [&] { return pay->m_isShowOrderInfo; })) << pay->webView()->URL();
    visit("bill-pay");
    click(window()->convertPointFromView({ 100, 40 }, pay->webView()));
    ASSERT_TRUE(waitForEngine([&] { return pay->isBeingDismissed() || shown() != pay; }));
    settle();
    ASSERT_EQ(shown(), orders);
    EXPECT_FALSE(server->requestsTo("/pay/2/confirm").empty());
    pay.reset();
    approved.reset();
    // Its status fetched again, the bill shows as paid: no card offers to pay any more.
    auto payable = [&] {
        for (auto& cell : bills->orderTable()->visibleCells())
            if (auto card = std::dynamic_pointer_cast<QVOderMainInfoCell>(cell); card && !card->payBtn()->isHidden())
                return true;
        return false;
    };
    EXPECT_TRUE(runUntil([&] { settle(); return !payable(); }, 30));
    visit("orders-paid");
    tapBack();
    tapText("门店信息与设置");
    visit("settings");
    auto settings = std::dynamic_pointer_cast<QVSettingController>(shown());
    ASSERT_TRUE(settings);
    tap(settings->settingTableView()->cellForRowAtIndexPath({ 1, 0 }));
    visit("store-check");
    tapBack();
    tapText("收货地址");
    visit("addresses");
    tapText("新增收货地址");
    visit("address-form");
    fillIn(shown(), "tour-address");
    tapBack();
    tapBack();
    tapBack();
    tapText("我的供应商");
    visit("suppliers");
    tapText("添加");
    visit("supplier-invitation-code");
    tapBack();
    tapBack();
    tapText("优惠券");
    visit("coupons");
    tapBack();
    tapText("我的余额");
    visit("balance");
    tapText("提现");
    visit("cash-out");
    fillIn(shown(), "tour-cash-out");
    tapBack();
    tapBack();

    // Every scene and nib was seen, or is named with the reason it cannot be.
    for (auto& [board, identifier] : scenes) {
        std::string name = board + "/" + identifier;
        if (!visitedScenes().contains({ board, identifier }) && !Unreachable.contains(name))
            ADD_FAILURE() << "the tour never showed the scene " << name;
    }
    for (auto& nib : nibs)
        if (!visitedNibs().contains(nib) && !Unreachable.contains(nib))
            ADD_FAILURE() << "the tour never showed the nib " << nib;
}
