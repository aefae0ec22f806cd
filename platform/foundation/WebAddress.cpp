/*
 * Reads the scheme, host, port and whether there is user info from an absolute address. parse
 * trims and filters the input and splits off the scheme. It then takes one of three ways: file
 * addresses, special schemes that skip any run of slashes, and other schemes that need "//" before
 * a host. The authority is cut at the path, query or fragment and after its last "@", then split
 * at the port colon. The host text goes to parseHost, which sends bracketed text to ipv6Host and
 * the rest to nameHost.
 */
#include "platform/foundation/WebAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace fnd {

namespace {

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// An explicit port equal to the scheme's entry here is dropped from the result. A scheme without
// an entry keeps any port, and this table plus "file" decides which schemes are special.
std::optional<int> defaultPort(std::string_view scheme)
{
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return std::nullopt;
}

bool isSpecialScheme(std::string_view scheme)
{
    return scheme == "file" || defaultPort(scheme).has_value();
}

// Percent-escapes decoded; an escape that is not "%" and two hex digits stays as it is.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The test needs two characters after the "%": for "%41" as a whole string, i + 2 < size
        // holds (2 < 3) and it decodes to one byte. A trailing "%4" is copied unchanged. The
        // decoded byte is not checked here; nameHost refuses anything outside its set afterwards.
        if (text[i] == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The last label is a number in the URL Standard's sense (decimal digits, or "0x" and hex digits):
// the host is then read as an IPv4 address.
bool endsInANumber(const std::vector<std::string_view>& labels)
{
    // labels is never empty, because labelsOf returns at least one label. "0x" alone counts as a
    // number, since all_of over no digits is true, so "a.0x" is refused.
    auto last = labels.back();
    if (!last.empty() && std::all_of(last.begin(), last.end(), isDigit))
        return true;
    if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X'))
        return std::all_of(last.begin() + 2, last.end(), isHexDigit);
    return false;
}

bool isUsualIPv4(const std::vector<std::string_view>& labels)
{
    if (labels.size() != 4)
        return false;
    for (auto label : labels) {
        if (label.empty() || label.size() > 3 || !std::all_of(label.begin(), label.end(), isDigit))
            return false;
        if (label.size() > 1 && label[0] == '0')
            return false;
        if (std::stoi(std::string(label)) > 255)
            return false;
    }
    return true;
}

std::vector<std::string_view> labelsOf(std::string_view host)
{
    std::vector<std::string_view> labels;
    std::size_t start = 0;
    for (;;) {
        auto dot = host.find('.', start);
        labels.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            return labels;
        start = dot + 1;
    }
}

// "[...]": the address in the URL Standard's written form (lower-case hex, the longest run of two
// or more zero pieces compressed).
std::optional<std::string> ipv6Host(std::string_view text)
{
    if (text.size() < 2 || text.back() != ']')
        return std::nullopt;
    std::string inside(text.substr(1, text.size() - 2));
    for (char c : inside) {
        if (!isHexDigit(c) && c != ':' && c != '.')
            return std::nullopt;
    }
    std::array<unsigned char, 16> bytes {};
    if (inside.empty() || inet_pton(AF_INET6, inside.c_str(), bytes.data()) != 1)
        return std::nullopt;
    std::array<unsigned, 8> pieces {};
    for (std::size_t i = 0; i < 8; ++i)
        pieces[i] = unsigned(bytes[2 * i]) << 8 | bytes[2 * i + 1];
    // bestLength starts at 1, so a lone zero piece is never compressed. Because the test is
    // strict, the first of two equal runs wins.
    int bestStart = -1, bestLength = 1;
    for (int i = 0; i < 8;) {
        if (pieces[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && pieces[j] == 0)
            ++j;
        if (j - i > bestLength) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j;
    }
    std::string out;
    static const char digits[] = "0123456789abcdef";
    // For 1:0:0:2:0:0:0:3 the best run starts at 4 with length 3. The loop writes "1:0:0:2:", then
    // ":" at i = 4, and jumps to 7, giving "1:0:0:2::3". A run at index 0 writes "::" because no
    // piece colon comes before it; all zeros give "::".
    for (int i = 0; i < 8; ++i) {
        if (i == bestStart) {
            out += i == 0 ? "::" : ":";
            i += bestLength - 1;
            continue;
        }
        std::string piece;
        unsigned value = pieces[i];
        do {
            piece.insert(piece.begin(), digits[value & 0xF]);
            value >>= 4;
        } while (value);
        out += piece;
        if (i < 7)
            out += ':';
    }
    return out;
}

// A host name: decoded, lower-cased, held to letters, digits, "-", "_" and dots, without empty
// labels but for one trailing dot (dropped), and not taken for a number unless it is a usual
// IPv4 address.
std::optional<std::string> nameHost(std::string_view text)
{
    std::string host = percentDecoded(text);
    // Letters are lowered before the test, so "A" is kept as "a". A colon, an undecoded "%" or any
    // byte above 0x7F refuses the host.
    for (char& c : host) {
        c = lowered(c);
        if (!(isAlpha(c) || isDigit(c) || c == '-' || c == '_' || c == '.'))
            return std::nullopt;
    }
    // Only one trailing dot is dropped: "a.." becomes "a.", whose empty last label refuses it, as
    // "" and "." are refused too.
    if (host.ends_with('.'))
        host.pop_back();
    if (host.empty())
        return std::nullopt;
    auto labels = labelsOf(host);
    for (auto label : labels) {
        if (label.empty())
            return std::nullopt;
    }
    // Names such as "example.123" or "1.2.3" are refused; a numeric last label is kept only in the
    // dotted-decimal form isUsualIPv4 accepts.
    if (endsInANumber(labels) && !isUsualIPv4(labels))
        return std::nullopt;
    return host;
}

std::optional<std::string> parseHost(std::string_view text)
{
    if (text.starts_with('['))
        return ipv6Host(text);
    return nameHost(text);
}

}

bool WebAddress::isSpecial() const
{
    return isSpecialScheme(m_scheme);
}

std::optional<WebAddress> WebAddress::parse(std::string_view text)
{
    // This check runs before trimming, so a NUL among the leading or trailing controls is refused
    // rather than trimmed away.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    // Leading and trailing C0 controls and spaces go; tabs and line breaks anywhere are ignored.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20)
        text.remove_prefix(1);
    // The unsigned cast keeps bytes above 0x7F, which are negative as signed char, from being
    // taken for controls.
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20)
        text.remove_suffix(1);
    std::string input;
    input.reserve(text.size());
    for (char c : text) {
        if (c != '\t' && c != '\n' && c != '\r')
            input += c;
    }

    WebAddress address;
    if (input.empty() || !isAlpha(input[0]))
        return std::nullopt;
    std::size_t colon = 0;
    while (colon < input.size() && (isAlpha(input[colon]) || isDigit(input[colon]) || input[colon] == '+' || input[colon] == '-' || input[colon] == '.'))
        ++colon;
    if (colon == input.size() || input[colon] != ':')
        return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i)
        address.m_scheme += lowered(input[i]);
    std::string_view rest = std::string_view(input).substr(colon + 1);

