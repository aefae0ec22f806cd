#include "app/AppDelegate.h"

#include "account/QVLoginController.h"
#include "cart/QVShopCarController.h"
#include "cart/QVShopCarViewModel.h"
#include "catalogue/QVProductInfoViewModel.h"
#include "home/QVHomePageController.h"
#include "home/QVHomePageViewModel.h"
#include "net/QVGoodsService.h"
#include "net/QVOrderService.h"
#include "net/QVShopCarService.h"
#include "platform/net/TLSSettings.h"
#include "orders/QVBillPayController.h"
#include "orders/QVMakeOrderController.h"
#include "orders/QVOderMainInfoCell.h"
#include "orders/QVOrderListContainer.h"
#include "orders/QVOrderListController.h"
#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/CrashReporter.h"
#include "platform/kit/Popup.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "shell/QVHomeTabBarController.h"
#include "shell/QVManageViewModel.h"
#include "shell/ShellScenes.h"
#include "tests/app/AppFixture.h"
#include "tests/ui/Screenshot.h"
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "ui/QVMainRouter.h"
#include "ui/UIViewController+Utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

const char* const Goods = R"({"goodsId":101,"title":"乌龙茶 500ml","price":30,"salesUnit":"瓶","salesUnitFactor":1,
    "agentCode":"A","agentName":"东方食品批发","agentBind":true,"activityId":0})";

const char* const CartWithTheGoods = R"({"data":{"code":200,"agents":[{"agentCode":"A","agentName":"东方食品批发"}],"activities":[],
    "goods":[{"shopCartGoodId":11,"goodsId":101,"agentCode":"A","activityId":0,"amount":2,"price":30,"salesUnit":"瓶",
    "salesUnitFactor":1,"title":"乌龙茶 500ml"}],"conditionUnit":[]}})";

// The walk of an operator through the whole application: sign in on the login screen, put
// goods in the cart, order from the cart tab, and pay the approved bill on the payment page.
class OrderingWalk : public AppFixture {
protected:
    void tapCentre(const std::shared_ptr<ui::View>& view)
    {
        auto centre = view->convertPointToView({ view->bounds().width() / 2, view->bounds().height() / 2 }, nullptr);
        delegate->window()->tap(centre);
    }

