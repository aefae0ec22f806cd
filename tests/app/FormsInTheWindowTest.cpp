#include "account/QVAddressEditController.h"
#include "account/QVAddressViewModel.h"
#include "account/QVLoginController.h"
#include "account/QVRegisterMobileController.h"
#include "account/QVRegisterPasswdController.h"
#include "account/QVShopInfoController.h"
#include "app/AppDelegate.h"
#include "cart/QVShopCarController.h"
#include "cart/QVShopCarViewModel.h"
#include "catalogue/QVProductInfoViewModel.h"
#include "catalogue/QVSearchController.h"
#include "catalogue/QVSearchViewModel.h"
#include "home/QVIntroController.h"
#include "orders/QVBalanceApplyController.h"
#include "orders/QVBalanceController.h"
#include "orders/QVMakeOrderController.h"
#include "orders/QVMakeOrderFooter.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/IntroPager.h"
#include "platform/kit/KeyboardManager.h"
#include "platform/render/WindowHost.h"
#include "platform/ui/Control.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInputOrder.h"
#include "platform/ui/TextView.h"
#include "shell/QVHomeTabBarController.h"
#include "tests/app/AppWindowFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/UIViewController+Utils.h"

#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

const char* const IncompleteStore
    = R"({"data":{"code":200,"user":{"storeId":4242,"initStatus":1,"isInfoComplete":false,"mobile":"13800138000"}}})";
const char* const CompleteStore
    = R"({"data":{"code":200,"user":{"storeId":4242,"initStatus":1,"isInfoComplete":true,"mobile":"13800138000"}}})";
const char* const Goods = R"({"goodsId":101,"title":"乌龙茶 500ml","price":30,"salesUnit":"瓶","salesUnitFactor":1,
    "agentCode":"A","agentName":"东方食品批发","agentBind":true,"activityId":0})";
const char* const CartWithTheGoods = R"({"data":{"code":200,"agents":[{"agentCode":"A","agentName":"东方食品批发"}],"activities":[],
    "goods":[{"shopCartGoodId":11,"goodsId":101,"agentCode":"A","activityId":0,"amount":2,"price":30,"salesUnit":"瓶",
    "salesUnitFactor":1,"title":"乌龙茶 500ml"}],"conditionUnit":[]}})";

// Drives the whole application in its SDL window (SDL's offscreen driver) the way a person at
// the desktop does: clicks and typed text are SDL events that the window host turns into
// touches and text input, an input method's composition included.
class FormsInTheWindowTest : public AppWindowFixture {
protected:
    void SetUp() override
    {
        AppWindowFixture::SetUp();
        server->route("POST", "/api/auth/token", Reply::json(R"({"data":{"code":200,"user":{"storeId":4242}}})").setCookie("SESSION", "s-9"));
        server->route("GET", "/api/auth/userInfo", [this](const LoopbackServer::Request&) {
            return Reply::json(storeComplete ? CompleteStore : IncompleteStore);
        });
        server->route("POST", "/api/store/info", [this](const LoopbackServer::Request&) {
            storeComplete = true;
            return Reply::json(R"({"data":{"code":200,"registCoupons":[]}})");
        });
    }

    void launch(bool firstStart = false)
    {
        AppWindowFixture::launch(firstStart, true);
        settle();
    }

    // Lets requests and what their replies start run, and animations end.
    void settle(int seconds = 1)
    {
        for (int i = 0; i < 3; ++i) {
            drain();
            advance(seconds / 3.0 + 0.01);
        }
        pump();
    }

    std::atomic<bool> storeComplete { false };
    std::atomic<bool> added { false };
};

}

