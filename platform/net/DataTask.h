#pragma once

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Error.h"
#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLRequest.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace net {

namespace detail {
struct TransferSpec;
struct TransferResult;
}

// One request (or download) of a session. Tasks start as soon as the session makes them and end
// exactly once, on the main run loop: success, failure, cancellation or timeout. Main thread only.
class DataTask : public std::enable_shared_from_this<DataTask> {
public:
    enum class State { Running, Canceling, Completed };

    std::uint64_t taskIdentifier() const { return m_identifier; }
    State state() const { return m_state; }
    const URLRequest& originalRequest() const { return m_request; }
    // The reply's status and headers; null until a reply came (and for transport failures).
    std::shared_ptr<HTTPURLResponse> response() const { return m_response; }
    // The failure the task ended with, once completed.
    const std::optional<fnd::Error>& error() const { return m_error; }

    bool isDownload() const { return !m_destinationPath.empty(); }
    // Where a download task puts the file once it has arrived whole.
    const std::string& destinationPath() const { return m_destinationPath; }

    // Ends a running task with NSURLErrorDomain -999 (its failure callback runs later on the main
    // loop, once); does nothing to a task that is already cancelling or completed.
    void cancel();

    using Success = std::function<void(const std::shared_ptr<DataTask>&, const fnd::Value&)>;
    using Failure = std::function<void(const std::shared_ptr<DataTask>&, const fnd::Error&)>;
    // Turns a reply into the value a success hands over, or the error a failure does.
    using ResponseSerializer = std::function<std::variant<fnd::Value, fnd::Error>(const HTTPURLResponse&, const std::string& body)>;

private:
    friend class SessionManager;

    DataTask(std::uint64_t identifier, URLRequest, std::string destinationPath);
    static std::shared_ptr<DataTask> create(URLRequest, std::string destinationPath = {});

    void start(detail::TransferSpec, ResponseSerializer, Success, Failure);
    // Completes on the next turn of the main loop with this error, without a transfer.
    void failSoon(fnd::Error, Failure);

    void scheduleTimeout();
    void timeoutFired();
    void transferEnded(detail::TransferResult);
    void complete(std::variant<fnd::Value, fnd::Error>);
    void discardPartialFile();

    std::uint64_t m_identifier;
    URLRequest m_request;
    std::string m_destinationPath;
    std::string m_partialPath;
    State m_state { State::Running };
    std::shared_ptr<HTTPURLResponse> m_response;
    std::optional<fnd::Error> m_error;

    std::uint64_t m_transferId { 0 };
    bool m_counted { false };
    dispatch::TimerId m_timeoutTimer { 0 };
    std::shared_ptr<std::atomic<std::uint64_t>> m_activity;
    std::uint64_t m_activityAtTimerStart { 0 };

    ResponseSerializer m_serializer;
    Success m_success;
    Failure m_failure;
};

}
