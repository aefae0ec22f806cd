/*
 * Records each call in a log and keeps the values it is given, talking to no service. The
 * callbacks are posted to the main run loop with a weak self reference and the current generation.
 * When one runs it checks that the client still exists and that the generation is unchanged, so
 * destroying the client or calling resetForTesting() drops it. registerDeviceToken() and
 * unregisterDevice() set the state that prepareForReRegistration() later reports.
 */
#include "platform/kit/PushClient.h"

#include "platform/dispatch/RunLoop.h"

#include <cstdio>

namespace kit {

PushClient& PushClient::shared()
{
    // A function-local static, built on the first call.
    static PushClient client;
    return client;
}

void PushClient::start(std::uint32_t appId, std::string appKey)
{
    m_started = true;
    m_appId = appId;
    m_appKey = std::move(appKey);
    // Only the id is logged, never the key.
    m_log.push_back("start " + std::to_string(appId));
}

void PushClient::setAccount(std::optional<std::string> account)
{
    m_log.push_back(account ? "setAccount " + *account : std::string("setAccount"));
    m_account = std::move(account);
}

void PushClient::registerDeviceToken(fnd::Bytes token)
{
    std::string hex;
    for (auto byte : token) {
        char digits[3];
        // Each byte becomes two lowercase hex digits; the 3-byte buffer holds both digits and the
        // terminator. Bytes 0x0a, 0x1b give "0a1b".
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    m_log.push_back("registerDeviceToken " + hex);
    m_deviceToken = std::move(token);
    m_state = RegistrationState::Registered;
}

void PushClient::prepareForReRegistration(std::function<void(RegistrationState)> completion)
{
    m_log.push_back("prepareForReRegistration");
    if (!completion)
        return;
    auto generation = m_generation;
    // The state is read when the callback runs, not when it is queued, so a later
    // unregisterDevice() changes the answer.
    dispatch::RunLoop::main().post([self = m_self.weak(), generation, completion = std::move(completion)] {
        auto* client = self.get();
        if (client && generation == client->m_generation)
            completion(client->m_state);
    });
}

// The failure callback is never called.
void PushClient::setupWithOption(const fnd::Value&, std::function<void()> success, std::function<void()>)
{
    m_log.push_back("setupWithOption");
    if (!success)
        return;
    auto generation = m_generation;
    dispatch::RunLoop::main().post([self = m_self.weak(), generation, success = std::move(success)] {
        auto* client = self.get();
        if (client && generation == client->m_generation)
            success();
    });
}

void PushClient::handleRemoteNotification(const fnd::Value&)
{
    m_log.push_back("handleRemoteNotification");
}

void PushClient::showLocalNotificationAtFront(const fnd::Value&, const std::string& key, const std::string& value)
{
    m_log.push_back("showLocalNotificationAtFront " + key + "=" + value);
}

void PushClient::deleteLocalNotification(const fnd::Value&)
{
    m_log.push_back("deleteLocalNotification");
}

void PushClient::unregisterDevice()
{
    m_log.push_back("unregisterDevice");
    m_state = RegistrationState::Unregistered;
}

void PushClient::resetForTesting()
{
    m_started = false;
    m_appId = 0;
    m_appKey.clear();
    m_account.reset();
    m_deviceToken.clear();
    // Goes back to the default Registered state, not Unregistered.
    m_state = RegistrationState::Registered;
    m_log.clear();
    // Drops every callback queued before the reset.
    ++m_generation;
}

}
