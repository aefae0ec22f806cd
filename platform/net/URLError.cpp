/*
 * Builds errors in URLError::Domain whose user info carries a localized description, a failure
 * reason and, where known, the failing URL, the response, its status code and body, and reads
 * those entries back. make serves request and transport errors, while badStatus serves replies
 * whose status was refused, always with the BadServerResponse code.
 */
#include "platform/net/URLError.h"

#include "platform/net/HTTPURLResponse.h"

namespace net {

// The descriptions the system gives, in its language (Chinese): screens show them as they are.
std::string URLError::descriptionForCode(std::int64_t code)
{
    // Codes with no entry here share one generic description.
    switch (code) {
    case Cancelled: return "已取消";
    case BadURL: return "错误的URL";
    case TimedOut: return "请求超时。";
    case UnsupportedURL: return "不支持的URL";
    case CannotFindHost: return "未能找到使用指定主机名的服务器。";
    case CannotConnectToHost: return "未能连接到服务器。";
    case NetworkConnectionLost: return "网络连接已中断。";
    case HTTPTooManyRedirects: return "重定向次数过多";
    case NotConnectedToInternet: return "似乎已断开与互联网的连接。";
    case BadServerResponse: return "服务器响应错误。";
    case CannotDecodeContentData: return "无法解码服务器的响应。";
    case AppTransportSecurityRequiresSecureConnection: return "因为应用传输安全策略要求使用安全连接，所以无法载入资源。";
    case SecureConnectionFailed: return "发生了SSL错误，无法建立与该服务器的安全连接。";
    case CannotCreateFile: return "无法创建文件。";
    case CannotWriteToFile: return "无法写入文件。";
    case CannotMoveFile: return "无法将文件移到目的位置。";
    default: return "发生未知错误。";
    }
}

namespace {

std::string defaultReason(std::int64_t code)
{
    // These reasons are used when make gets no reason or an empty one; codes not listed, BadURL
    // among them, get the generic sentence.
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
    // A reason of "" counts as absent, so make(TimedOut, "", url) gets the timed-out default.
    info.set(fnd::NSLocalizedFailureReasonErrorKey,
        failureReason && !failureReason->empty() ? std::move(*failureReason) : defaultReason(code));
    // An empty URL leaves FailingURLStringKey out instead of storing an empty string.
    if (!failingURL.empty())
        info.set(FailingURLStringKey, failingURL);
    return fnd::Error(Domain, code, std::move(info));
}

fnd::Error URLError::badStatus(const std::shared_ptr<HTTPURLResponse>& response, const std::string& body)
{
    // A null response gives status 0 and no URL or response entries, but the status and body keys
    // are still set.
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
    // The code is BadServerResponse for every refused status; the HTTP status itself is found only
    // under StatusCodeKey.
    return fnd::Error(Domain, BadServerResponse, std::move(info));
}

std::shared_ptr<HTTPURLResponse> URLError::response(const fnd::Error& error)
{
    // badStatus stores this entry only when it was given a response.
    return error.userInfo()[FailingURLResponseKey].asObject<HTTPURLResponse>();
}

std::optional<int> URLError::statusCode(const fnd::Error& error)
{
    // An entry that is absent or not an integer gives nullopt; the 64-bit value is narrowed to
    // int.
    if (auto code = error.userInfo()[StatusCodeKey].asInteger())
        return static_cast<int>(*code);
    return std::nullopt;
}

fnd::Bytes URLError::responseData(const fnd::Error& error)
{
    // An error without a body entry gives empty bytes, which look the same as an empty body.
    if (auto data = error.userInfo()[FailingURLResponseDataKey].asData())
        return *data;
    return {};
}

}
