/*
 * UI tests that drive the registration screens through their three modes (sign-up, find password
 * and set password) against a loopback server. The fixture's helpers compose in order: openSignUp
 * presents the flow from the login screen, top reads the navigation stack's top controller as a
 * given type, requestCode types a number and waits for the code screen to be pushed, and fillForm
 * types the code and both passwords. Each test first routes server replies, then taps and types,
 * then checks the recorded request bodies, alerts and screen state. The countdown is moved by
 * whole seconds with advance, and the main run loop is then run until idle so the labels update.
 */
#include "account/QVLoginRegisterRouter.h"
#include "account/QVRegisterMobileController.h"
#include "account/QVRegisterPasswdController.h"
#include "core/QVGlobalData.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "tests/account/RegisterScreensFixture.h"

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// Bare success reply with no payload; the SMS and password-change routes use it.
const char* const Accepted = R"({"data":{"code":200}})";
// The user's storeId of 515 is what the sign-up test later reads back through global->userId(),
// not operId.
const char* const SignUpReply = R"({"data":{"code":200,"user":{"initStatus":1,"isInfoComplete":false,"mobile":"13700000000",
    "loginName":"13700000000","operId":9000000002,"status":"normal","storeId":515}}})";
// Sign-up asks this endpoint for its code, while find password and set password use PasswordSMS.
// The tests route whichever one the mode under test calls.
const char* const SignUpSMS = "/api/register/sms";
const char* const PasswordSMS = "/api/auth/pwdsms";

// Keeps the login controller as a member so that tests can check, after closing a flow, that
// nothing is still presented on it.
class QVRegisterScreensTest : public RegisterScreensFixture {
protected:
    // The sign-up flow from the login screen's register button; its navigation controller.
    std::shared_ptr<ui::NavigationController> openSignUp()
    {
        // Returns null when no login screen comes up, so callers can ASSERT on the result instead
        // of crashing.
        login = showLogin();
        if (!login)
            return nullptr;
        tap(login->registerBtn());
        settle();
        // A presented controller that is not a navigation controller also yields null, which the
        // callers' ASSERT_TRUE reports.
        return std::dynamic_pointer_cast<ui::NavigationController>(login->presentedViewController());
    }

    // A null navigation or a top controller of another type gives null rather than failing, so the
    // helper can be polled inside runUntil predicates.
    template<class T>
    static std::shared_ptr<T> top(const std::shared_ptr<ui::NavigationController>& navigation)
    {
        return navigation ? std::dynamic_pointer_cast<T>(navigation->topViewController()) : nullptr;
    }

    // Types the number, taps next and waits for the code screen.
    std::shared_ptr<QVRegisterPasswdController> requestCode(const std::shared_ptr<ui::NavigationController>& navigation,
        const std::string& number)
    {
        // EXPECT is used instead of ASSERT because gtest's ASSERT macros only work in functions
        // that return void. A failure is reported and null is returned for the caller to assert
        // on.
        auto mobile = top<QVRegisterMobileController>(navigation);
        EXPECT_TRUE(mobile);
        if (!mobile)
            return nullptr;
        // In set-password mode the field is disabled and already holds the signed-in number, so
        // nothing is typed; that is why that test passes an empty number.
        if (mobile->mobileTF()->isEnabled()) {
            // Clears the field first so that a number left from an earlier visit, as in the
            // going-back test, is not appended to.
            mobile->mobileTF()->setText("");
            type(mobile->mobileTF(), number);
        }
        tap(mobile->nextBtn());
        // Waits until the code screen is pushed, which follows the server's SMS reply.
        EXPECT_TRUE(runUntil([&] { return top<QVRegisterPasswdController>(navigation) != nullptr; }, 60));
        auto passwd = top<QVRegisterPasswdController>(navigation);
        settle();
        return passwd;
    }

    // type appends to the field, so a caller that reuses the form must clear the fields first, as
    // the failures test does.
    void fillForm(const std::shared_ptr<QVRegisterPasswdController>& passwd, const std::string& code, const std::string& password,
        const std::string& confirm)
    {
        type(passwd->verifyCodeTF(), code);
        type(passwd->passwdTF(), password);
        type(passwd->verifyPasswdTF(), confirm);
    }

