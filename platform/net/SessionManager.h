#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/foundation/Value.h"
#include "platform/net/DataTask.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/MultipartFormData.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace net {

struct SessionConfiguration {
    // Sent with every request unless the request sets the same field.
    HTTPHeaderFields HTTPAdditionalHeaders;
    // Sends the shared cookie storage's cookies and stores the cookies that replies set.
    bool HTTPShouldSetCookies { false };
    // Redirects to another host are followed (images and files on other servers); without it a
    // request stays with its own host. A redirect from https to http is never followed, and
    // requests other than GET and HEAD follow no redirect at all.
    bool followsRedirectsToOtherHosts { false };
    // Every URL and every redirect must be https; a request for another URL fails at once with
    // -1022 without being sent.
    bool requiresHTTPS { false };
};

// Makes requests relative to a base URL and hands their outcomes to callbacks on the main loop.
// Nothing is cached. Main thread only.
class SessionManager : public std::enable_shared_from_this<SessionManager> {
public:
    // GET, HEAD and DELETE parameters always travel in the query string. For other methods:
    // HTTP sends them form-encoded ("application/x-www-form-urlencoded"), JSON as a JSON body
    // ("application/json"); absent parameters send no body.
    enum class RequestSerializer { HTTP, JSON };
    // Both accept only statuses 200 to 299 (else NSURLErrorDomain -1011 carrying the reply).
    // JSON also wants a JSON content type (application/json, text/json, text/javascript; else
    // -1016) and parses the body into a Value (an empty body gives an absent Value); HTTP hands
    // over the body as a data Value.
    enum class ResponseSerializer { JSON, HTTP };

    using Success = DataTask::Success;
    using Failure = DataTask::Failure;
    // The error is absent when the file is at the task's destination path.
    using DownloadCompletion = std::function<void(const std::shared_ptr<DataTask>&, const std::optional<fnd::Error>&)>;

    // A base URL without a trailing "/" gets one, so that "api/x" and "/api/x" both resolve below
    // it ("/api/x" from the host's root). An empty base URL takes every path as an absolute URL.
    static std::shared_ptr<SessionManager> create(std::string baseURL = {}, SessionConfiguration = {});

    const std::string& baseURL() const { return m_baseURL; }
    const SessionConfiguration& configuration() const { return m_configuration; }

    RequestSerializer requestSerializer() const { return m_requestSerializer; }
    void setRequestSerializer(RequestSerializer);
    ResponseSerializer responseSerializer() const { return m_responseSerializer; }
    void setResponseSerializer(ResponseSerializer);

    // Header fields of every request: "Accept-Language" and "User-Agent" (DefaultHeaders) unless
    // replaced here. An absent value removes the field.
    void setValueForHTTPHeaderField(std::optional<std::string> value, const std::string& field);
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;
    const HTTPHeaderFields& HTTPRequestHeaders() const { return m_headers; }

    // Seconds a request may wait for the next bytes of its reply, on the current clock (60 by
    // default); then it fails with -1001.
    dispatch::TimeInterval timeoutInterval() const { return m_timeoutInterval; }
    void setTimeoutInterval(dispatch::TimeInterval);

    // Requests. Parameters are a dictionary Value (or absent); the request's own header fields
    // win over the session's. The returned task is already running; when the request cannot be
    // made (an unreadable URL) it fails on the next turn of the main loop.
    std::shared_ptr<DataTask> GET(std::string_view path, const fnd::Value& parameters, Success, Failure, const HTTPHeaderFields& headers = {});
    std::shared_ptr<DataTask> POST(std::string_view path, const fnd::Value& parameters, Success, Failure, const HTTPHeaderFields& headers = {});
    std::shared_ptr<DataTask> PUT(std::string_view path, const fnd::Value& parameters, Success, Failure, const HTTPHeaderFields& headers = {});
    std::shared_ptr<DataTask> DELETE(std::string_view path, const fnd::Value& parameters, Success, Failure, const HTTPHeaderFields& headers = {});
    // Any method name, serialised as above.
    std::shared_ptr<DataTask> dataTask(std::string_view method, std::string_view path, const fnd::Value& parameters, Success, Failure,
        const HTTPHeaderFields& headers = {});
    // A request made by requestWithMethod (and then adjusted), handled like the ones above.
    std::shared_ptr<DataTask> dataTaskWithRequest(URLRequest, Success, Failure);
    // A multipart/form-data POST: one text field per parameter, then the parts that constructingBody appends.
    std::shared_ptr<DataTask> multipartPOST(std::string_view path, const fnd::Value& parameters,
        const std::function<void(MultipartFormData&)>& constructingBody, Success, Failure, const HTTPHeaderFields& headers = {});

    // A GET whose body is written to a temporary file next to destinationPath and moved there once
    // the reply (status 200 to 299) has arrived whole; on any failure, cancellation included, no
    // file is left behind. The URL may be absolute or relative to the base URL.
    std::shared_ptr<DataTask> downloadTask(std::string_view URL, std::string destinationPath, DownloadCompletion);

    // Tasks of this session that have not completed, cancelling ones included, oldest first.
    std::vector<std::shared_ptr<DataTask>> tasks() const;
    void cancelAllTasks();

    // The absolute URL a path resolves to; absent when it cannot be read.
    std::optional<std::string> URLForPath(std::string_view path) const;
    // The request a method, path and parameters become (without sending it).
    std::variant<URLRequest, fnd::Error> requestWithMethod(std::string_view method, std::string_view path,
        const fnd::Value& parameters, const HTTPHeaderFields& headers = {}) const;

private:
    SessionManager(std::string baseURL, SessionConfiguration);
    std::shared_ptr<DataTask> startTask(std::variant<URLRequest, fnd::Error>, Success, Failure);
    HTTPHeaderFields mergedHeaders(const HTTPHeaderFields& request) const;
    void track(const std::shared_ptr<DataTask>&);

    std::string m_baseURL;
    SessionConfiguration m_configuration;
    RequestSerializer m_requestSerializer { RequestSerializer::HTTP };
    ResponseSerializer m_responseSerializer { ResponseSerializer::JSON };
    HTTPHeaderFields m_headers;
    dispatch::TimeInterval m_timeoutInterval { 60 };
    mutable std::vector<std::weak_ptr<DataTask>> m_tasks;
    // Paths resolved against the base URL: a session asks for the same few paths again and again.
    mutable std::mutex m_resolvedLock;
    mutable std::unordered_map<std::string, std::optional<std::string>> m_resolved;
};

}
