/*
 * Drives the order-confirmation screens end to end against a loopback server: a two-supplier cart
 * is loaded in SetUp, turned into an order model, and the gift chooser or the confirmation screen
 * is pushed above a blank root so a successful submission can pop back to it. Each test then taps
 * buttons, holds or scripts server replies, and checks labels, banners, HUDs, alerts, request
 * bodies and what is left in the cart. The fixture's helpers share the window, navigation
 * controller, order model and the coupon chooser last opened. Calls to settle() after taps let
 * queued work and one tick of the virtual clock run before anything is read.
 */
#include "cart/CartScenes.h"
#include "cart/QVSelectGiftCell.h"
#include "cart/QVSelectGiftHeader.h"
#include "cart/QVSelectGiftsController.h"
#include "cart/QVShopCarViewModel.h"
#include "orders/QVCouponViewModel.h"
#include "orders/QVMakeOrderController.h"
#include "orders/QVMakeOrderDetailController.h"
#include "orders/QVMakeOrderFooter.h"
#include "orders/QVOrderDetailCell.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/QVDefaultCell.h"
#include "ui/QVTableviewSeparateView.h"
#include "ui/Toast.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// Routes the tests script or inspect: the cart list loaded in SetUp, order submission, and the
// receiving-address book the confirmation screen fetches on open.
const char* const ListPath = "/api/v1/shopping_cart/list";
const char* const SubmitPath = "/api/bill/order/new";
const char* const AddressPath = "/api/store/receiveInfos";

// Supplier A: a fixed gift (50 yuan earn a cup) on line 11 and a plain line 14. Supplier B: a
// choice gift (2 cases earn 3 bags, of chips or nuts) on line 21 (3 cases).
const char* const Cart = R"({"data":{"code":200,
  "agents":[{"agentCode":"A","agentName":"东方食品批发"},{"agentCode":"B","agentName":"西城饮料商行"}],
  "activities":[
    {"activityId":7,"agentCode":"A","activityTitle":"满50送杯","activityType":"sales_free","conditionType":"money","conditionAmount":50,
     "freeAmount":0,"freeGoods":[{"goodsId":901,"freeUnit":"个","title":"玻璃杯","amount":1}]},
    {"activityId":9,"agentCode":"B","activityTitle":"两箱任选","activityType":"sales_free","conditionType":"unit","conditionUnit":"箱",
     "conditionAmount":2,"freeAmount":3,"freeUnit":"包","freeGoods":[{"goodsId":951,"title":"薯片"},{"goodsId":952,"title":"坚果"}]}],
  "goods":[
    {"shopCartGoodId":11,"goodsId":101,"agentCode":"A","activityId":7,"amount":2,"price":30,"unit":"瓶","salesUnit":"瓶","salesUnitFactor":1,"isActivity":true,"title":"乌龙茶 500ml"},
    {"shopCartGoodId":14,"goodsId":104,"agentCode":"A","activityId":0,"amount":3,"price":1.5,"salesUnit":"包","salesUnitFactor":1,"title":"口香糖"},
    {"shopCartGoodId":21,"goodsId":201,"agentCode":"B","activityId":9,"amount":3,"price":40,"unit":"瓶","assitUnit":"箱","salesUnit":"箱",
     "unitFactor":12,"salesUnitFactor":1,"isActivity":true,"title":"橙汁 1L"}],
  "conditionUnit":["箱"]}})";

// One complete entry (contact, phone and address), so submission is allowed unless a test replaces
// this route.
const char* const Addresses = R"({"data":{"code":200,"receiveInfos":[
    {"infoId":1,"storeId":42,"contacts":"王一","tel":"13800000001","address":"上海市浦东新区一号"}]}})";