TEST_F(FormsInTheWindowTest, LoginRegistrationPasswordResetAndTheNewStoresDetails)
{
    server->route("POST", "/api/register/sms", Reply::json(R"({"data":{"code":200}})"));
    server->route("POST", "/api/auth/pwdsms", Reply::json(R"({"data":{"code":200}})"));
    launch();
    auto loginNavigation = std::dynamic_pointer_cast<ui::NavigationController>(root());
    ASSERT_TRUE(loginNavigation);
    auto login = std::dynamic_pointer_cast<QVLoginController>(loginNavigation->topViewController());
    ASSERT_TRUE(login);
    fillIn(login, "login");

    // Registration: the mobile number, then the code and the password twice.
    clickOn(login->registerBtn());
    settle();
    auto mobile = std::dynamic_pointer_cast<QVRegisterMobileController>(shown());
    ASSERT_TRUE(mobile);
    fillIn(mobile, "register-mobile");
    clickOn(mobile->nextBtn());
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<QVRegisterPasswdController>(shown()) != nullptr; }));
    auto code = std::dynamic_pointer_cast<QVRegisterPasswdController>(shown());
    EXPECT_EQ(code->verifyCodeCountdownLab()->text(), "59秒后重发") << "the countdown shows its first value at once";
    pump();
    renderScreenshot(*window(), "forms-register-code-first-frame");
    settle();
    fillIn(code, "register-code");
    login->dismissViewController(false);
    settle();

    // Password reset: the same two screens.
    clickOn(login->smsBtn());
    settle();
    mobile = std::dynamic_pointer_cast<QVRegisterMobileController>(shown());
    ASSERT_TRUE(mobile);
    fillIn(mobile, "reset-mobile");
    clickOn(mobile->nextBtn());
    settle();
    code = std::dynamic_pointer_cast<QVRegisterPasswdController>(shown());
    ASSERT_TRUE(code);
    fillIn(code, "reset-code");
    login->dismissViewController(false);
    settle();

    // Signing in; the new store's details come up and are filled in and submitted.
    clickOn(login->accountTF());
    pressReturn();
    EXPECT_TRUE(login->passwdTF()->isFirstResponder()) << "return in the account field moves on to the password";
    clickOn(login->loginBtn());
    ASSERT_TRUE(runUntil([&] { settle(); return std::dynamic_pointer_cast<QVShopInfoController>(shown()) != nullptr; }, 60));
    auto form = std::dynamic_pointer_cast<QVShopInfoController>(shown());
    // As the report has it: a town is chosen, which moves the lower rows under the keys.
    form->viewModel()->setProvince("上海市");
    form->viewModel()->setCity("上海市");
    form->viewModel()->setCounty("浦东新区");
    form->viewModel()->setTown("张江镇");
    settle();
    std::map<ui::View*, Entry> entries {
        { form->shopNameTF().get(), { "haolinju", "好邻居便利店" } },
        { form->addressTF().get(), { "bibolu", "碧波路1号" } },
        { form->contactsTF().get(), { "wangxiaoming", "王小明" } },
        { form->telTF().get(), { "", "02155550199" } },
        { form->recommendByTF().get(), { "laoli", "老李" } },
    };
    auto typed = fillIn(form, "store-details", entries);
    ASSERT_EQ(typed.size(), 5u);
    EXPECT_EQ(form->viewModel()->tel(), "02155550199");
    EXPECT_EQ(form->viewModel()->contacts(), "王小明");

    // The reported case: from the contact person straight to the telephone, hidden by the keys.
    form->contactsTF()->setText("");
    form->telTF()->setText("");
    clickOn(form->contactsTF());
    type("李四");
    ASSERT_TRUE(keyboardShown());
    clickOn(form->telTF());
    EXPECT_TRUE(form->telTF()->isFirstResponder());
    type("13900000000");
    EXPECT_EQ(form->telTF()->text(), "13900000000");
    EXPECT_EQ(form->contactsTF()->text(), "李四");
    // Return in the recommender closes the keyboard; the submit button is then in reach.
    clickOn(form->recommendByTF());
    pressReturn();
    EXPECT_FALSE(keyboardShown());
    ASSERT_TRUE(reachable(form->doneBtn()));
    clickOn(form->doneBtn());
    ASSERT_TRUE(runUntil([&] { settle(); return !server->requestsTo("/api/store/info").empty(); }, 60));
    auto sent = Value::parseJson(server->requestsTo("/api/store/info")[0].body).value_or(Value());
    EXPECT_EQ(sent["name"], Value("好邻居便利店"));
    EXPECT_EQ(sent["address"], Value("碧波路1号"));
    EXPECT_EQ(sent["recommendBy"], Value("老李"));
}