    bool special = isSpecialScheme(address.m_scheme);
    auto isSlash = [special](char c) { return c == '/' || (special && c == '\\'); };
    if (address.m_scheme == "file") {
        // "file:" and two slashes (either kind) start a host; a third starts the path.
        if (rest.size() < 2 || !isSlash(rest[0]) || !isSlash(rest[1]))
            return address;
        rest.remove_prefix(2);
        auto end = rest.find_first_of("/\\?#");
        auto hostText = rest.substr(0, end);
        if (hostText.empty())
            return address;
        auto host = parseHost(hostText);
        if (!host)
            return std::nullopt;
        address.m_host = *host == "localhost" ? std::string() : *host;
        return address;
    }
    // "http:\\\\a.example" and "http:a.example" both reach the host "a.example".
    if (special) {
        // Any number of slashes and backslashes after the colon.
        while (!rest.empty() && isSlash(rest.front()))
            rest.remove_prefix(1);
    } else if (rest.starts_with("//")) {
        rest.remove_prefix(2);
    } else {
        return address; // "about:blank", "mailto:...": no host
    }

    // The authority ends at the path, the query or the fragment; the host follows its last "@".
    auto authority = rest.substr(0, rest.find_first_of(special ? "/\\?#" : "/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        address.m_hasUserInfo = true;
        authority.remove_prefix(at + 1);
        if (authority.empty())
            return std::nullopt;
    }
    std::string_view hostText = authority;
    std::optional<std::string_view> portText;
    std::size_t searchFrom = 0;
    // Colons inside brackets belong to the IPv6 address, so the port colon is searched for from
    // "]" on.
    if (authority.starts_with('[')) {
        auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        searchFrom = close;
    }
    if (auto portColon = authority.find(':', searchFrom); portColon != std::string_view::npos) {
        hostText = authority.substr(0, portColon);
        portText = authority.substr(portColon + 1);
    }
    if (hostText.empty()) {
        if (special || portText || address.m_hasUserInfo)
            return std::nullopt;
        return address; // "cratemill:///path": an empty host
    }
    auto host = parseHost(hostText);
    if (!host)
        return std::nullopt;
    address.m_host = std::move(*host);
    if (portText && !portText->empty()) {
        long port = 0;
        for (char c : *portText) {
            if (!isDigit(c))
                return std::nullopt;
            port = port * 10 + (c - '0');
            if (port > 65535)
                return std::nullopt;
        }
        if (port != defaultPort(address.m_scheme))
            address.m_port = int(port);
    }
    return address;
}

}
