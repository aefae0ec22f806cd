#include "cart/QVShopCarController.h"
#include "catalogue/QVCategoryV2Controller.h"
#include "catalogue/QVSearchController.h"
#include "account/QVSelfController.h"
#include "home/QVHomePageController.h"
#include "orders/QVBalanceApplyController.h"
#include "orders/QVBalanceController.h"
#include "orders/QVCouponListController.h"
#include "orders/QVMakeOrderController.h"
#include "platform/kit/BannerMessage.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "tests/app/AppWindowFixture.h"

#include <gtest/gtest.h>

namespace {

class ScreensInTheWindowTest : public AppWindowFixture {
protected:
    void SetUp() override
    {
        AppWindowFixture::SetUp();
        scriptStoreWorld(*server);
    }
};

}

// Every list starts below the navigation bar the first time its screen shows, as a person reaches
// it: the category tab, a brand's goods, the cart, the confirmation and the coupon chooser.
TEST_F(ScreensInTheWindowTest, ContentStartsBelowTheBarOnFirstShow)
{
    launchSignedIn();

    tapTab(1);
    auto category = std::dynamic_pointer_cast<QVCategoryV2Controller>(shown());
    ASSERT_TRUE(category);
    shot("category");
    expectUncovered(findLabel("酒水饮料"), "the first parent category");
    expectUncovered(category->collectionView()->cellForItemAtIndexPath({ 0, 0 }), "the first brand tile");
    expectUncovered(category->categoryTableView(), "the category list");

    tapText("青岛");
    auto brand = std::dynamic_pointer_cast<QVSearchController>(shown());
    ASSERT_TRUE(brand) << "a brand opens its goods, shown: " << shown()->className();
    shot("brand-goods");
    EXPECT_FALSE(shownNavigation()->isNavigationBarHidden());
    EXPECT_EQ(shownNavigation()->navigationBar()->backButtonTitle(), std::optional<std::string>("")) << "an empty back title";
    expectUncovered(findLabel("青岛 商品1"), "the first goods row");
    tapBack();
    EXPECT_EQ(shown(), category);

    tapTab(2);
    auto cart = std::dynamic_pointer_cast<QVShopCarController>(shown());
    ASSERT_TRUE(cart);
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("东方食品批发") != nullptr; }, 30));
    shot("cart");
    expectUncovered(findLabel("东方食品批发"), "the first supplier header");
    expectUncovered(cart->payPanel(), "the pay panel");

    tap(cart->payBtn());
    auto confirm = std::dynamic_pointer_cast<QVMakeOrderController>(shown());
    ASSERT_TRUE(confirm) << "the pay button opens the confirmation";
    ASSERT_TRUE(runUntil([&] { settle(); return confirm->addressLabel()->text().find("上海市浦东新区一号") != std::string::npos; }, 30));
    shot("confirm-order");
    expectUncovered(confirm->editAddressBtn(), "the address box");
    expectUncovered(confirm->addressLabel(), "the delivery address");
    expectUncovered(confirm->commitBtn(), "the submit button");

    tapText("优惠券");
    auto chooser = std::dynamic_pointer_cast<QVCouponListController>(shown());
    ASSERT_TRUE(chooser) << "the coupon row opens the chooser";
    settle();
    shot("coupon-chooser");
    expectUncovered(chooser->couponTable()->cellForRowAtIndexPath({ 0, 0 }), "the first coupon");
    expectUncovered(chooser->sureBtn(), "the confirm button");
    tapBack();
    EXPECT_EQ(shown(), confirm);
}