TEST_F(FormsInTheWindowTest, SearchAddressCashOutAndOrderRemarks)
{
    storeComplete = true;
    server->route("GET", "/api/balance/daybook",
        Reply::json(R"({"data":{"code":200,"limitMoney":50,"useCash":1200.5,"dayBook":[],"total":0}})"));
    server->route("GET", "/api/v1/shopping_cart/list", [this](const LoopbackServer::Request&) {
        return Reply::json(added ? CartWithTheGoods : R"({"data":{"code":200,"agents":[]}})");
    });
    server->route("POST", "/api/shopping_cart/save/4242", [this](const LoopbackServer::Request& request) {
        if (request.body.find("insert") != std::string::npos)
            added = true;
        return Reply::json(R"({"data":{"code":200}})");
    });
    server->route("GET", "/api/store/receiveInfos", Reply::json(R"({"data":{"code":200,"receiveInfos":[
        {"infoId":1,"storeId":4242,"contacts":"王一","tel":"13800000001","address":"上海市浦东新区一号"}]}})"));
    launch();
    auto loginNavigation = std::dynamic_pointer_cast<ui::NavigationController>(root());
    ASSERT_TRUE(loginNavigation);
    auto login = std::dynamic_pointer_cast<QVLoginController>(loginNavigation->topViewController());
    ASSERT_TRUE(login);
    clickOn(login->accountTF());
    type("13800138000");
    clickOn(login->passwdTF());
    type("secret");
    clickOn(login->loginBtn());
    ASSERT_TRUE(runUntil([&] { settle(); return std::dynamic_pointer_cast<QVHomeTabBarController>(root()) != nullptr; }, 60));
    auto shell = std::dynamic_pointer_cast<QVHomeTabBarController>(root());
    ASSERT_TRUE(runUntil([&] { return global->isInitComplete(); }, 60));
    // The screens go on the cart tab's stack, whose root shows the bar they use. What lies
    // under a translucent bar is not this test's matter: the forms are laid out below an opaque one.
    shell->setSelectedIndex(2);
    settle();
    auto home = std::dynamic_pointer_cast<ui::NavigationController>(shell->selectedViewController());
    ASSERT_TRUE(home);
    home->navigationBar()->setTranslucent(false);

    // Search: the field takes Chinese at once, composed or committed, before any click.
    auto searchModel = QVSearchViewModel::create();
    auto search = QVBaseViewController::controllerWithViewModel<QVSearchController>(searchModel, "Search");
    ASSERT_TRUE(search);
    search->setFocusSearchFieldWhenViewDidLoad(true);
    home->pushViewController(search, true);
    settle();
    ASSERT_TRUE(search->searchBar()->isFirstResponder());
    compose("wulongcha", "乌龙茶");
    EXPECT_EQ(search->searchBar()->text(), "乌龙茶");
    renderScreenshot(*window(), "forms-search-composed");
    fillIn(search, "search", {}, { search->searchBar()->searchField() });
    home->popViewController(false);
    settle();

    // A new delivery address.
    auto address = QVBaseViewController::controllerWithViewModel<QVAddressEditController>(QVAddressViewModel::create(), "UserCenter");
    ASSERT_TRUE(address);
    home->pushViewController(address, false);
    settle();
    fillIn(address, "address");
    home->popViewController(false);
    settle();

    // Cash-out, from the balance page.
    auto balance = QVBaseViewController::controllerWithViewModel<QVBalanceController>(nullptr, "UserCenter");
    ASSERT_TRUE(balance);
    home->pushViewController(balance, false);
    settle();
    ASSERT_TRUE(balance->applyBtn()->isEnabled());
    clickOn(balance->applyBtn());
    settle();
    auto apply = std::dynamic_pointer_cast<QVBalanceApplyController>(home->topViewController());
    ASSERT_TRUE(apply);
    fillIn(apply, "cash-out");
    home->popToRootViewController(false);
    settle();

    // The remarks of an order, at the foot of the confirmation.
    auto cart = QVManageViewModel::shareObject()->shopCarViewModel();
    auto goods = QVBaseViewModel::initWithInfo<QVProductInfoViewModel>(Value::parseJson(Goods).value());
    cart->addToCar()->execute({ 2, goods }).subscribeNext([](const Value&) { });
    settle();
    auto cartNavigation = std::dynamic_pointer_cast<ui::NavigationController>(shell->selectedViewController());
    ASSERT_TRUE(cartNavigation);
    auto cartScreen = std::dynamic_pointer_cast<QVShopCarController>(cartNavigation->topViewController());
    ASSERT_TRUE(cartScreen);
    ASSERT_TRUE(runUntil([&] { settle(); return cart->agents().size() == 1; }, 30));
    clickOn(cartScreen->payBtn());
    settle();
    auto confirm = std::dynamic_pointer_cast<QVMakeOrderController>(cartNavigation->topViewController());
    ASSERT_TRUE(confirm);
    auto typed = fillIn(confirm, "order-remarks", {});
    ASSERT_EQ(typed.size(), 1u);
    auto footer = std::dynamic_pointer_cast<QVMakeOrderFooter>(confirm->makeOrderTableView()->footerViewForSection(0));
    ASSERT_TRUE(footer);
    EXPECT_EQ(typed[0].first, footer->remarkTextField());
}

