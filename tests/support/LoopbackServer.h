#pragma once

#include "tests/support/ThrowawayCertificate.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

// An HTTP or HTTPS server on 127.0.0.1 (ephemeral port) for networking tests. Tests script the
// reply for each method and path (exact path, query ignored), read back what arrived, hold replies
// until they release them, and make routes close the connection without replying. Unscripted
// routes answer 404. Runs on threads of its own; the destructor releases held replies and stops.
class LoopbackServer {
public:
    enum class Scheme { HTTP, HTTPS };
    // By default a connection carries one request; KeepAlive serves many on one connection, as
    // real servers do, so that tests can watch connections being reused.
    enum class Connections { OnePerRequest, KeepAlive };

    struct Reply {
        int status { 200 };
        std::string body;
        std::string contentType { "application/json" };
        std::vector<std::pair<std::string, std::string>> headers;

        static Reply json(std::string body, int status = 200);
        static Reply text(std::string body, std::string contentType = "text/plain", int status = 200);
        Reply& header(std::string name, std::string value);
        // A Set-Cookie header, as a login route issues its session cookie.
        Reply& setCookie(const std::string& name, const std::string& value, const std::string& attributes = "Path=/; HttpOnly");
    };

    struct Part {
        std::string name;
        std::string fileName;
        std::string contentType;
        std::string content;
    };

    struct Request {
        std::string method;
        std::string path;
        std::string query; // as sent, without "?"
        std::string body;
        std::multimap<std::string, std::string> headers; // names in lower case
        std::map<std::string, std::string> params;       // decoded query parameters
        std::map<std::string, std::string> cookies;      // from the Cookie header
        std::vector<Part> parts;                         // of a multipart/form-data body
        int remotePort { 0 };                            // tells the connection it came on

        // The first value of a header field ("" when absent); the name is case-insensitive.
        std::string header(std::string_view name) const;
        bool hasHeader(std::string_view name) const;
        std::optional<Part> part(std::string_view name) const;
    };

    using Handler = std::function<Reply(const Request&)>;

    // A held reply: goes out once released (or when the server stops).
    class Gate {
    public:
        void release();
        // Wait in real time (at most 10 seconds) until a request (or this many) reached the route.
        bool waitForArrival();
        bool waitForArrivals(std::size_t count);

    private:
        friend class LoopbackServer;
        void arrive();
        void waitForRelease();

        std::mutex m_mutex;
        std::condition_variable m_changed;
        bool m_released { false };
        std::size_t m_arrived { 0 };
    };

    // An HTTPS server without a certificate makes a throwaway one.
    explicit LoopbackServer(Scheme = Scheme::HTTP, std::shared_ptr<ThrowawayCertificate> = nullptr,
        Connections = Connections::OnePerRequest);
    explicit LoopbackServer(Connections connections)
        : LoopbackServer(Scheme::HTTP, nullptr, connections)
    {
    }
    ~LoopbackServer();

    // "http://127.0.0.1:<port>/" (or https).
    std::string baseURL() const;
    int port() const { return m_port; }
    // The certificate of an HTTPS server.
    const std::shared_ptr<ThrowawayCertificate>& certificate() const { return m_certificate; }

    void route(const std::string& method, const std::string& path, Reply);
    void route(const std::string& method, const std::string& path, Handler);
    // Requests whose path starts with the prefix, when no route of their exact path exists (the
    // longest prefix wins).
    void routePrefix(const std::string& method, const std::string& prefix, Handler);
    std::shared_ptr<Gate> hold(const std::string& method, const std::string& path, Reply);
    // Requests to the route get their connection shut down without any reply.
    void drop(const std::string& method, const std::string& path);

    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(std::string_view path) const;
    // Waits in real time (at most 10 seconds) until this many requests have arrived.
    bool waitForRequests(std::size_t count) const;
    // The connections that requests have arrived on so far.
    std::size_t connectionCount() const;

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

private:
    struct Route {
        Handler handler;
        std::shared_ptr<Gate> gate;
        bool drop { false };
    };

    std::optional<Route> routeFor(const std::string& method, const std::string& path) const;
    void record(Request);

    Scheme m_scheme;
    Connections m_connections;
    std::shared_ptr<ThrowawayCertificate> m_certificate;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_listenEnded { false };
    int m_port { 0 };

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::map<std::pair<std::string, std::string>, Route> m_routes;
    std::map<std::pair<std::string, std::string>, Route> m_prefixRoutes;
    std::vector<Request> m_requests;
    std::vector<std::shared_ptr<Gate>> m_gates;
};