    // Lets requests and what their replies start run, and animations end.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            drain();
            advance(1);
        }
        drain();
        delegate->window()->layoutIfNeeded();
    }

    // A later start (the intro was seen), then the login screen, on which the account signs in.
    std::shared_ptr<QVHomeTabBarController> launchAndSignIn(const std::string& mobile, const std::string& password)
    {
        QVGlobalData::resetForTesting();
        global = QVGlobalData::sharedObj();
        delegate = AppDelegate::create();
        delegate->setUpdateActionsForTesting({ [] { }, [] { } });
        EXPECT_TRUE(delegate->didFinishLaunchingWithOptions());
        auto loginNavigation = std::dynamic_pointer_cast<ui::NavigationController>(root());
        auto login = loginNavigation ? std::dynamic_pointer_cast<QVLoginController>(loginNavigation->topViewController()) : nullptr;
        if (!login) {
            ADD_FAILURE() << "no login screen";
            return nullptr;
        }
        tapCentre(login->accountTF());
        login->accountTF()->insertText(mobile);
        tapCentre(login->passwdTF());
        login->passwdTF()->insertText(password);
        tapCentre(login->loginBtn());
        EXPECT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<QVHomeTabBarController>(root()) != nullptr; }, 60));
        EXPECT_TRUE(runUntil([&] { return global->isInitComplete(); }, 60));
        settle();
        return std::dynamic_pointer_cast<QVHomeTabBarController>(root());
    }

    // The cart tab, once its cart shows this many suppliers, all selected; paying opens the
    // confirmation, which shows the default address; submitting goes back to the cart.
    void orderEverythingInTheCart(const std::shared_ptr<QVHomeTabBarController>& shell, std::size_t suppliers, const std::string& address,
        const std::string& screenshot = {})
    {
        auto cart = QVManageViewModel::shareObject()->shopCarViewModel();
        ASSERT_TRUE(cart);
        shell->setSelectedIndex(2);
        settle();
        auto cartNavigation = std::dynamic_pointer_cast<ui::NavigationController>(shell->selectedViewController());
        ASSERT_TRUE(cartNavigation);
        auto cartScreen = std::dynamic_pointer_cast<QVShopCarController>(cartNavigation->topViewController());
        ASSERT_TRUE(cartScreen);
        ASSERT_EQ(cartScreen->viewModel(), cart) << "the tab shows the registry's cart";
        ASSERT_TRUE(runUntil([&] { settle(); return cart->agents().size() == suppliers; }, 30)) << cart->agents().size();
        EXPECT_TRUE(cartScreen->selectedAllToPayBtn()->isSelected());
        if (!screenshot.empty())
            renderScreenshot(*delegate->window(), screenshot);
        tapCentre(cartScreen->payBtn());
        settle();
        auto confirm = std::dynamic_pointer_cast<QVMakeOrderController>(cartNavigation->topViewController());
        ASSERT_TRUE(confirm) << "top " << (::topViewController(root()) ? ::topViewController(root())->className() : "none");
        ASSERT_TRUE(runUntil([&] { settle(); return confirm->addressLabel()->text().find(address) != std::string::npos; }, 30))
            << confirm->addressLabel()->text();
        tapCentre(confirm->commitBtn());
        settle();
        advance(3);
        settle();
        EXPECT_EQ(cartNavigation->viewControllers().size(), 1u) << "back at the cart";
    }

    // The approved bills' tab, opened by its app path; the newest bill is paid on the payment
    // page, whose address begins with payPage, by tapping the page's first link.
    void payTheNewestApprovedBill(const std::shared_ptr<QVHomeTabBarController>& shell, const std::string& payPage,
        const std::function<void(const std::shared_ptr<QVBillPayController>&)>& onThePage = nullptr)
    {
        QVMainRouter::shareObject()->fromHomeToPath("cratemill://orders/checked");
        settle();
        EXPECT_EQ(shell->selectedIndex(), 0);
        auto homeNavigation = std::dynamic_pointer_cast<ui::NavigationController>(shell->selectedViewController());
        ASSERT_TRUE(homeNavigation);
        auto orders = std::dynamic_pointer_cast<QVOrderListContainer>(homeNavigation->topViewController());
        ASSERT_TRUE(orders);
        auto page = std::dynamic_pointer_cast<QVOrderListController>(orders->pageViewController()->viewControllers().back());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->viewModel()->status(), "checked");
        ASSERT_TRUE(runUntil([&] { settle(); return page->orderTable()->cellForRowAtIndexPath({ 0, 0 }) != nullptr; }, 30));
        auto card = std::dynamic_pointer_cast<QVOderMainInfoCell>(page->orderTable()->cellForRowAtIndexPath({ 0, 0 }));
        ASSERT_TRUE(card);
        ASSERT_FALSE(card->payBtn()->isHidden());
        tapCentre(card->payBtn());
        advance(1);
        auto pay = std::dynamic_pointer_cast<QVBillPayController>(::topViewController(root()));
        ASSERT_TRUE(pay);
        ASSERT_TRUE(waitForPage(pay->webView(), payPage, [&] { return pay->m_isShowOrderInfo; })) << pay->webView()->URL();
        if (onThePage)
            onThePage(pay);
        auto window = delegate->window();
        window->tap(window->convertPointFromView({ 100, 40 }, pay->webView()));
        ASSERT_TRUE(waitForEngine([&] { return pay->isBeingDismissed(); }));
        settle();
        EXPECT_FALSE(::topViewController(root()) == pay);
        // The page closed; the bill's status is fetched again and the card redrawn.
        auto paidCard = [&] { return std::dynamic_pointer_cast<QVOderMainInfoCell>(page->orderTable()->cellForRowAtIndexPath({ 0, 0 })); };
        EXPECT_TRUE(runUntil([&] { settle(); return paidCard() && !paidCard()->payLabel()->isHidden(); }, 30)) << "paid";
        card = paidCard();
        ASSERT_TRUE(card);
        EXPECT_TRUE(card->payBtn()->isHidden());
    }

    fnd::testing::ScopedEnvironment hosts { "CRATEMILL_WEB_ALLOWED_HOSTS", "127.0.0.1" };
};

// The whole application against the loopback store: it signs in, puts goods in the cart, orders
// them, and pays the approved bill on a payment page the same server serves over HTTPS.
class OrderingEndToEndTest : public OrderingWalk {
protected:
    void SetUp() override
    {
        OrderingWalk::SetUp();
        scriptStore();
    }