    std::shared_ptr<QVLoginController> login;
};

}

TEST_F(QVRegisterScreensTest, SignUpRunsFromTheRegisterButtonToTheShell)
{
    server->route("POST", SignUpSMS, Reply::json(Accepted));
    server->route("POST", "/api/register", Reply::json(SignUpReply));
    auto navigation = openSignUp();
    ASSERT_TRUE(navigation) << "the register button presents the flow in its own navigation controller";
    EXPECT_FALSE(navigation->navigationBar()->isTranslucent());
    auto mobile = top<QVRegisterMobileController>(navigation);
    ASSERT_TRUE(mobile);
    auto model = mobile->viewModel();
    ASSERT_TRUE(model) << "the screen makes its own sign-up model";
    // The screen built its own model in mode 0. The set-password test sets mode 2 explicitly.
    EXPECT_EQ(model->type(), 0);
    EXPECT_EQ(mobile->title(), "手机注册");
    ASSERT_TRUE(mobile->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(mobile->navigationItem()->leftBarButtonItem()->systemItem(), ui::BarButtonSystemItem::Stop);
    EXPECT_EQ(mobile->countryDescLab()->text(), "+86 中国大陆");

    EXPECT_FALSE(mobile->nextBtn()->isEnabled());
    // Only whitespace keeps next disabled. Pressing return here sends nothing: the check below
    // counts exactly one SMS request.
    type(mobile->mobileTF(), " \t ");
    EXPECT_FALSE(mobile->nextBtn()->isEnabled()) << "blanks are no number";
    mobile->mobileTF()->pressReturn();
    // The trailing space is trimmed in the model, so "13700000000 " becomes "13700000000".
    type(mobile->mobileTF(), "13700000000 ");
    EXPECT_EQ(model->mobile(), "13700000000");
    EXPECT_TRUE(mobile->nextBtn()->isEnabled());

    tap(mobile->nextBtn());
    // Checked right after the tap, before the run loop has delivered the reply, which is when the
    // HUD is up.
    EXPECT_TRUE(kit::ProgressHUD::HUDForView(navigation->view())) << "a HUD over the navigation controller";
    EXPECT_FALSE(mobile->mobileTF()->isFirstResponder());
    ASSERT_TRUE(runUntil([&] { return top<QVRegisterPasswdController>(navigation) != nullptr; }, 60));
    settle();
    EXPECT_FALSE(kit::ProgressHUD::HUDForView(navigation->view()));
    auto requests = server->requestsTo(SignUpSMS);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(body(requests[0])["mobile"], Value("13700000000"));
    // The area code matches the "+86" country label shown on the screen.
    EXPECT_EQ(body(requests[0])["areaCode"], Value("86"));

    auto passwd = top<QVRegisterPasswdController>(navigation);
    // The code screen receives the same model object, so the number and the countdown carry across
    // both screens.
    EXPECT_EQ(passwd->viewModel(), model) << "one model for the whole flow";
    EXPECT_EQ(passwd->tipsLab()->text(), "请输入手机号 13700000000 收到的短信验证码");
    EXPECT_TRUE(passwd->passwdTF()->isSecureTextEntry());
    EXPECT_TRUE(passwd->verifyPasswdTF()->isSecureTextEntry());
    EXPECT_FALSE(passwd->doneBtn()->isEnabled());

    // Return on the confirmation with an empty code only closes the keyboard.
    passwd->verifyPasswdTF()->becomeFirstResponder();
    passwd->verifyPasswdTF()->pressReturn();
    EXPECT_FALSE(passwd->verifyPasswdTF()->isFirstResponder());
    // Unlike return with a filled form in the failures test, this does not start the set-password
    // command.
    EXPECT_FALSE(model->setPasswordCommand()->isExecuting());

    // The code is typed with surrounding spaces; the request below carries "8642", which shows it
    // is trimmed before sending.
    fillForm(passwd, " 8642 ", "abc123", "abc123");
    EXPECT_TRUE(passwd->doneBtn()->isEnabled());
    tap(passwd->doneBtn());
    auto alert = waitForAlert(passwd);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "注册成功");
    EXPECT_EQ(alert->message(), "");
    auto sent = server->requestsTo("/api/register");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(body(sent[0])["captcha"], Value("8642"));
    EXPECT_EQ(body(sent[0])["password"], Value("abc123"));
    // The register body has no areaCode, even though the SMS body carried one.
    EXPECT_FALSE(body(sent[0]).contains("areaCode"));

    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "确定");
    alert->tapAction(0);
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController())) << "the shell is the root";
    EXPECT_FALSE(login->presentedViewController()) << "the flow is closed";
    // 515 comes from storeId in SignUpReply.
    EXPECT_EQ(global->userId(), 515);
}

