#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace net {

// One HTTP cookie. A domain that starts with "." also matches the domain's sub-domains; any
// other domain matches that host only.
struct Cookie {
    std::string name;
    std::string value;
    std::string domain;
    std::string path { "/" };
    std::optional<fnd::Date> expiresDate; // absent: a session cookie
    bool isSecure { false };
    bool isHTTPOnly { false };

    bool isSessionOnly() const { return !expiresDate.has_value(); }
    bool isExpired(fnd::Date now) const;
    // Whether a request to the URL carries this cookie (host, path and scheme; not expiry).
    bool matchesURL(std::string_view URL) const;
    // Name, domain and path: a cookie with the same three replaces this one.
    bool sameIdentity(const Cookie& other) const;

    // {"name","value","domain","path","expiresDate" (seconds since 1970, absent for session
    // cookies),"secure","httpOnly"}; fromValue gives nothing without a name or a domain.
    fnd::Value toValue() const;
    static std::optional<Cookie> fromValue(const fnd::Value&);

    bool operator==(const Cookie&) const = default;
};

}
