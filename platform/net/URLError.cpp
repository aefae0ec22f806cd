#include "platform/net/URLError.h"

#include "platform/net/HTTPURLResponse.h"

namespace net {

std::string URLError::descriptionForCode(std::int64_t code)
{
    switch (code) {
    case Cancelled: return "cancelled";
    case BadURL: return "bad URL";
    case TimedOut: return "The request timed out.";
    case UnsupportedURL: return "unsupported URL";
    case CannotFindHost: return "A server with the specified hostname could not be found.";
    case CannotConnectToHost: return "Could not connect to the server.";
    case NetworkConnectionLost: return "The network connection was lost.";
    case HTTPTooManyRedirects: return "too many HTTP redirects";
    case NotConnectedToInternet: return "The Internet connection appears to be offline.";
    case BadServerResponse: return "The server returned a bad response.";
    case CannotDecodeContentData: return "The server's reply could not be decoded.";
    case AppTransportSecurityRequiresSecureConnection:
        return "The resource could not be loaded because the App Transport Security policy requires the use of a secure connection.";
    case SecureConnectionFailed:
        return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case CannotCreateFile: return "The file could not be created.";
    case CannotWriteToFile: return "The file could not be written.";
    case CannotMoveFile: return "The file could not be moved to its destination.";
    default: return "An unknown error occurred.";
    }
}

namespace {

std::string defaultReason(std::int64_t code)
{
    switch (code) {
    case URLError::Cancelled: return "The task was cancelled.";
    case URLError::TimedOut: return "No reply came within the request's time limit.";
    case URLError::CannotFindHost: return "The host name could not be resolved.";
    case URLError::CannotConnectToHost: return "The server refused or did not accept the connection.";
    case URLError::NetworkConnectionLost: return "The connection closed before the reply was complete.";
    case URLError::HTTPTooManyRedirects: return "The server redirected the request more than 10 times.";
    case URLError::NotConnectedToInternet: return "No network interface is up.";
    case URLError::SecureConnectionFailed: return "The server's certificate could not be verified.";
    default: return "The request could not be completed.";
    }
}

}

fnd::Error URLError::make(std::int64_t code, std::optional<std::string> failureReason, const std::string& failingURL)
{
    fnd::Value info;
    info.set(fnd::NSLocalizedDescriptionKey, descriptionForCode(code));
    info.set(fnd::NSLocalizedFailureReasonErrorKey,
        failureReason && !failureReason->empty() ? std::move(*failureReason) : defaultReason(code));
    if (!failingURL.empty())
        info.set(FailingURLStringKey, failingURL);
    return fnd::Error(Domain, code, std::move(info));
}

fnd::Error URLError::badStatus(const std::shared_ptr<HTTPURLResponse>& response, const std::string& body)
{
    int status = response ? response->statusCode() : 0;
    fnd::Value info;
    info.set(fnd::NSLocalizedDescriptionKey,
        "Request failed: " + HTTPURLResponse::localizedStringForStatusCode(status) + " (" + std::to_string(status) + ")");
    info.set(fnd::NSLocalizedFailureReasonErrorKey, "The server replied with HTTP status " + std::to_string(status) + ".");
    if (response) {
        info.set(FailingURLStringKey, response->URL());
        info.set(FailingURLResponseKey, fnd::Value(response));
    }
    info.set(StatusCodeKey, status);
    info.set(FailingURLResponseDataKey, fnd::Bytes(body.begin(), body.end()));
    return fnd::Error(Domain, BadServerResponse, std::move(info));
}

std::shared_ptr<HTTPURLResponse> URLError::response(const fnd::Error& error)
{
    return error.userInfo()[FailingURLResponseKey].asObject<HTTPURLResponse>();
}

std::optional<int> URLError::statusCode(const fnd::Error& error)
{
    if (auto code = error.userInfo()[StatusCodeKey].asInteger())
        return static_cast<int>(*code);
    return std::nullopt;
}

fnd::Bytes URLError::responseData(const fnd::Error& error)
{
    if (auto data = error.userInfo()[FailingURLResponseDataKey].asData())
        return *data;
    return {};
}

}
