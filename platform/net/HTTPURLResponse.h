#pragma once

#include "platform/foundation/Object.h"
#include "platform/net/HTTPHeaderFields.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// The status line and header fields of a reply (of the last reply when redirects were followed).
// Travels inside error user info, so it is a fnd::Object.
class HTTPURLResponse final : public fnd::Object {
public:
    static std::shared_ptr<HTTPURLResponse> create(std::string URL, int statusCode, HTTPHeaderFields headers);

    const std::string& URL() const { return m_url; }
    int statusCode() const { return m_statusCode; }
    const HTTPHeaderFields& allHeaderFields() const { return m_headers; }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;
    // The Content-Type without its parameters, in lower case ("application/json"); empty when absent.
    std::string MIMEType() const;

    // The platform's lower-case phrase for a status ("not found" for 404).
    static std::string localizedStringForStatusCode(int statusCode);

    std::string className() const override { return "NSHTTPURLResponse"; }

private:
    HTTPURLResponse(std::string URL, int statusCode, HTTPHeaderFields headers);

    std::string m_url;
    int m_statusCode { 0 };
    HTTPHeaderFields m_headers;
};

}
