/*
 * Records the registration calls in a log and keeps the latest settings; both registration calls
 * set the same registered flag.
 */
#include "platform/kit/RemoteNotifications.h"

namespace kit {

RemoteNotifications& RemoteNotifications::shared()
{
    static RemoteNotifications notifications;
    return notifications;
}

void RemoteNotifications::registerUserNotificationSettings(UserNotificationSettings settings)
{
    // The type bit mask is logged as a decimal number.
    m_log.push_back("registerUserNotificationSettings " + std::to_string(settings.types));
    m_settings = std::move(settings);
}

void RemoteNotifications::registerForRemoteNotifications()
{
    m_log.push_back("registerForRemoteNotifications");
    m_registered = true;
}

void RemoteNotifications::registerForRemoteNotificationTypes(unsigned types)
{
    m_log.push_back("registerForRemoteNotificationTypes " + std::to_string(types));
    m_registered = true;
}

void RemoteNotifications::resetForTesting()
{
    // Empties the settings, unlike an empty settings value.
    m_settings.reset();
    m_registered = false;
    m_log.clear();
}

}
