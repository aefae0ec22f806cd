#include "app/AppDelegate.h"

#include "account/QVLoginController.h"
#include "cart/QVShopCarController.h"
#include "cart/QVShopCarViewModel.h"
#include "catalogue/QVProductInfoViewModel.h"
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
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "ui/QVMainRouter.h"
#include "ui/UIViewController+Utils.h"

#include <gtest/gtest.h>

#include <atomic>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

const char* const Goods = R"({"goodsId":101,"title":"乌龙茶 500ml","price":30,"salesUnit":"瓶","salesUnitFactor":1,
    "agentCode":"A","agentName":"东方食品批发","agentBind":true,"activityId":0})";

const char* const CartWithTheGoods = R"({"data":{"code":200,"agents":[{"agentCode":"A","agentName":"东方食品批发"}],"activities":[],
    "goods":[{"shopCartGoodId":11,"goodsId":101,"agentCode":"A","activityId":0,"amount":2,"price":30,"salesUnit":"瓶",
    "salesUnitFactor":1,"title":"乌龙茶 500ml"}],"conditionUnit":[]}})";

// The whole application against the loopback store: it signs in, puts goods in the cart, orders
// them, and pays the approved bill on a payment page the same server serves over HTTPS.
class OrderingEndToEndTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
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

    // Waits in real time while the web engine works on its own thread.
    bool waitForEngine(const std::function<bool()>& condition)
    {
        auto engineAtWork = dispatch::BackgroundWork::hold();
        bool met = runUntil(condition);
        engineAtWork.release();
        dispatch::RunLoop::main().runUntilIdle();
        return met;
    }

    fnd::testing::ScopedEnvironment hosts { "CRATEMILL_WEB_ALLOWED_HOSTS", "127.0.0.1" };
    std::atomic<bool> added { false };
    std::atomic<bool> ordered { false };
};

}

TEST_F(OrderingEndToEndTest, SignInOrderFromTheCartAndPayTheApprovedBill)
{
    // A later start (the intro was seen), then the login screen.
    QVGlobalData::resetForTesting();
    global = QVGlobalData::sharedObj();
    delegate = AppDelegate::create();
    delegate->setUpdateActionsForTesting({ [] { }, [] { } });
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
    auto window = delegate->window();
    auto loginNavigation = std::dynamic_pointer_cast<ui::NavigationController>(root());
    ASSERT_TRUE(loginNavigation);
    auto login = std::dynamic_pointer_cast<QVLoginController>(loginNavigation->topViewController());
    ASSERT_TRUE(login);
    tapCentre(login->accountTF());
    login->accountTF()->insertText("13800000000");
    tapCentre(login->passwdTF());
    login->passwdTF()->insertText("secret");
    tapCentre(login->loginBtn());
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<QVHomeTabBarController>(root()) != nullptr; }, 60));
    auto shell = std::dynamic_pointer_cast<QVHomeTabBarController>(root());
    ASSERT_TRUE(runUntil([&] { return global->isInitComplete(); }, 60));
    settle();

    // The product detail adds goods through the registry's cart.
    auto cart = QVManageViewModel::shareObject()->shopCarViewModel();
    ASSERT_TRUE(cart);
    auto goods = QVBaseViewModel::initWithInfo<QVProductInfoViewModel>(Value::parseJson(Goods).value());
    bool addedOK = false;
    cart->addToCar()->execute({ 2, goods }).subscribeNext([&](const Value&) { addedOK = true; });
    settle();
    ASSERT_TRUE(addedOK);
    EXPECT_TRUE(added);

    // The cart tab shows the line, selected; paying opens the confirmation.
    shell->setSelectedIndex(2);
    settle();
    auto cartNavigation = std::dynamic_pointer_cast<ui::NavigationController>(shell->selectedViewController());
    ASSERT_TRUE(cartNavigation);
    auto cartScreen = std::dynamic_pointer_cast<QVShopCarController>(cartNavigation->topViewController());
    ASSERT_TRUE(cartScreen);
    ASSERT_EQ(cartScreen->viewModel(), cart) << "the tab shows the registry's cart";
    ASSERT_TRUE(runUntil([&] { settle(); return cart->agents().size() == 1; }, 30));
    EXPECT_TRUE(cartScreen->selectedAllToPayBtn()->isSelected());
    tapCentre(cartScreen->payBtn());
    settle();
    auto confirm = std::dynamic_pointer_cast<QVMakeOrderController>(cartNavigation->topViewController());
    if (!confirm) {
        auto top = ::topViewController(root());
        auto f = cartScreen->payBtn()->convertRectToView(cartScreen->payBtn()->bounds(), nullptr);
        ADD_FAILURE() << "top " << (top ? top->className() : "none") << " btn " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height()
                      << " sel " << shell->selectedIndex() << " nav " << cartNavigation->view()->frame().height() << " cart " << cartScreen->view()->frame().y() << "+" << cartScreen->view()->frame().height() << " bar " << shell->tabBar()->isHidden() << " enabled " << cartScreen->payBtn()->isEnabled() << " hidden " << cartScreen->payBtn()->isHidden();
    }
    ASSERT_TRUE(confirm);
    ASSERT_TRUE(runUntil([&] { settle(); return confirm->addressLabel()->text().find("上海市浦东新区一号") != std::string::npos; }, 30))
        << confirm->addressLabel()->text() << " / " << server->requestsTo("/api/store/receiveInfos").size();

    tapCentre(confirm->commitBtn());
    settle();
    ASSERT_EQ(server->requestsTo("/api/bill/order/new").size(), 1u);
    auto sent = Value::parseJson(server->requestsTo("/api/bill/order/new")[0].body).value_or(Value());
    ASSERT_EQ(sent["bills"].items().size(), 1u);
    EXPECT_EQ(sent["bills"][0]["main"]["receiveContactor"], Value("王一"));
    advance(3);
    settle();
    EXPECT_EQ(cartNavigation->viewControllers().size(), 1u) << "back at the cart";

    // The approved bill, opened by its app path, is paid on the payment page.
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
    auto card = std::dynamic_pointer_cast<QVOderMainInfoCell>(page->orderTable()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(card);
    ASSERT_FALSE(card->payBtn()->isHidden());
    tapCentre(card->payBtn());
    advance(1);
    auto pay = std::dynamic_pointer_cast<QVBillPayController>(::topViewController(root()));
    ASSERT_TRUE(pay);
    ASSERT_TRUE(waitForEngine([&] {
        return pay->webView()->URL() == server->baseURL() + "pay/5" && !pay->webView()->isLoading() && pay->m_isShowOrderInfo
            && pay->webView()->frameCount() > 0;
    }));
    // Once the engine answered a script, the page is drawn and a tap reaches its link.
    auto answered = std::make_shared<bool>(false);
    pay->webView()->evaluateJavaScript("0", [answered](const Value&, const std::optional<fnd::Error>&) { *answered = true; });
    ASSERT_TRUE(waitForEngine([answered] { return *answered; }));
    window->tap(window->convertPointFromView({ 100, 40 }, pay->webView()));
    ASSERT_TRUE(waitForEngine([&] { return pay->isBeingDismissed(); }));
    settle();
    EXPECT_FALSE(::topViewController(root()) == pay);
    EXPECT_EQ(server->requestsTo("/api/bill/status/5").size(), 1u);
    card = std::dynamic_pointer_cast<QVOderMainInfoCell>(page->orderTable()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->payLabel()->isHidden()) << "paid";
    EXPECT_TRUE(card->payBtn()->isHidden());
}