// The cart is loaded once per test in SetUp, so every test starts from the same two suppliers;
// tests that need a fresh order build it from that cart with makeOrder().
class QVMakeOrderScreensTest : public ApiFixture {
protected:
    void SetUp() override
    {
        // The base fixture brings up the server first, so the routes below can be registered on
        // it.
        ApiFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        // The cart save route below carries this same user id in its path, so the two must match.
        global->setUserId(1024);
        // The remind path ends in the order total: A's 2 x 30 + 3 x 1.5 = 64.5 plus B's 3 x 40 =
        // 120 gives 184.5.
        server->route("GET", AddressPath, Reply::json(Addresses));
        server->route("GET", "/api/coupon/remind/184.5", Reply::json(R"({"data":{"code":200,"count":3}})"));
        server->route("POST", "/api/shopping_cart/save/1024", Reply::json(R"({"data":{"code":200}})"));
        registerCartScenes();
        // A stand-in for the coupon chooser: the screen hands it the coupon model.
        ui::Storyboard::registerScene("UserCenter", "QVCouponListController", [this] {
            auto chooser = QVBaseViewController::create();
            chooserOpened = chooser;
            return chooser;
        });
        window = ui::Window::create();
        window->makeKeyAndVisible();
        // The list route must be in place before the cart loads; loading runs to completion here
        // so every test sees the parsed cart.
        server->route("GET", ListPath, Reply::json(Cart));
        cart = QVShopCarViewModel::create();
        auto r = receive(cart->loadShopCar()->execute(Value()));
        EXPECT_TRUE(finish(r));
    }

    // Banners and HUDs are removed and the root detached before the pointers are dropped, and
    // drain() runs pending work while the storyboards are still registered; only then are the
    // scenes and the application reset.
    void TearDown() override
    {
        kit::BannerMessage::dismissAllNotifications();
        if (window) {
            kit::ProgressHUD::hideAllHUDsForView(window, false);
            window->setRootViewController(nullptr);
        }
        navigation.reset();
        order.reset();
        chooserOpened.reset();
        cart.reset();
        window.reset();
        drain();
        ui::Storyboard::removeStoryboard("ShopCar");
        ui::Storyboard::removeStoryboard("UserCenter");
        ui::Application::sharedApplication()->resetForTesting();
        ApiFixture::TearDown();
    }

    // The confirmation of every line, shown by the screen of that identifier above a root screen.
    template<class T>
    std::shared_ptr<T> open()
    {
        // A new order model each call, so tests that open the screen repeatedly get fresh state
        // from the current cart.
        order = cart->makeOrder();
        EXPECT_TRUE(order);
        auto screen = QVBaseViewController::controllerWithViewModel<T>(order, "ShopCar");
        EXPECT_TRUE(screen);
        if (!screen)
            return nullptr;
        // A blank root under the pushed screen gives it a back stack; after a successful
        // submission the stack holds one controller again.
        navigation = ui::NavigationController::create(QVBaseViewController::create());
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        navigation->pushViewController(screen, false);
        window->layoutIfNeeded();
        settle();
        return screen;
    }

    // Work queued by a tap runs, the virtual clock moves on by one unit so delayed steps fire, and
    // whatever that queued runs too before the layout is refreshed.
    void settle()
    {
        drain();
        advance(1);
        drain();
        window->layoutIfNeeded();
    }

    // Only HUDs with a label are collected, so a bare spinner does not show up in the comparison
    // with the success toast.
    std::vector<std::string> hudTexts() const
    {
        std::vector<std::string> texts;
        for (auto& hud : kit::ProgressHUD::allHUDsForView(window))
            if (!hud->labelText().empty())
                texts.push_back(hud->labelText());
        return texts;
    }

    // Empty when nothing is presented or the presented controller is not an alert.
    std::shared_ptr<ui::AlertController> shownAlert() const
    {
        return std::dynamic_pointer_cast<ui::AlertController>(navigation ? navigation->presentedViewController() : nullptr);
    }

    // Empty when no banner is up, so a comparison with the expected title fails cleanly instead of
    // dereferencing null.
    std::string bannerTitle() const
    {
        auto banner = kit::BannerMessage::currentBanner();
        return banner ? banner->title() : std::string();
    }

