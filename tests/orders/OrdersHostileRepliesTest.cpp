/*
 * Runs each order, coupon, balance and payment screen through the shared hostile-reply walk, one
 * parameterised case per screen name. screen() turns a name into a HostileScreen: the replies
 * listed in s.replies, a way to open the screen, and, where the screen allows, how to read its
 * visible text, start a refresh, perform its action, or tell that a failure is on show. SetUp
 * resets the application and then registers the order and finance scenes. TearDown closes the
 * window before it removes the UserCenter storyboard and the QVOrderHeader nib. keptHeader holds
 * the header model that the detail and pay screens are given.
 */
#include "orders/FinanceScenes.h"
#include "orders/OrderScreensScenes.h"
#include "orders/QVBalanceApplyController.h"
#include "orders/QVBalanceController.h"
#include "orders/QVBillPayController.h"
#include "orders/QVCouponController.h"
#include "orders/QVCouponListController.h"
#include "orders/QVCouponViewModel.h"
#include "orders/QVOrderDetailController.h"
#include "orders/QVOrderDetailFooterView.h"
#include "orders/QVOrderListContainer.h"
#include "orders/QVOrderListController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "tests/ui/HostileScreens.h"

using fnd::Value;

namespace {

// Two bills, with the total field matching the list length; the same reply serves every order-list
// tab below.
const char* const Bills = R"({"data":{"code":200,"total":2,"bills":[
    {"billId":12,"agentName":"供应商12","code":"DD12","total":63.5,"saleDate":"2016-05-03 10:00:00","status":"submit","payStatus":"wait"},
    {"billId":13,"agentName":"供应商13","code":"DD13","total":8,"saleDate":"2016-05-04 10:00:00","status":"approve","payStatus":"wait"}]}})";
// Bill 12 with two lines: a free line that has no price, and a priced line with a fractional
// amount and a sales unit.
const char* const Bill = R"({"data":{"code":200,"bill":{"main":{"billId":12,"agentName":"供应商12","code":"DD12","total":63.5,
    "saleDate":"2016-05-03 08:00:00","status":"submit","payStatus":"wait","remark":"下午送"},
    "details":[{"goodsId":1,"title":"Tea","dAmount":2,"isFree":true},{"goodsId":2,"title":"可乐","price":12.5,"dAmount":1.5,"salesUnit":"箱"}]}}})";
// Two unused coupons with thresholds of 100 and 50, alongside the three per-tab counts.
const char* const Coupons = R"({"data":{"code":200,"noUseTotal":2,"usedTotal":1,"passTotal":0,"coupons":[
    {"couponId":1,"useStatus":0,"couponName":"满100减10","full":100,"minus":10,"startTime":"2016-05-01 00:00:00","endTime":"2016-06-01 00:00:00"},
    {"couponId":2,"useStatus":0,"couponName":"满50减5","full":50,"minus":5,"startTime":"2016-05-01 00:00:00","endTime":"2016-06-01 00:00:00"}]}})";
// A day book whose balance of 120.5 is above its minimum of 50, so on this good reply the cash-out
// button can open the form in BalanceApply.
const char* const Daybook = R"({"data":{"code":200,"limitMoney":50,"useCash":120.5,"total":2,"dayBook":[
    {"type":"withdrawals","money":100,"outIn":0,"status":"processing","creationDate":"2016-05-02 10:20:30","accountType":"微信","accountNum":"wx_1"},
    {"type":"return_cash","money":12.5,"outIn":0,"creationDate":"2016-04-21 08:00:00"}]}})";

// The order, payment and finance screens in a window on damaged store replies.
class OrdersHostileReplies : public HostileScreenFixture<WindowedApiFixture> {
protected:
    // The base fixture is set up first. The reset then clears application state left by an earlier
    // case, and only after it are the scenes this file needs registered.
    void SetUp() override
    {
        HostileScreenFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        registerOrderScreensScenes();
        registerFinanceScenes();
    }

    // Undoes SetUp in reverse order: the window is closed before the storyboard and nib it was
    // built from are removed, and the base fixture is torn down last.
    void TearDown() override
    {
        close();
        ui::Storyboard::removeStoryboard("UserCenter");
        ui::Nib::removeNib("QVOrderHeader");
        ui::Application::sharedApplication()->resetForTesting();
        HostileScreenFixture::TearDown();
    }

