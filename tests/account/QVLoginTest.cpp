/*
 * Tests the login screen, its view model and the router against a loopback server. SetUp resets
 * the application and router singletons, registers the account scenes, and registers a Home scene
 * that returns a plain tab bar controller, so a successful login has a root to switch to. It then
 * gives the router a new window; TearDown undoes these steps in reverse and removes the
 * storyboards, so the next SetUp registers them afresh. The tests cover when the form is valid,
 * the login request body, refused and blank logins, the remembered user name, the screens the two
 * buttons present, and the rendered screen.
 */
#include "account/AccountScenes.h"
#include "account/QVLoginController.h"
#include "account/QVLoginViewModel.h"
#include "account/QVRegisterMobileController.h"
#include "account/QVRegisterViewModel.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "ui/QVMainRouter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

const char* const TokenPath = "/api/auth/token";
// The `storeId` in this reply is what the global data later reports as the user id.
const char* const Accepted = R"({"data":{"code":200,"user":{"storeId":1024}}})";

class QVLoginTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        QVMainRouter::resetForTesting();
        registerAccountScenes();
        // The shell stands in as a plain tab bar: the login only has to reach it.
        ui::Storyboard::registerScene("Home", "QVHomeTabBarController", [] { return ui::TabBarController::create(); });
        ui::Storyboard::setInitialScene("Home", "QVHomeTabBarController");
        window = ui::Window::create();
        router = QVMainRouter::shareObject();
        router->setWindow(window);
    }

    void TearDown() override
    {
        kit::ProgressHUD::hideAllHUDsForView(window, false);
        ui::Keyboard::shared().resetForTesting();
        window->setRootViewController(nullptr);
        window.reset();
        router.reset();
        QVMainRouter::resetForTesting();
        for (auto name : { "Home", "LoginRegister", "UserCenter", "Setting" })
            ui::Storyboard::removeStoryboard(name);
        ui::Application::sharedApplication()->resetForTesting();
        ApiFixture::TearDown();
    }

    // The login screens as the window's root; the login screen itself.
    std::shared_ptr<QVLoginController> showLogin()
    {
        // The router makes a navigation controller the window's root. EXPECT is used so the helper
        // can return null on failure, and each caller checks that with ASSERT.
        router->toLoginRegisterStoryBoard();
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
        EXPECT_TRUE(navigation);
        auto login = navigation ? std::dynamic_pointer_cast<QVLoginController>(navigation->topViewController()) : nullptr;
        EXPECT_TRUE(login);
        dispatch::RunLoop::main().runUntilIdle();
        return login;
    }

    // Focuses the field before inserting, as typing on the keyboard would.
    static void type(const std::shared_ptr<ui::TextField>& field, const std::string& text)
    {
        field->becomeFirstResponder();
        field->insertText(text);
    }

    // The texts of the notices and progress HUDs shown over the window.
    std::vector<std::string> hudTexts(const std::shared_ptr<ui::View>& view) const
    {
        std::vector<std::string> texts;
        for (auto& hud : kit::ProgressHUD::allHUDsForView(view))
            texts.push_back(hud->labelText());
        return texts;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVMainRouter> router;
};

}

TEST_F(QVLoginTest, TheFormIsValidOnlyWithAUserNameAndAPasswordAndSendsOnlyChanges)
{
    auto model = QVLoginViewModel::create();
    std::vector<bool> heard;
    // Only changes are sent. Seven setters give four values: false before the password is set,
    // true once it is "x", false when the name is cleared, and true again at "1". The empty and
    // blank passwords and the empty name repeat the current false, so nothing is sent for them,
    // which also shows that a password of spaces counts as missing.
    auto subscription = model->validLoginSignal().subscribeNext([&](bool valid) { heard.push_back(valid); });
    model->setUsername("13800000000");
    model->setPassword("");
    model->setPassword("   ");
    model->setPassword("x");
    model->setUsername(std::nullopt);
    model->setUsername("");
    model->setUsername("1");
    EXPECT_EQ(heard, (std::vector<bool> { false, true, false, true }));
    EXPECT_TRUE(model->loginCommand()->isEnabled());
    model->setPassword(std::nullopt);
    // Clearing the password disables the command at once.
    EXPECT_FALSE(model->loginCommand()->isEnabled());
    subscription->dispose();
}

