/*
 * Runs one request or download through the shared transfer engine and finishes it exactly once.
 * start registers the callbacks, counts the task as network activity, hands the spec to the engine
 * and arms the idle timer. The transfer's end, cancel, the timer and failSoon all funnel into
 * complete. complete stops the timer and the transfer, releases the activity count and calls the
 * success or failure callback a single time. m_state makes every later path a no-op: transferEnded
 * ignores results once the task has left Running, and complete ignores every call after the first.
 */
#include "platform/net/DataTask.h"

#include "platform/net/NetworkActivity.h"
#include "platform/net/URLError.h"
#include "platform/net/detail/Interfaces.h"
#include "platform/net/detail/TransferEngine.h"
#include "platform/net/detail/URLParts.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>

namespace net {

namespace {

std::uint64_t nextIdentifier()
{
    // The counter starts at 1 and is atomic, so identifiers stay unique even when tasks are
    // created on several threads.
    static std::atomic<std::uint64_t> next { 1 };
    return next.fetch_add(1);
}

bool offline(const std::string& URL)
{
    auto parts = detail::parseURL(URL);
    // A loopback host, or a URL that does not parse, is never reported as offline, so those errors
    // keep their specific host codes.
    return parts && !detail::isLoopbackHost(parts->host) && !detail::hasActiveNetworkInterface();
}

fnd::Error transportError(const detail::TransferResult& result, const std::string& URL)
{
    std::int64_t code = URLError::Unknown;
    // This maps curl's result code to a URL error code. Any code that is not listed stays Unknown.
    switch (static_cast<CURLcode>(result.curlCode)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        code = offline(URL) ? URLError::NotConnectedToInternet : URLError::CannotFindHost;
        break;
    case CURLE_COULDNT_CONNECT:
        code = offline(URL) ? URLError::NotConnectedToInternet : URLError::CannotConnectToHost;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        code = URLError::TimedOut;
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        code = URLError::HTTPTooManyRedirects;
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        code = URLError::NetworkConnectionLost;
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
        code = URLError::SecureConnectionFailed;
        break;
    case CURLE_URL_MALFORMAT:
        code = URLError::BadURL;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        code = URLError::UnsupportedURL;
        break;
    case CURLE_WRITE_ERROR:
        // writeFailed separates a failure to write the local file from any other write error that
        // curl reports. Without it, the result is Unknown.
        code = result.writeFailed ? URLError::CannotWriteToFile : URLError::Unknown;
        break;
    case CURLE_FAILED_INIT:
        code = result.writeFailed ? URLError::CannotCreateFile : URLError::Unknown;
        break;
    default:
        break;
    }
    return URLError::make(code, result.errorText, URL);
}

}

DataTask::DataTask(std::uint64_t identifier, URLRequest request, std::string destinationPath)
    : m_identifier(identifier)
    , m_request(std::move(request))
    , m_destinationPath(std::move(destinationPath))
    , m_activity(std::make_shared<std::atomic<std::uint64_t>>(0))
{
}

std::shared_ptr<DataTask> DataTask::create(URLRequest request, std::string destinationPath)
{
    return std::shared_ptr<DataTask>(new DataTask(nextIdentifier(), std::move(request), std::move(destinationPath)));
}

void DataTask::start(detail::TransferSpec spec, ResponseSerializer serializer, Success success, Failure failure)
{
    // The callbacks are stored before the engine starts, so they are already in place when
    // transferEnded runs.
    m_serializer = std::move(serializer);
    m_success = std::move(success);
    m_failure = std::move(failure);
    m_partialPath = spec.downloadPath;
    spec.activity = m_activity;
    m_counted = true;
    // m_counted pairs this increment with the single decrement in complete.
    NetworkActivity::shared().incrementRunningRequestCount();

    // The engine holds the task until its transfer has ended and hands the outcome to the main
    // loop; it counts the transfer as background work meanwhile, which keeps a virtual clock from
    // jumping past a reply that is on its way.
    auto self = shared_from_this();
    m_transferId = detail::TransferEngine::shared().start(std::move(spec), [self](detail::TransferResult result) {
        self->transferEnded(std::move(result));
    });
    scheduleTimeout();
}

void DataTask::failSoon(fnd::Error error, Failure failure)
{
    m_failure = std::move(failure);
    auto self = shared_from_this();
    // Posting the completion means the failure callback runs after the caller returns, never
    // inside it. This path never counts the task as activity.
    dispatch::RunLoop::main().post([self, error = std::move(error)] { self->complete(error); });
}

void DataTask::scheduleTimeout()
{
    // A timeout of zero or less turns the idle timer off.
    if (m_request.timeoutInterval <= 0)
        return;
    m_activityAtTimerStart = m_activity->load();
    std::weak_ptr<DataTask> weak = weak_from_this();
    // The timer holds only a weak reference, so a pending timer does not keep a finished task
    // alive.
    m_timeoutTimer = dispatch::RunLoop::main().postAfter(m_request.timeoutInterval, [weak] {
        if (auto self = weak.lock())
            self->timeoutFired();
    });
}

void DataTask::timeoutFired()
{
    // The id is cleared first, so complete will not try to cancel a timer that has already fired.
    m_timeoutTimer = 0;
    if (m_state != State::Running)
        return;
    // The limit is on waiting for the next bytes, not on the whole transfer.
    if (m_activity->load() != m_activityAtTimerStart) {
        // Example: with a 30 second limit, a transfer that received any bytes in those 30 seconds
        // gets a fresh 30 seconds. If it received none, it ends with TimedOut.
        scheduleTimeout();
        return;
    }
    complete(URLError::make(URLError::TimedOut, {}, m_request.URL));
}

void DataTask::cancel()
{
    if (m_state != State::Running)
        return;
    // Canceling makes transferEnded ignore the engine's result. complete still runs, because it
    // checks only for Completed.
    m_state = State::Canceling;
    if (m_transferId)
        detail::TransferEngine::shared().abort(m_transferId);
    auto self = shared_from_this();
    dispatch::RunLoop::main().post([self] { self->complete(URLError::make(URLError::Cancelled, {}, self->m_request.URL)); });
}

void DataTask::discardPartialFile()
{
    if (m_partialPath.empty())
        return;
    std::error_code ec;
    // The error_code overload keeps a missing file from throwing.
    std::filesystem::remove(m_partialPath, ec);
    m_partialPath.clear();
}

void DataTask::transferEnded(detail::TransferResult result)
{
    m_transferId = 0;
    if (m_state != State::Running) {
        // Cancelled or timed out meanwhile: that outcome stands.
        discardPartialFile();
        return;
    }
    // This is an abort that the task itself did not request while it was Running. It still ends as
    // Cancelled.
    if (result.aborted) {
        complete(URLError::make(URLError::Cancelled, {}, m_request.URL));
        return;
    }
    if (result.curlCode != CURLE_OK) {
        complete(transportError(result, m_request.URL));
        return;
    }
    m_response = HTTPURLResponse::create(
        result.effectiveURL.empty() ? m_request.URL : result.effectiveURL, static_cast<int>(result.statusCode), std::move(result.headers));

    if (isDownload()) {
        int status = m_response->statusCode();
        // A download keeps its file only for a 2xx status. Any other status fails the task and
        // discards the partial file.
        if (status < 200 || status > 299) {
            complete(URLError::badStatus(m_response, {}));
            return;
        }
        std::error_code ec;
        std::filesystem::rename(m_partialPath, m_destinationPath, ec);
        if (ec) {
            complete(URLError::make(URLError::CannotMoveFile, ec.message(), m_request.URL));
            return;
        }
        // The path is cleared so that no later discard can delete the file that was moved into
        // place.
        m_partialPath.clear();
        complete(fnd::Value());
        return;
    }
    // Without a serializer, a data task succeeds with an empty value.
    complete(m_serializer ? m_serializer(*m_response, result.body) : fnd::Value());
}

void DataTask::complete(std::variant<fnd::Value, fnd::Error> outcome)
{
    if (m_state == State::Completed)
        return;
    m_state = State::Completed;
    // This reference keeps the task alive while the callbacks below run, even if they drop the
    // session's own reference.
    auto self = shared_from_this();
    if (m_timeoutTimer) {
        dispatch::RunLoop::main().cancel(m_timeoutTimer);
        m_timeoutTimer = 0;
    }
    bool transferRunning = m_transferId != 0;
    if (transferRunning)
        detail::TransferEngine::shared().abort(m_transferId);
    if (std::holds_alternative<fnd::Error>(outcome)) {
        m_error = std::get<fnd::Error>(outcome);
        // A transfer that still runs may yet create or write its file: transferEnded() removes it.
        if (!transferRunning)
            discardPartialFile();
    }
    if (m_counted) {
        m_counted = false;
        NetworkActivity::shared().decrementRunningRequestCount();
    }
    // The callbacks are moved out so that they run at most once and release whatever they
    // captured. This matters because they often capture the task itself.
    auto success = std::move(m_success);
    auto failure = std::move(m_failure);
    m_serializer = nullptr;
    if (m_error) {
        if (failure)
            failure(self, *m_error);
    } else if (success) {
        success(self, std::get<fnd::Value>(outcome));
    }
}

}