    // Builds the detail screen for bill 12 with a header model in the submit and wait states,
    // pushes it, and stores the header in keptHeader so it lives for the whole case.
    std::shared_ptr<QVOrderDetailController> detail()
    {
        auto header = QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(json(R"({"billId":12,"status":"submit","payStatus":"wait"})"));
        auto bill = QVOrderViewModel::create();
        bill->setBillId(12);
        auto screen = QVBaseViewController::controllerWithViewModel<QVOrderDetailController>(bill, "UserCenter");
        screen->setOrderMainViewModel(header);
        keptHeader = header;
        pushInNavigation(screen);
        return screen;
    }

    // The balance page is built with no model and shown in navigation; both Balance and
    // BalanceApply open it this way.
    std::shared_ptr<QVBalanceController> balance()
    {
        auto screen = QVBaseViewController::controllerWithViewModel<QVBalanceController>(nullptr, "UserCenter");
        showInNavigation(screen);
        return screen;
    }

    HostileScreen screen(const std::string& name);

    std::shared_ptr<QVOrderMainViewModel> keptHeader;
    // Sets the allowed-hosts variable to the two loopback names for the fixture's lifetime;
    // BillPay's pay page is served from the loopback server.
    fnd::testing::ScopedEnvironment hosts { "CRATEMILL_WEB_ALLOWED_HOSTS", "127.0.0.1, localhost" };
};