    // The reply creating the bills of these suppliers.
    std::string created(const std::vector<std::string>& codes) const
    {
        // Bill ids are keyed by each matching bill's mobile bill id and numbered from 1 in bill
        // order; a bill whose supplier is not listed gets no entry, which the screen reads as that
        // bill not created.
        auto ids = Value::dictionary();
        int n = 1;
        for (auto& bill : order->orders())
            for (auto& code : codes)
                if (bill->orderMainViewModel()->agentCode() == code)
                    ids.set(*bill->orderMainViewModel()->mobileBillId(), n++);
        auto data = Value::dictionary({ { "code", 200 }, { "billIds", ids } });
        return Value::dictionary({ { "data", data } }).dump();
    }

    std::shared_ptr<QVShopCarViewModel> cart;
    std::shared_ptr<QVMakeOrderViewModel> order;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVBaseViewController> chooserOpened;
};

// Gift cells all sit in section 0; the cast yields null for a row that is off screen or of another
// cell type.
std::shared_ptr<QVSelectGiftCell> giftCell(ui::TableView& table, std::ptrdiff_t row)
{
    return std::dynamic_pointer_cast<QVSelectGiftCell>(table.cellForRowAtIndexPath({ 0, row }));
}

}

// B's 3 cases against a condition of 2 cases earn one multiple, so 1 x 3 bags = 3; the whole quota
// starts on the first gift, leaving the second at 0 with its add button off.
TEST_F(QVMakeOrderScreensTest, TheGiftChooserSpreadsEachQuotaAndConfirmsOnlyWhenFull)
{
    auto chooser = open<QVSelectGiftsController>();
    ASSERT_TRUE(chooser);
    // Only B's choice activity needs choosing, so the table has one section with its two gifts.
    auto table = chooser->makeOrderTableView();
    ASSERT_EQ(table->numberOfSections(), 1);
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 0 }).height(), 100);
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 60);
    auto activity = order->gifts()[0];
    EXPECT_EQ(activity->amount(), 3);
    auto header = std::dynamic_pointer_cast<QVSelectGiftHeader>(table->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->noticeLabel()->text(), "满赠");
    EXPECT_EQ(header->msgLabel()->text(), "已购满" + std::to_string(activity->achieveAmount()) + activity->achieveAmountUnit().value_or("") + "，可在提交订单后选择3包赠品");
    EXPECT_EQ(header->numberLabel()->text(), "已选3/3");
    auto first = giftCell(*table, 0);
    auto second = giftCell(*table, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->productTitleLabel()->text(), "[赠品]薯片");
    EXPECT_EQ(first->unitLable()->text(), "包");
    EXPECT_EQ(first->numberView()->number(), 3);
    EXPECT_EQ(second->numberView()->number(), 0);
    EXPECT_FALSE(second->numberView()->addBtn()->isEnabled()) << "nothing left for the second good";
    EXPECT_TRUE(chooser->sureBtn()->isEnabled());
    EXPECT_TRUE(chooser->sureBtnEnable());
    auto image = renderScreenshot(*window, "gift-chooser");
    ASSERT_TRUE(image);

    // Each change reloads the table, so the rows are looked up again.
    first->numberView()->onSubBtnClicked();
    window->layoutIfNeeded();
    giftCell(*table, 0)->numberView()->onSubBtnClicked();
    window->layoutIfNeeded();
    EXPECT_EQ(activity->selectedAmount(), 1);
    header = std::dynamic_pointer_cast<QVSelectGiftHeader>(table->headerViewForSection(0));
    EXPECT_EQ(header->numberLabel()->text(), "已选1/3");
    EXPECT_FALSE(chooser->sureBtn()->isEnabled());
    EXPECT_EQ(chooser->sureBtn()->backgroundColor(), C4());
    second = giftCell(*table, 1);
    // The second gift may take at most what is left: 3 - 1 = 2.
    EXPECT_EQ(second->numberView()->maxNumber(), 2);
    second->numberView()->onAddBtnClicked();
    window->layoutIfNeeded();
    giftCell(*table, 1)->numberView()->onAddBtnClicked();
    window->layoutIfNeeded();
    EXPECT_EQ(activity->selectedAmount(), 3);
    EXPECT_TRUE(chooser->sureBtn()->isEnabled());
    EXPECT_EQ(chooser->sureBtn()->backgroundColor(), C8());
    EXPECT_EQ(giftCell(*table, 0)->numberView()->maxNumber(), 1) << "the first may only take back what it has";

    // Confirming pops back to the confirmation screen and writes the chosen amounts as
    // user-selected lines of B's bill.
    chooser->sureBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMakeOrderController>(navigation->topViewController()));
    // The chosen gifts are lines of B's bill.
    std::vector<std::pair<std::int64_t, std::int32_t>> chosen;
    for (auto& bill : order->orders())
        for (auto& line : bill->details())
            if (line->userSelected())
                chosen.push_back({ line->goodsId(), line->amount() });
    EXPECT_EQ(chosen, (std::vector<std::pair<std::int64_t, std::int32_t>> { { 951, 1 }, { 952, 2 } }));
}

