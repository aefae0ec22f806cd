#include "account/QVLoginController.h"
#include "catalogue/QVSearchHistoryController.h"
#include "account/QVRegisterMobileController.h"
#include "account/QVRegisterPasswdController.h"
#include "account/QVSettingController.h"
#include "account/QVShopCheckingController.h"
#include "account/QVShopInfoController.h"
#include "account/QVShopInfoViewModel.h"
#include "catalogue/QVSearchController.h"
#include "cart/QVSelectGiftCell.h"
#include "cart/QVSelectGiftsController.h"
#include "hybrid/QVWebViewController.h"
#include "orders/QVBillPayController.h"
#include "orders/QVCouponPopupView.h"
#include "orders/QVOderMainInfoCell.h"
#include "orders/QVOrderListContainer.h"
#include "orders/QVOrderListController.h"
#include "home/QVHomePageController.h"
#include "home/QVHomePageHeaderFooterBannerView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TableView.h"
#include "home/QVIntroController.h"
#include "platform/kit/Carousel.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/IntroPager.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/NavigationBar.h"
#include "tests/app/AppWindowFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <functional>
#include <map>
#include <sstream>

namespace {

// The whole application in its SDL window against the demo store program, reached screen by
// screen as a person does. Every screen passes the checks of the fixture; at the end every scene
// and nib registered at start-up was visited or is named below with the reason.
class TourOfTheScreensTest : public AppWindowFixture {
protected:
    void SetUp() override
    {
        AppWindowFixture::SetUp();
        // The demo world, its cart holding besides biscuits enough for the snack activity's
        // gifts of choice (three bags among three kinds for every 200 yuan), so that ordering
        // goes through the gift chooser. Everything else is the world as the demo store ships it.
        std::string program = CRATEMILL_DEMO_STORE_PROGRAM;
        std::ifstream in(std::filesystem::path(program).parent_path() / "world.json");
        std::stringstream world;
        world << in.rdbuf();
        std::string text = world.str();
        auto cart = text.find("\"cart\": [");
        ASSERT_NE(cart, std::string::npos);
        text.insert(cart + std::strlen("\"cart\": ["), R"({"goods": 203, "amount": 50, "activity": 103},)");
        std::string worldFile = dataFolder->path() + "/tour-world.json";
        std::ofstream(worldFile) << text;
        useTheDemoStore({ "--world", worldFile });
    }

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

    // Waits, letting the store answer, until the screen shown is of the class T.
    template<class T>
    std::shared_ptr<T> waitForScreen()
    {
        runUntil([&] { settle(); return std::dynamic_pointer_cast<T>(shown()) != nullptr; }, 60);
        return std::dynamic_pointer_cast<T>(shown());
    }

    // A region chosen as a person does: a tap on the form's region row opens the area picker,
    // which loads province, city and county from the store; its 完成 takes the first of each,
    // and the form then asks the store for the county's towns. No banner tells of a failure on
    // the way (the banners are watched while the replies arrive, before they could slide away).
    void chooseRegion(const std::shared_ptr<ui::View>& regionRow, const std::shared_ptr<QVAreaPickerView>& picker, const std::string& form)
    {
        SCOPED_TRACE(form);
        std::set<std::string> banners;
        auto watch = [&] {
            if (auto banner = kit::BannerMessage::currentBanner())
                banners.insert(banner->title());
        };
        ASSERT_TRUE(regionRow && picker);
        tap(regionRow);
        ASSERT_TRUE(runUntil([&] { watch(); return picker->window() && picker->requestCount() == 0; }, 30)) << "the area picker";
        shot("tour-" + form + "-area-picker");
        ASSERT_TRUE(reachable(picker->doneBtn()));
        clickOn(picker->doneBtn());
        runUntil([&] { watch(); return false; }, 5);
        EXPECT_TRUE(banners.empty()) << "a banner told of a failure: " << *banners.begin();
        settle();
    }

