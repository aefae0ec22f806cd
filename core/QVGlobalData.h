#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/Reachability.h"
#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Posted on the main loop (no object, no user info) when the API server's host becomes
// reachable, or unreachable.
inline constexpr const char* kNetworkReachable = "kNetworkReachable";
inline constexpr const char* kNetworkNotReachable = "kNetworkNotReachable";
// Posted (object nil) after each successful supplier binding and when the store's details are
// completed; the supplier list, the home page, the promotion home and the category screens
// reload on it.
inline constexpr const char* kInvitedSuccessNotification = "kInvitedSuccessNotification";

// User-defaults keys of the account and of the update check.
inline constexpr const char* kUserNameKey = "kUserNameKey";
inline constexpr const char* kUserIdKey = "kUserIdKey";
inline constexpr const char* kLastUserNameKey = "kLastUserNameKey";
inline constexpr const char* kLastCheckingDateKey = "kLastCheckingDateKey";
inline constexpr const char* kQVAppUUID = "kQVAppUUID";
// The keychain service (and label) of the password; the account is the user name.
inline constexpr const char* kPasswordKey = "kPasswordKey";

// The process-wide session and settings: this installation (id, version, build, revision), the
// API server, the signed-in account (user name and store id in user defaults, password in the
// keychain), the first-launch intro flag, whether the user's data is loaded, network
// reachability, the web user agent, push registration and the throttled update check.
// Main thread only, except sharedObj().
class QVGlobalData : public std::enable_shared_from_this<QVGlobalData> {
public:
    // What the update check shows when the server has a newer version.
    struct UpdateAlert {
        std::string title;        // "有新的版本"
        std::string message;      // "点击 确认 升级"
        std::string confirmTitle; // "确认": opens confirmURL
        std::string cancelTitle;  // "取消": does nothing
        std::string confirmURL;   // the store page in production, else the beta-distribution page
    };
    using UpdateAlertPresenter = std::function<void(const UpdateAlert&)>;
    // Asks the API server whether a newer version exists: YES when the alert should show.
    using VersionCheck = std::function<rx::Signal<bool>()>;

    // Made on first use and never destroyed (it lives until the process ends).
    static std::shared_ptr<QVGlobalData> sharedObj();
    // A new instance, initialised from the current settings as at start-up (sharedObj() makes
    // one; tests make their own to simulate a start).
    static std::shared_ptr<QVGlobalData> create();
    // The next sharedObj() starts again (tests).
    static void resetForTesting();

    const std::shared_ptr<net::Reachability>& reachability() const { return m_reachability; }
    std::shared_ptr<rx::Command<fnd::Value, bool>> checkUpdateCMD();

    const std::string& version() const { return m_version; }
    const std::string& bulid() const { return m_bulid; }
    const std::string& settingRev() const { return m_settingRev; }
    const std::string& uuid() const { return m_uuid; }
    const std::string& serviceHost() const { return m_serviceHost; }
    // The web view's user agent, asked once (main thread).
    const std::string& userAgent();
    std::int32_t hostEnv() const { return m_hostEnv; }

    // Mirrored in user defaults ("kUserNameKey", "kUserIdKey"): while the value in memory is
    // absent each read looks in user defaults again.
    std::optional<std::string> userName();
    void setUserName(std::optional<std::string>);
    std::optional<std::int64_t> userId();
    void setUserId(std::optional<std::int64_t>);

    // Read from the keychain for the current user name while absent in memory.
    std::optional<std::string> password();
    // Memory only: a password the server has not accepted yet.
    void setPassword(std::optional<std::string>);
    // With a user name: keeps the value and saves it to the keychain (absent: forgets and deletes
    // it). Without a user name: only forgets the value in memory, whatever was passed.
    void updatePassword(std::optional<std::string>);

    // Keeps the user name under "kLastUserNameKey", then forgets password, user name and store id,
    // sets isInitComplete to NO and unregisters the device from pushes.
    void cleanUserInfo();

    bool isShowIntro() const { return m_isShowIntro; }
    void setIsShowIntro(bool);

    // Observers hear every assignment, equal or not.
    bool isInitComplete() const { return m_isInitComplete.get(); }
    void setIsInitComplete(bool value) { m_isInitComplete.set(value); }
    rx::Signal<bool> isInitCompleteSignal() const { return m_isInitComplete.signal(); }

    // Push registration: asks the push client to prepare, then (unless it reports itself
    // unregistered) registers for notifications. The argument is not used.
    void registerPushInfo(const std::optional<std::string>& userName);
    void registerPushForIOS8();
    void registerPush();

    void initNetworkReachabilityManager();

    // Runs checkUpdateCMD (refused while it runs). Each execution asks the version check that
    // start-up installed; without one it completes at once with no answer.
    void checkAppUpdate();
    void setVersionCheck(VersionCheck check) { m_versionCheck = std::move(check); }
    // Shows the update alert; does nothing until the alert layer installs one.
    void setUpdateAlertPresenter(UpdateAlertPresenter presenter) { m_updateAlertPresenter = std::move(presenter); }

    ~QVGlobalData();
    QVGlobalData(const QVGlobalData&) = delete;
    QVGlobalData& operator=(const QVGlobalData&) = delete;

private:
    QVGlobalData() = default;
    void initialise();
    void showUpdateAlert();

    std::shared_ptr<net::Reachability> m_reachability;
    std::shared_ptr<rx::Command<fnd::Value, bool>> m_checkUpdateCMD;
    std::shared_ptr<rx::Disposable> m_updateSubscription;
    std::string m_version;
    std::string m_bulid;
    std::string m_settingRev;
    std::string m_uuid;
    std::string m_serviceHost;
    std::optional<std::string> m_userAgent;
    std::int32_t m_hostEnv { 2 };
    std::optional<std::string> m_userName;
    std::optional<std::string> m_password;
    std::optional<std::int64_t> m_userId;
    bool m_isShowIntro { false };
    rx::Property<bool> m_isInitComplete { false };
    UpdateAlertPresenter m_updateAlertPresenter;
    VersionCheck m_versionCheck;
};