// The address reply is held, so the screen is first seen with the book unloaded.
TEST_F(QVMakeOrderScreensTest, TheAddressLabelsFollowTheBook)
{
    auto gate = server->hold("GET", AddressPath, Reply::json(Addresses));
    order = cart->makeOrder();
    auto screen = QVBaseViewController::controllerWithViewModel<QVMakeOrderController>(order, "ShopCar");
    ASSERT_TRUE(screen);
    navigation = ui::NavigationController::create(screen);
    window->setRootViewController(navigation);
    window->layoutIfNeeded();
    EXPECT_EQ(screen->contactsLabel()->text(), "收货人:点击填写收货信息");
    EXPECT_EQ(screen->telLabel()->text(), "");
    EXPECT_EQ(screen->addressLabel()->text(), "收货地址:");
    EXPECT_FALSE(kit::ProgressHUD::allHUDsForView(Toast::toastSuperView()).empty()) << "a HUD while the book loads";
    // Submitting before the book has loaded asks for an address and sends nothing.
    screen->commitBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(bannerTitle(), "请填写收货地址");
    ASSERT_TRUE(gate->waitForArrival());
    gate->release();
    settle();
    EXPECT_EQ(screen->contactsLabel()->text(), "收货人:王一");
    EXPECT_EQ(screen->telLabel()->text(), "13800000001");
    EXPECT_EQ(screen->addressLabel()->text(), "收货地址:上海市浦东新区一号");
    EXPECT_TRUE(server->requestsTo(SubmitPath).empty());
    // A change of the book shows at once.
    order->addressManagerViewModel()->defaultAddress()->setTel(std::string("13900000009"));
    fnd::NotificationCenter::defaultCenter().postNotificationName("kAddressChangeNotification");
    EXPECT_EQ(screen->telLabel()->text(), "13900000009");
}

// Each case replaces the address route and opens a fresh screen, so the book is loaded from that
// reply.
TEST_F(QVMakeOrderScreensTest, NoOrAnIncompleteAddressSendsNothing)
{
    struct Case {
        const char* what;
        const char* reply;
        const char* contacts;
    };
    const Case cases[] = {
        { "an empty book", R"({"data":{"code":200,"receiveInfos":[]}})", "收货人:点击填写收货信息" },
        { "no phone", R"({"data":{"code":200,"receiveInfos":[{"infoId":1,"contacts":"王一","address":"一号"}]}})", "收货人:王一" },
        { "no address", R"({"data":{"code":200,"receiveInfos":[{"infoId":1,"contacts":"王一","tel":"1","address":""}]}})", "收货人:王一" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->route("GET", AddressPath, Reply::json(c.reply));
        auto screen = open<QVMakeOrderController>();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->contactsLabel()->text(), c.contacts);
        screen->commitBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        EXPECT_EQ(bannerTitle(), "请填写收货地址");
        // The banner is dismissed and the clock moved on so the next case's banner is a new one.
        kit::BannerMessage::dismissAllNotifications();
        advance(1);
    }
    EXPECT_TRUE(server->requestsTo(SubmitPath).empty());
}