// Every shortcut, the banner and the activity card of the home page open a screen with a bar and a
// way back (or an alert with its buttons), and home shows no bar of its own again after it.
TEST_F(ScreensInTheWindowTest, EveryWayOutOfTheHomePageHasABarAndLeadsBack)
{
    launchSignedIn();
    auto home = std::dynamic_pointer_cast<QVHomePageController>(shown());
    ASSERT_TRUE(home);
    auto navigation = shownNavigation();
    ASSERT_TRUE(navigation->isNavigationBarHidden());

    const char* const ways[] = { "优惠券", "我的订单", "常购商品", "我的余额", "活动提醒", "领券中心", "待审核", "夏季饮品节" };
    for (auto way : ways) {
        SCOPED_TRACE(way);
        tapText(way);
        auto opened = shown();
        ASSERT_NE(opened, home) << "nothing opened";
        shot(std::string("home-to-") + way);
        EXPECT_FALSE(navigation->isNavigationBarHidden()) << "the screen has its bar";
        EXPECT_TRUE(navigation->navigationBar()->backButtonView()) << "and a back button";
        EXPECT_EQ(navigation->navigationBar()->backButtonTitle(), std::optional<std::string>(""));
        EXPECT_GE(navigation->navigationBar()->convertRectToView(navigation->navigationBar()->bounds(), nullptr).minY(), 0);
        tapBack();
        EXPECT_EQ(shown(), home);
        EXPECT_TRUE(navigation->isNavigationBarHidden()) << "home shows no bar";
        EXPECT_TRUE(navigation->navigationBar()->isHidden());
    }

    // The hot line asks with an alert, whose cancel button closes it.
    tapText("客服热线");
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(home->presentedViewController());
    ASSERT_TRUE(alert);
    shot("home-hot-line");
    tapText("取消");
    EXPECT_FALSE(home->presentedViewController());

    // Two screens deep and back: home still has no empty bar.
    tapText("常购商品");
    tapText("常购 商品1");
    EXPECT_NE(navigation->viewControllers().size(), 2u);
    tapBack();
    tapBack();
    EXPECT_EQ(shown(), home);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    shot("home-after-two-screens");
    // Its own strip lies where the bar would.
    expectUncovered(home->searchTF(), "the search field");
}

// The platform speaks the system's language: titles it makes and failures it describes reach
// the screen in Chinese.
TEST_F(ScreensInTheWindowTest, NoEnglishPlatformTextReachesTheScreen)
{
    const std::vector<std::string> english { "Back", "Cancel", "OK", "Done", "Edit", "Save", "Skip", "Loading", "couldn", "The " };
    auto expectNoEnglish = [&](const std::string& where) {
        for (auto& text : labelTexts())
            for (auto& word : english)
                EXPECT_EQ(text.find(word), std::string::npos) << where << ": \"" << text << "\"";
    };
    // A reply that is no JSON fails with the platform's own description.
    server->route("GET", "/api/bill/main/list/all", LoopbackServer::Reply::text("{\"data\":", "application/json"));
    launchSignedIn();

    // The toast lasts a second: the picture is taken while it shows.
    auto shortcut = findLabel("我的订单");
    ASSERT_TRUE(shortcut);
    window()->tap(shortcut->convertPointToView(shortcut->bounds().center(), nullptr));
    for (int i = 0; i < 4; ++i) {
        drain();
        advance(0.2);
    }
    window()->layoutIfNeeded();
    shot("orders-unreadable-reply");
    expectNoEnglish("the order list after a failed load");
    EXPECT_TRUE(findLabel("未能读取数据，因为它的格式不正确。")) << "the failure toast";
    settle();
    tapBack();

    tapTab(1);
    tapText("青岛");
    EXPECT_EQ(shownNavigation()->navigationBar()->backButtonTitle(), std::optional<std::string>(""));
    expectNoEnglish("a brand's goods");
    tapBack();
    tapTab(3);
    tapText("我的供应商");
    expectNoEnglish("the supplier list");
    EXPECT_EQ(shownNavigation()->navigationBar()->backButtonTitle(), std::optional<std::string>(""));
}