// As an operator types with pinyin switched on (the input method behind SDL's text input as
// IBus and fcitx behave, see AppWindowFixture::startComposing). At login the mobile number's
// phone pad takes no Chinese, and the password goes in as typed although compositions still
// arrive for it. In search a tap inside the field while composing drops the composition, the
// input method's included, so that the search sent is the text the field shows. The phone
// field of a new address refuses a committed Chinese character.
TEST_F(FormsInTheWindowTest, TypingWithPinyinOnSignsInSearchesWhatIsShownAndKeepsChineseOutOfPhoneFields)
{
    storeComplete = true;
    server->route("POST", "/api/auth/token", [](const LoopbackServer::Request& request) {
        auto body = Value::parseJson(request.body).value_or(Value());
        if (body["loginPass"] != Value("demo1234"))
            return Reply::json(R"({"data":{"code":40010,"msg":"用户名或密码错误"}})");
        return Reply::json(R"({"data":{"code":200,"user":{"storeId":4242}}})").setCookie("SESSION", "s-9");
    });
    auto commit = [&](const std::string& text) {
        SDL_Event e {};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof(e.text.text), "%s", text.c_str());
        push(e);
        pump();
    };
    auto composition = [&](const std::string& text) {
        SDL_Event e {};
        e.type = SDL_TEXTEDITING;
        std::snprintf(e.edit.text, sizeof(e.edit.text), "%s", text.c_str());
        e.edit.start = int(text.size());
        push(e);
        pump();
    };
    launch();
    auto loginNavigation = std::dynamic_pointer_cast<ui::NavigationController>(root());
    ASSERT_TRUE(loginNavigation);
    auto login = std::dynamic_pointer_cast<QVLoginController>(loginNavigation->topViewController());
    ASSERT_TRUE(login);

    clickOn(login->accountTF());
    EXPECT_FALSE(host->isTextInputActive()) << "no input method on a phone pad";
    type("13800000000");
    composition("ni");
    EXPECT_EQ(login->accountTF()->markedText(), "");
    commit("你");
    EXPECT_EQ(login->accountTF()->text(), "13800000000");

    clickOn(login->passwdTF());
    EXPECT_FALSE(host->isTextInputActive()) << "a secret entry never goes through the input method";
    // demo1234: the keys, and what an input method would make of them meanwhile.
    std::string pinyin;
    for (char c : std::string("demo")) {
        typeKeys(std::string(1, c));
        pinyin += c;
        composition(pinyin == "dem" || pinyin == "demo" ? "de " + pinyin.substr(2) : pinyin);
    }
    EXPECT_EQ(login->passwdTF()->markedText(), "");
    typeKeys("1");
    commit("的莫");
    typeKeys("234");
    EXPECT_EQ(login->passwdTF()->text(), "demo1234");
    EXPECT_EQ(login->passwdTF()->displayedText(), "••••••••");
    host->renderIfNeeded();
    windowPicture("forms-login-password-with-pinyin-on");
    clickOn(login->loginBtn());
    ASSERT_TRUE(runUntil([&] { settle(); return std::dynamic_pointer_cast<QVHomeTabBarController>(root()) != nullptr; }, 60))
        << "signed in";
    auto tokens = server->requestsTo("/api/auth/token");
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(Value::parseJson(tokens.back().body).value_or(Value())["loginPass"], Value("demo1234"));
    auto shell = std::dynamic_pointer_cast<QVHomeTabBarController>(root());
    ASSERT_TRUE(runUntil([&] { return global->isInitComplete(); }, 60));
    shell->setSelectedIndex(2);
    settle();
    auto home = std::dynamic_pointer_cast<ui::NavigationController>(shell->selectedViewController());
    ASSERT_TRUE(home);
    home->navigationBar()->setTranslucent(false);

    // Search: 牛奶 composed and committed, 可乐 being composed, a tap at the start of the text.
    auto search = QVBaseViewController::controllerWithViewModel<QVSearchController>(QVSearchViewModel::create(), "Search");
    ASSERT_TRUE(search);
    search->setFocusSearchFieldWhenViewDidLoad(true);
    home->pushViewController(search, true);
    settle();
    auto field = search->searchBar()->searchField();
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(host->isTextInputActive());
    startComposing("niunai");
    pressSpace("牛奶");
    startComposing("kele");
    EXPECT_EQ(field->text(), "牛奶");
    EXPECT_EQ(field->markedText(), "kele");
    gfx::Rect area = field->textRectForBounds(field->bounds());
    click(field->convertPointToView({ area.minX() + 0.5, area.midY() }, nullptr));
    EXPECT_EQ(field->selectedRange(), (ui::TextRange { 0, 0 }));
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(inputMethod().composition, "") << "the input method dropped its composition too";
    pressSpace("可乐");
    advance(0.3);
    pump();
    renderScreenshot(*window(), "forms-search-after-a-tap-while-composing");
    std::string shown = field->text();
    EXPECT_EQ(shown.find("可乐"), std::string::npos) << shown;
    pressReturn();
    std::vector<LoopbackServer::Request> searches;
    ASSERT_TRUE(runUntil([&] {
        settle();
        searches.clear();
        for (auto& request : server->requests())
            if (request.path.rfind("/api/goods/area/search/", 0) == 0)
                searches.push_back(request);
        return !searches.empty();
    }, 30));
    EXPECT_EQ(searches.front().path, "/api/goods/area/search/" + fnd::trimmingWhitespaceAndNewlines(shown)) << "the search sent is the text shown";
    home->popToRootViewController(false);
    settle();

    // A new address: the phone field.
    auto address = QVBaseViewController::controllerWithViewModel<QVAddressEditController>(QVAddressViewModel::create(), "UserCenter");
    ASSERT_TRUE(address);
    home->pushViewController(address, false);
    settle();
    auto tel = address->telTextField();
    ASSERT_TRUE(tel);
    clickOn(tel);
    ASSERT_TRUE(tel->isFirstResponder());
    EXPECT_FALSE(host->isTextInputActive()) << "no input method on a phone pad";
    type("13912345678");
    startComposing("ni");
    composition("ni");
    EXPECT_EQ(tel->markedText(), "");
    commit("你");
    EXPECT_EQ(tel->text(), "13912345678");
    advance(0.3);
    pump();
    renderScreenshot(*window(), "forms-address-phone-with-pinyin-on");
}