TEST_F(QVMakeOrderScreensTest, TheCouponRowShowsTheCountAndRetriesAFailure)
{
    // The first count request is held and answered with code 500, which the screen shows as a
    // retryable failure.
    auto gate = server->hold("GET", "/api/coupon/remind/184.5", Reply::json(R"({"data":{"code":500,"desc":"忙"}})"));
    order = cart->makeOrder();
    auto screen = QVBaseViewController::controllerWithViewModel<QVMakeOrderController>(order, "ShopCar");
    navigation = ui::NavigationController::create(screen);
    window->setRootViewController(navigation);
    window->layoutIfNeeded();
    EXPECT_FALSE(screen->activityView()->isHidden());
    EXPECT_FALSE(screen->couponBtn()->isEnabled()) << "no taps while the count loads";
    ASSERT_TRUE(gate->waitForArrival());
    gate->release();
    settle();
    EXPECT_EQ(screen->couponNumLabel()->text(), "加载失败，点击重试");
    EXPECT_TRUE(screen->activityView()->isHidden());
    EXPECT_TRUE(screen->couponBtn()->isEnabled());

    // The retry is held too, so the loading state during the retry can be checked before it
    // answers.
    auto again = server->hold("GET", "/api/coupon/remind/184.5", Reply::json(R"({"data":{"code":200,"count":0}})"));
    // While the count is in the failed state the button retries the request instead of opening the
    // chooser.
    screen->couponBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(screen->couponNumLabel()->text(), "");
    EXPECT_FALSE(screen->activityView()->isHidden());
    EXPECT_FALSE(screen->couponBtn()->isEnabled());
    EXPECT_FALSE(chooserOpened) << "a retry opens nothing";
    ASSERT_TRUE(again->waitForArrival());
    again->release();
    settle();
    // A count of 0 hides the label; the button stays usable and opens the chooser.
    EXPECT_TRUE(screen->couponNumLabel()->isHidden()) << "no coupons: no count";
    EXPECT_TRUE(screen->couponBtn()->isEnabled());
    // The row still opens the chooser.
    screen->couponBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(chooserOpened);
}

