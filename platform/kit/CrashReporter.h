#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// Stands in for the crash-reporting service: it labels reports with a user and custom keys.
// Every call is kept in memory (records()) and appended as one JSON line to
// <data>/Reports/crash-reporter.log (owner-only). Keys that look like secrets (passwords,
// cookies, tokens, sessions, keys, signatures, one-time codes, message bodies) are dropped
// before anything is kept, also inside errors, whose reply bytes are dropped too.
// Main thread only.
class CrashReporter {
public:
    static constexpr const char* LogFileName = "crash-reporter.log";

    static CrashReporter& sharedInstance();

    void start();
    bool isStarted() const { return m_started; }

    void setUserIdentifier(std::optional<std::string>);
    void setUserName(std::optional<std::string>);
    void setUserEmail(std::optional<std::string>);
    // An absent value removes the key.
    void setObjectForKey(const fnd::Value& value, const std::string& key);

    const std::optional<std::string>& userIdentifier() const { return m_userIdentifier; }
    const std::optional<std::string>& userName() const { return m_userName; }
    const std::optional<std::string>& userEmail() const { return m_userEmail; }
    // The custom keys set so far.
    const fnd::Value& customKeys() const { return m_customKeys; }

    // Each accepted call as {"call": name, ...arguments}, oldest first.
    const std::vector<fnd::Value>& records() const { return m_records; }
    void resetForTesting();

private:
    CrashReporter() = default;
    void record(fnd::Value);

    bool m_started { false };
    std::optional<std::string> m_userIdentifier;
    std::optional<std::string> m_userName;
    std::optional<std::string> m_userEmail;
    fnd::Value m_customKeys { fnd::Value::dictionary() };
    std::vector<fnd::Value> m_records;
};

}
