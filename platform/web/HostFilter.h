#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace web {

// The hosts whose pages may open: each entry is a host name ("shop.example") or a host name
// with a leading wildcard ("*.shop.example", which matches its subdomains at any depth but not
// "shop.example" itself). Names compare without regard to case. Only https addresses pass, and
// http to the loopback host (127.0.0.1, localhost, [::1]). An empty filter lets nothing through.
class HostFilter {
public:
    HostFilter() = default;
    explicit HostFilter(std::vector<std::string> patterns);
    // Entries separated by commas and/or white space ("a.example, *.b.example").
    static HostFilter parse(std::string_view list);

    const std::vector<std::string>& patterns() const { return m_patterns; }
    bool isEmpty() const { return m_patterns.empty(); }

    bool allowsHost(std::string_view host) const;
    bool allowsURL(std::string_view url) const;

    // The scheme test alone: https, or http to the loopback host.
    static bool isSecureOrLoopback(std::string_view url);
    // The lower-case scheme and host of an absolute URL, as fnd::WebAddress reads them ("" when
    // it has none, and both "" when its host cannot be read without doubt); the host without user
    // info, port, trailing dot or the brackets of an IPv6 address.
    static std::string schemeOf(std::string_view url);
    static std::string hostOf(std::string_view url);

private:
    std::vector<std::string> m_patterns;
};

}