TEST_F(QVMakeOrderScreensTest, ChoosingAndClearingACouponChangesTheHintsAndTheBody)
{
    // The count 3 comes from the remind route set in SetUp; the total is the 184.5 worked out
    // there.
    auto screen = open<QVMakeOrderController>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->couponNumLabel()->text(), "  3张可选  ");
    EXPECT_FALSE(screen->couponNumLabel()->isHidden());
    EXPECT_EQ(screen->totoalPriceLabel()->text(), "实付款:￥184.5");
    auto table = screen->makeOrderTableView();
    // One section per supplier bill; with no coupon the section headers are 15 high.
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 15);
    auto cell = std::dynamic_pointer_cast<QVDefaultCell>(table->cellForRowAtIndexPath({ 1, 0 }));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->qvLabel()->text(), "西城饮料商行");
    ASSERT_TRUE(renderScreenshot(*window, "confirm-order"));

    screen->couponBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(chooserOpened);
    EXPECT_EQ(chooserOpened->title(), "优惠券");
    // The chooser receives a coupon model of type 0 carrying the order total, which it needs to
    // decide which coupons apply.
    auto coupons = std::dynamic_pointer_cast<QVCouponViewModel>(chooserOpened->viewModel());
    ASSERT_TRUE(coupons);
    EXPECT_EQ(coupons->type(), 0);
    EXPECT_EQ(coupons->orderTotal(), Value(184.5));
    EXPECT_EQ(screen->couponAccessLabel()->text(), "未使用");

    struct Case {
        const char* cashCondition;
        const char* hint;
    };
    const Case cases[] = {
        { "approval", "提示：订单审核后，优惠券金额将存到\"我的余额\"" },
        { "submit", "提示：订单提交后，优惠券金额将存到\"我的余额\"" },
    };
    // Selecting a coupon on the model updates the screen directly: both section headers grow to
    // 30, and only the first carries the hint, whose wording depends on the coupon's cash
    // condition.
    for (auto& c : cases) {
        SCOPED_TRACE(c.cashCondition);
        auto coupon = QVBaseViewModel::initWithInfo<QVCouponDetailViewModel>(
            json(std::string(R"({"couponId":77,"minus":5,"full":100,"cashCondition":")") + c.cashCondition + "\"}"));
        coupons->setSelectedCoupon(coupon);
        window->layoutIfNeeded();
        EXPECT_EQ(screen->selectedCoupon(), coupon);
        EXPECT_EQ(order->userCouponId(), Value(77));
        EXPECT_EQ(screen->couponAccessLabel()->text(), "已选5元优惠券");
        EXPECT_EQ(table->rectForHeaderInSection(0).height(), 30);
        EXPECT_EQ(table->rectForHeaderInSection(1).height(), 30);
        auto first = std::dynamic_pointer_cast<QVTableviewSeparateView>(table->headerViewForSection(0));
        auto second = std::dynamic_pointer_cast<QVTableviewSeparateView>(table->headerViewForSection(1));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->msgLabel()->text(), c.hint);
        EXPECT_EQ(second->msgLabel()->text(), "");
    }
    // Returns from the chooser to the confirmation screen before the screenshot, so the selected
    // coupon is shown on it.
    navigation->popViewController(false);
    window->layoutIfNeeded();
    ASSERT_TRUE(renderScreenshot(*window, "confirm-order-with-coupon"));
    // Clearing the coupon restores the unused label, drops the coupon id from the order and
    // shrinks the header back to 15.
    coupons->setSelectedCoupon(nullptr);
    window->layoutIfNeeded();
    EXPECT_EQ(screen->couponAccessLabel()->text(), "未使用");
    EXPECT_TRUE(order->userCouponId().isNull());
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 15);
}