    void scriptStore()
    {
        server->route("POST", "/api/auth/token", Reply::json(R"({"data":{"code":200,"user":{"storeId":4242}}})").setCookie("SESSION", "s-9"));
        server->route("GET", "/api/auth/userInfo",
            Reply::json(R"({"data":{"code":200,"user":{"storeId":4242,"initStatus":1,"isInfoComplete":true,"mobile":"13800000000"}}})"));
        // The cart holds the goods once they were added, and nothing after the order.
        server->route("GET", "/api/v1/shopping_cart/list", [this](const LoopbackServer::Request&) {
            return Reply::json(added && !ordered ? CartWithTheGoods : R"({"data":{"code":200,"agents":[]}})");
        });
        server->route("POST", "/api/shopping_cart/save/4242", [this](const LoopbackServer::Request& request) {
            if (request.body.find("insert") != std::string::npos)
                added = true;
            return Reply::json(R"({"data":{"code":200}})");
        });
        server->route("GET", "/api/store/receiveInfos", Reply::json(R"({"data":{"code":200,"receiveInfos":[
            {"infoId":1,"storeId":4242,"contacts":"王一","tel":"13800000001","address":"上海市浦东新区一号"}]}})"));
        server->route("GET", "/api/coupon/remind/60", Reply::json(R"({"data":{"code":200,"count":0}})"));
        // Every bill sent is created, under the id 5.
        server->route("POST", "/api/bill/order/new", [this](const LoopbackServer::Request& request) {
            auto body = Value::parseJson(request.body).value_or(Value());
            auto ids = Value::dictionary();
            for (auto& bill : body["bills"].items())
                ids.set(bill["main"]["mobileBillId"].stringValue(), 5);
            ordered = true;
            return Reply::json(Value::dictionary({ { "data", Value::dictionary({ { "code", 200 }, { "billIds", ids } }) } }).dump());
        });
        for (auto key : { "all", "waitCheck", "checked", "finish" })
            server->route("GET", "/api/bill/main/list/" + std::string(key),
                Reply::json(R"({"data":{"code":200,"total":1,"bills":[{"billId":5,"agentName":"东方食品批发","code":"DD5","total":60,)"
                            R"("saleDate":"2016-05-03 08:00:00","status":"approve","payStatus":"wait"}]}})"));
        server->route("POST", "/api/pay/gopay/5", [this](const LoopbackServer::Request&) {
            return Reply::json(R"({"data":{"code":200,"payUrl":")" + server->baseURL() + R"(pay/5"}})");
        });
        server->route("GET", "/pay/5",
            Reply::text("<html><body style='margin:0'><a id='pay' href='cratemill://onBillPayResult?orderNo=DD5&success=true' "
                        "style='display:block;height:80px;background:#2a6'>确认支付</a></body></html>",
                "text/html; charset=utf-8"));
        server->route("GET", "/api/bill/status/5", Reply::json(R"({"data":{"code":200,"status":"approve","payStatus":"success"}})"));
    }

    std::atomic<bool> added { false };
    std::atomic<bool> ordered { false };
};

}

TEST_F(OrderingEndToEndTest, SignInOrderFromTheCartAndPayTheApprovedBill)
{
    auto shell = launchAndSignIn("13800000000", "secret");
    ASSERT_TRUE(shell);

    // The product detail adds goods through the registry's cart.
    auto cart = QVManageViewModel::shareObject()->shopCarViewModel();
    ASSERT_TRUE(cart);
    auto goods = QVBaseViewModel::initWithInfo<QVProductInfoViewModel>(Value::parseJson(Goods).value());
    bool addedOK = false;
    cart->addToCar()->execute({ 2, goods }).subscribeNext([&](const Value&) { addedOK = true; });
    settle();
    ASSERT_TRUE(addedOK);
    EXPECT_TRUE(added);

    orderEverythingInTheCart(shell, 1, "上海市浦东新区一号");
    ASSERT_EQ(server->requestsTo("/api/bill/order/new").size(), 1u);
    auto sent = Value::parseJson(server->requestsTo("/api/bill/order/new")[0].body).value_or(Value());
    ASSERT_EQ(sent["bills"].items().size(), 1u);
    EXPECT_EQ(sent["bills"][0]["main"]["receiveContactor"], Value("王一"));

    payTheNewestApprovedBill(shell, server->baseURL() + "pay/5");
    EXPECT_EQ(server->requestsTo("/api/bill/status/5").size(), 1u);
}

// The same walk against the demo store program, started on a free port and trusted through its
// own authority: the demo account, the cart it already holds plus goods added, a real order
// (approved at once), and the payment page's "确认支付", which the store answers with a redirect
// to the result address.
class OrderingWithTheDemoStoreTest : public OrderingWalk {
protected:
    void SetUp() override
    {
        OrderingWalk::SetUp();
        useTheDemoStore({ "--approve-after", "0" });
    }

    Value reply(const rx::Signal<Value>& signal)
    {
        auto r = receive(signal);
        EXPECT_TRUE(finish(r));
        EXPECT_FALSE(r->error) << (r->error ? r->error->localizedDescription() : "");
        return r->values.empty() ? Value() : r->values.front();
    }
};

