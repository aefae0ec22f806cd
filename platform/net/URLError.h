#pragma once

#include "platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace net {

class HTTPURLResponse;

// The URL-loading errors that tasks fail with: domain "NSURLErrorDomain", the platform's codes,
// a description and a failure reason in the user info.
class URLError {
public:
    static constexpr const char* Domain = "NSURLErrorDomain";

    enum Code : std::int64_t {
        Unknown = -1,
        Cancelled = -999,
        BadURL = -1000,
        TimedOut = -1001,
        UnsupportedURL = -1002,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        HTTPTooManyRedirects = -1007,
        NotConnectedToInternet = -1009,
        BadServerResponse = -1011,
        CannotDecodeContentData = -1016,
        AppTransportSecurityRequiresSecureConnection = -1022,
        SecureConnectionFailed = -1200,
        CannotCreateFile = -3000,
        CannotWriteToFile = -3003,
        CannotMoveFile = -3005,
    };

    // User-info keys besides the description and the failure reason.
    static constexpr const char* FailingURLStringKey = "NSErrorFailingURLStringKey";
    // The HTTPURLResponse (as an object Value) of a refused or unreadable reply.
    static constexpr const char* FailingURLResponseKey = "NetFailingURLResponse";
    // The body of that reply (a data Value).
    static constexpr const char* FailingURLResponseDataKey = "NetFailingURLResponseData";
    // The HTTP status of that reply (an integer Value).
    static constexpr const char* StatusCodeKey = "NetStatusCode";

    // An error of this domain with the platform's description for the code and the given reason
    // (a general one for the code when none is given).
    static fnd::Error make(std::int64_t code, std::optional<std::string> failureReason = {},
        const std::string& failingURL = {});
    // "Request failed: not found (404)", code -1011, with the response, status and body attached.
    static fnd::Error badStatus(const std::shared_ptr<HTTPURLResponse>&, const std::string& body);

    static std::string descriptionForCode(std::int64_t code);

    // Readers of an error's user info; absent / null / empty for errors without a reply.
    static std::shared_ptr<HTTPURLResponse> response(const fnd::Error&);
    static std::optional<int> statusCode(const fnd::Error&);
    static fnd::Bytes responseData(const fnd::Error&);
};

}
