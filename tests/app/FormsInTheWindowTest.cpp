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
#include "tests/app/AppFixture.h"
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

std::string text(const std::shared_ptr<ui::View>& input)
{
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(input))
        return field->text();
    if (auto view = std::dynamic_pointer_cast<ui::TextView>(input))
        return view->text();
    return {};
}

// Drives the whole application in its SDL window (SDL's offscreen driver) the way a person at
// the desktop does: clicks and typed text are SDL events that the window host turns into
// touches and text input, an input method's composition included.
class FormsInTheWindowTest : public AppFixture {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        AppFixture::SetUp();
        server->route("POST", "/api/auth/token", Reply::json(R"({"data":{"code":200,"user":{"storeId":4242}}})").setCookie("SESSION", "s-9"));
        server->route("GET", "/api/auth/userInfo", [this](const LoopbackServer::Request&) {
            return Reply::json(storeComplete ? CompleteStore : IncompleteStore);
        });
        server->route("POST", "/api/store/info", [this](const LoopbackServer::Request&) {
            storeComplete = true;
            return Reply::json(R"({"data":{"code":200,"registCoupons":[]}})");
        });
    }

    void TearDown() override
    {
        host.reset();
        kit::KeyboardManager::sharedManager().resetForTesting();
        AppFixture::TearDown();
    }

    void launch(bool firstStart = false)
    {
        QVGlobalData::resetForTesting();
        global = QVGlobalData::sharedObj();
        global->setIsShowIntro(firstStart);
        delegate = AppDelegate::create();
        delegate->setUpdateActionsForTesting({ [] { }, [] { } });
        ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
        window = delegate->window();
        host = render::WindowHost::create(window);
        ASSERT_TRUE(host) << render::WindowHost::lastError();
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

    void pump()
    {
        host->pumpEvents();
        drain();
        window->layoutIfNeeded();
        host->syncTextInput();
    }

    void push(const SDL_Event& event)
    {
        SDL_Event copy = event;
        ASSERT_EQ(SDL_PushEvent(&copy), 1);
    }

    SDL_Event mouse(Uint32 type, gfx::Point p)
    {
        gfx::Rect pixels = host->windowPixelsForRect({ p.x, p.y, 0, 0 });
        SDL_Event e {};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.state = SDL_BUTTON_LMASK;
            e.motion.x = int(std::lround(pixels.x()));
            e.motion.y = int(std::lround(pixels.y()));
            return e;
        }
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = int(std::lround(pixels.x()));
        e.button.y = int(std::lround(pixels.y()));
        return e;
    }

    // A click at a point of the screen (in points).
    void click(gfx::Point p)
    {
        push(mouse(SDL_MOUSEBUTTONDOWN, p));
        push(mouse(SDL_MOUSEBUTTONUP, p));
        pump();
    }

    void clickOn(const std::shared_ptr<ui::View>& view)
    {
        ASSERT_TRUE(view && view->window());
        click(view->convertPointToView({ view->bounds().width() / 2, view->bounds().height() / 2 }, nullptr));
    }

    void drag(gfx::Point from, gfx::Point to)
    {
        push(mouse(SDL_MOUSEBUTTONDOWN, from));
        for (int step = 1; step <= 10; ++step)
            push(mouse(SDL_MOUSEMOTION, { from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10 }));
        push(mouse(SDL_MOUSEBUTTONUP, to));
        pump();
    }

    // Committed text, cut into events as SDL does (at most 31 bytes, whole characters).
    void type(const std::string& committed)
    {
        std::size_t at = 0;
        while (at < committed.size()) {
            std::size_t end = std::min(committed.size(), at + 31);
            while (end < committed.size() && (static_cast<unsigned char>(committed[end]) & 0xC0) == 0x80)
                --end;
            SDL_Event e {};
            e.type = SDL_TEXTINPUT;
            std::memcpy(e.text.text, committed.data() + at, end - at);
            push(e);
            at = end;
        }
        pump();
    }

    // An input method's composition, letter by letter, then its commit.
    void compose(const std::string& pinyin, const std::string& committed)
    {
        for (std::size_t n = 1; n <= pinyin.size(); ++n) {
            SDL_Event e {};
            e.type = SDL_TEXTEDITING;
            std::snprintf(e.edit.text, sizeof(e.edit.text), "%s", pinyin.substr(0, n).c_str());
            e.edit.start = int(n);
            push(e);
        }
        pump();
        auto responder = window->firstResponder();
        ASSERT_TRUE(responder);
        EXPECT_EQ(responder->markedText(), pinyin);
        if (!composingShown) {
            advance(0.3);
            pump();
            renderScreenshot(*window, "forms-composing");
            composingShown = true;
        }
        type(committed);
        EXPECT_EQ(responder->markedText(), "");
    }

    void pressReturn()
    {
        SDL_Event e {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_RETURN;
        push(e);
        pump();
    }

    bool keyboardShown() const { return ui::Keyboard::shared().isVisible(); }
    double keyboardTop() const { return ui::Keyboard::shared().frame().minY(); }
    static gfx::Rect inWindow(const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); }

    // Whether a click at the view's middle reaches it (nothing lies over it, the keys included).
    bool reachable(const std::shared_ptr<ui::View>& view)
    {
        gfx::Rect r = inWindow(*view);
        gfx::Point centre { r.midX(), r.midY() };
        if (!window->bounds().contains(centre))
            return false;
        if (keyboardShown() && centre.y >= keyboardTop())
            return false;
        auto hit = window->hitTest(centre);
        return hit && (hit == view || hit->isDescendantOfView(view.get()));
    }

    // A point where a click lands on nothing that reacts: no input, control, bar, row or
    // tap-taking view (the screen's own background tap aside).
    std::optional<gfx::Point> quietPoint(const std::shared_ptr<ui::View>& screen)
    {
        double bottom = keyboardShown() ? keyboardTop() - 2 : window->bounds().height() - 60;
        for (double y = 70; y < bottom; y += 7) {
            for (double x = 4; x < 375; x += 17) {
                auto hit = window->hitTest({ x, y });
                bool quiet = hit != nullptr;
                for (auto v = hit; quiet && v && v != window; v = v->superview()) {
                    bool tappable = v != screen
                        && std::any_of(v->gestureRecognizers().begin(), v->gestureRecognizers().end(),
                            [](const auto& r) { return dynamic_cast<ui::TapGestureRecognizer*>(r.get()); });
                    if (ui::isTextInput(*v) || dynamic_cast<ui::Control*>(v.get()) || dynamic_cast<ui::NavigationBar*>(v.get())
                        || dynamic_cast<ui::TabBar*>(v.get()) || dynamic_cast<ui::TableViewCell*>(v.get()) || tappable)
                        quiet = false;
                }
                if (quiet)
                    return gfx::Point { x, y };
            }
        }
        return std::nullopt;
    }

    // Ends editing the way a person does: a click beside the inputs.
    void clickOutside(const std::shared_ptr<ui::View>& screen)
    {
        auto point = quietPoint(screen);
        ASSERT_TRUE(point) << "a quiet place to click";
        click(*point);
    }

    // Scrolls the input's scroll view with the wheel until the input can be clicked.
    void scrollToReach(const std::shared_ptr<ui::View>& input)
    {
        for (int step = 0; step < 40 && !reachable(input); ++step) {
            gfx::Rect r = inWindow(*input);
            std::shared_ptr<ui::View> scroll;
            for (auto v = input->superview(); v && !scroll; v = v->superview())
                if (std::dynamic_pointer_cast<ui::ScrollView>(v))
                    scroll = v;
            ASSERT_TRUE(scroll) << "nothing scrolls the input into reach";
            gfx::Rect area = inWindow(*scroll);
            gfx::Rect pixels = host->windowPixelsForRect({ area.midX(), area.midY(), 0, 0 });
            SDL_Event wheel {};
            wheel.type = SDL_MOUSEWHEEL;
            wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            double down = r.midY() > area.midY() ? -1 : 1;
            wheel.wheel.y = int(down);
            wheel.wheel.preciseY = float(down);
            wheel.wheel.mouseX = int(pixels.x());
            wheel.wheel.mouseY = int(pixels.y());
            push(wheel);
            pump();
        }
    }

    // What a person types into an input: Chinese through the input method unless the keyboard
    // is for numbers or the entry is secret.
    struct Entry {
        std::string pinyin;
        std::string text;
    };
    static Entry entryFor(const ui::View& input)
    {
        auto field = dynamic_cast<const ui::TextField*>(&input);
        if (field && field->isSecureTextEntry())
            return { "", "abc12345" };
        if (field) {
            switch (field->keyboardType()) {
            case ui::KeyboardType::PhonePad:
                return { "", "13800138000" };
            case ui::KeyboardType::NumberPad:
                return { "", "123456" };
            case ui::KeyboardType::DecimalPad:
            case ui::KeyboardType::NumbersAndPunctuation:
                return { "", "60" };
            default:
                break;
            }
        }
        return { "wangxiaoming", "王小明" };
    }

    // Every text input of the screen, in reading order: reached with a click (after one beside
    // the inputs when the keys cover it, or scrolled to with the wheel), shown above the keys,
    // typed into, and finally left with a click beside the inputs. A picture of the screen with
    // the keys up is written for each input. Returns the inputs with what each received.
    std::vector<std::pair<std::shared_ptr<ui::View>, std::string>> fillIn(
        const std::shared_ptr<ui::ViewController>& controller, const std::string& name,
        const std::map<ui::View*, Entry>& entries = {}, std::vector<std::shared_ptr<ui::View>> inputs = {})
    {
        std::vector<std::pair<std::shared_ptr<ui::View>, std::string>> typed;
        auto screen = controller->view();
        auto top = topView();
        gfx::Rect topFrame = top->frame();
        if (window->firstResponder())
            clickOutside(screen);
        if (inputs.empty())
            inputs = ui::textInputsInOrder(*screen);
        EXPECT_FALSE(inputs.empty()) << name;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            auto& input = inputs[i];
            SCOPED_TRACE(name + ", input " + std::to_string(i) + " at y " + std::to_string(int(inWindow(*input).minY())));
            if (!reachable(input) && keyboardShown())
                clickOutside(screen);
            scrollToReach(input);
            EXPECT_TRUE(reachable(input));
            clickOn(input);
            EXPECT_TRUE(input->isFirstResponder()) << "a click on a field makes it the first responder";
            EXPECT_EQ(window->firstResponder(), input);
            EXPECT_TRUE(keyboardShown());
            EXPECT_TRUE(host->isTextInputActive());
            gfx::Rect r = inWindow(*input);
            EXPECT_LE(r.maxY(), keyboardTop() - kit::KeyboardManager::DefaultKeyboardDistance + 0.5) << "above the keys";
            EXPECT_GE(r.minY(), -0.5);
            EXPECT_TRUE(reachable(input)) << "nothing covers it";

            auto found = entries.find(input.get());
            Entry entry = found != entries.end() ? found->second : entryFor(*input);
            std::string before = text(input);
            if (entry.pinyin.empty())
                type(entry.text);
            else
                compose(entry.pinyin, entry.text);
            EXPECT_NE(text(input).find(entry.text), std::string::npos) << "typed text reaches the field: " << text(input);
            EXPECT_EQ(fnd::utf16Length(text(input)), fnd::utf16Length(before) + fnd::utf16Length(entry.text));
            typed.push_back({ input, entry.text });
            advance(0.3); // hints fade out
            pump();
            renderScreenshot(*window, "forms-" + name + "-" + std::to_string(i));
        }
        clickOutside(screen);
        EXPECT_EQ(window->firstResponder(), nullptr) << name << ": a click beside the inputs ends editing";
        EXPECT_FALSE(keyboardShown());
        EXPECT_FALSE(host->isTextInputActive());
        EXPECT_EQ(top->frame(), topFrame) << name << ": the screen is back in place";
        return typed;
    }

    // The view of the controller shown on top.
    std::shared_ptr<ui::View> topView() const
    {
        auto controller = window->rootViewController();
        while (auto presented = controller->presentedViewController())
            controller = presented;
        return controller->view();
    }

    std::shared_ptr<ui::ViewController> shown() const { return ::topViewController(root()); }

    // What the SDL window shows, written as a picture like the screenshots.
    void windowPicture(const std::string& name)
    {
        const char* dir = std::getenv("CRATEMILL_SCREENSHOT_DIR");
        SDL_Surface* surface = SDL_GetWindowSurface(host->sdlWindow());
        if (!dir || !surface || SDL_BYTESPERPIXEL(surface->format->format) != 4)
            return;
        SDL_LockSurface(surface);
        cairo_surface_t* picture = cairo_image_surface_create_for_data(
            static_cast<unsigned char*>(surface->pixels), CAIRO_FORMAT_RGB24, surface->w, surface->h, surface->pitch);
        cairo_surface_write_to_png(picture, (std::string(dir) + "/" + name + ".png").c_str());
        cairo_surface_destroy(picture);
        SDL_UnlockSurface(surface);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<render::WindowHost> host;
    std::atomic<bool> storeComplete { false };
    std::atomic<bool> added { false };
    bool composingShown { false };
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
    renderScreenshot(*window, "forms-register-code-first-frame");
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
    renderScreenshot(*window, "forms-search-composed");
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
