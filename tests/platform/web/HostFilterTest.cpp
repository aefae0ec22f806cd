/*
 * Checks how web::HostFilter reads a list of host patterns, which addresses it lets through, and
 * how it takes the scheme and host from an address, including addresses built to mislead a simple
 * reader.
 */
#include "platform/web/HostFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using web::HostFilter;

TEST(HostFilterTest, AddressesPassOnlyOverHTTPSToListedHostsOrLoopbackHTTP)
{
    // Patterns are split at commas and line breaks, the surrounding spaces are dropped, and their
    // order is kept.
    auto filter = HostFilter::parse("api.cratemill.example, *.pay.example\n127.0.0.1");
    EXPECT_EQ(filter.patterns(), (std::vector<std::string> { "api.cratemill.example", "*.pay.example", "127.0.0.1" }));

    struct Case {
        std::string url;
        bool allowed;
    };
    // The cases expect these rules. Scheme and host match in any letter case. A trailing dot and a
    // port are ignored, and percent-encoded dots are decoded before matching. A backslash ends the
    // host, and text before "@" or in the query never counts as the host. A "*." pattern covers
    // subdomains at any depth, but not the bare domain or a name that only ends the same way.
    // Plain http passes only for a listed loopback host.
    const std::vector<Case> cases {
        { "https://api.cratemill.example/news/1", true },
        { "HTTPS://API.Cratemill.example./x", true },
        { "https://api.cratemill.example:8443/x", true },
        { "http://api.cratemill.example/x", false },
        { "https://evil.example/?https://api.cratemill.example/", false },
        { "https://api.cratemill.example.evil.example/", false },
        { "https://api.cratemill.example@evil.example/", false },
        { "https://evil.example\\@api.cratemill.example/", false },
        { "https://api.cratemill.example\\@evil.example/", true },
        { "https://\t[x!\x12" "e.(,a.pay.example", false },
        { "https:\\\\shop.pay.example", true },
        { "https://shop.pay.example%2Eevil.example/", false },
        { "https://shop%2Epay.example/", true },
        { "https://shop.pay.example/checkout", true },
        { "https://a.b.pay.example/", true },
        { "https://pay.example/", false },
        { "https://xpay.example/", false },
        { "http://127.0.0.1:8080/page", true },
        { "https://127.0.0.1/page", true },
        { "http://localhost/page", false }, // loopback, but not listed
        { "file:///etc/passwd", false },
        { "data:text/html,<b>hi</b>", false },
        { "javascript:alert(1)", false },
        { "ftp://api.cratemill.example/", false },
        { "api.cratemill.example/path", false },
        { "", false },
    };
    for (auto& c : cases)
        EXPECT_EQ(filter.allowsURL(c.url), c.allowed) << c.url;

    // A filter made with no patterns lets nothing through.
    EXPECT_FALSE(HostFilter().allowsURL("https://api.cratemill.example/"));
    // isSecureOrLoopback needs no list: it accepts http for localhost and ::1, but not for a
    // private network address.
    EXPECT_TRUE(HostFilter::isSecureOrLoopback("http://localhost:9/"));
    EXPECT_TRUE(HostFilter::isSecureOrLoopback("http://[::1]:9/"));
    EXPECT_FALSE(HostFilter::isSecureOrLoopback("http://10.0.0.1/"));
    // An address whose host cannot be read without doubt has neither scheme nor host.
    EXPECT_EQ(HostFilter::schemeOf("https://evil.example\\@shop.example/"), "https");
    // The host ends at the backslash, so the matching case in the list passes only when the listed
    // host comes before the backslash.
    EXPECT_EQ(HostFilter::hostOf("https://evil.example\\@shop.example/"), "evil.example");
    EXPECT_EQ(HostFilter::schemeOf("https://\t[x!\x12" "e.(,a.pay.example"), "");
    EXPECT_EQ(HostFilter::hostOf("https://\t[x!\x12" "e.(,a.pay.example"), "");
}
