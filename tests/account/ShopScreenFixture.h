/*
 * Gives the store screen cases a 375 by 667 window with the account scenes, a plain tab bar as
 * Home, a registry user, a logout route, and area lookups routed to a small fixed tree.
 * LaunchHoldingTabBar stands in for a shell that keeps the launch phase open and logs every
 * hideMaskView value. The helpers drive the area picker, tap views through the window's hit
 * testing, type into responders and read the current banner. TearDown dismisses popups, banners,
 * HUDs and the keyboard, drops the root and drains before releasing the window and router.
 */
#pragma once

#include "account/AccountScenes.h"
#include "account/QVAreaPickerView.h"
#include "account/QVUserViewModel.h"
#include "core/QVLaunchMaskHolder.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/Popup.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "ui/QVMainRouter.h"

#include <string>
#include <vector>

// The shell as the store screens see it: a tab bar that keeps the launch phase open and records
// how it was ended.
class LaunchHoldingTabBar : public ui::TabBarController, public QVLaunchMaskHolder {
public:
    // The only way to build one, since the constructor is protected.
    static std::shared_ptr<LaunchHoldingTabBar> create() { return std::shared_ptr<LaunchHoldingTabBar>(new LaunchHoldingTabBar); }
    // Records each hand-back value and does nothing else.
    void hideMaskView(const fnd::Value& info) override { handedBack.push_back(info); }
    std::vector<fnd::Value> handedBack;

protected:
    LaunchHoldingTabBar() = default;
};

// A window, the account scenes, a store API on the loopback server with a small area tree:
// 上海市 (31) > 上海市 (3101) > 浦东新区 (310115), 黄浦区 (310101); 江苏省 (32) > 南京市 (3201) >
// 玄武区 (320102). 浦东新区 has the towns 张江镇 and 川沙镇, 黄浦区 none.
class ShopScreenFixture : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        QVMainRouter::resetForTesting();
        registerAccountScenes();
        ui::Storyboard::registerScene("Home", "QVHomeTabBarController", [] { return ui::TabBarController::create(); });
        ui::Storyboard::setInitialScene("Home", "QVHomeTabBarController");
        window = ui::Window::create({ 0, 0, 375, 667 });
        window->makeKeyAndVisible();
        router = QVMainRouter::shareObject();
        router->setWindow(window);
        user = QVUserViewModel::create();
        QVUserViewModel::setRegistryUser(user);

        // Paths are level/parent id; level 1 under parent 0 lists the provinces.
        area("1/0", R"([{"id":31,"level":1,"name":"上海市","parentsId":0},{"id":32,"level":1,"name":"江苏省","parentsId":0}])");
        area("2/31", R"([{"id":3101,"level":2,"name":"上海市","parentsId":31}])");
        area("2/32", R"([{"id":3201,"level":2,"name":"南京市","parentsId":32}])");
        area("3/3101", R"([{"id":310115,"level":3,"name":"浦东新区","parentsId":3101},{"id":310101,"level":3,"name":"黄浦区","parentsId":3101}])");
        area("3/3201", R"([{"id":320102,"level":3,"name":"玄武区","parentsId":3201}])");
        area("4/310115", R"([{"id":31011501,"level":4,"name":"张江镇","parentsId":310115},{"id":31011502,"level":4,"name":"川沙镇","parentsId":310115}])");
        // An empty town list for the second county.
        area("4/310101", "[]");
        // Logout always answers success, for screens that sign out.
        server->route("POST", "/api/auth/logout", LoopbackServer::Reply::json(R"({"data":{"code":200}})"));
    }

    void TearDown() override
    {
        kit::Popup::dismissAllPopups(false);
        kit::BannerMessage::dismissAllNotifications();
        kit::ProgressHUD::hideAllHUDsForView(window, false);
        ui::Keyboard::shared().resetForTesting();
        window->setRootViewController(nullptr);
        drain();
        window.reset();
        router.reset();
        QVMainRouter::resetForTesting();
        QVUserViewModel::setRegistryUser(nullptr);
        user.reset();
        for (auto name : { "Home", "LoginRegister", "UserCenter", "Setting" })
            ui::Storyboard::removeStoryboard(name);
        ui::Application::sharedApplication()->resetForTesting();
        ApiFixture::TearDown();
    }

    void area(const std::string& levelAndId, const std::string& list)
    {
        // Wraps the list in a successful reply under areaList; area("2/31", L) routes GET
        // /api/store/area/2/31 to it.
        server->route("GET", "/api/store/area/" + levelAndId, LoopbackServer::Reply::json(R"({"data":{"code":200,"areaList":)" + list + "}}"));
    }

    // Opens the area picker's wheel with a tap on the row and waits until the first province's
    // first city's counties are there.
    bool loadAreaPicker(const std::shared_ptr<QVAreaPickerView>& picker)
    {
        // Ready once no picker request is in flight and the current area at level 2 has sub areas;
        // gives up after 60 s.
        return runUntil([&] {
            auto province = picker->currentAreaObjAtLevel(2);
            return picker->requestCount() == 0 && province && !province->subAreaObjs().empty();
        }, 60);
    }

    void choose(const std::shared_ptr<QVAreaPickerView>& picker, std::ptrdiff_t row, std::ptrdiff_t component)
    {
        // Moves the wheel without animation, then calls the delegate method by hand, because
        // selectRow does not report to the delegate.
        picker->pickerView()->selectRow(row, component, false);
        picker->didSelectRow(*picker->pickerView(), row, component);
    }

    // A tap in the middle of the view, through the window.
    std::shared_ptr<ui::View> tapOn(const std::shared_ptr<ui::View>& view)
    {
        // Lays out first so bounds and conversion use current frames; the tap goes through the
        // window's hit testing and returns the view hit.
        window->layoutIfNeeded();
        auto b = view->bounds();
        return window->tap(view->convertPointToView({ b.width() / 2, b.height() / 2 }, window));
    }

    // Takes any responder, so text views work as well as text fields.
    static void type(const std::shared_ptr<ui::Responder>& field, const std::string& text)
    {
        field->becomeFirstResponder();
        field->insertText(text);
    }

    // Holds at most one title, that of the banner showing now, and is empty if none is shown.
    std::vector<std::string> bannerTitles()
    {
        std::vector<std::string> titles;
        if (auto banner = kit::BannerMessage::currentBanner())
            titles.push_back(banner->title());
        return titles;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVMainRouter> router;
    std::shared_ptr<QVUserViewModel> user;
};