    // The home page's banner turned by drags, as a person does, until its picture at index is
    // in front; then a click on it. The banner turns by itself on a timer, which virtual time
    // only runs when the test lets it, so between the look and the click it stays.
    void clickBanner(const std::shared_ptr<QVHomePageController>& home, std::ptrdiff_t index)
    {
        std::shared_ptr<QVHomePageHeaderFooterBannerView> banner;
        std::function<void(const std::shared_ptr<ui::View>&)> find = [&](const std::shared_ptr<ui::View>& view) {
            if (auto found = std::dynamic_pointer_cast<QVHomePageHeaderFooterBannerView>(view); found && !banner)
                banner = found;
            for (auto& sub : view->subviews())
                find(sub);
        };
        find(home->view());
        ASSERT_TRUE(banner && banner->bannerView());
        auto carousel = banner->bannerView();
        auto area = inWindow(*carousel);
        auto resting = [&] {
            for (int step = 0; step < 20 && (carousel->isDragging() || carousel->isDecelerating() || carousel->isScrolling()); ++step) {
                advance(0.25);
                drain();
                pump();
            }
        };
        for (int turn = 0; turn < 8 && carousel->currentItemIndex() != index; ++turn) {
            drag({ area.maxX() - 30, area.midY() }, { area.minX() + 30, area.midY() });
            resting();
        }
        ASSERT_EQ(carousel->currentItemIndex(), index);
        click(area.center());
        settle();
    }

    // The first visible view of the class T in the window.
    template<class T>
    std::shared_ptr<T> findView() const
    {
        std::shared_ptr<T> found;
        std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& view) {
            if (found || view->isHidden())
                return;
            if ((found = std::dynamic_pointer_cast<T>(view)))
                return;
            for (auto& sub : view->subviews())
                walk(sub);
        };
        walk(window());
        return found;
    }

    // What the window shows, for a failure's message.
    std::string onScreen() const
    {
        std::string texts;
        for (auto& text : labelTexts())
            texts += "\"" + text + "\" ";
        return (shown() ? shown()->className() : std::string("nothing")) + ": " + texts;
    }

    std::vector<std::string> visited;
};

