#pragma once

#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <mutex>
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

    // Hands the URL to the open-URL handler. The default handler records "tel:", "telprompt:"
    // and "app-settings:" URLs (see openedURLs; there is no dialler) and passes "http:" and
    // "https:" URLs to the desktop's opener program (xdg-open) as one argument, without a shell;
    // it refuses everything else and anything with control characters.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    using URLHandler = std::function<bool(const std::string& url)>;
    // Null restores the default handler.
    void setOpenURLHandler(URLHandler);
    // The URLs the default handler recorded, oldest first.
    std::vector<std::string> openedURLs() const;
    void clearOpenedURLs();
    // The program the default handler runs for web URLs ("xdg-open", looked up on PATH).
    void setURLOpenerProgram(std::string program) { m_opener = std::move(program); }
    const std::string& urlOpenerProgram() const { return m_opener; }

    std::shared_ptr<Window> keyWindow() const { return m_keyWindow.lock(); }
    // The windows alive, in the order they were made.
    std::vector<std::shared_ptr<Window>> windows() const;

    // Back to the first state: active, no badge, default handler, no recorded URLs.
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
    mutable std::mutex m_urlLock;
    std::vector<std::string> m_openedURLs;
    std::vector<std::weak_ptr<Window>> m_windows;
    std::weak_ptr<Window> m_keyWindow;
};

}