TEST_F(QVRegisterScreensTest, TheCountdownRunsAMinuteOffersTheResendAndRestartsAfterIt)
{
    server->route("POST", SignUpSMS, Reply::json(Accepted));
    auto navigation = openSignUp();
    ASSERT_TRUE(navigation);
    auto passwd = requestCode(navigation, "13700000000");
    ASSERT_TRUE(passwd);
    auto label = passwd->verifyCodeCountdownLab();
    auto resend = passwd->refreshBtn();
    // The code screen opened a moment ago: the countdown stands at 59 or just below.
    int shown = passwd->countdown();
    // Allows for a second passing between the push and this read.
    EXPECT_GE(shown, 58);
    EXPECT_EQ(label->text(), std::to_string(shown) + "秒后重发");
    EXPECT_TRUE(resend->isHidden());

    // Trace from 59: after 59 seconds the label reads "0秒后重发" and the resend button is still
    // hidden. Only one more second clears the label and shows the button.
    advance(shown);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(label->text(), "0秒后重发") << "the last second";
    EXPECT_TRUE(resend->isHidden());
    advance(1);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(label->text(), "");
    EXPECT_FALSE(resend->isHidden());

    tap(resend);
    // Checked right after the tap, before the second request has been answered.
    EXPECT_FALSE(resend->isEnabled()) << "disabled while the resend runs";
    EXPECT_FALSE(kit::ProgressHUD::HUDForView(navigation->view())) << "the resend shows no HUD";
    // Done once the second SMS request is recorded and the button is enabled again.
    ASSERT_TRUE(runUntil([&] { return server->requestsTo(SignUpSMS).size() == 2 && resend->isEnabled(); }, 60));
    dispatch::RunLoop::main().runUntilIdle();
    // The countdown starts over from 59 after a successful resend.
    EXPECT_EQ(label->text(), "59秒后重发");
    EXPECT_TRUE(resend->isHidden());
    // Another tick later the count goes on.
    advance(1);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(label->text(), "58秒后重发");
}

TEST_F(QVRegisterScreensTest, GoingBackWithinTheMinuteResumesTheCountdownWithoutAnotherCode)
{
    server->route("POST", SignUpSMS, Reply::json(Accepted));
    auto navigation = openSignUp();
    ASSERT_TRUE(navigation);
    auto passwd = requestCode(navigation, "13700000000");
    ASSERT_TRUE(passwd);
    // The test keeps only a weak reference and drops its strong one, so that popping can free the
    // screen. expired() then proves the screen and its timer are gone.
    std::weak_ptr<QVRegisterPasswdController> first = passwd;
    passwd.reset();
    // 20 seconds on the code screen, then 2 more after popping. From about 59 this leaves about 37
    // in the model, inside the 30 to 40 window checked below.
    advance(20);
    navigation->popViewController(false);
    settle();
    EXPECT_TRUE(first.expired()) << "the code screen goes away with its timer";
    advance(2);
    dispatch::RunLoop::main().runUntilIdle();

    auto model = top<QVRegisterMobileController>(navigation)->viewModel();
    // The remaining seconds live in the model, so they keep running down while no code screen
    // exists.
    int left = model->smsCodeSecondsLeft();
    EXPECT_GT(left, 30);
    EXPECT_LT(left, 40);
    // The same number within the minute pushes the code screen without a new request.
    auto again = requestCode(navigation, "13700000000");
    ASSERT_TRUE(again);
    EXPECT_EQ(server->requestsTo(SignUpSMS).size(), 1u) << "the code sent a moment ago is still coming";
    // The new screen resumes from the model's count, one or two seconds lower because the push
    // takes time.
    EXPECT_LE(again->countdown(), left - 1);
    EXPECT_GE(again->countdown(), left - 2);
    EXPECT_TRUE(again->refreshBtn()->isHidden());
    // One second past the last shown value reveals the resend button, as the countdown test
    // traces.
    advance(again->countdown() + 1);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(again->refreshBtn()->isHidden()) << "the resend shows when the minute of the first code is over";

    // Another number asks at once.
    navigation->popViewController(false);
    settle();
    // A different number does not reuse the pending countdown and sends a second request at once.
    auto other = requestCode(navigation, "13900000000");
    ASSERT_TRUE(other);
    EXPECT_EQ(server->requestsTo(SignUpSMS).size(), 2u);
}