// Returns the description for one screen name; a name not listed below yields a HostileScreen with
// only its name set.
HostileScreen OrdersHostileReplies::screen(const std::string& name)
{
    HostileScreen s;
    s.name = name;
    auto texts = [](const std::shared_ptr<ui::ViewController>& vc) { return visibleTexts(vc->view()); };

    if (name == "OrderList") {
        // The same Bills reply answers all four tab keys, so whichever page the container shows
        // receives it.
        for (auto key : { "all", "waitCheck", "checked", "finish" })
            s.replies.add("GET", std::string("/api/bill/main/list/") + key, Bills);
        s.open = [this] {
            auto container = QVBaseViewController::controllerWithViewModel<QVOrderListContainer>(nullptr, "UserCenter");
            container->setOriType("all");
            return showInNavigation(container);
        };
        s.shown = texts;
        // Pulls down the page controller that is last in the container's page view controller.
        s.refresh = [](const std::shared_ptr<ui::ViewController>& vc) {
            auto container = std::dynamic_pointer_cast<QVOrderListContainer>(vc);
            auto page = std::dynamic_pointer_cast<QVOrderListController>(container->pageViewController()->viewControllers().back());
            page->refreshView()->beginRefreshing();
        };
    } else if (name == "OrderDetail") {
        s.replies.add("GET", "/api/bill/12", Bill);
        s.open = [this] { return detail(); };
        s.shown = texts;
        s.refresh = [](const std::shared_ptr<ui::ViewController>& vc) { std::dynamic_pointer_cast<QVOrderDetailController>(vc)->onReloadAction(); };
        // The failure counts as shown when the detail's reload view is no longer hidden.
        s.failureShown = [](const std::shared_ptr<ui::ViewController>& vc) {
            return !std::dynamic_pointer_cast<QVOrderDetailController>(vc)->reloadView()->isHidden();
        };
    } else if (name == "OrderCancel") {
        // The detail shown on a good reply; the cancellation and the status query after it damaged.
        s.replies.add("POST", "/api/bill/cancel/12", R"({"data":{"code":200}})");
        s.replies.add("GET", "/api/bill/status/12", R"({"data":{"code":200,"status":"cancel","payStatus":"wait"}})");
        // The detail reply is routed straight on the server rather than added to s.replies, so the
        // detail loads as given. settleWatching lets that load finish before the cancel is tried.
        s.open = [this] {
            server->route("GET", "/api/bill/12", LoopbackServer::Reply::json(Bill));
            auto screen = detail();
            settleWatching();
            return screen;
        };
        // Taps cancel, waits one second for the confirmation, then confirms with the first action.
        // If no alert is presented, the act ends after the tap.
        s.act = [this](const std::shared_ptr<ui::ViewController>& vc) {
            auto screen = std::dynamic_pointer_cast<QVOrderDetailController>(vc);
            screen->detailFooterView()->cancelBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            advance(1);
            if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController()))
                alert->tapAction(0);
        };
    } else if (name == "CouponPages") {
        s.replies.add("GET", "/api/coupon/list", Coupons);
        s.open = [this] { return showInNavigation(QVBaseViewController::controllerWithViewModel<QVCouponController>(nullptr, "UserCenter")); };
        s.shown = texts;
        s.refresh = [](const std::shared_ptr<ui::ViewController>& vc) {
            auto pages = std::dynamic_pointer_cast<QVCouponController>(vc);
            auto page = std::dynamic_pointer_cast<QVCouponListController>(pages->pageViewController()->viewControllers().back());
            page->refreshView()->beginRefreshing();
        };
    } else if (name == "CouponChooser") {
        // The coupons that fit an order of 120, as the confirm-order screen offers them.
        s.replies.add("GET", "/api/coupon/list", Coupons);
        // With the order total at 120, both coupons in Coupons (full 100 and full 50) have
        // thresholds at or below it.
        s.open = [this] {
            auto model = QVCouponViewModel::create();
            model->setType(1);
            model->setOrderTotal(Value(120.0));
            auto list = QVBaseViewController::controllerWithViewModel<QVCouponListController>(model, "UserCenter");
            list->setStyle(1);
            list->setTitle("优惠券");
            return pushInNavigation(list);
        };
        s.shown = texts;
        s.refresh = [](const std::shared_ptr<ui::ViewController>& vc) {
            std::dynamic_pointer_cast<QVCouponListController>(vc)->refreshView()->beginRefreshing();
        };
    } else if (name == "Balance") {
        s.replies.add("GET", "/api/balance/daybook", Daybook);
        s.open = [this] { return balance(); };
        s.shown = texts;
        // A failed load only stops the refresh: the list keeps what it had.
        s.failsSilently = true;
        s.refresh = [](const std::shared_ptr<ui::ViewController>& vc) {
            std::dynamic_pointer_cast<QVBalanceController>(vc)->refreshView()->beginRefreshing();
        };
    } else if (name == "BalanceApply") {
        // The form opened from the balance page on a damaged day book; its application damaged too.
        s.replies.add("GET", "/api/balance/daybook", Daybook);
        s.replies.add("POST", "/api/balance/apply", R"({"data":{"code":200}})");
        // Opens the form the way a user does: the balance page loads, the cash-out button is
        // tapped, and after one second and an idle run loop the top of the navigation stack is
        // returned. That is the form only when the page let it open.
        s.open = [this]() -> std::shared_ptr<ui::ViewController> {
            auto page = balance();
            settleWatching();
            page->applyBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            advance(1);
            dispatch::RunLoop::main().runUntilIdle();
            return navigation->topViewController();
        };
        // When the damaged day book kept the form from opening there is nothing to act on;
        // otherwise the act submits 60 to account wx_1.
        s.act = [](const std::shared_ptr<ui::ViewController>& vc) {
            auto apply = std::dynamic_pointer_cast<QVBalanceApplyController>(vc);
            if (!apply)
                return;
            apply->moneyField()->setText("60");
            apply->applyChannelField()->setText("wx_1");
            apply->applyBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        };
        s.mayClose = true;
    } else if (name == "BillPay") {
        // The pay URL points at the loopback server's own pay/5 page, which open() routes with a
        // plain HTML reply.
        s.replies.add("POST", "/api/pay/gopay/5", R"({"data":{"code":200,"payUrl":")" + server->baseURL() + R"(pay/5"}})");
        // Presents the pay screen for bill 5 modally over a fresh root controller, keeping its
        // header model in keptHeader.
        s.open = [this]() -> std::shared_ptr<ui::ViewController> {
            server->route("GET", "/pay/5", LoopbackServer::Reply::text("<html><body>收银台</body></html>", "text/html; charset=utf-8"));
            auto root = ui::ViewController::create();
            window->setRootViewController(root);
            window->layoutIfNeeded();
            auto header = QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(json(R"({"billId":5,"status":"approve"})"));
            keptHeader = header;
            auto pay = QVBaseViewController::controllerWithViewModel<QVBillPayController>(header, "UserCenter");
            root->presentViewController(pay, false);
            return pay;
        };
        s.mayClose = true;
    }
    return s;
}

}

// One test per case; the first element of the parameter tuple is the screen name handed to
// screen().
TEST_P(OrdersHostileReplies, TheScreenTakesTheDamage)
{
    walk(screen(std::get<0>(GetParam())));
}

// Eight screen names; hostileCases builds the parameters from them and hostileCaseName names each
// instance.
INSTANTIATE_TEST_SUITE_P(Screens, OrdersHostileReplies,
    hostileCases({ "OrderList", "OrderDetail", "OrderCancel", "CouponPages", "CouponChooser", "Balance", "BalanceApply", "BillPay" }),
    hostileCaseName);
