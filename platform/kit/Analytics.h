#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace kit {

// Stands in for the analytics-events service. Every event is kept in memory (events()) and
// appended as one JSON line to <data>/Reports/analytics.log (owner-only):
// {"event": "login", "method": ..., "attributes": {...}}. Attributes whose keys look like
// secrets (passwords, cookies, tokens, sessions, keys, signatures, one-time codes, message
// bodies) are dropped first, also inside errors, whose reply bytes are dropped too.
// Main thread only.
class Analytics {
public:
    static constexpr const char* LogFileName = "analytics.log";

    static Analytics& sharedInstance();

    void logContentView(const std::string& name, const std::optional<std::string>& type = {},
        const std::optional<std::string>& contentId = {}, const fnd::Value& attributes = {});
    void logLogin(const std::string& method, bool success, const fnd::Value& attributes = {});
    void logSignUp(const std::string& method, bool success, const fnd::Value& attributes = {});
    void logSearch(const std::string& query, const fnd::Value& attributes = {});
    void logCustomEvent(const std::string& name, const fnd::Value& attributes = {});
    void logAddToCart(std::optional<double> price, const std::optional<std::string>& currency, const std::optional<std::string>& name,
        const std::optional<std::string>& type, const std::optional<std::string>& itemId, const fnd::Value& attributes = {});
    void logPurchase(std::optional<double> price, const std::optional<std::string>& currency, bool success,
        const std::optional<std::string>& name, const std::optional<std::string>& type, const std::optional<std::string>& itemId,
        const fnd::Value& attributes = {});

    // Oldest first.
    const std::vector<fnd::Value>& events() const { return m_events; }
    void resetForTesting() { m_events.clear(); }

private:
    Analytics() = default;
    void record(const std::string& event, fnd::Value fields, const fnd::Value& attributes);

    std::vector<fnd::Value> m_events;
};

}
