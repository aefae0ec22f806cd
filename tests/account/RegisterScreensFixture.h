/*
 * Gives the account screen cases their setup on top of the API fixture. It resets the application,
 * the router and the SMS code hold, registers the account scenes with a plain tab bar as the Home
 * initial scene, and creates a registry user and a visible window that the router drives. TearDown
 * first clears banners, HUDs, the keyboard and any presented controller, then drops the window,
 * router and user and removes the storyboards. The helpers simulate typing, taps and alerts, wait
 * out transitions with virtual time, and render screenshots after layout.
 */
#pragma once

#include "account/AccountScenes.h"
#include "account/QVLoginController.h"
#include "account/QVRegisterViewModel.h"
#include "account/QVUserViewModel.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/QVMainRouter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The account screens in a window with the login storyboard as the root, on the loopback API
// server and virtual time; the shell stands in as a plain tab bar.
class RegisterScreensFixture : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        QVMainRouter::resetForTesting();
        // Reset here and again in TearDown, so no case starts with another's hold.
        QVRegisterViewModel::resetSMSCodeHoldForTesting();
        registerAccountScenes();
        // Home's initial scene is a plain tab bar, so routing to Home gives a controller that can
        // be inspected without the real shell.
        ui::Storyboard::registerScene("Home", "QVHomeTabBarController", [] { return ui::TabBarController::create(); });
        ui::Storyboard::setInitialScene("Home", "QVHomeTabBarController");
        user = QVUserViewModel::create();
        // The registry holds the same model the cases read as user.
        QVUserViewModel::setRegistryUser(user);
        window = ui::Window::create();
        router = QVMainRouter::shareObject();
        router->setWindow(window);
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        // Overlays and any presented controller go first, and the run loop is drained, before the
        // root is dropped.
        kit::BannerMessage::dismissAllNotifications();
        kit::ProgressHUD::hideAllHUDsForView(window, false);
        ui::Keyboard::shared().resetForTesting();
        if (auto root = window->rootViewController(); root && root->presentedViewController())
            root->dismissViewController(false);
        dispatch::RunLoop::main().runUntilIdle();
        window->setRootViewController(nullptr);
        window.reset();
        router.reset();
        QVMainRouter::resetForTesting();
        QVUserViewModel::setRegistryUser(nullptr);
        user.reset();
        // Removes every storyboard the scenes may have registered, Home included.
        for (auto name : { "Home", "LoginRegister", "UserCenter", "Setting" })
            ui::Storyboard::removeStoryboard(name);
        QVRegisterViewModel::resetSMSCodeHoldForTesting();
        ui::Application::sharedApplication()->resetForTesting();
        ApiFixture::TearDown();
    }

    std::shared_ptr<QVLoginController> showLogin()
    {
        // Makes the login storyboard the window's root. If its navigation controller's top is not
        // the login controller, the case fails and null is returned.
        router->toLoginRegisterStoryBoard();
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
        auto login = navigation ? std::dynamic_pointer_cast<QVLoginController>(navigation->topViewController()) : nullptr;
        EXPECT_TRUE(login);
        dispatch::RunLoop::main().runUntilIdle();
        return login;
    }

    // Lets a transition (push, pop, presentation) end.
    void settle()
    {
        // The transition duration plus 50 ms reaches the animation's end, then the run loop runs
        // the completion.
        advance(ui::ViewController::TransitionDuration + 0.05);
        dispatch::RunLoop::main().runUntilIdle();
    }

    static void type(const std::shared_ptr<ui::TextField>& field, const std::string& text)
    {
        // Focus comes first so the text goes in as typed input rather than being set.
        field->becomeFirstResponder();
        field->insertText(text);
    }

    // Fires the button's touch-up-inside actions directly, without hit testing.
    static void tap(const std::shared_ptr<ui::Button>& button) { button->sendActionsForControlEvents(ui::ControlEventTouchUpInside); }

    static std::shared_ptr<ui::AlertController> alertOver(const std::shared_ptr<ui::ViewController>& controller)
    {
        return controller ? std::dynamic_pointer_cast<ui::AlertController>(controller->presentedViewController()) : nullptr;
    }

    // Waits for an alert over the controller and lets its presentation end.
    std::shared_ptr<ui::AlertController> waitForAlert(const std::shared_ptr<ui::ViewController>& controller)
    {
        // Fails the case if no alert appears within 60 s of run loop, and then returns null.
        EXPECT_TRUE(runUntil([&] { return alertOver(controller) != nullptr; }, 60));
        settle();
        return alertOver(controller);
    }

    // The request body parsed as JSON, or an empty Value if it is not JSON.
    static fnd::Value body(const LoopbackServer::Request& request) { return fnd::Value::parseJson(request.body).value_or(fnd::Value()); }

    std::shared_ptr<gfx::Image> shoot(const std::string& name)
    {
        // Pending work and layout are flushed first so the image shows the current state.
        dispatch::RunLoop::main().runUntilIdle();
        window->layoutIfNeeded();
        auto image = renderScreenshot(*window, name);
        EXPECT_TRUE(image);
        return image;
    }

    std::shared_ptr<QVUserViewModel> user;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVMainRouter> router;
};