// A failed sign-in is told by the failure toast: white text on the dark panel, over the keyboard
// that is still up, as readable as the success toast.
TEST_F(ScreensInTheWindowTest, TheFailureToastIsReadable)
{
    server->route("POST", "/api/auth/token", LoopbackServer::Reply::json(R"({"data":{"code":500,"desc":"用户名或密码错误"}})"));
    QVGlobalData::resetForTesting();
    global = QVGlobalData::sharedObj();
    delegate = AppDelegate::create();
    delegate->setUpdateActionsForTesting({ [] { }, [] { } });
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
    auto login = std::dynamic_pointer_cast<QVLoginController>(shown());
    ASSERT_TRUE(login);
    settle();
    tap(login->accountTF());
    login->accountTF()->insertText("13800000000");
    tap(login->passwdTF());
    login->passwdTF()->insertText("wrong");
    auto button = login->loginBtn();
    window()->tap(button->convertPointToView(button->bounds().center(), nullptr));
    for (int i = 0; i < 4; ++i) {
        drain();
        advance(0.2);
    }
    auto image = shot("login-failure-toast");
    ASSERT_TRUE(image);
    auto text = findLabel("用户名或密码错误");
    ASSERT_TRUE(text) << "the toast";
    auto panel = text->superview();
    ASSERT_TRUE(panel);
    // The panel around the text is dark where it shows.
    auto rect = panel->convertRectToView(panel->bounds(), nullptr);
    auto behind = image->colorAt(int((rect.minX() + 6) * 2), int((rect.minY() + 6) * 2));
    double luminance = 0.2126 * behind.red + 0.7152 * behind.green + 0.0722 * behind.blue;
    EXPECT_LT(luminance, 0.3) << "the toast's panel is light: " << behind.red << "," << behind.green << "," << behind.blue;
}

// The me page's figures stand clear of their titles; after a cash-out the balance page shows its
// section header above the first day-book row, with nothing between the bar and the header.
TEST_F(ScreensInTheWindowTest, TheMePageAndTheBalanceAfterACashOut)
{
    launchSignedIn();
    tapTab(3);
    auto me = std::dynamic_pointer_cast<QVSelfController>(shown());
    ASSERT_TRUE(me);
    ASSERT_TRUE(runUntil([&] { settle(); return me->moneyView()->msgLabel()->text() == "115.5"; }, 30));
    shot("me");
    for (auto& tile : { me->moneyView(), me->couponView() }) {
        auto figure = tile->msgLabel()->convertRectToView(tile->msgLabel()->bounds(), nullptr);
        auto title = tile->titleLabel()->convertRectToView(tile->titleLabel()->bounds(), nullptr);
        EXPECT_LE(figure.maxY(), title.minY()) << tile->titleLabel()->text() << ": the figure reaches into its title";
    }

    tap(me->moneyView());
    auto balance = std::dynamic_pointer_cast<QVBalanceController>(shown());
    ASSERT_TRUE(balance);
    tap(balance->applyBtn());
    auto apply = std::dynamic_pointer_cast<QVBalanceApplyController>(shown());
    ASSERT_TRUE(apply);
    tap(apply->moneyField());
    apply->moneyField()->insertText("60");
    tap(apply->applyChannelField());
    apply->applyChannelField()->insertText("wx_9");
    apply->view()->endEditing(true);
    settle();
    // The store's day-book after the cash-out.
    server->route("GET", "/api/balance/daybook",
        LoopbackServer::Reply::json(R"({"data":{"code":200,"total":2,"limitMoney":50,"useCash":55.5,"dayBook":[)"
                                    R"({"type":"withdrawals","money":60,"outIn":0,"status":"processing","creationDate":"2016-05-03 10:20:30",)"
                                    R"("accountType":"微信","accountNum":"wx_9"},)"
                                    R"({"type":"return_cash","money":35.5,"outIn":1,"creationDate":"2016-04-21 08:00:00"}]}})"));
    tap(apply->applyBtn());
    tapText("确定");
    ASSERT_TRUE(runUntil([&] { settle(); return shown() == balance; }, 30)) << "back at the balance page";
    settle();
    shot("balance-after-cash-out");

    auto table = balance->balanceTable();
    auto header = table->headerViewForSection(0);
    ASSERT_TRUE(header);
    auto first = table->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(first);
    auto headerRect = header->convertRectToView(header->bounds(), nullptr);
    auto rowRect = first->convertRectToView(first->bounds(), nullptr);
    auto tableRect = table->convertRectToView(table->bounds(), nullptr);
    EXPECT_LE(headerRect.maxY(), rowRect.minY() + 0.5) << "the header lies over the first row";
    EXPECT_NEAR(headerRect.minY(), tableRect.minY(), 0.5) << "a band between the panel and the header";
}

