/*
 * Decides which page addresses may open. Patterns are normalized once, at construction. Each check
 * splits the address through fnd::WebAddress, tests the scheme, then matches the lower-cased host
 * against the patterns in order.
 */
#include "platform/web/HostFilter.h"

#include "platform/foundation/WebAddress.h"

#include <algorithm>
#include <cctype>

namespace web {

namespace {

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return result;
}

struct Parts {
    std::string scheme;
    std::string host;
};

// One reading of web addresses for every check (see fnd::WebAddress): an address whose host
// cannot be read without doubt has neither scheme nor host here.
Parts split(std::string_view url)
{
    auto address = fnd::WebAddress::parse(url);
    if (!address)
        return {};
    return { address->scheme(), address->host() };
}

bool isLoopbackHost(const std::string& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

}

HostFilter::HostFilter(std::vector<std::string> patterns)
{
    // Each entry is lower-cased and loses one trailing dot, so "Shop.Example." becomes
    // "shop.example"; an entry left empty, such as ".", is dropped.
    for (auto& pattern : patterns) {
        auto entry = lowered(pattern);
        if (!entry.empty() && entry.back() == '.')
            entry.pop_back();
        if (!entry.empty())
            m_patterns.push_back(std::move(entry));
    }
}

HostFilter HostFilter::parse(std::string_view list)
{
    std::vector<std::string> patterns;
    std::string current;
    for (char c : list) {
        // Runs of separators yield no empty entries: "a.example,, b.example" gives two patterns.
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!current.empty())
                patterns.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        patterns.push_back(std::move(current));
    return HostFilter(std::move(patterns));
}

bool HostFilter::allowsHost(std::string_view hostName) const
{
    auto host = lowered(hostName);
    if (host.empty())
        return false;
    for (auto& pattern : m_patterns) {
        if (pattern.starts_with("*.")) {
            std::string_view suffix = std::string_view(pattern).substr(1); // ".shop.example"
            // For "*.shop.example" the suffix is ".shop.example", so "a.shop.example" and
            // "x.a.shop.example" match. "shop.example" lacks the leading dot, and the length test
            // rejects ".shop.example" itself.
            if (host.size() > suffix.size() && host.ends_with(suffix))
                return true;
        } else if (host == pattern) {
            return true;
        }
    }
    // An empty pattern list reaches here for every host.
    return false;
}

bool HostFilter::allowsURL(std::string_view url) const
{
    return isSecureOrLoopback(url) && allowsHost(hostOf(url));
}

bool HostFilter::isSecureOrLoopback(std::string_view url)
{
    auto parts = split(url);
    if (parts.host.empty())
        return false;
    return parts.scheme == "https" || (parts.scheme == "http" && isLoopbackHost(parts.host));
}

std::string HostFilter::schemeOf(std::string_view url)
{
    return split(url).scheme;
}

std::string HostFilter::hostOf(std::string_view url)
{
    return split(url).host;
}

}