TEST_F(QVMakeOrderScreensTest, ASuccessfulSubmissionToastsOrAlertsAndPops)
{
    struct Case {
        const char* what;
        const char* coupon; // nullptr: none
        const char* title; // nullptr: the toast
        const char* message;
    };
    const Case cases[] = {
        { "no coupon", nullptr, nullptr, nullptr },
        { "a coupon paid out at once", R"({"couponId":5,"minus":5,"cashCondition":"submit"})", "订单提交成功！",
            "您使用了一张5元优惠券，优惠金额已存到\"我的余额\"中" },
        { "a coupon paid out on approval", R"({"couponId":6,"minus":2.5,"cashCondition":"approval"})", "订单提交成功！",
            "您使用了一张2.5元优惠券，优惠金额将在订单审核后存到\"我的余额\"中" },
    };
    // Each case reloads the cart, because the previous success removed the ordered lines from it.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->route("GET", ListPath, Reply::json(Cart));
        ASSERT_TRUE(finish(receive(cart->loadShopCar()->execute(Value()))));
        auto screen = open<QVMakeOrderController>();
        ASSERT_TRUE(screen);
        if (c.coupon) {
            screen->couponBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            auto coupons = std::dynamic_pointer_cast<QVCouponViewModel>(chooserOpened->viewModel());
            coupons->setSelectedCoupon(QVBaseViewModel::initWithInfo<QVCouponDetailViewModel>(json(c.coupon)));
            // The chooser is popped and settled so the screen is on top again before the submit
            // tap.
            navigation->popViewController(false);
            settle();
        }
        // Both suppliers' bills are reported created, so the submission counts as a full success.
        server->route("POST", SubmitPath, Reply::json(created({ "A", "B" })));
        auto before = server->requestsTo(SubmitPath).size();
        screen->commitBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        // Only queued work is run, not the clock, so the alert or toast is read before any delayed
        // dismissal.
        drain();
        ASSERT_EQ(server->requestsTo(SubmitPath).size(), before + 1);
        auto body = json(server->requestsTo(SubmitPath).back().body);
        EXPECT_EQ(body["bills"][0]["main"]["receiveContactor"], Value("王一"));
        EXPECT_EQ(body["bills"][0]["main"]["receiveAddress"], Value("上海市浦东新区一号"));
        // The coupon id is sent only when a coupon was chosen.
        EXPECT_EQ(body.contains("userCouponId"), c.coupon != nullptr);
        if (c.title) {
            auto alert = shownAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), c.title);
            EXPECT_EQ(alert->message(), c.message);
            ASSERT_EQ(alert->actions().size(), 1u);
            EXPECT_EQ(alert->actions()[0]->title(), "知道了");
            // With a coupon the screen stays on top until the alert's single button is tapped;
            // without one the success toast is shown and the pop follows on its own.
            EXPECT_EQ(navigation->topViewController(), screen) << "the pop waits for the button";
            alert->tapAction(0, false);
        } else {
            EXPECT_EQ(hudTexts(), std::vector<std::string> { "下单成功" });
        }
        settle();
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        EXPECT_EQ(cart->agents().size(), 0u) << "the ordered lines left the cart";
        // The clock moves on past the toast and chooserOpened is cleared, so the next case starts
        // without either.
        advance(2);
        chooserOpened.reset();
    }
}

TEST_F(QVMakeOrderScreensTest, APartlyCreatedSubmissionNamesTheMissingSuppliersAndKeepsTheirLines)
{
    auto screen = open<QVMakeOrderController>();
    ASSERT_TRUE(screen);
    // Only B's bill is reported created, so A's supplier is named as missing.
    server->route("POST", SubmitPath, Reply::json(created({ "B" })));
    screen->commitBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "部分订单提交失败");
    EXPECT_EQ(alert->message(), "东方食品批发");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "确定");
    EXPECT_TRUE(hudTexts().empty()) << "no success toast";
    // Dismissing the alert pops to the root, and only A's lines stay in the cart.
    alert->tapAction(0, false);
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    ASSERT_EQ(cart->agents().size(), 1u);
    EXPECT_EQ(cart->agents()[0]->agentCode(), "A");
}

TEST_F(QVMakeOrderScreensTest, ARefusedCouponIsDroppedAndTheCountAskedAgain)
{
    auto screen = open<QVMakeOrderController>();
    ASSERT_TRUE(screen);
    screen->couponBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto coupons = std::dynamic_pointer_cast<QVCouponViewModel>(chooserOpened->viewModel());
    coupons->setSelectedCoupon(QVBaseViewModel::initWithInfo<QVCouponDetailViewModel>(json(R"({"couponId":5,"minus":5})")));
    navigation->popViewController(false);
    settle();
    // The count of remind requests so far, to check that refusing the coupon asks for the count
    // once more.
    auto reminds = server->requestsTo("/api/coupon/remind/184.5").size();
    // The server refuses the coupon with an error code and a description, which becomes the alert
    // message.
    server->route("POST", SubmitPath, Reply::json(R"({"data":{"code":40703,"desc":"优惠券已失效"}})"));
    screen->commitBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    drain();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "下单失败, 请稍后重试");
    EXPECT_EQ(alert->message(), "优惠券已失效");
    // The coupon is dropped as soon as the failure arrives, before the alert is dismissed.
    EXPECT_EQ(screen->couponAccessLabel()->text(), "未使用");
    EXPECT_FALSE(screen->selectedCoupon());
    EXPECT_TRUE(order->userCouponId().isNull());
    alert->tapAction(0, false);
    settle();
    // Dismissing the alert fetches the coupon count again, bringing back the count label.
    EXPECT_EQ(server->requestsTo("/api/coupon/remind/184.5").size(), reminds + 1);
    EXPECT_EQ(screen->couponNumLabel()->text(), "  3张可选  ");
    // Submitting again sends no coupon.
    server->route("POST", SubmitPath, Reply::json(created({ "A", "B" })));
    screen->commitBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    drain();
    auto body = json(server->requestsTo(SubmitPath).back().body);
    EXPECT_FALSE(body.contains("userCouponId"));
}

