/*
 * Matches stored cookies against request URLs and converts them to and from fnd::Value for
 * persistence. matchesURL parses the URL once and then applies three checks: the host must match
 * the cookie's domain, a secure cookie needs an https scheme, and the path must match. Domain
 * comparisons lower-case the cookie's domain first, so sameIdentity treats domains that differ
 * only in case as the same cookie.
 */
#include "platform/net/Cookie.h"

#include "platform/net/detail/URLParts.h"

#include <algorithm>
#include <cctype>

namespace net {

namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool domainMatches(std::string_view cookieDomain, const std::string& host)
{
    // Example: ".b.test" matches the host "b.test" and the host "a.b.test", but not "xb.test",
    // because the leading dot must sit on a label boundary. "b.test" without the dot matches only
    // "b.test".
    std::string domain = lower(cookieDomain);
    if (domain.empty())
        return false;
    if (domain.front() != '.')
        return domain == host;
    std::string_view bare = std::string_view(domain).substr(1);
    if (host == bare)
        return true;
    return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0;
}

bool pathMatches(std::string_view cookiePath, std::string_view requestPath)
{
    // An empty cookie path matches every request path.
    if (cookiePath.empty() || cookiePath == requestPath)
        return true;
    if (requestPath.substr(0, cookiePath.size()) != cookiePath)
        return false;
    // "/docs" matches "/docs/a" but not "/docsx", because the character after the prefix must be
    // '/'. "/docs/" needs no such check, since its own last character is the separator.
    return cookiePath.back() == '/' || (requestPath.size() > cookiePath.size() && requestPath[cookiePath.size()] == '/');
}

}

bool Cookie::isExpired(fnd::Date now) const
{
    // A session cookie never expires here, and an expiry that equals now already counts as
    // expired.
    return expiresDate && *expiresDate <= now;
}

bool Cookie::matchesURL(std::string_view URL) const
{
    auto parts = detail::parseURL(URL);
    // A URL that does not parse never carries any cookie.
    if (!parts || !domainMatches(domain, parts->host))
        return false;
    if (isSecure && parts->scheme != "https")
        return false;
    return pathMatches(path, parts->path);
}

bool Cookie::sameIdentity(const Cookie& other) const
{
    // Only the domain ignores case; the name and the path must match exactly.
    return name == other.name && lower(domain) == lower(other.domain) && path == other.path;
}

fnd::Value Cookie::toValue() const
{
    fnd::Value v;
    v.set("name", name);
    v.set("value", value);
    v.set("domain", domain);
    v.set("path", path);
    // A session cookie has no "expiresDate" key, so fromValue reads it back as a session cookie
    // again.
    if (expiresDate)
        v.set("expiresDate", expiresDate->timeIntervalSince1970());
    v.set("secure", isSecure);
    v.set("httpOnly", isHTTPOnly);
    return v;
}

std::optional<Cookie> Cookie::fromValue(const fnd::Value& v)
{
    auto name = v["name"].asString();
    auto domain = v["domain"].asString();
    if (!name || name->empty() || !domain || domain->empty())
        return std::nullopt;
    Cookie c;
    c.name = *name;
    // Absent fields take the struct's defaults: an empty value, path "/", and both flags false.
    c.value = v["value"].asString().value_or("");
    c.domain = *domain;
    c.path = v["path"].asString().value_or("/");
    if (auto expires = v["expiresDate"].asNumber())
        c.expiresDate = fnd::Date(*expires);
    c.isSecure = v["secure"].asBool().value_or(false);
    c.isHTTPOnly = v["httpOnly"].asBool().value_or(false);
    return c;
}

}
