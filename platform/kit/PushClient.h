#pragma once

#include "platform/foundation/Value.h"
#include "platform/kit/detail/SelfReference.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// Stand-in for the push-notification service client. It talks to no service: it keeps what the
// application told it (application id and key, account, device token, registration state) and a
// log of the calls, so that tests can read them and drive the re-registration answer.
// Main thread only.
class PushClient {
public:
    enum class RegistrationState { Registered, Unregistered };

    static PushClient& shared();
    // A client of its own (tests). A completion still queued when it is destroyed never runs.
    PushClient() = default;

    void start(std::uint32_t appId, std::string appKey);
    bool isStarted() const { return m_started; }
    std::uint32_t appId() const { return m_appId; }
    const std::string& appKey() const { return m_appKey; }

    // The account the device token belongs to (the user name); absent for none.
    void setAccount(std::optional<std::string>);
    const std::optional<std::string>& account() const { return m_account; }

    // Registers the device token with the service; the client is registered afterwards.
    void registerDeviceToken(fnd::Bytes token);
    const fnd::Bytes& deviceToken() const { return m_deviceToken; }

    // Gets ready for a new registration; the completion runs on a later turn of the main loop with
    // the client's state at that time (Unregistered after unregisterDevice(), until a token is
    // registered again).
    void prepareForReRegistration(std::function<void(RegistrationState)> completion);

    // The launch options handed over at start-up; the callbacks run on a later turn of the main
    // loop (success always: there is no service).
    void setupWithOption(const fnd::Value& launchOptions, std::function<void()> success, std::function<void()> failure);
    // A remote notification received while running.
    void handleRemoteNotification(const fnd::Value& payload);
    // A local notification received while in the foreground, and its removal.
    void showLocalNotificationAtFront(const fnd::Value& notification, const std::string& key, const std::string& value);
    void deleteLocalNotification(const fnd::Value& notification);

    // Stops pushes to this device.
    void unregisterDevice();

    RegistrationState registrationState() const { return m_state; }
    bool isUnregistered() const { return m_state == RegistrationState::Unregistered; }
    // Tests: the state the next preparations report.
    void setRegistrationState(RegistrationState state) { m_state = state; }

    // Every call, in order: "start <id>", "setAccount <name>" (or "setAccount" for none),
    // "registerDeviceToken <hex>", "prepareForReRegistration", "unregisterDevice", "setupWithOption",
    // "handleRemoteNotification", "showLocalNotificationAtFront <key>=<value>", "deleteLocalNotification".
    const std::vector<std::string>& log() const { return m_log; }

    // Forgets everything (tests).
    void resetForTesting();

    PushClient(const PushClient&) = delete;
    PushClient& operator=(const PushClient&) = delete;

private:
    bool m_started { false };
    std::uint32_t m_appId { 0 };
    std::string m_appKey;
    std::optional<std::string> m_account;
    fnd::Bytes m_deviceToken;
    RegistrationState m_state { RegistrationState::Registered };
    std::vector<std::string> m_log;
    // Bumped by resetForTesting(), so that a completion queued before a reset is dropped.
    std::uint64_t m_generation { 0 };
    // Queued completions hold this, never the client itself.
    detail::SelfReference<PushClient> m_self { this };
};

}