TEST_F(QVRegisterScreensTest, FailuresShowAlertsAndKeepWhatWasTyped)
{
    // The reply's desc becomes the alert title, with an empty message.
    server->route("POST", SignUpSMS, Reply::json(R"({"data":{"code":40010,"desc":"手机号已注册"}})"));
    auto navigation = openSignUp();
    ASSERT_TRUE(navigation);
    auto mobile = top<QVRegisterMobileController>(navigation);
    type(mobile->mobileTF(), "13700000000");
    // Return on the number field asks for a code just as the next button does.
    mobile->mobileTF()->pressReturn();
    auto alert = waitForAlert(mobile);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "手机号已注册");
    EXPECT_EQ(alert->message(), "");
    EXPECT_FALSE(kit::ProgressHUD::HUDForView(navigation->view()));
    EXPECT_EQ(mobile->mobileTF()->text(), "13700000000");
    EXPECT_TRUE(top<QVRegisterMobileController>(navigation)) << "the screen stays";
    alert->tapAction(0);
    settle();
    // Next is enabled again after the failure, so the user can retry with what was typed.
    EXPECT_TRUE(mobile->nextBtn()->isEnabled());

    // Routing the same path again replaces the failing reply; requestCode then reaches the code
    // screen.
    server->route("POST", SignUpSMS, Reply::json(Accepted));
    server->route("POST", "/api/register", Reply::json(R"({"data":{"code":40011,"desc":"验证码错误"}})"));
    auto passwd = requestCode(navigation, "13700000000");
    ASSERT_TRUE(passwd);

    // Case order: mismatched confirmation, a password with a space, then a valid form that the
    // server rejects.
    struct Case {
        const char* password;
        const char* confirm;
        const char* title;
        const char* message;
    };
    for (auto c : { Case { "abc123", "abc124", "注册失败", "密码不一致, 请重新确认" },
             Case { "abc 123", "abc 123", "注册失败", "密码必须是6-15位数字或字母组合" },
             Case { "abc123", "abc123", "注册失败", "验证码错误" } }) {
        SCOPED_TRACE(c.message);
        // The fields are cleared because fillForm appends.
        passwd->passwdTF()->setText("");
        passwd->verifyPasswdTF()->setText("");
        passwd->verifyCodeTF()->setText("");
        fillForm(passwd, "8642", c.password, c.confirm);
        // With the code filled in, return on the confirmation submits the form.
        passwd->verifyPasswdTF()->pressReturn();
        auto failed = waitForAlert(passwd);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->title(), c.title);
        EXPECT_EQ(failed->message(), c.message);
        EXPECT_FALSE(kit::ProgressHUD::HUDForView(navigation->view()));
        // The typed password survives each failure.
        EXPECT_EQ(passwd->passwdTF()->text(), c.password);
        failed->tapAction(0);
        settle();
    }
    // Only the third case passes the local checks and reaches the server.
    EXPECT_EQ(server->requestsTo("/api/register").size(), 1u) << "the local checks send nothing";
}

