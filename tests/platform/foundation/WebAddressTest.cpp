#include "platform/foundation/WebAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using fnd::WebAddress;

struct Case {
    std::string text;
    // Absent when the address is refused.
    std::optional<std::string> host;
    std::string scheme = "https";
    std::optional<int> port = std::nullopt;
};

TEST(WebAddressTest, HostsReadAsTheEngineReadsThemOrNotAtAll)
{
    const Case cases[] = {
        // Separators and ignored characters.
        { "https://shop.example/goods", "shop.example" },
        { "HTTPS://Shop.EXAMPLE/Goods", "shop.example" },
        { " \x01https://shop.example/ \n", "shop.example" },
        { "ht\ttps://sh\nop.exa\rmple/", "shop.example" },
        { "https:shop.example/x", "shop.example" },
        { "https:///shop.example/", "shop.example" },
        { "https:\\\\shop.example\\x", "shop.example" },
        { "https://evil.example\\@shop.example/", "evil.example" },
        { "https://evil.example?@shop.example/", "evil.example" },
        { "https://evil.example#@shop.example/", "evil.example" },
        // User info: the host follows the last "@".
        { "https://user:pass@shop.example:8443/", "shop.example", "https", 8443 },
        { "https://shop.example@evil.example/", "evil.example" },
        { "https://a@b@evil.example/", "evil.example" },
        { "https://shop.example%2F@evil.example/", "evil.example" },
        { "https://user@/x", std::nullopt },
        // Trailing dots and empty labels.
        { "https://shop.example./", "shop.example" },
        { "https://shop.example../", std::nullopt },
        { "https://.shop.example/", std::nullopt },
        { "https://shop..example/", std::nullopt },
        { "https://./", std::nullopt },
        // Percent-escapes in the host are decoded, then checked.
        { "https://%73HOP.example/", "shop.example" },
        { "https://shop%2Eexample/", "shop.example" },
        { "https://shop.example%40evil.example/", std::nullopt },
        { "https://shop.example%2Fevil/", std::nullopt },
        { "https://shop.example%00/", std::nullopt },
        { "https://shop%zz.example/", std::nullopt },
        // International names only in their ASCII form.
        { "https://xn--strae-oqa.example/", "xn--strae-oqa.example" },
        { "https://stra\xC3\x9F" "e.example/", std::nullopt },
        { "https://stra%C3%9Fe.example/", std::nullopt },
        { "https://\xEF\xBD\x93hop.example/", std::nullopt },   // full-width "s"
        { "https://shop\xE3\x80\x82" "example/", std::nullopt }, // ideographic full stop
        // Forbidden and unusual characters.
        { "https://\t[x!\x12" "e.(,a.pay.example", std::nullopt },
        { "https://shop example/", std::nullopt },
        { "https://shop<example/", std::nullopt },
        { "https://shop(.example/", std::nullopt },
        { std::string("https://shop.example\0.evil.example/", 36), std::nullopt },
        { "https://", std::nullopt },
        // Numbers: only the usual IPv4 form.
        { "http://127.0.0.1:8080/", "127.0.0.1", "http", 8080 },
        { "http://127.0.0.1./", "127.0.0.1", "http" },
        { "http://127.1/", std::nullopt },
        { "http://0x7f.0.0.1/", std::nullopt },
        { "http://017.0.0.1/", std::nullopt },
        { "http://2130706433/", std::nullopt },
        { "http://1.2.3.256/", std::nullopt },
        { "https://shop.123/", std::nullopt },
        { "https://shop.0x/", std::nullopt },
        { "https://123.shop.example/", "123.shop.example" },
        // IPv6.
        { "http://[::1]:9/", "::1", "http", 9 },
        { "http://[0:0:0:0:0:0:0:1]/", "::1", "http" },
        { "http://[2001:DB8:0:0:1:0:0:1]/", "2001:db8::1:0:0:1", "http" },
        { "http://[::FFFF:1.2.3.4]/", "::ffff:102:304", "http" },
        { "http://[::1%25eth0]/", std::nullopt, "http" },
        { "http://[::1/", std::nullopt, "http" },
        { "http://[x]/", std::nullopt, "http" },
        { "http://[::1]x/", std::nullopt, "http" },
        // Ports.
        { "https://shop.example:443/", "shop.example" },
        { "http://shop.example:80/", "shop.example", "http" },
        { "https://shop.example:/", "shop.example" },
        { "https://shop.example:0080/", "shop.example", "https", 80 },
        { "https://shop.example:65536/", std::nullopt },
        { "https://shop.example:8o/", std::nullopt },
        { "https://:443/", std::nullopt },
        // Other schemes.
        { "cratemill://onBillPayResult?success=true", "onbillpayresult", "cratemill" },
        { "cratemill://onBillPayResult\\@evil.example/", "evil.example", "cratemill" },
        { "about:blank", "", "about" },
        { "javascript:alert(1)", "", "javascript" },
        { "mailto:shop@shop.example", "", "mailto" },
        { "file:///etc/passwd", "", "file" },
        { "file://localhost/etc/passwd", "", "file" },
        // Not absolute.
        { "/goods/1", std::nullopt },
        { "shop.example/goods", std::nullopt },
        { "1https://shop.example/", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto address = WebAddress::parse(c.text);
        ASSERT_EQ(address.has_value(), c.host.has_value()) << (address ? address->host() : std::string());
        if (!address)
            continue;
        EXPECT_EQ(address->scheme(), c.scheme);
        EXPECT_EQ(address->host(), *c.host);
        EXPECT_EQ(address->port(), c.port);
    }
    EXPECT_TRUE(WebAddress::parse("https://user@shop.example/")->hasUserInfo());
    EXPECT_FALSE(WebAddress::parse("https://shop.example/@x")->hasUserInfo());
}

}