TEST_F(QVLoginTest, ASuccessfulLoginSendsTheTrimmedNameAndTheTypedPasswordThenShowsTheShell)
{
    server->route("POST", TokenPath, Reply::json(Accepted).setCookie("SESSION", "s-1"));
    auto login = showLogin();
    ASSERT_TRUE(login);
    EXPECT_FALSE(login->loginBtn()->isEnabled());

    // The name is typed with leading and trailing spaces and a tab; only the trimmed form goes in
    // the request.
    type(login->accountTF(), " \t13800000000  ");
    EXPECT_FALSE(login->loginBtn()->isEnabled()) << "a password is still missing";
    type(login->passwdTF(), " pa ss ");
    EXPECT_TRUE(login->loginBtn()->isEnabled());

    login->loginBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(login->passwdTF()->isFirstResponder()) << "the keyboard closes";
    EXPECT_EQ(hudTexts(login->view()), std::vector<std::string> { "登录中" });
    // A second tap while the login runs starts nothing.
    login->loginBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);

    // Waits up to 60 until the router has swapped the root for the tab bar controller.
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController()) != nullptr; }, 60));
    EXPECT_EQ(router->currentRootIndex(), QVMainRouter::RootHome);
    auto requests = server->requestsTo(TokenPath);
    // Exactly one token request, so the second tap above started nothing.
    ASSERT_EQ(requests.size(), 1u);
    auto body = Value::parseJson(requests[0].body).value_or(Value());
    EXPECT_EQ(body["loginName"], Value("13800000000"));
    EXPECT_EQ(body["loginPass"], Value(" pa ss ")) << "the password goes as typed";
    // The password is kept as typed, and the user id comes from the reply's `storeId`.
    EXPECT_EQ(global->password(), " pa ss ");
    EXPECT_EQ(global->userId(), 1024);
}

TEST_F(QVLoginTest, ARefusedLoginShowsTheServersMessageAndLeavesTheScreenAsItWas)
{
    server->route("POST", TokenPath, Reply::json(R"({"data":{"code":40001,"desc":"用户名或密码错误"}})"));
    auto login = showLogin();
    ASSERT_TRUE(login);
    type(login->accountTF(), "13800000000");
    type(login->passwdTF(), "wrong");
    // Return on the password field submits the form, as the button would.
    login->passwdTF()->pressReturn();
    // Waits until the request has reached the server and the command has finished, then drains the
    // main loop so the HUD changes are applied.
    ASSERT_TRUE(runUntil([&] { return !server->requestsTo(TokenPath).empty() && !login->viewModel()->loginCommand()->isExecuting(); }, 60));
    dispatch::RunLoop::main().runUntilIdle();

    EXPECT_TRUE(hudTexts(login->view()).empty()) << "the progress HUD is gone";
    // The server's `desc` is shown over the window, not over the login view where the progress HUD
    // was.
    EXPECT_EQ(hudTexts(window), std::vector<std::string> { "用户名或密码错误" });
    EXPECT_EQ(login->accountTF()->text(), "13800000000");
    EXPECT_EQ(login->passwdTF()->text(), "wrong");
    EXPECT_EQ(router->currentRootIndex(), QVMainRouter::RootLoginRegister);
    EXPECT_EQ(global->userName(), "13800000000") << "kept before the request was sent";
    EXPECT_EQ(global->userId(), std::nullopt);
}

TEST_F(QVLoginTest, EmptyOrBlankNamesKeepTheLoginDisabledAndReturnSendsNothing)
{
    auto login = showLogin();
    ASSERT_TRUE(login);
    type(login->accountTF(), "  \t ");
    type(login->passwdTF(), "secret");
    EXPECT_FALSE(login->loginBtn()->isEnabled());
    login->passwdTF()->pressReturn();
    login->loginBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Runs the clock forward and drains, so any delayed request or HUD would have appeared before
    // the checks.
    advance(25);
    drain();
    EXPECT_TRUE(server->requestsTo(TokenPath).empty());
    EXPECT_TRUE(hudTexts(login->view()).empty());

    // Return on the user name moves to the password.
    login->accountTF()->becomeFirstResponder();
    login->accountTF()->pressReturn();
    EXPECT_TRUE(login->passwdTF()->isFirstResponder());
}