TEST_F(QVRegisterScreensTest, FindPasswordEndsOnTheLoginScreenShowingTheNumber)
{
    server->route("POST", PasswordSMS, Reply::json(Accepted));
    server->route("POST", "/api/auth/password", Reply::json(Accepted));
    login = showLogin();
    ASSERT_TRUE(login);
    // The touch-up-inside action is sent directly rather than through tap.
    login->smsBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(login->presentedViewController());
    ASSERT_TRUE(navigation);
    auto mobile = top<QVRegisterMobileController>(navigation);
    ASSERT_TRUE(mobile);
    EXPECT_EQ(mobile->title(), "找回密码");
    EXPECT_TRUE(mobile->navigationItem()->leftBarButtonItem());

    auto passwd = requestCode(navigation, "13600000000");
    ASSERT_TRUE(passwd);
    EXPECT_EQ(server->requestsTo(PasswordSMS).size(), 1u);
    // The done button's title depends on the mode: "确认" here and "确认修改" when setting a password.
    EXPECT_EQ(passwd->doneBtn()->titleForState(ui::ControlStateNormal), "确认");
    fillForm(passwd, "1111", "newpass1", "newpass1");
    tap(passwd->doneBtn());
    auto alert = waitForAlert(passwd);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "密码更改成功");
    EXPECT_EQ(alert->message(), "请重新登录");
    alert->tapAction(0);
    ASSERT_TRUE(runUntil([&] { return !login->presentedViewController(); }, 5));
    settle();
    // After a password change the number is saved as the last user name, and the login field shows
    // it.
    EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().stringForKey(kLastUserNameKey), "13600000000");
    EXPECT_EQ(login->accountTF()->text(), "13600000000") << "the login screen shows the number";
}

TEST_F(QVRegisterScreensTest, SetPasswordUsesTheSignedInNumberAndPopsBackToSettings)
{
    server->route("POST", PasswordSMS, Reply::json(Accepted));
    server->route("POST", "/api/auth/password", Reply::json(Accepted));
    // The signed-in user's mobile is set before the screen opens, so it can prefill and lock the
    // field.
    user->setMobile(std::string("13500000000"));
    auto home = ui::ViewController::create();
    auto settings = ui::ViewController::create();
    auto navigation = ui::NavigationController::create(home);
    window->setRootViewController(navigation);
    navigation->pushViewController(settings, false);
    auto model = QVRegisterViewModel::create();
    // Mode 2 is set-password.
    model->setType(2);
    // The router pushes onto the settings screen's own navigation stack instead of presenting a
    // new one, so no close cross is added.
    QVLoginRegisterRouter::toRegisterMobileControllerWithViewModel(model, settings);
    settle();
    auto mobile = top<QVRegisterMobileController>(navigation);
    ASSERT_TRUE(mobile);
    EXPECT_EQ(mobile->title(), "设置密码");
    EXPECT_FALSE(mobile->navigationItem()->leftBarButtonItem()) << "the back button stays";
    EXPECT_EQ(mobile->mobileTF()->text(), "13500000000");
    EXPECT_FALSE(mobile->mobileTF()->isEnabled());
    EXPECT_FALSE(mobile->countryViewTaper()->isEnabled());
    EXPECT_EQ(model->mobile(), "13500000000");
    EXPECT_TRUE(mobile->nextBtn()->isEnabled());

    // An empty number is passed because the field is disabled and requestCode skips typing.
    auto passwd = requestCode(navigation, "");
    ASSERT_TRUE(passwd);
    EXPECT_EQ(body(server->requestsTo(PasswordSMS).at(0))["mobile"], Value("13500000000"));
    EXPECT_EQ(passwd->doneBtn()->titleForState(ui::ControlStateNormal), "确认修改");
    fillForm(passwd, "2222", "abcdef", "abcdef");
    tap(passwd->doneBtn());
    auto alert = waitForAlert(passwd);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "密码更改成功");
    EXPECT_EQ(alert->message(), "");
    // The password-change body carries no mobile in this mode, while the SMS request above did.
    EXPECT_FALSE(body(server->requestsTo("/api/auth/password").at(0)).contains("mobile"));
    alert->tapAction(0);
    settle();
    settle();
    // Success pops back to the screen the flow was opened from.
    EXPECT_EQ(navigation->topViewController(), settings);
}

TEST_F(QVRegisterScreensTest, TheCrossClosesTheFlow)
{
    auto navigation = openSignUp();
    ASSERT_TRUE(navigation);
    auto mobile = top<QVRegisterMobileController>(navigation);
    type(mobile->mobileTF(), "137");
    // The cross closes the whole presented flow even with a partly typed number, and the keyboard
    // goes away with it.
    mobile->navigationItem()->leftBarButtonItem()->tap();
    settle();
    EXPECT_FALSE(login->presentedViewController());
    EXPECT_FALSE(mobile->mobileTF()->isFirstResponder());
}

