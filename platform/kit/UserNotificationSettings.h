/*
 * Describes the notification kinds and interactive categories an application requests, as plain
 * values that compare member by member. Vectors compare element by element, in order.
 */
#pragma once

#include <string>
#include <vector>

namespace kit {

// What the application asks the system to allow for its notifications.
enum UserNotificationType : unsigned {
    UserNotificationTypeNone = 0,
    // The types are single bits meant to be combined. For example, Badge | Alert gives 5.
    UserNotificationTypeBadge = 1 << 0,
    UserNotificationTypeSound = 1 << 1,
    UserNotificationTypeAlert = 1 << 2,
};

struct UserNotificationAction {
    enum class ActivationMode { Foreground, Background };

    std::string identifier;
    std::string title;
    // Actions run in the background unless set to Foreground.
    ActivationMode activationMode { ActivationMode::Background };
    bool destructive { false };
    bool authenticationRequired { false };

    bool operator==(const UserNotificationAction&) const = default;
};

struct UserNotificationCategory {
    std::string identifier;
    std::vector<UserNotificationAction> defaultContextActions;
    std::vector<UserNotificationAction> minimalContextActions;

    bool operator==(const UserNotificationCategory&) const = default;
};

struct UserNotificationSettings {
    // An OR of UserNotificationType bits; None asks for nothing.
    unsigned types { UserNotificationTypeNone };
    std::vector<UserNotificationCategory> categories;

    bool operator==(const UserNotificationSettings&) const = default;
};

}
