#pragma once

#include "platform/kit/UserNotificationSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace kit {

// Stand-in for the system's notification registration: keeps the settings the application asked
// for and a log of the registration calls, for tests to read. No device token ever arrives.
// Main thread only.
class RemoteNotifications {
public:
    static RemoteNotifications& shared();

    void registerUserNotificationSettings(UserNotificationSettings);
    void registerForRemoteNotifications();
    // The older registration, by a bit mask of UserNotificationType.
    void registerForRemoteNotificationTypes(unsigned types);

    const std::optional<UserNotificationSettings>& currentUserNotificationSettings() const { return m_settings; }
    bool isRegisteredForRemoteNotifications() const { return m_registered; }

    // "registerUserNotificationSettings <types>", "registerForRemoteNotifications",
    // "registerForRemoteNotificationTypes <types>", in order.
    const std::vector<std::string>& log() const { return m_log; }

    void resetForTesting();

    RemoteNotifications(const RemoteNotifications&) = delete;
    RemoteNotifications& operator=(const RemoteNotifications&) = delete;

private:
    RemoteNotifications() = default;

    std::optional<UserNotificationSettings> m_settings;
    bool m_registered { false };
    std::vector<std::string> m_log;
};

}