TEST_F(QVRegisterScreensTest, TheMobileNumberScreenRendersInItsThreeModes)
{
    server->route("POST", SignUpSMS, Reply::json(Accepted));
    auto navigation = openSignUp();
    ASSERT_TRUE(navigation);
    auto mobile = top<QVRegisterMobileController>(navigation);
    type(mobile->mobileTF(), "13700000000");
    // shoot captures the window under the given name and returns the image that pixelAt samples.
    auto signUp = shoot("register-mobile-signup");
    // The next button is enabled: the red of C7 under its middle.
    auto next = mobile->nextBtn()->convertRectToView(mobile->nextBtn()->bounds(), nullptr);
    auto red = pixelAt(signUp, next.midX(), next.midY() - 12);
    EXPECT_GT(red.red, 0.85);
    EXPECT_LT(red.green, 0.2);

    auto passwd = requestCode(navigation, "13700000000");
    ASSERT_TRUE(passwd);
    // The confirmation is one character short, so only typing happens and nothing is submitted.
    fillForm(passwd, "8642", "abc123", "abc12");
    auto code = shoot("register-code-countdown");
    EXPECT_EQ(passwd->verifyCodeCountdownLab()->text(), std::to_string(passwd->countdown()) + "秒后重发");
    // The passwords show as dots: dark pixels only in small round spots along the middle line,
    // none above or below it where letters would reach.
    auto secure = passwd->passwdTF()->convertRectToView(passwd->passwdTF()->bounds(), nullptr);
    int dark = 0;
    // Walks 100 points of the field in half-point steps, 200 samples on the middle line. More than
    // 6 dark ones must be found.
    for (double x = secure.minX(); x < secure.minX() + 100; x += 0.5) {
        if (pixelAt(code, x, secure.midY()).red < 0.5)
            ++dark;
        // Six points above the middle must stay light, where letters would reach but dots do not.
        EXPECT_GT(pixelAt(code, x, secure.midY() - 6).red, 0.5) << "nothing tall at " << x;
    }
    EXPECT_GT(dark, 6);
    // Pop the code screen, then use the cross to close the flow, leaving the login screen ready
    // for the find-password button.
    navigation->popViewController(false);
    settle();
    mobile->navigationItem()->leftBarButtonItem()->tap();
    settle();

    login->smsBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    auto find = std::dynamic_pointer_cast<ui::NavigationController>(login->presentedViewController());
    ASSERT_TRUE(find);
    EXPECT_EQ(top<QVRegisterMobileController>(find)->title(), "找回密码");
    shoot("register-mobile-findpasswd");
    // The find-password flow is closed before the window's root is replaced with a settings stack.
    find->dismissViewController(false);
    settle();

    user->setMobile(std::string("13500000000"));
    auto settings = ui::ViewController::create();
    settings->setTitle("设置");
    auto stack = ui::NavigationController::create(ui::ViewController::create());
    // The bar is made opaque like the sign-up flow's bar, which the first test checks is not
    // translucent.
    stack->navigationBar()->setTranslucent(false);
    window->setRootViewController(stack);
    stack->pushViewController(settings, false);
    auto model = QVRegisterViewModel::create();
    model->setType(2);
    QVLoginRegisterRouter::toRegisterMobileControllerWithViewModel(model, settings);
    settle();
    auto setPassword = top<QVRegisterMobileController>(stack);
    ASSERT_TRUE(setPassword);
    auto image = shoot("register-mobile-setpasswd");
    // The fixed number is drawn in the grey of C5, not black.
    auto field = setPassword->mobileTF()->convertRectToView(setPassword->mobileTF()->bounds(), nullptr);
    bool sawGrey = false;
    for (double x = field.minX(); x < field.minX() + 100; x += 0.5) {
        auto c = pixelAt(image, x, field.midY());
        // Grey here means red between 0.3 and 0.7 with green within 0.05 of it.
        if (c.red < 0.7 && c.red > 0.3 && std::abs(c.red - c.green) < 0.05)
            sawGrey = true;
        // Any pixel with red at 0.25 or below counts as black text and fails.
        EXPECT_GT(c.red, 0.25) << "no black text at " << x;
    }
    EXPECT_TRUE(sawGrey);
}
