#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace fnd {

inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* NSLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";

// A failure: a domain, an integer code and a user-info dictionary. Errors travel by value
// through Signals and inside Values; nothing is thrown for control flow.
class Error {
public:
    Error() = default;
    Error(std::string domain, std::int64_t code, Value userInfo = {});

    // An error whose user info holds the given description and failure reason (when given).
    static Error make(std::string domain, std::int64_t code, std::optional<std::string> description = {},
        std::optional<std::string> failureReason = {});

    const std::string& domain() const { return m_domain; }
    std::int64_t code() const { return m_code; }
    const Value& userInfo() const { return m_userInfo; }

    // The description of the user info; without one, the platform's default text that names
    // the domain and the code: "未能完成操作。（“kQVServerDomain”错误-10000。）".
    std::string localizedDescription() const;
    std::optional<std::string> localizedFailureReason() const;

    bool operator==(const Error& other) const;

private:
    std::string m_domain;
    std::int64_t m_code { 0 };
    Value m_userInfo;
};

}
