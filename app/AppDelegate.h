#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/Window.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace rx {
class Disposable;
}

// The application delegate: starts the shell's long-lived pieces in a fixed order, chooses the
// window's first root (the intro on a first launch, else the router's bootstrap controller),
// starts the push client and routes notification payloads into the router, keeps the icon badge
// at 0, runs the script-bundle update schedule and turns screen appearances into page-view
// events. Main thread only.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
public:
    static std::shared_ptr<AppDelegate> create();
    ~AppDelegate();

    const std::shared_ptr<ui::Window>& window() const { return m_window; }

    // The launch sequence; true.
    bool didFinishLaunchingWithOptions(const fnd::Value& launchOptions = {});

    void configureKeyboardManager();
    // The page-title table and, for the life of the process, a page-view event for each
    // appearance of a titled controller.
    void logContentView();
    // The script-bundle update schedule: a clean-up and a check at once, then a check every 300
    // seconds while the application is active.
    void startCheckReactScheduler();
    // Badge to 0, the push client started with the application's id and key, and the push
    // registration of a stored user name.
    void startPush(const fnd::Value& launchOptions);

    void applicationWillResignActive();
    void applicationDidEnterBackground() { }
    void applicationWillEnterForeground() { }
    void applicationDidBecomeActive() { }
    void applicationWillTerminate() { }

    void didRegisterForRemoteNotificationsWithDeviceToken(const fnd::Bytes& token);
    void didFailToRegisterForRemoteNotificationsWithError(const fnd::Error&) { }
    // "appPath" goes to the router; else an https "webPath" opens the web page; anything else
    // (not a text, empty, not https) counts as absent.
    void didReceiveRemoteNotification(const fnd::Value& payload);
    void didReceiveLocalNotification(const fnd::Value& notification);
    void handleActionWithIdentifier(const std::string& identifier, const fnd::Value& payload, const std::function<void()>& completion);

    // Controller class name to page title.
    static const std::map<std::string, std::string>& pageTitles();

    // The work of the update schedule (tests give their own).
    struct UpdateActions {
        std::function<void()> cleanOldBundle;
        std::function<void()> checkBundleUpgrade;
    };
    void setUpdateActionsForTesting(UpdateActions actions) { m_updateActions = std::move(actions); }

private:
    AppDelegate() = default;

    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<rx::Disposable> m_updateSchedule;
    std::uint64_t m_pageViewObserver { 0 };
    std::optional<UpdateActions> m_updateActions;
};