TEST_F(QVLoginTest, TheLastUserNameFillsTheFieldOnEveryAppearanceUntilItsClearButtonForgetsIt)
{
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    // The stored name has a leading space, to show that it is filled in and given to the model as
    // stored, without trimming.
    defaults.setObject(Value(" 13900000000"), kLastUserNameKey);
    auto login = showLogin();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->accountTF()->text(), " 13900000000");
    EXPECT_EQ(login->viewModel()->username(), " 13900000000") << "used as stored";
    EXPECT_EQ(login->passwdTF()->text(), "");

    // Appearing again replaces what was typed.
    type(login->accountTF(), "0");
    // A disappear followed by an appear, without animation, is enough to refill the field from the
    // stored name.
    login->beginAppearanceTransition(false, false);
    login->endAppearanceTransition();
    login->beginAppearanceTransition(true, false);
    login->endAppearanceTransition();
    EXPECT_EQ(login->accountTF()->text(), " 13900000000");

    // The password's clear button forgets nothing; the user name's does.
    login->passwdTF()->becomeFirstResponder();
    // Clearing a field needs it focused. Only the user name's clear removes the stored key.
    EXPECT_TRUE(login->passwdTF()->clear());
    EXPECT_TRUE(defaults.stringForKey(kLastUserNameKey));
    login->accountTF()->becomeFirstResponder();
    EXPECT_TRUE(login->accountTF()->clear());
    EXPECT_FALSE(defaults.stringForKey(kLastUserNameKey));
}

TEST_F(QVLoginTest, FindPasswordPresentsTheMobileNumberScreenInItsOwnNavigation)
{
    auto login = showLogin();
    ASSERT_TRUE(login);
    login->smsBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The extra 0.05 past the transition time makes sure the presentation has finished before its
    // controller is read.
    advance(ui::ViewController::TransitionDuration + 0.05);
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(login->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_FALSE(presented->navigationBar()->isTranslucent());
    auto mobile = std::dynamic_pointer_cast<QVRegisterMobileController>(presented->topViewController());
    ASSERT_TRUE(mobile);
    auto form = std::dynamic_pointer_cast<QVRegisterViewModel>(mobile->viewModel());
    ASSERT_TRUE(form);
    // Find password uses form type 1; the register button below gives type 0.
    EXPECT_EQ(form->type(), 1);
    login->dismissViewController(false);

    advance(ui::ViewController::TransitionDuration + 0.05);

    // The register button presents the same screen in sign-up mode (it makes its own model), in
    // a navigation controller of its own.
    login->registerBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(ui::ViewController::TransitionDuration + 0.05);
    auto signUp = std::dynamic_pointer_cast<ui::NavigationController>(login->presentedViewController());
    ASSERT_TRUE(signUp);
    auto screen = std::dynamic_pointer_cast<QVRegisterMobileController>(signUp->topViewController());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->viewModel());
    EXPECT_EQ(screen->viewModel()->type(), 0);
    login->dismissViewController(false);
}

TEST_F(QVLoginTest, TheLoginScreenRenders)
{
    // A stored name fills the user name field, so only the password decides whether the button is
    // enabled.
    fnd::UserDefaults::standardUserDefaults().setObject(Value("13800000000"), kLastUserNameKey);
    auto login = showLogin();
    ASSERT_TRUE(login);
    window->makeKeyAndVisible();
    dispatch::RunLoop::main().runUntilIdle();
    auto path = (std::filesystem::path(dataFolder->path()) / "login.png").string();
    // Writes the PNG into the data folder; it is copied out at the end only if the keep variable
    // is set.
    ASSERT_TRUE(render::renderToPNG(*window, path));
    auto image = render::renderToImage(*window);
    ASSERT_TRUE(image);
    // The login button, disabled: C7 at alpha 0.3 over white; enabled: C7 itself.
    auto button = [&] { return render::renderToImage(*window)->colorAt(int(30 * 2 + 10), int((64 + 320) * 2)); };
    EXPECT_GT(button().red, 0.9);
    EXPECT_GT(button().green, 0.6);
    login->passwdTF()->setText("secret");
    // Both the field text and the view model's password are set; the button colour is checked
    // after the model has the new value.
    login->viewModel()->setPassword("secret");
    EXPECT_GT(button().red, 0.85);
    EXPECT_LT(button().green, 0.2);
    login->passwdTF()->setText("");
    login->viewModel()->setPassword("");
    auto page = image->colorAt(10, 1200);
    EXPECT_GT(page.green, 0.97);
    // Keeps the PNG only when this variable names a folder, replacing any earlier copy.
    if (const char* keep = std::getenv("CRATEMILL_KEEP_SCREENSHOT_DIR"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "login.png", std::filesystem::copy_options::overwrite_existing);
}