// Scenes and nibs the tour cannot reach, with the reason.
const std::map<std::string, std::string> Unreachable {
    { "LaunchLoading/QVLaunchController", "shown only while a start-up advertisement is configured, which the demo world has none of" },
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
    auto login = waitForScreen<QVLoginController>();
    ASSERT_TRUE(login);
    visit("login");
    fillIn(login, "tour-login");
    tap(login->smsBtn());
    visit("reset-mobile");
    tapBack();
    ASSERT_EQ(shown(), login);

    // A new store registers with the store's SMS code: its details are asked for after the
    // sign-in, and the settings lead to its review form, as it was never reviewed.
    tap(login->registerBtn());
    auto mobile = std::dynamic_pointer_cast<QVRegisterMobileController>(shown());
    ASSERT_TRUE(mobile);
    visit("register-mobile");
    fillIn(mobile, "tour-register-mobile");
    tap(mobile->nextBtn());
    auto passwords = waitForScreen<QVRegisterPasswdController>();
    ASSERT_TRUE(passwords) << demoStore->log();
    visit("register-password");
    fillIn(passwords, "tour-register-password");
    tap(passwords->doneBtn());
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("注册成功") != nullptr; }, 60)) << demoStore->log();
    visit("registered");
    // The flow of the registration leaves the window with the switch to the home screens.
    std::weak_ptr<ui::View> flow = passwords->navigationController()->view();
    ASSERT_TRUE(flow.lock()->window());
    mobile.reset();
    passwords.reset();
    login.reset();
    tapText("确定");
    settle();
    EXPECT_TRUE(flow.expired() || !flow.lock()->window()) << "the registration's screens are still in the window";
    auto details = waitForScreen<QVShopInfoController>();
    ASSERT_TRUE(details) << demoStore->log();
    visit("store-details");
    // The area comes from the area picker of its own screen; the demo world has no towns.
    chooseRegion(details->regionTaper() ? details->regionTaper()->view() : nullptr, details->areaPickerView(), "store-details");
    EXPECT_FALSE(details->viewModel()->province().empty());
    EXPECT_FALSE(details->viewModel()->county().empty());
    EXPECT_EQ(details->viewModel()->town(), "");
    fillIn(details, "tour-store-details");
    ASSERT_TRUE(reachable(details->doneBtn()));
    tap(details->doneBtn());
    ASSERT_TRUE(runUntil([&] { settle(); return !std::dynamic_pointer_cast<QVShopInfoController>(shown()); }, 60)) << demoStore->log();
    details.reset();
    // No supplier is bound yet: a notice says how to get one; then the coupons given for the
    // completed details are shown, and closed.
    ASSERT_TRUE(runUntil([&] { settle(); return std::dynamic_pointer_cast<ui::AlertController>(shown()) != nullptr; }, 60));
    visit("no-supplier-notice");
    tapText("确定");
    std::shared_ptr<QVCouponPopupView> coupons;
    ASSERT_TRUE(runUntil([&] { settle(); return (coupons = findView<QVCouponPopupView>()) != nullptr; }, 60)) << "the coupons given" << " " << onScreen();
    ASSERT_TRUE(findLabel("新店满100减10", coupons));
    shot("tour-registration-coupons");
    tap(coupons->closeButton());
    coupons.reset();
    settle();
    ASSERT_FALSE(findView<QVCouponPopupView>());
    tapTab(3);
    tapText("门店信息与设置");
    auto settings = std::dynamic_pointer_cast<QVSettingController>(shown());
    ASSERT_TRUE(settings);
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("未审核") != nullptr; }, 60)) << "a store never reviewed" << " " << onScreen();
    tap(settings->settingTableView()->cellForRowAtIndexPath({ 1, 0 }));
    visit("store-check");
    {
        auto check = std::dynamic_pointer_cast<QVShopCheckingController>(shown());
        ASSERT_TRUE(check);
        chooseRegion(check->areaTaper() ? check->areaTaper()->view() : nullptr, check->areaPickerView(), "store-check");
    }
    tapBack();
    ASSERT_EQ(shown(), settings);
    tap(settings->quitBtn());
    visit("sign-out");
    tapText("确定");
    settings.reset();

    // The demo account signs in.
    login = waitForScreen<QVLoginController>();
    ASSERT_TRUE(login);
    login->accountTF()->setText("");
    login->passwdTF()->setText("");
    tap(login->accountTF());
    type("13800000000");
    tap(login->passwdTF());
    type("demo1234");
    tap(login->loginBtn());
    login.reset();
    ASSERT_TRUE(runUntil([&] { return shell() != nullptr; }, 60)) << demoStore->log();
    ASSERT_TRUE(runUntil([&] { return global->isInitComplete(); }, 60));
    settle();

    // Home and every way out of it.
    auto home = waitForScreen<QVHomePageController>();
    ASSERT_TRUE(home);
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("夏日饮品特价") != nullptr; }, 60)) << onScreen();
    // The home page shows its banner under a light status bar, with the search strip over it.
    visit("home", nullptr, true);
    for (auto way : { "优惠券", "我的订单", "常购商品", "我的余额", "活动提醒", "夏日饮品特价" }) {
        tapText(way);
        visit(std::string("home-") + way);
        tapBack();
        ASSERT_EQ(shown(), home) << way;
    }
    // The banner's second picture opens the coupons of the drinks' activity, the third the
    // store's page about itself in the web screen.
    clickBanner(home, 1);
    visit("home-coupon-centre");
    tapBack();
    ASSERT_EQ(shown(), home);
    clickBanner(home, 2);
    auto about = std::dynamic_pointer_cast<QVWebViewController>(shown());
    ASSERT_TRUE(about);
    ASSERT_TRUE(waitForPage(about->webViewForiOS7(), demoStore->baseURL() + "pages/about", [&] { return about->title() == "Cratemill 演示商店"; }))
        << about->webViewForiOS7()->URL() << " " << about->title();
    visit("home-web-page");
    tapBack();
    ASSERT_EQ(shown(), home);
    about.reset();
    tapText("客服热线");
    visit("home-hot-line");
    tapText("取消");
    tap(home->msgBtn());
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("订单已审核") != nullptr; }, 60)) << "the messages arrived" << " " << onScreen();
    visit("messages");
    tapBack();
    tap(home->searchTF());
    auto history = std::dynamic_pointer_cast<QVSearchHistoryController>(shown());
    ASSERT_TRUE(history);
    visit("search-history", history->cancelBtn());
    fillIn(history, "tour-search");
    tap(history->cancelBtn());
    ASSERT_EQ(shown(), home);

    // Catalogue: the drinks, the brand of spring water, its goods.
    tapTab(1);
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("碧溪") != nullptr; }, 60)) << "the categories arrived" << " " << onScreen();
    visit("category");
    tapText("碧溪");
    auto goods = std::dynamic_pointer_cast<QVSearchController>(shown());
    ASSERT_TRUE(goods);
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("碧溪 天然饮用水 550ml") != nullptr; }, 60)) << "the brand's goods arrived" << " " << onScreen();
    visit("brand-goods");
    tap(goods->filterBtn());
    visit("brand-goods-filter");
    tap(goods->filterBtn());
    tapText("碧溪 天然饮用水 550ml");
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("取自深层水源，口感清甜，整箱配送。") != nullptr; }, 60)) << "the goods' details arrived" << " " << onScreen();
    // The goods' pictures lie under the status bar and a clear navigation bar, which takes on
    // its white as the page scrolls.
    visit("goods-detail", nullptr, true);
    tapBack();
    tapBack();
    goods.reset();

    // Cart and ordering.
    tapTab(2);
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("华南饮料配送") != nullptr && findLabel("东方食品批发") != nullptr; }, 60));
    visit("cart");
    tapText("已得赠品");
    visit("cart-activity");
    tapBack();
    // The biscuits earn three bags to choose among three kinds, the first kind offered for all
    // three; one of them becomes a bag of crisps, then the confirmation follows.
    tapText("去结算");
    auto gifts = waitForScreen<QVSelectGiftsController>();
    ASSERT_TRUE(gifts);
    visit("select-gifts");
    auto giftCell = [&](std::ptrdiff_t row) {
        return std::dynamic_pointer_cast<QVSelectGiftCell>(gifts->makeOrderTableView()->cellForRowAtIndexPath({ 0, row }));
    };
    ASSERT_TRUE(giftCell(0) && giftCell(1));
    ASSERT_TRUE(findLabel("已选3/3"));
    tap(giftCell(0)->numberView()->subBtn());
    EXPECT_FALSE(gifts->sureBtn()->isEnabled()) << "two of three bags chosen";
    tap(giftCell(1)->numberView()->addBtn());
    EXPECT_TRUE(gifts->sureBtn()->isEnabled());
    ASSERT_TRUE(findLabel("已选3/3"));
    visit("select-gifts-crisps");
    tap(gifts->sureBtn());
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("收货地址:上海市浦东新区碧波路88号 鲜丰便利店") != nullptr; }, 60)) << "the default address" << " " << onScreen();
    visit("confirm-order");
    tapText("东方食品批发");
    visit("confirm-order-goods");
    EXPECT_TRUE(findLabel("[赠品]脆脆乐 薯片 原味 70g")) << "the chosen gift goes with the order";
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
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("96.5") != nullptr; }, 60)) << "the balance arrived" << " " << onScreen();
    visit("me");
    tapText("查看全部订单");
    auto orders = std::dynamic_pointer_cast<QVOrderListContainer>(shown());
    ASSERT_TRUE(orders);
    auto bills = std::dynamic_pointer_cast<QVOrderListController>(orders->pageViewController()->viewControllers().back());
    ASSERT_TRUE(bills);
    auto cards = [&] {
        std::vector<std::shared_ptr<QVOderMainInfoCell>> found;
        for (auto& cell : bills->orderTable()->visibleCells())
            if (auto card = std::dynamic_pointer_cast<QVOderMainInfoCell>(cell))
                found.push_back(card);
        return found;
    };
    ASSERT_TRUE(runUntil([&] { settle(); return !cards().empty(); }, 60)) << "the bills arrived" << " " << onScreen();
    visit("orders");
    tap(cards().front());
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("麦香坊 苏打饼干 400g") != nullptr; }, 60)) << "the newest bill's details arrived" << " " << onScreen();
    visit("order-detail");
    tapBack();
    ASSERT_EQ(shown(), orders);
    // The approved bill is paid on the payment page, which closes once the page confirms.
    auto payable = [&] {
        std::size_t count = 0;
        for (auto& card : cards())
            count += card->payBtn()->isHidden() ? 0 : 1;
        return count;
    };
    std::size_t payableBefore = payable();
    std::shared_ptr<QVOderMainInfoCell> approved;
    for (auto& card : cards())
        if (!approved && !card->payBtn()->isHidden())
            approved = card;
    ASSERT_TRUE(approved);
    tap(approved->payBtn());
    auto pay = std::dynamic_pointer_cast<QVBillPayController>(shown());
    ASSERT_TRUE(pay);
    ASSERT_TRUE(waitForPage(pay->webView(), demoStore->baseURL() + "pay/", [&] { return pay->m_isShowOrderInfo; })) << pay->webView()->URL();
    // The picture waits for the frame that shows the page with the goods the screen's script opened.
    auto frames = pay->webView()->frameCount();
    std::optional<fnd::Value> open;
    pay->webView()->evaluateJavaScript("document.querySelector('.shopInfo .lines').classList.contains('open')",
        [&open](const fnd::Value& result, const std::optional<fnd::Error>&) { open = result; });
    ASSERT_TRUE(waitForEngine([&] { return open.has_value(); }));
    EXPECT_EQ(*open, fnd::Value(true));
    waitForEngine([&] { return pay->webView()->frameCount() > frames; });
    visit("bill-pay");
    click(window()->convertPointFromView({ 100, 40 }, pay->webView()));
    ASSERT_TRUE(waitForEngine([&] { return pay->isBeingDismissed() || shown() != pay; }));
    settle();
    ASSERT_EQ(shown(), orders);
    EXPECT_NE(demoStore->log().find(" paid"), std::string::npos) << demoStore->log();
    pay.reset();
    approved.reset();
    // Its status fetched again, the bill shows as paid: one card fewer offers to pay.
    EXPECT_TRUE(runUntil([&] { settle(); return payable() == payableBefore - 1; }, 60)) << payableBefore << " " << payable();
    visit("orders-paid");
    tapBack();
    tapText("门店信息与设置");
    visit("settings");
    tapText("收货地址");
    visit("addresses");
    tapText("新增收货地址");
    visit("address-form");
    fillIn(shown(), "tour-address");
    tapBack();
    tapBack();
    tapBack();
    tapText("我的供应商");
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("金穗粮油商行") != nullptr; }, 60)) << "the suppliers arrived" << " " << onScreen();
    visit("suppliers");
    tapText("添加");
    visit("supplier-invitation-code");
    tapBack();
    tapBack();
    tapText("优惠券");
    visit("coupons");
    tapBack();
    tapText("我的余额");
    ASSERT_TRUE(runUntil([&] { settle(); return findLabel("最近交易记录") != nullptr; }, 60)) << "the day-book arrived" << " " << onScreen();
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
