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
#include "ui/QVMainRouter.h"
#include "ui/QVRefreshView.h"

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

namespace {

// The pull-down refresh views of lists that lie in the window, front to back.
void collectRefreshViews(const std::shared_ptr<ui::View>& view, const ui::Window& window, std::vector<std::shared_ptr<QVRefreshView>>& found)
{
    if (view->isHidden() || view->alpha() < 0.01)
        return;
    if (auto refresh = std::dynamic_pointer_cast<QVRefreshView>(view)) {
        auto list = refresh->scrollView();
        if (list && !list->convertRectToView(list->bounds(), nullptr).intersection(window.bounds()).isEmpty())
            found.push_back(refresh);
        return;
    }
    for (auto& sub : view->subviews())
        collectRefreshViews(sub, window, found);
}

}

// Every list whose screen begins a refresh in code (on opening, after a cash-out, an
// invitation, a brand chosen, a reload), scrolled down as far as it goes when the refresh
// begins: the list shows its top at once below the open area, its section headers where their
// sections begin (not pinned lower, over the rows), and rests at its top once the refresh ends.
TEST_F(ScreensInTheWindowTest, ListsRefreshedInCodeShowTheirTop)
{
    // Lists longer than the window, so that each can rest scrolled down.
    auto ok = [](const std::string& fields) { return LoopbackServer::Reply::json(R"({"data":{"code":200,)" + fields + "}}"); };
    std::string bills, coupons, agents, acts, entries;
    for (int i = 1; i <= 12; ++i) {
        const std::string n = std::to_string(i), next = i > 1 ? "," : "";
        bills += next + R"({"billId":)" + n + R"(,"agentName":"东方食品批发","code":"DD2016050)" + n + R"(","total":)" + n
            + R"(,"saleDate":"2016-05-01 10:00:00","status":"finish","payStatus":"success"})";
        coupons += next + R"({"couponId":)" + n + R"(,"useStatus":0,"couponName":"满100减)" + n + R"(","full":100,"minus":)" + n
            + R"(,"startTime":"2016-05-01 00:00:00","endTime":"2030-06-01 00:00:00"})";
        agents += next + R"({"agentCode":"A)" + n + R"(","agentName":"供应商)" + n + R"(","title":"供应商)" + n
            + R"(","lastUpdateDate":"2016-05-01 10:00:00","bind":true})";
        acts += next + R"({"activityId":)" + n + R"(,"title":"活动)" + n
            + R"(","agentName":"东方食品批发","agentBind":true,"endDate":"2030-06-01 00:00:00"})";
        entries += next + R"({"type":"return_cash","money":)" + n + R"(,"outIn":1,"creationDate":"2016-04-01 08:00:00"})";
    }
    for (auto key : { "all", "waitCheck", "checked", "finish" })
        server->route("GET", "/api/bill/main/list/" + std::string(key), ok(R"("total":12,"bills":[)" + bills + "]"));
    server->route("GET", "/api/coupon/list", ok(R"("total":12,"coupons":[)" + coupons + "]"));
    server->route("GET", "/api/store/agents", ok(R"("agents":[)" + agents + "]"));
    server->route("GET", "/api/promotion/act/activities", ok(R"("acts":[)" + acts + "]"));
    server->route("GET", "/api/balance/daybook", ok(R"("total":12,"limitMoney":50,"useCash":115.5,"dayBook":[)" + entries + "]"));
    launchSignedIn();
    auto check = [&](const std::string& screen, bool scrolls = true) {
        SCOPED_TRACE(screen);
        std::vector<std::shared_ptr<QVRefreshView>> refreshes;
        collectRefreshViews(shown()->view(), *window(), refreshes);
        ASSERT_FALSE(refreshes.empty()) << "no pull-down refresh on " << screen;
        for (auto& refresh : refreshes) {
            auto list = refresh->scrollView();
            ASSERT_TRUE(runUntil([&] { settle(); return !refresh->triggered(); }, 60)) << "the first load never ends";
            const double restTop = list->contentInset().top;
            const double height = refresh->refreshViewHeight();
            auto table = std::dynamic_pointer_cast<ui::TableView>(list);
            auto expectHeadersInPlace = [&](const char* when) {
                if (!table)
                    return;
                for (std::ptrdiff_t section = 0; section < table->numberOfSections(); ++section) {
                    if (auto header = table->headerViewForSection(section)) {
                        EXPECT_NEAR(header->frame().minY(), table->rectForHeaderInSection(section).minY(), 0.5)
                            << when << ": the header of section " << section << " lies lower, over its rows";
                    }
                }
            };
            list->setContentOffset({ list->contentOffset().x, list->maximumContentOffset().y });
            settle();
            if (scrolls) {
                EXPECT_GT(list->contentOffset().y + restTop, 100) << "the list rests scrolled down";
            }

            refresh->beginRefreshing();
            window()->layoutIfNeeded();
            EXPECT_TRUE(refresh->isRefreshing());
            EXPECT_EQ(list->contentInset().top, restTop + height);
            EXPECT_EQ(list->contentOffset().y, -(restTop + height)) << "the top of the list right below the open area";
            expectHeadersInPlace("refreshing");
            advance(QVRefreshView::EndDelay);
            shot("refreshing-in-code-" + screen);

            ASSERT_TRUE(runUntil([&] { settle(); return !refresh->triggered(); }, 60)) << "the refresh never ends";
            EXPECT_EQ(list->contentInset().top, restTop);
            EXPECT_EQ(list->contentOffset().y, -restTop) << "the list rests at its top";
            expectHeadersInPlace("at rest");
        }
    };

    // The home page fits the window: its list begins the refresh at its top.
    check("home", false);
    tapText("常购商品");
    check("favorites");
    tapBack();
    tapText("我的订单");
    check("orders");
    tapBack();
    tapText("我的余额");
    check("balance");
    tapBack();
    auto promotions = QVMainRouter::initVCWithIdentifier("QVPromoteHomeController", "PromoteSales");
    ASSERT_TRUE(promotions);
    // Opened only through a route (no tab, cell or button leads to it); it has no bar of its own.
    shownNavigation()->pushViewController(promotions, false);
    settle();
    check("promotions");
    shownNavigation()->popViewController(false);
    settle();

    tapTab(3);
    tapText("我的供应商");
    check("suppliers");
    tapBack();
    // The coupons' pages (the order's coupon chooser, the same list, keeps its pull-down only
    // for its first load).
    tapText("优惠券");
    check("coupons");
    tapBack();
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