// Banners show below the bars: deleting with nothing chosen in the cart's edit mode says so
// where it can be read.
TEST_F(ScreensInTheWindowTest, ABannerShowsBelowTheBar)
{
    launchSignedIn();
    tapTab(2);
    auto cart = std::dynamic_pointer_cast<QVShopCarController>(shown());
    ASSERT_TRUE(cart);
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("东方食品批发") != nullptr; }, 30));
    tapText("编辑");
    ASSERT_FALSE(cart->delPanel()->isHidden());
    // Nothing chosen for deletion.
    if (cart->selectedAllToDelBtn()->isSelected())
        tap(cart->selectedAllToDelBtn());
    auto del = cart->delBtn();
    window()->tap(del->convertPointToView(del->bounds().center(), nullptr));
    drain();
    advance(kit::BannerMessage::AnimationDuration);
    window()->layoutIfNeeded();
    shot("cart-delete-nothing");
    auto banner = kit::BannerMessage::currentBanner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title(), "请选择要删除的商品");
    expectUncovered(banner, "the banner");
    expectUncovered(banner->titleLabel(), "the banner's text");
}

// The screens a person reaches from the four tabs keep their texts and pictures clear of the bars.
TEST_F(ScreensInTheWindowTest, ScreensKeepTheirContentClearOfTheBars)
{
    launchSignedIn();
    auto visit = [&](const std::string& name) {
        settle();
        shot("visit-" + name);
        expectNothingUnderTheBars(name);
    };
    // Catalogue: the tab, a brand's goods and a goods item.
    tapTab(1);
    visit("category");
    tapText("青岛");
    visit("brand-goods");
    tapText("青岛 商品1");
    visit("goods-detail");
    tapBack();
    tapBack();

    // Cart: the tab, the gift chooser of an activity, the confirmation and a supplier's goods.
    tapTab(2);
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("东方食品批发") != nullptr; }, 30));
    visit("cart");
    tapText("已得赠品");
    visit("cart-activity");
    tapBack();
    tapText("去结算");
    visit("confirm-order");
    tapText("西城饮料商行");
    visit("confirm-order-goods");
    tapBack();
    tapBack();

    // Me: orders, a bill, the settings and the address book, the suppliers, favourites, coupons.
    tapTab(3);
    visit("me");
    tapText("查看全部订单");
    visit("orders");
    tapText("DD20160502");
    visit("order-detail");
    tapBack();
    tapBack();
    tapText("门店信息与设置");
    visit("settings");
    tapText("收货地址");
    visit("addresses");
    tapText("新增收货地址");
    visit("address-form");
    tapBack();
    tapBack();
    tapBack();
    tapText("我的供应商");
    visit("suppliers");
    tapBack();
    tapText("优惠券");
    visit("coupons");
    tapBack();
    tapText("我的余额");
    visit("balance");
    tapText("提现");
    visit("cash-out");
    tapBack();
    tapBack();

    // Home: the messages and the search history.
    tapTab(0);
    tap(std::dynamic_pointer_cast<QVHomePageController>(shown())->msgBtn());
    visit("messages");
    tapBack();
}
