/*
 * Runs each named account screen against damaged store replies, one test instance per name and
 * damage case. screen() turns a name into a HostileScreen: the replies the loopback server gives,
 * how the screen is opened as its real opener opens it, and optionally how it is acted on, what it
 * shows, how it refreshes, how a failure appears and what must still hold afterwards. walk() takes
 * that description and the fixture applies each damage case to it. SetUp signs a user in and gives
 * the me page a fixed message badge source. TearDown closes the screens before it removes that
 * source.
 */
#include "account/QVAddressEditController.h"
#include "account/QVAddressManagerController.h"
#include "account/QVLoginController.h"
#include "account/QVRegisterMobileController.h"
#include "account/QVRegisterPasswdController.h"
#include "account/QVSelfController.h"
#include "account/QVSettingController.h"
#include "account/QVShopCheckingController.h"
#include "account/QVShopInfoController.h"
#include "account/QVSupplierListController.h"
#include "net/QVAccountService.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/account/ShopScreenFixture.h"
#include "tests/ui/HostileScreens.h"
#include "ui/QVRefreshView.h"

using fnd::Value;

namespace {

const char* const Store = R"({"data":{"code":200,"store":{"title":"好邻居便利店","address":"碧波路 1 号","province":"上海市"}}})";
const char* const Status = R"({"data":{"code":200,"status":"failed","msg":"门头照片不清晰，请重新上传"}})";
const char* const Addresses = R"({"data":{"code":200,"receiveInfos":[
    {"infoId":1,"storeId":42,"contacts":"王一","tel":"13800000001","address":"上海市浦东新区世纪大道一号"},
    {"infoId":2,"storeId":42,"contacts":"王二","tel":"13800000002","address":"上海市徐汇区漕溪北路二号"}]}})";

// The account screens in a window on damaged store replies: each screen is opened as its opener
// opens it, on replies damaged by one row of the table.
class AccountHostileReplies : public HostileScreenFixture<ShopScreenFixture> {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the signed-in user and password are set on top of it.
        HostileScreenFixture::SetUp();
        global->setUserName(std::string("13800000000"));
        global->updatePassword("secret");
        global->setUserId(42);
        // The badge signal only ever sends false and the check does nothing, so no unread-message
        // model is needed.
        QVSelfController::setMessageCount({ [] { return rx::Signal<bool>::just(false); }, [] {} });
    }

    void TearDown() override
    {
        // Screens are closed while the badge stub still stands; only then is it cleared, so it is
        // gone before the next test.
        close();
        QVSelfController::setMessageCount({});
        HostileScreenFixture::TearDown();
    }

    // Builds the description for one screen name; a name matched by no branch gets one with only
    // its name set.
    HostileScreen screen(const std::string& name);
};

