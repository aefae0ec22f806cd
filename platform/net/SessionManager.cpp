/*
 * Builds URLRequests from a base URL, a method and parameters, starts them as DataTasks, and picks
 * the serializer that turns each finished reply into a Value or an Error. Most requests go through
 * requestWithMethod, which resolves the URL through a small cache, merges header fields and
 * encodes parameters. They then go through startTask, which turns a request that could not be made
 * into a task that fails later. Tasks are held weakly and pruned as new ones start, and downloads
 * reserve a temporary file beside their destination before starting.
 */
#include "platform/net/SessionManager.h"

#include "platform/foundation/Check.h"
#include "platform/foundation/URLEncoding.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/DefaultHeaders.h"
#include "platform/net/TLSSettings.h"
#include "platform/net/URLError.h"
#include "platform/net/detail/TransferEngine.h"
#include "platform/net/detail/URLParts.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace net {

namespace {

bool parametersInQuery(std::string_view method)
{
    return method == "GET" || method == "HEAD" || method == "DELETE";
}

bool isJSONType(const std::string& mime)
{
    return mime == "application/json" || mime == "text/json" || mime == "text/javascript";
}

bool isBlank(const std::string& body)
{
    // Only spaces, tabs, carriage returns and newlines count as blank, so a body made only of
    // whitespace gives an absent Value.
    return body.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Status 200 to 299, else -1011 with the reply attached.
std::optional<fnd::Error> refusedStatus(const HTTPURLResponse& response, const std::string& body)
{
    int status = response.statusCode();
    if (status >= 200 && status <= 299)
        return std::nullopt;
    // The error carries a fresh response built from the URL, status and header fields, not the
    // caller's object.
    auto copy = HTTPURLResponse::create(response.URL(), status, response.allHeaderFields());
    return URLError::badStatus(copy, body);
}

std::variant<fnd::Value, fnd::Error> serializeJSON(const HTTPURLResponse& response, const std::string& body)
{
    // The status is checked first, so a 404 with an HTML body gives -1011 rather than a
    // content-type error.
    if (auto refused = refusedStatus(response, body))
        return *refused;
    std::string mime = response.MIMEType();
    // An empty MIME type passes only with an empty body; a reply with no content type and no body
    // passes, while text/html with any body fails with -1016.
    if (!isJSONType(mime) && !(mime.empty() && body.empty())) {
        auto error = URLError::make(URLError::CannotDecodeContentData, "Request failed: unacceptable content-type: " + mime, response.URL());
        // The error from make then gets the content-type text as its description, plus the
        // response, status code and body, as refusedStatus attaches them.
        fnd::Value info = error.userInfo();
        info.set(fnd::NSLocalizedDescriptionKey, "Request failed: unacceptable content-type: " + mime);
        info.set(URLError::FailingURLResponseKey, fnd::Value(HTTPURLResponse::create(response.URL(), response.statusCode(), response.allHeaderFields())));
        info.set(URLError::StatusCodeKey, response.statusCode());
        info.set(URLError::FailingURLResponseDataKey, fnd::Bytes(body.begin(), body.end()));
        return fnd::Error(URLError::Domain, URLError::CannotDecodeContentData, std::move(info));
    }
    if (isBlank(body))
        return fnd::Value();
    // A body that does not parse gives NSCocoaErrorDomain 3840, not a URL error.
    if (auto value = fnd::Value::parseJson(body))
        return *value;
    return fnd::Error::make("NSCocoaErrorDomain", 3840, "The data couldn\u2019t be read because it isn\u2019t in the correct format.",
        "The reply is not valid JSON.");
}

std::variant<fnd::Value, fnd::Error> serializeData(const HTTPURLResponse& response, const std::string& body)
{
    if (auto refused = refusedStatus(response, body))
        return *refused;
    return fnd::Value(fnd::Bytes(body.begin(), body.end()));
}

}

std::shared_ptr<SessionManager> SessionManager::create(std::string baseURL, SessionConfiguration configuration)
{
    return std::shared_ptr<SessionManager>(new SessionManager(std::move(baseURL), std::move(configuration)));
}

SessionManager::SessionManager(std::string baseURL, SessionConfiguration configuration)
    : m_baseURL(std::move(baseURL))
    , m_configuration(std::move(configuration))
{
    if (!m_baseURL.empty() && m_baseURL.back() != '/')
        m_baseURL += '/';
    // The default fields are set at construction, so setValueForHTTPHeaderField can later replace
    // or remove them.
    m_headers["Accept-Language"] = DefaultHeaders::acceptLanguage();
    m_headers["User-Agent"] = DefaultHeaders::userAgent();
}

void SessionManager::setRequestSerializer(RequestSerializer serializer)
{
    CM_CHECK_MAIN_THREAD();
    m_requestSerializer = serializer;
}

void SessionManager::setResponseSerializer(ResponseSerializer serializer)
{
    CM_CHECK_MAIN_THREAD();
    m_responseSerializer = serializer;
}

void SessionManager::setValueForHTTPHeaderField(std::optional<std::string> value, const std::string& field)
{
    CM_CHECK_MAIN_THREAD();
    // Removing a field that is not set does nothing.
    if (!value) {
        m_headers.erase(field);
        return;
    }
    auto it = m_headers.find(field);
    if (it != m_headers.end()) {
        it->second = std::move(*value);
        return;
    }
    m_headers.emplace(field, std::move(*value));
}

std::optional<std::string> SessionManager::valueForHTTPHeaderField(std::string_view field) const
{
    auto it = m_headers.find(field);
    if (it == m_headers.end())
        return std::nullopt;
    return it->second;
}

void SessionManager::setTimeoutInterval(dispatch::TimeInterval interval)
{
    CM_CHECK_MAIN_THREAD();
    m_timeoutInterval = interval;
}

std::optional<std::string> SessionManager::URLForPath(std::string_view path) const
{
    // Resolutions are cached by path, failed ones included, under their own lock. Once 256 paths
    // are held, the whole cache is dropped instead of single entries, so the 257th new path starts
    // an empty cache.
    constexpr std::size_t MaxRemembered = 256;
    std::lock_guard lock(m_resolvedLock);
    auto it = m_resolved.find(std::string(path));
    if (it != m_resolved.end())
        return it->second;
    if (m_resolved.size() >= MaxRemembered)
        m_resolved.clear();
    // A path that cannot be resolved is stored as absent and is not resolved again until the cache
    // is next cleared.
    return m_resolved.emplace(std::string(path), detail::resolveURL(m_baseURL, path)).first->second;
}

HTTPHeaderFields SessionManager::mergedHeaders(const HTTPHeaderFields& request) const
{
    // Later layers win: configuration headers, then the session's fields, then the request's own,
    // so a field set in all three takes the request's value.
    HTTPHeaderFields merged = m_configuration.HTTPAdditionalHeaders;
    for (auto& [name, value] : m_headers)
        merged.insert_or_assign(name, value);
    for (auto& [name, value] : request)
        merged.insert_or_assign(name, value);
    return merged;
}

std::variant<URLRequest, fnd::Error> SessionManager::requestWithMethod(
    std::string_view method, std::string_view path, const fnd::Value& parameters, const HTTPHeaderFields& headers) const
{
    auto url = URLForPath(path);
    // An unresolvable path becomes a BadURL error value, which startTask turns into a task that
    // fails later.
    if (!url)
        return URLError::make(URLError::BadURL, "The address could not be read.", std::string(path));
    // The HTTPS rule is checked here, before any task exists, so a plain http URL is never sent.
    if (m_configuration.requiresHTTPS) {
        auto parts = detail::parseURL(*url);
        if (!parts || parts->scheme != "https")
            return URLError::make(URLError::AppTransportSecurityRequiresSecureConnection, "Only https addresses may be loaded.", *url);
    }

    URLRequest request;
    request.URL = *url;
    request.HTTPMethod = std::string(method);
    request.allHTTPHeaderFields = mergedHeaders(headers);
    request.timeoutInterval = m_timeoutInterval;
    request.HTTPShouldHandleCookies = m_configuration.HTTPShouldSetCookies;
    request.followsRedirectsToOtherHosts = m_configuration.followsRedirectsToOtherHosts;
    request.requiresHTTPS = m_configuration.requiresHTTPS;

    // GET, HEAD and DELETE put parameters in the query whatever the request serializer is; an
    // empty query string leaves the URL untouched.
    if (parametersInQuery(method)) {
        std::string query = fnd::URLEncoding::queryString(parameters);
        if (!query.empty()) {
            auto fragment = request.URL.find('#');
            std::string tail = fragment == std::string::npos ? std::string() : request.URL.substr(fragment);
            request.URL.resize(request.URL.size() - tail.size());
            request.URL += (request.URL.find('?') == std::string::npos ? "?" : "&") + query + tail;
        }
    } else if (m_requestSerializer == RequestSerializer::JSON) {
        if (!parameters.isNull()) {
            request.HTTPBody = parameters.dump();
            // try_emplace keeps a Content-Type the caller passed in headers; null parameters send
            // neither a body nor a Content-Type.
            request.allHTTPHeaderFields.try_emplace("Content-Type", "application/json");
        }
    } else if (!parameters.isNull()) {
        request.HTTPBody = fnd::URLEncoding::queryString(parameters);
        request.allHTTPHeaderFields.try_emplace("Content-Type", "application/x-www-form-urlencoded");
    }
    return request;
}

void SessionManager::track(const std::shared_ptr<DataTask>& task)
{
    // Each new task first prunes destroyed or completed tasks, so the list stays about as long as
    // the number of live tasks.
    std::erase_if(m_tasks, [](auto& weak) {
        auto t = weak.lock();
        return !t || t->state() == DataTask::State::Completed;
    });
    // The session holds only a weak pointer, so it does not keep the task alive by itself.
    m_tasks.push_back(task);
}

namespace {

detail::TransferSpec specFor(const URLRequest& request)
{
    detail::TransferSpec spec;
    spec.URL = request.URL;
    spec.method = request.HTTPMethod;
    spec.headers = request.allHTTPHeaderFields;
    spec.body = request.HTTPBody;
    spec.handleCookies = request.HTTPShouldHandleCookies;
    spec.storeReplyCookies = request.storesReplyCookies;
    spec.followRedirectsToOtherHosts = request.followsRedirectsToOtherHosts;
    spec.requireHTTPS = request.requiresHTTPS;
    // Cookies are read from the shared storage when the spec is built, so cookies stored after
    // this point do not reach this request.
    if (spec.handleCookies)
        spec.cookies = CookieStorage::shared().cookies();
    // A generous limit in real time behind the task's own timeout on the dispatch clock.
    spec.stallSeconds = std::max(120L, static_cast<long>(request.timeoutInterval * 3));
    // The stall limit above is at least 120 seconds: a 60-second timeout gives 180 and a 10-second
    // one gives 120. The CA file is read for each task, so a change in TLSSettings affects only
    // tasks started later.
    spec.certificateAuthorityFile = TLSSettings::certificateAuthorityFile();
    return spec;
}

}

std::shared_ptr<DataTask> SessionManager::startTask(std::variant<URLRequest, fnd::Error> made, Success success, Failure failure)
{
    // A request that could not be made still gives a tracked task, with an empty request, that
    // reports the error through failure on a later turn.
    if (auto* error = std::get_if<fnd::Error>(&made)) {
        URLRequest empty;
        auto task = DataTask::create(std::move(empty));
        track(task);
        task->failSoon(*error, std::move(failure));
        return task;
    }
    auto& request = std::get<URLRequest>(made);
    auto task = DataTask::create(request);
    track(task);
    // The serializer is fixed when the task starts, so changing the response serializer later does
    // not affect running tasks.
    auto serializer = m_responseSerializer == ResponseSerializer::JSON ? DataTask::ResponseSerializer(serializeJSON)
                                                                        : DataTask::ResponseSerializer(serializeData);
    task->start(specFor(request), std::move(serializer), std::move(success), std::move(failure));
    return task;
}

std::shared_ptr<DataTask> SessionManager::dataTask(
    std::string_view method, std::string_view path, const fnd::Value& parameters, Success success, Failure failure, const HTTPHeaderFields& headers)
{
    CM_CHECK_MAIN_THREAD();
    return startTask(requestWithMethod(method, path, parameters, headers), std::move(success), std::move(failure));
}

std::shared_ptr<DataTask> SessionManager::dataTaskWithRequest(URLRequest request, Success success, Failure failure)
{
    // The request is used as given: no URL resolution, header merging or HTTPS check is applied
    // here.
    return startTask(std::move(request), std::move(success), std::move(failure));
}

std::shared_ptr<DataTask> SessionManager::GET(std::string_view path, const fnd::Value& parameters, Success success, Failure failure, const HTTPHeaderFields& headers)
{
    return dataTask("GET", path, parameters, std::move(success), std::move(failure), headers);
}

std::shared_ptr<DataTask> SessionManager::POST(std::string_view path, const fnd::Value& parameters, Success success, Failure failure, const HTTPHeaderFields& headers)
{
    return dataTask("POST", path, parameters, std::move(success), std::move(failure), headers);
}

std::shared_ptr<DataTask> SessionManager::PUT(std::string_view path, const fnd::Value& parameters, Success success, Failure failure, const HTTPHeaderFields& headers)
{
    return dataTask("PUT", path, parameters, std::move(success), std::move(failure), headers);
}

std::shared_ptr<DataTask> SessionManager::DELETE(std::string_view path, const fnd::Value& parameters, Success success, Failure failure, const HTTPHeaderFields& headers)
{
    return dataTask("DELETE", path, parameters, std::move(success), std::move(failure), headers);
}

std::shared_ptr<DataTask> SessionManager::multipartPOST(std::string_view path, const fnd::Value& parameters,
    const std::function<void(MultipartFormData&)>& constructingBody, Success success, Failure failure, const HTTPHeaderFields& headers)
{
    CM_CHECK_MAIN_THREAD();
    // The parameters are passed as empty here, so requestWithMethod adds no body; they become text
    // fields of the form instead.
    auto made = requestWithMethod("POST", path, {}, headers);
    if (auto* request = std::get_if<URLRequest>(&made)) {
        MultipartFormData form;
        form.appendParameters(parameters);
        if (constructingBody)
            constructingBody(form);
        request->HTTPBody = form.body();
        // Unlike the other bodies, the multipart Content-Type replaces one given in headers.
        request->allHTTPHeaderFields.insert_or_assign("Content-Type", form.contentType());
    }
    return startTask(std::move(made), std::move(success), std::move(failure));
}

std::shared_ptr<DataTask> SessionManager::downloadTask(std::string_view URL, std::string destinationPath, DownloadCompletion completion)
{
    CM_CHECK_MAIN_THREAD();
    auto made = requestWithMethod("GET", URL, {});
    // The task's value is ignored: a download reports only whether it ended with an error.
    auto success = [completion](const std::shared_ptr<DataTask>& task, const fnd::Value&) {
        if (completion)
            completion(task, std::nullopt);
    };
    auto failure = [completion](const std::shared_ptr<DataTask>& task, const fnd::Error& error) {
        if (completion)
            completion(task, error);
    };
    if (auto* error = std::get_if<fnd::Error>(&made)) {
        auto task = DataTask::create({}, std::move(destinationPath));
        track(task);
        task->failSoon(*error, failure);
        return task;
    }
    auto& request = std::get<URLRequest>(made);
    auto task = DataTask::create(request, destinationPath);
    track(task);

    // The partial file lives next to its destination, so that the final move is a rename.
    std::string pattern = destinationPath + ".part-XXXXXX";
    // An empty destination skips mkstemp and fails with CannotCreateFile, like a file that could
    // not be created.
    int fd = destinationPath.empty() ? -1 : mkstemp(pattern.data());
    if (fd < 0) {
        task->failSoon(URLError::make(URLError::CannotCreateFile, "The download's file could not be created.", request.URL), failure);
        return task;
    }
    // Only the reserved name is passed on, through spec.downloadPath, so the descriptor is closed
    // here.
    close(fd);
    auto spec = specFor(request);
    spec.downloadPath = pattern;
    task->start(std::move(spec), nullptr, success, failure);
    return task;
}

std::vector<std::shared_ptr<DataTask>> SessionManager::tasks() const
{
    CM_CHECK_MAIN_THREAD();
    std::vector<std::shared_ptr<DataTask>> running;
    // Destroyed and completed tasks are skipped but not removed; track prunes them. The order is
    // the order in which tasks started.
    for (auto& weak : m_tasks) {
        auto task = weak.lock();
        if (task && task->state() != DataTask::State::Completed)
            running.push_back(task);
    }
    return running;
}

void SessionManager::cancelAllTasks()
{
    CM_CHECK_MAIN_THREAD();
    // The loop runs over a snapshot, so changes to m_tasks during cancellation do not disturb it.
    for (auto& task : tasks())
        task->cancel();
}

}