TEST_F(FormsInTheWindowTest, AfterTheWindowIsResizedTheIntroAndTheLoginStillTakeClicksAndText)
{
    launch(true);
    auto intro = std::dynamic_pointer_cast<QVIntroController>(root());
    ASSERT_TRUE(intro);
    for (auto [w, h] : { std::pair { 1000, 700 }, std::pair { 400, 1100 } }) {
        SDL_SetWindowSize(host->sdlWindow(), w, h);
        pump();
        host->renderIfNeeded();
        windowPicture("forms-intro-" + std::to_string(w) + "x" + std::to_string(h));
    }
    // A swipe to the second page, then its button.
    int page = intro->introView()->currentPageIndex();
    drag({ 300, 330 }, { 40, 330 });
    settle(2);
    EXPECT_EQ(intro->introView()->currentPageIndex(), page + 1);
    clickOn(intro->introView()->skipButton());
    settle(2);
    auto loginNavigation = std::dynamic_pointer_cast<ui::NavigationController>(root());
    ASSERT_TRUE(loginNavigation) << "the intro ended";
    auto login = std::dynamic_pointer_cast<QVLoginController>(loginNavigation->topViewController());
    ASSERT_TRUE(login);
    intro.reset();
    fillIn(login, "login-resized");
    clickOn(login->accountTF());
    host->renderIfNeeded();
    windowPicture("forms-login-resized-window");
}