HostileScreen AccountHostileReplies::screen(const std::string& name)
{
    HostileScreen s;
    s.name = name;
    // Reads a screen's visible texts; the shown and failure checks below use it.
    auto texts = [](const std::shared_ptr<ui::ViewController>& vc) { return visibleTexts(vc->view()); };

    if (name == "Login") {
        s.replies.add("POST", "/api/auth/token", R"({"data":{"code":200,"user":{"storeId":1024,"operId":7,"status":"normal"}}})");
        s.open = [this] {
            router->toLoginRegisterStoryBoard();
            // If the router's root is not a navigation controller, open yields null instead of a
            // screen.
            auto nav = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
            return nav ? nav->topViewController() : nullptr;
        };
        s.act = [](const std::shared_ptr<ui::ViewController>& vc) {
            auto login = std::dynamic_pointer_cast<QVLoginController>(vc);
            type(login->accountTF(), "13800000000");
            type(login->passwdTF(), "secret");
            login->loginBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        };
        // Set on the screens whose action submits a form: Login, SignUp and AddressForm.
        s.mayClose = true;
    } else if (name == "SignUp") {
        s.replies.add("POST", "/api/register/sms", R"({"data":{"code":200}})");
        s.replies.add("POST", "/api/register", R"({"data":{"code":200,"user":{"initStatus":1,"isInfoComplete":false,"mobile":"13700000000",)"
                                               R"("loginName":"13700000000","operId":9000000002,"status":"normal","storeId":515}}})");
        s.open = [this] {
            router->toLoginRegisterStoryBoard();
            auto nav = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
            auto login = nav ? std::dynamic_pointer_cast<QVLoginController>(nav->topViewController()) : nullptr;
            // Tapping register presents the sign-up flow; one second of advanced time and an idle
            // run let the presentation finish before its top screen, the mobile step, is returned.
            login->registerBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            advance(1);
            dispatch::RunLoop::main().runUntilIdle();
            auto flow = std::dynamic_pointer_cast<ui::NavigationController>(login->presentedViewController());
            return flow ? flow->topViewController() : nullptr;
        };
        s.act = [this](const std::shared_ptr<ui::ViewController>& vc) {
            auto mobile = std::dynamic_pointer_cast<QVRegisterMobileController>(vc);
            type(mobile->mobileTF(), "13700000000");
            mobile->nextBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            // Lets the SMS reply arrive and the password step be pushed; when a damaged reply
            // keeps that step from appearing, the action ends after the mobile step.
            settleWatching();
            auto flow = vc->navigationController();
            auto passwd = flow ? std::dynamic_pointer_cast<QVRegisterPasswdController>(flow->topViewController()) : nullptr;
            if (!passwd)
                return;
            type(passwd->verifyCodeTF(), "8642");
            type(passwd->passwdTF(), "abc123");
            type(passwd->verifyPasswdTF(), "abc123");
            passwd->doneBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        };
        s.mayClose = true;
    } else if (name == "SupplierList") {
        // The two agents differ in shape: the second one's update date has no time part.
        s.replies.add("GET", "/api/store/agents", R"({"data":{"code":200,"agents":[{"title":"沪东食品","lastUpdateDate":"2026-11-02 09:30:00"},)"
                                                  R"({"title":"远山饮料","lastUpdateDate":"2026-12-01"}]}})");
        s.open = [this] { return showInNavigation(QVMainRouter::initVCWithIdentifier("QVSupplierListController", "UserCenter")); };
        s.shown = texts;
        s.refresh = [](const std::shared_ptr<ui::ViewController>& vc) {
            // Refreshing here means starting the list's pull-to-refresh control.
            std::dynamic_pointer_cast<QVSupplierListController>(vc)->refreshView()->beginRefreshing();
        };
    } else if (name == "MePage") {
        // The cash figure has three decimals, so rounding is exercised; the version far above any
        // release tests the update prompt.
        s.replies.add("GET", "/api/balance/remind", R"({"data":{"code":200,"useCash":12345.678,"useCouponNum":3,"cashStatus":true,"allCouponNum":3}})");
        s.replies.add("GET", "/api/client/lastVersion", R"({"data":{"code":200,"version":"999.0"}})");
        s.replies.add("GET", "/api/store/approveStatus", R"({"data":{"code":200,"status":"ok"}})");
        s.replies.add("GET", "/api/store/info", Store);
        s.open = [this] { return showInNavigation(QVMainRouter::initVCWithIdentifier("QVSelfController", "UserCenter")); };
        s.shown = texts;
        // The me page reloads its figures when it appears, so refreshing means making it appear
        // again.
        s.refresh = [this](const std::shared_ptr<ui::ViewController>&) { appearAgain(); };
        // Failed figures and checks leave the page as it was, without a word.
        s.failsSilently = true;
    } else if (name == "Settings") {
        s.replies.add("GET", "/api/store/approveStatus", Status);
        s.replies.add("GET", "/api/store/info", Store);
        s.open = [this] { return showInNavigation(QVBaseViewController::controllerWithViewModel<QVSettingController>(nullptr, "UserCenter")); };
        // Settings counts as showing its failure only when this exact prompt text is among the
        // visible texts.
        s.failureShown = [texts](const std::shared_ptr<ui::ViewController>& vc) {
            return texts(vc).find("无法获取状态，点击重试") != std::string::npos;
        };
    } else if (name == "AddressList") {
        s.replies.add("GET", "/api/store/receiveInfos", Addresses);
        s.open = [this] {
            return showInNavigation(QVBaseViewController::controllerWithViewModel<QVAddressManagerController>(nullptr, "UserCenter"));
        };
        s.shown = texts;
        s.refresh = [](const std::shared_ptr<ui::ViewController>& vc) { std::dynamic_pointer_cast<QVAddressManagerController>(vc)->onReloadAction(); };
    } else if (name == "AddressForm") {
        // A new address saved from the list: the reply's id becomes the saved default.
        s.replies.add("GET", "/api/store/receiveInfos", Addresses);
        s.replies.add("POST", "/api/store/receiveInfo", R"({"data":{"code":200,"infoId":9}})");
        s.open = [this] {
            // The user's saved default address is the second one.
            fnd::UserDefaults::standardUserDefaults().setInteger(2, QVAccountService::defaultAddressKey());
            auto list = QVBaseViewController::controllerWithViewModel<QVAddressManagerController>(nullptr, "UserCenter");
            showInNavigation(list);
            settleWatching();
            // The list is shown and settled first so its addresses have loaded; tapping add then
            // pushes the form, which becomes the navigation's top.
            list->addAddressBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            advance(1);
            dispatch::RunLoop::main().runUntilIdle();
            return navigation->topViewController();
        };
        s.act = [](const std::shared_ptr<ui::ViewController>& vc) {
            auto form = std::dynamic_pointer_cast<QVAddressEditController>(vc);
            type(form->contactsTextField(), "王九");
            type(form->telTextField(), "13800000009");
            // The text view becomes first responder before insertText so the text goes into it as
            // typed input.
            form->addressTextView()->becomeFirstResponder();
            form->addressTextView()->insertText("上海市黄浦区九江路九号");
            form->saveBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        };
        // The new address becomes the saved default only under the id the server gave it; a
        // damaged id leaves the saved default as it was.
        s.check = [](const std::shared_ptr<ui::ViewController>&, const hostile::Variant&) {
            auto saved = QVAccountService::defaultAddressId();
            // A pass is the empty string: 9 means the reply's id was taken and 2 means the old
            // default was kept; any other value is reported.
            return saved == 9 || saved == 2 ? std::string() : "the saved default address became " + std::to_string(saved);
        };
        s.mayClose = true;
    } else if (name == "ShopInfo") {
        // Presented by the account check; the area picker's lists load when the region row is tapped.
        s.replies.add("GET", "/api/auth/userInfo", R"({"data":{"code":200,"user":{"initStatus":1,"regionId":310000,"status":"normal"}}})");
        // Each level's request carries the previous level's id: 1/0 gives 31, 2/31 gives 3101,
        // 3/3101 gives 310115 and 4/310115 gives 31011501.
        s.replies.add("GET", "/api/store/area/1/0", R"({"data":{"code":200,"areaList":[{"id":31,"level":1,"name":"上海市","parentsId":0}]}})");
        s.replies.add("GET", "/api/store/area/2/31", R"({"data":{"code":200,"areaList":[{"id":3101,"level":2,"name":"上海市","parentsId":31}]}})");
        s.replies.add("GET", "/api/store/area/3/3101", R"({"data":{"code":200,"areaList":[{"id":310115,"level":3,"name":"浦东新区","parentsId":3101}]}})");
        s.replies.add("GET", "/api/store/area/4/310115", R"({"data":{"code":200,"areaList":[{"id":31011501,"level":4,"name":"张江镇","parentsId":310115}]}})");
        s.open = [this]() -> std::shared_ptr<ui::ViewController> {
            // The form is presented over a tab bar standing in for the app shell, and the idle run
            // lets the presentation end.
            auto shell = LaunchHoldingTabBar::create();
            window->setRootViewController(shell);
            auto form = QVMainRouter::initVCWithIdentifier("QVShopInfoController", "Setting");
            shell->presentViewController(form, false);
            dispatch::RunLoop::main().runUntilIdle();
            return form;
        };
        s.act = [this](const std::shared_ptr<ui::ViewController>& vc) {
            auto form = std::dynamic_pointer_cast<QVShopInfoController>(vc);
            // Tapping the region row loads the picker's lists; settling lets the area replies
            // arrive before done takes the chosen area.
            tapOn(form->regionTaper()->view());
            settleWatching();
            form->areaPickerView()->onDoneAction();
        };
    } else if (name == "ShopChecking") {
        s.replies.add("GET", "/api/store/approveStatus", Status);
        s.replies.add("GET", "/api/store/info", Store);
        s.open = [this] {
            // As the settings screen opens it: the store load starts as the form is pushed.
            auto model = QVShopCheckingViewModel::create();
            auto form = QVBaseViewController::controllerWithViewModel<QVShopCheckingController>(model, "UserCenter");
            pushInNavigation(form);
            model->shopInfoCommand()->execute();
            // The upcast gives open the base controller pointer it must return.
            return std::static_pointer_cast<ui::ViewController>(form);
        };
    }
    return s;
}

}

TEST_P(AccountHostileReplies, TheScreenTakesTheDamage)
{
    // The first element of each parameter is the screen name.
    walk(screen(std::get<0>(GetParam())));
}

// hostileCases builds the parameters from these names and hostileCaseName gives each instance its
// name.
INSTANTIATE_TEST_SUITE_P(Screens, AccountHostileReplies,
    hostileCases({ "Login", "SignUp", "SupplierList", "MePage", "Settings", "AddressList", "AddressForm", "ShopInfo", "ShopChecking" }),
    hostileCaseName);
