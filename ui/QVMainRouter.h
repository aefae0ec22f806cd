#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Route dictionary keys: where a screen comes from and what is set on it.
inline constexpr const char* kRouteStoryboard = "storyboard";
inline constexpr const char* kRouteController = "controller";
inline constexpr const char* kRouteProperties = "properties";
inline constexpr const char* kRouteViewModel = "viewModel";
inline constexpr const char* kRouteViewModelClass = "viewModelClass";

// The scheme of the application's own paths.
inline constexpr const char* kQVAppPathScheme = "cratemill://";

// The "/"-separated parts of an app path after its scheme (every occurrence of the scheme is
// dropped); nothing when the path does not start with the scheme.
std::vector<std::string> appPathSegments(std::string_view path);

// Decides which storyboard's controller is the window's root (the login screens or the four-tab
// shell), gives the shell its tabs, answers the HTTP layer's "sign-in refused" and "version too
// old" notifications with an alert, and opens screens from app paths and route dictionaries.
// Screens are found by storyboard name and identifier, or by class name, through the
// registries; the router knows no screen class. Main thread only.
class QVMainRouter : public std::enable_shared_from_this<QVMainRouter> {
public:
    static constexpr std::int32_t RootNone = 0;
    static constexpr std::int32_t RootLoginRegister = 1;
    static constexpr std::int32_t RootHome = 2;

    // The process's router, made on first use.
    static std::shared_ptr<QVMainRouter> shareObject();
    // A new router observing the two notifications (shareObject() makes one; tests make their own).
    static std::shared_ptr<QVMainRouter> create();
    static void resetForTesting();

    // 0 none yet, 1 "LoginRegister", 2 "Home".
    std::int32_t currentRootIndex() const { return m_currentRootIndex; }
    const std::shared_ptr<ui::ViewController>& currentRootViewController() const { return m_currentRootViewController; }

    // The window whose root the router switches (the application delegate's); the application's
    // key window while none was given.
    void setWindow(const std::shared_ptr<ui::Window>& window) { m_window = window; }
    std::shared_ptr<ui::Window> window() const;

    // The first root: the "Home" tab bar (with its tabs) when a password is stored for the saved
    // user name, else the "LoginRegister" initial controller. A new controller each call; the
    // caller installs it.
    std::shared_ptr<ui::ViewController> bootstrapViewController();
    void toLoginRegisterStoryBoard();
    // The same switch for "Home" (2); a newly built shell gets its tabs first.
    void toHomeStoryBoard();
    // Makes the storyboard's initial controller the window's root; switching to the index shown
    // already keeps (and reinstalls, when needed) the kept controller.
    void toStoryBoardWithName(const std::string& name, std::int32_t index);
    // Home's "QVHomePageNavigationController", Category's "CategoryV2Navigation", ShopCar's and
    // UserCenter's initial controllers, in that order.
    void initHomeTabBars(const std::shared_ptr<ui::TabBarController>& tabBarController);

    // A new instance each call; null for an unknown storyboard or scene.
    static std::shared_ptr<ui::ViewController> rootViewControllerWithSBName(const std::string& name);
    static std::shared_ptr<ui::ViewController> initVCWithIdentifier(const std::string& identifier, const std::string& storyboard);

    // A new screen from a route dictionary, not yet shown; null for a non-dictionary, an absent or
    // empty "controller", an unknown scene or class. "properties" are set by name, each only when
    // the screen's class (or a superclass) declares it and the value fits its type; others are
    // skipped. With "viewModel" and a non-empty "viewModelClass", the screen's viewModel becomes a
    // new model of that class filled from the dictionary (nil for an unknown model class).
    std::shared_ptr<ui::ViewController> constructViewController(const fnd::Value& route) const;

    // The route dictionary of an app path of the "cratemill" scheme; absent for anything else.
    fnd::Value parserPath(std::string_view path) const;

    // Closes popups and a shown alert, dismisses what the root presents (without animation), resets
    // the shell to its home tab and pushes the screen there, animated. Nothing for null.
    void toRootThenShowController(const std::shared_ptr<ui::ViewController>& controller);
    // The home tab's navigation controller after popping the selected tab to its root and
    // selecting tab 0; null when the root is not a tab bar controller.
    std::shared_ptr<ui::NavigationController> toHomeNavigationController();

    void fromHomeToPath(std::string_view path);
    // Opens a web address from the home tab as webScreenForURL has it: the web page screen for a
    // listed host; the system's browser for other https addresses; nothing for anything else.
    void fromHomeToWeb(const std::string& url);
    // Whether the text is "https://" and a host (read as fnd::WebAddress reads it), without
    // blanks or control characters.
    static bool isSecureWebURL(std::string_view url);
    // Where a web address from server data leads. An https address of a host the web page screen
    // may show (the deployment's web hosts) gives that screen, made and given the address, for
    // the caller to push; another https address opens in the system's browser and gives null, so
    // that no empty screen is pushed; anything else gives null.
    static std::shared_ptr<ui::ViewController> webScreenForURL(const std::string& url);

    // The store page that the version alert offers: the store in production (hostEnv 2), else the
    // beta-distribution page.
    static std::string storePageURL();

    ~QVMainRouter();
    QVMainRouter(const QVMainRouter&) = delete;
    QVMainRouter& operator=(const QVMainRouter&) = delete;

private:
    QVMainRouter() = default;
    void observeNotifications();
    void installRoot();
    void showFailureAlert(const fnd::Notification& notification, bool versionFailure);

    std::int32_t m_currentRootIndex { RootNone };
    std::shared_ptr<ui::ViewController> m_currentRootViewController;
    std::weak_ptr<ui::Window> m_window;
    fnd::ObserverToken m_authorizedFailed {};
    fnd::ObserverToken m_versionFailed {};
};
