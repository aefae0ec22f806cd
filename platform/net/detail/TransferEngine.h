#pragma once

#include "platform/net/Cookie.h"
#include "platform/net/HTTPHeaderFields.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The libcurl multi loop behind every task (not part of the module's interface).
namespace net::detail {

struct TransferSpec {
    std::string URL;
    std::string method { "GET" };
    HTTPHeaderFields headers;
    std::string body;
    // When set, the reply's body goes to this file instead of memory.
    std::string downloadPath;
    // Loads these cookies into the transfer and writes the reply's cookie changes back to the
    // shared storage, unless storeReplyCookies is off: then the storage stays as it is.
    bool handleCookies { false };
    bool storeReplyCookies { true };
    std::vector<Cookie> cookies;
    // GET and HEAD follow up to 10 redirects: never from https to http, to another host only
    // when followRedirectsToOtherHosts is set, and to https only when requireHTTPS is set. Any
    // other method follows none (a redirect would send it a second time). A redirect that is
    // not followed ends the transfer with its status and headers as the reply.
    bool followRedirectsToOtherHosts { false };
    bool requireHTTPS { false };
    // A safety net in real time; the task's own timeout runs on the dispatch clock.
    long stallSeconds { 300 };
    std::optional<std::string> certificateAuthorityFile;
    // Bumped whenever bytes of the reply arrive.
    std::shared_ptr<std::atomic<std::uint64_t>> activity;
};

struct TransferResult {
    int curlCode { 0 };
    std::string errorText;
    bool aborted { false };
    bool writeFailed { false };
    // Ended at a redirect that was not to be followed: the status and headers are that reply's.
    bool redirectRefused { false };
    long statusCode { 0 };
    std::string effectiveURL;
    HTTPHeaderFields headers;
    std::string body;
};

class TransferEngine {
public:
    // Never destroyed (see shared()).
    static TransferEngine& shared();

    // The completion runs on the main run loop, once, also for an aborted transfer. Transfers
    // that end in the same pass of the engine reach the main loop together, in one posted task
    // (one wake-up), in the order they ended. Each transfer counts as background work
    // (dispatch::BackgroundWork) from start() until its completion has been posted.
    using Completion = std::function<void(TransferResult)>;
    // Any thread. The transfer's handle is set up on the calling thread; the engine's thread is
    // woken only when it has not been woken already for starts it has yet to pick up.
    std::uint64_t start(TransferSpec, Completion);
    // Stops the transfer; its completion reports aborted. Unknown or finished ids are ignored.
    void abort(std::uint64_t id);

    // Idle connections kept for reuse: well above the requests the application keeps in flight
    // at once (a list, its images and a few actions), so that a burst finds its connections again.
    static constexpr long MaxCachedConnections = 64;
    // Easy handles of ended transfers kept for the next ones (reset when taken), sparing their set-up.
    static constexpr std::size_t MaxIdleHandles = 32;

    ~TransferEngine() = delete;

private:
    TransferEngine();
    void run();
    void stopThread();

    struct State;
    std::unique_ptr<State> m_state;
};

// The cookie in the jar line format of libcurl ("domain\tsubdomains\tpath\tsecure\texpires\tname\tvalue"),
// its expiry moved by systemClockAhead seconds; and back from that format, its expiry as the jar
// has it. libcurl's cookie engine judges expiry by the system's clock, the application by the
// platform clock (dispatch::Clock), which tests replace by a virtual one at another date: a
// transfer moves expiry dates by the seconds the system's clock is ahead of the platform clock
// (none on the real clock, which is the system's).
std::string cookieToJarLine(const Cookie&, std::int64_t systemClockAhead = 0);
std::optional<Cookie> cookieFromJarLine(std::string_view line);

}