// Section 0 is supplier A, whose subtotal is 2 x 30 + 3 x 1.5 = 64.5.
TEST_F(QVMakeOrderScreensTest, RemarksStopAtFortyUnitsTypedOrPastedAndStayWithTheirBill)
{
    auto screen = open<QVMakeOrderController>();
    ASSERT_TRUE(screen);
    auto table = screen->makeOrderTableView();
    auto footer = std::dynamic_pointer_cast<QVMakeOrderFooter>(table->footerViewForSection(0));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->agentTotalPriceLabel()->text(), "64.5");
    auto field = footer->remarkTextField();
    struct Case {
        std::string start;
        ui::TextRange range;
        std::string replacement;
        bool allowed;
    };
    const std::string thirtyNine(39, 'a');
    // The limit is 40 units of the text after the change: 39 + 1 passes, 40 + 1 and a 41-unit
    // paste fail, a one-unit character replacing one unit keeps 40, and an emoji counting two
    // units takes 39 to 41.
    const Case cases[] = {
        { thirtyNine, { 39, 0 }, "b", true },
        { std::string(40, 'a'), { 40, 0 }, "b", false },
        { "", { 0, 0 }, std::string(41, 'x'), false }, // a paste over the limit is refused whole
        { "", { 0, 0 }, std::string(40, 'x'), true },
        { std::string(40, 'a'), { 0, 1 }, "中", true }, // one unit for one
        { std::string(39, 'a'), { 39, 0 }, "😀", false }, // two units
    };
    for (auto& c : cases) {
        field->setText(c.start);
        EXPECT_EQ(footer->shouldChangeCharactersInRange(*field, c.range, c.replacement), c.allowed) << c.start.size() << " + " << c.replacement;
    }
    field->setText(std::string());
    // Inserting text stores the remark on the first bill's main model right away.
    field->insertText("送货前电话联系");
    EXPECT_EQ(order->orders()[0]->orderMainViewModel()->remark(), std::optional<std::string>("送货前电话联系"));
    // The goods list of A shows its gift without a price.
    screen->didSelectRowAtIndexPath(*table, { 0, 0 });
    settle();
    auto detail = std::dynamic_pointer_cast<QVMakeOrderDetailController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->title(), "东方食品批发");
    auto lines = detail->tableview();
    ASSERT_EQ(lines->numberOfRowsInSection(0), 3);
    std::vector<std::string> titles, prices, amounts;
    for (std::ptrdiff_t row = 0; row < 3; ++row) {
        auto line = std::dynamic_pointer_cast<QVOrderDetailCell>(lines->cellForRowAtIndexPath({ 0, row }));
        ASSERT_TRUE(line);
        titles.push_back(line->productTitleLabel()->text());
        prices.push_back(line->priceLabel()->isHidden() ? "-" : line->priceLabel()->text());
        amounts.push_back(line->amountLabel()->text());
    }
    EXPECT_EQ(titles, (std::vector<std::string> { "乌龙茶 500ml", "口香糖", "[赠品]玻璃杯" }));
    EXPECT_EQ(prices, (std::vector<std::string> { "￥30", "￥1.5", "-" }));
    EXPECT_EQ(amounts, (std::vector<std::string> { "x2瓶", "x3包", "x1个" }));
    ASSERT_TRUE(renderScreenshot(*window, "confirm-order-goods"));
}