TEST_F(OrderingWithTheDemoStoreTest, SignInOrderFromTheCartAndPayTheApprovedBill)
{
    auto shell = launchAndSignIn("13800000000", "demo1234");
    ASSERT_TRUE(shell);
    auto home = std::dynamic_pointer_cast<ui::NavigationController>(shell->selectedViewController());
    ASSERT_TRUE(home);
    auto homePage = std::dynamic_pointer_cast<QVHomePageController>(home->topViewController());
    ASSERT_TRUE(homePage);
    ASSERT_TRUE(runUntil([&] { settle(); return !homePage->viewModel()->homePageList().empty(); }, 30));
    renderScreenshot(*delegate->window(), "demo-store-home");

    // The goods' details, as the product screen loads them, go into the cart.
    auto detail = reply(QVGoodsService::goodsInfo(301, 0));
    auto goods = QVBaseViewModel::initWithInfo<QVProductInfoViewModel>(detail["goods"]);
    ASSERT_EQ(goods->title(), std::optional<std::string>("金穗 东北大米 5kg"));
    auto cart = QVManageViewModel::shareObject()->shopCarViewModel();
    ASSERT_TRUE(cart);
    bool addedOK = false;
    cart->addToCar()->execute({ 2, goods }).subscribeNext([&](const Value&) { addedOK = true; });
    settle();
    ASSERT_TRUE(addedOK);

    // The seeded cart's two suppliers and the one of the goods added: three bills.
    orderEverythingInTheCart(shell, 3, "上海市浦东新区碧波路88号", "demo-store-cart");
    auto all = reply(QVOrderService::orderList({ 0, 20 }, true, "all"));
    std::set<std::string> suppliers;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(all["bills"][i]["status"], Value("approve")) << "approved at once by this store";
        suppliers.insert(all["bills"][i]["agentName"].stringValue());
    }
    EXPECT_EQ(suppliers, (std::set<std::string> { "东方食品批发", "华南饮料配送", "金穗粮油商行" }));
    EXPECT_TRUE(reply(QVShopCarService::shopCarProduct())["goods"].items().empty()) << "the ordered lines left the cart";

    payTheNewestApprovedBill(shell, demoStore->baseURL() + "pay/", [this](const std::shared_ptr<QVBillPayController>& pay) {
        // The page offers what the payment screen's script clicks: its goods open.
        auto frames = pay->webView()->frameCount();
        std::optional<Value> open;
        pay->webView()->evaluateJavaScript("document.querySelector('.shopInfo .lines').classList.contains('open')",
            [&open](const Value& result, const std::optional<fnd::Error>&) { open = result; });
        ASSERT_TRUE(waitForEngine([&] { return open.has_value(); }));
        EXPECT_EQ(*open, Value(true));
        if (waitForEngine([&] { return pay->webView()->frameCount() > frames; }))
            renderScreenshot(*delegate->window(), "demo-store-payment-page");
    });
    auto newest = all["bills"][0]["billId"].integerValue();
    EXPECT_EQ(reply(QVOrderService::fetchOrderStatusWithBillId(newest))["payStatus"], Value("success"));
    EXPECT_NE(demoStore->log().find("bill " + std::to_string(newest) + " paid"), std::string::npos);
}

TEST_F(OrderingWithTheDemoStoreTest, TheStoresAuthorityAddsToTrustAndAnyOtherUnknownCertificateIsStillRefused)
{
    // As tools/run sets it: the authority of the store through CRATEMILL_CA_FILE, applied at launch.
    net::TLSSettings::setCertificateAuthorityFile(std::nullopt);
    fnd::testing::ScopedEnvironment authority("CRATEMILL_CA_FILE", demoStore->authorityFile());
    auto shell = launchAndSignIn("13800000000", "demo1234");
    ASSERT_TRUE(shell) << "the demo store is trusted";
    EXPECT_EQ(net::TLSSettings::certificateAuthorityFile(), demoStore->authorityFile());

    // The loopback server's own throwaway authority is no part of it.
    server->route("GET", "/api/auth/userInfo", LoopbackServer::Reply::json(R"({"data":{"code":200}})"));
    auto stranger = QVHTTPSessionManager::initWithBaseURL(server->baseURL());
    auto refused = receive(stranger->requestOfApi("/api/auth/userInfo", {}, "GET"));
    ASSERT_TRUE(finish(refused));
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code(), -1200);
    EXPECT_TRUE(server->requests().empty()) << "nothing is sent over an unverified connection";
}
