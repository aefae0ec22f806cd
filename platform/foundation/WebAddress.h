#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// The scheme, host and port of an absolute address, read by the URL Standard's rules, the way
// the web engine reads it: leading and trailing control characters and spaces are dropped, tabs
// and line breaks anywhere are ignored; for the special schemes (http, https, ws, wss, ftp, file)
// a backslash separates like a slash, any number of slashes may follow the colon, the host is
// what follows the last "@" before the path, percent-escapes in it are decoded and upper case is
// lowered.
//
// Whatever another reader could take for a different host is refused (parse gives nothing):
// - a host with a forbidden character (after decoding), which here means anything but letters,
//   digits, "-", "_" and dots in a host name;
// - a host with characters beyond ASCII: international names are taken only in their ASCII
//   ("xn--") form, as the engine's own mapping of other characters is not reproduced here;
// - an empty label ("a..example", ".example"), except one trailing dot, which names the same
//   host and is dropped;
// - a host whose last label is a number, unless it is a dotted-decimal IPv4 address in its usual
//   form ("127.0.0.1", not "127.1", "0x7f.0.0.1" or "017.0.0.1");
// - an IPv6 address that does not parse (its host is the compressed lower-case form, without
//   brackets);
// - a port that is not a number up to 65535;
// - a NUL anywhere, since C interfaces would read the address only up to it.
// Addresses of other schemes give their host when they have one ("cratemill://onBillPayResult"),
// held to the same host-name rules, and an empty host when they have none ("about:blank").
class WebAddress {
public:
    static std::optional<WebAddress> parse(std::string_view text);

    // Lower-case: "https".
    const std::string& scheme() const { return m_scheme; }
    // Lower-case, without a trailing dot; "" when the address has none.
    const std::string& host() const { return m_host; }
    // The port when one is given and it is not the scheme's default.
    std::optional<int> port() const { return m_port; }
    bool hasUserInfo() const { return m_hasUserInfo; }
    // http, https, ws, wss, ftp and file.
    bool isSpecial() const;

private:
    std::string m_scheme;
    std::string m_host;
    std::optional<int> m_port;
    bool m_hasUserInfo { false };
};

}
