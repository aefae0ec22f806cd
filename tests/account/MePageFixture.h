#pragma once

#include "account/AccountScenes.h"
#include "core/QVBaseViewController.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/ClassRegistry.h"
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
#include <vector>

// A screen of another area that the me tab opens, standing in for it by name; it keeps the
// properties its openers set.
class StandInScreen : public QVBaseViewController {
    CM_PROPERTIES(StandInScreen, QVBaseViewController, (std::string, oriType, setOriType));

public:
    static std::shared_ptr<StandInScreen> named(std::string name)
    {
        auto screen = std::shared_ptr<StandInScreen>(new StandInScreen);
        screen->name = std::move(name);
        return screen;
    }
    std::string name;

protected:
    StandInScreen() = default;
};

// The account scenes with stand-ins for the other areas' screens, a window whose root is a
// navigation controller (inside a tab bar, as the me tab is), on the loopback store API.
class MePageFixture : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        QVMainRouter::resetForTesting();
        registerAccountScenes();
        for (auto [storyboard, name] : { std::pair { "UserCenter", "QVOrderListContainer" }, std::pair { "UserCenter", "QVCouponController" },
                 std::pair { "UserCenter", "QVBalanceController" }, std::pair { "UserCenter", "QVSupplierListController" },
                 std::pair { "UserCenter", "QVShopCheckingController" }, std::pair { "Product", "QVFavoritesGoodsesController" } }) {
            std::string screen = name;
            ui::Storyboard::registerScene(storyboard, name, [screen] { return StandInScreen::named(screen); });
        }
        fnd::ClassRegistry::shared().registerClass("QVMsgListController",
            [] { return std::static_pointer_cast<fnd::Object>(StandInScreen::named("QVMsgListController")); });
        ui::Storyboard::registerScene("Home", "QVHomeTabBarController", [] { return ui::TabBarController::create(); });
        ui::Storyboard::setInitialScene("Home", "QVHomeTabBarController");
        window = ui::Window::create();
        window->makeKeyAndVisible();
        QVMainRouter::shareObject()->setWindow(window);
    }

    void TearDown() override
    {
        kit::BannerMessage::dismissAllNotifications();
        kit::ProgressHUD::hideAllHUDsForView(window, false);
        ui::Keyboard::shared().resetForTesting();
        navigation.reset();
        window->setRootViewController(nullptr);
        window.reset();
        QVMainRouter::resetForTesting();
        for (auto name : { "Home", "LoginRegister", "UserCenter", "Setting", "Product" })
            ui::Storyboard::removeStoryboard(name);
        ui::Application::sharedApplication()->resetForTesting();
        ApiFixture::TearDown();
    }

    // The screen as the root of a navigation controller in a tab bar, shown.
    void showRoot(const std::shared_ptr<ui::ViewController>& screen)
    {
        navigation = ui::NavigationController::create(screen);
        // The me tab's bar is opaque (the me page makes it so).
        navigation->navigationBar()->setTranslucent(false);
        tabs = ui::TabBarController::create();
        tabs->setViewControllers({ navigation });
        window->setRootViewController(tabs);
        settle();
    }

    void push(const std::shared_ptr<ui::ViewController>& screen)
    {
        navigation->pushViewController(screen, false);
        settle();
    }

    // Lets transitions, fades and posted work end, and lays the window out.
    void settle(double seconds = 1)
    {
        for (int i = 0; i < 10; ++i) {
            advance(seconds / 10);
            dispatch::RunLoop::main().runUntilIdle();
        }
        window->layoutIfNeeded();
    }

    std::shared_ptr<ui::ViewController> top() const { return navigation->topViewController(); }

    std::shared_ptr<ui::AlertController> shownAlert() const
    {
        auto presented = tabs->presentedViewController();
        return std::dynamic_pointer_cast<ui::AlertController>(presented);
    }

    static std::vector<std::string> actionTitles(const ui::AlertController& alert)
    {
        std::vector<std::string> titles;
        for (auto& action : alert.actions())
            titles.push_back(action->title());
        return titles;
    }

    std::vector<std::string> hudTexts(const std::shared_ptr<ui::View>& view) const
    {
        std::vector<std::string> texts;
        for (auto& hud : kit::ProgressHUD::allHUDsForView(view))
            texts.push_back(hud->labelText());
        return texts;
    }

    // A rendering that is not one flat colour.
    static bool hasDetail(const std::shared_ptr<gfx::Image>& image)
    {
        if (!image)
            return false;
        auto first = image->colorAt(0, 0);
        for (int y = 0; y < image->pixelHeight(); y += 7)
            for (int x = 0; x < image->pixelWidth(); x += 7)
                if (image->colorAt(x, y) != first)
                    return true;
        return false;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::NavigationController> navigation;
};
