#pragma once

#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Window;

enum class ApplicationState { Active, Inactive, Background };

// The running application: its state (with the state-change notifications), its windows and
// key window, the icon badge, and opening URLs.
class Application : public Responder {
public:
    static constexpr const char* DidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* WillResignActiveNotification = "UIApplicationWillResignActiveNotification";
    static constexpr const char* DidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* WillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";

    static std::shared_ptr<Application> sharedApplication();

    // Active at first.
    ApplicationState applicationState() const { return m_state; }
    // Moves to the state through the steps between (active, inactive, background), posting
    // through fnd::NotificationCenter's default centre, with the application as object:
    // leaving active "WillResignActive", reaching background "DidEnterBackground", leaving
    // background "WillEnterForeground", reaching active "DidBecomeActive".
    void setApplicationState(ApplicationState);

    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int n) { m_badge = n; }

    // Hands the URL to the open-URL handler. The default handler passes "http:" and "https:"
    // URLs to the desktop's opener program (xdg-open) as one argument, without a shell, and so
    // "tel:" and "telprompt:" URLs (the latter as "tel:", the desktop's handler asks anyway) when
    // the desktop has a handler for phone links; it refuses everything else ("app-settings:" has
    // no desktop counterpart) and anything with control characters. True when the opener started.
    bool openURL(const std::string& url);
    // Whether the default handler would open the URL. For phone links the desktop is asked off
    // the main thread (once, see lookUpPhoneHandler); until it has answered, the answer is no.
    bool canOpenURL(const std::string& url) const;
    using URLHandler = std::function<bool(const std::string& url)>;
    // Null restores the default handler.
    void setOpenURLHandler(URLHandler);
    // The program the default handler runs for the URLs it opens ("xdg-open", looked up on PATH).
    void setURLOpenerProgram(std::string program) { m_opener = std::move(program); }
    const std::string& urlOpenerProgram() const { return m_opener; }
    // Asks the desktop, on a background queue, whether it has a handler for phone links: the
    // scheme query program run as `<program> query default x-scheme-handler/tel` names one (exit
    // status 0 and some output). Start-up asks early, so that the answer is there when a number
    // is tapped; a later call asks again.
    void lookUpPhoneHandler() const;
    // "xdg-mime", looked up on PATH.
    void setSchemeQueryProgram(std::string program);
    const std::string& schemeQueryProgram() const { return m_schemeQuery; }

    std::shared_ptr<Window> keyWindow() const { return m_keyWindow.lock(); }
    // The windows alive, in the order they were made.
    std::vector<std::shared_ptr<Window>> windows() const;

    // Back to the first state: active, no badge, default handler and programs, the desktop not
    // asked yet (an answer still on its way is dropped).
    void resetForTesting();

private:
    friend class Window;

    Application() = default;
    void registerWindow(const std::shared_ptr<Window>&);
    void setKeyWindow(const std::shared_ptr<Window>&);
    bool defaultOpenURL(const std::string& url);

    ApplicationState m_state { ApplicationState::Active };
    int m_badge { 0 };
    URLHandler m_handler;
    std::string m_opener { "xdg-open" };
    std::string m_schemeQuery { "xdg-mime" };
    // The desktop's answer for phone links (absent until it came) and the lookups asked for, so
    // that an answer asked before a reset is dropped.
    mutable std::mutex m_phoneLock;
    mutable std::optional<bool> m_phoneHandler;
    mutable bool m_phoneLookupRunning { false };
    mutable unsigned m_phoneGeneration { 0 };
    std::vector<std::weak_ptr<Window>> m_windows;
    std::weak_ptr<Window> m_keyWindow;
};

}
