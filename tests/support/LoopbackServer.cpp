#include "tests/support/LoopbackServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <set>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace {

// Upper bound for the tests' waits on gates and on arrived requests; waitForRelease has no bound.
constexpr auto WaitLimit = std::chrono::seconds(10);
constexpr auto ClientLimit = std::chrono::seconds(120);

// Bytes are passed to tolower as unsigned char, because a negative char value would be outside
// what tolower accepts.
std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Strips spaces only, not tabs; a string of nothing but spaces gives "".
std::string trim(std::string_view s)
{
    auto begin = s.find_first_not_of(' ');
    if (begin == std::string_view::npos)
        return {};
    auto end = s.find_last_not_of(' ');
    return std::string(s.substr(begin, end - begin + 1));
}

// Any family other than IPv4 or IPv6, such as a Unix socket met while scanning descriptors, gives
// -1, which never equals a bound port.
int socketPort(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// Shuts down the server's side of the connection that a request came on (every connection of the
// port when remotePort is -1), so that the client sees it close without a reply. The socket itself
// stays with the server, which closes it as usual.
void shutDownConnection(int localPort, int remotePort)
{
    // The process's open descriptors are found by listing /proc/self/fd, so this works only where
    // that directory exists; without it nothing is shut down.
    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        return;
    while (dirent* entry = readdir(fds)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", whose names do not parse fully as numbers, and the descriptor of the
        // directory listing itself.
        if (!end || *end != '\0' || fd == dirfd(fds))
            continue;
        sockaddr_storage local {}, peer {};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        // Descriptors that are not sockets fail getsockname and are skipped.
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localLength) != 0)
            continue;
        // The listening socket has no peer, so getpeername fails and it is never shut down.
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        // Matching on the local port picks the server's end: a client in the same process sees the
        // server port as its peer port, not its local one.
        if (socketPort(local) == localPort && (remotePort == -1 || socketPort(peer) == remotePort))
            shutdown(static_cast<int>(fd), SHUT_RDWR);
    }
    closedir(fds);
}

}

LoopbackServer::Reply LoopbackServer::Reply::json(std::string body, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

LoopbackServer::Reply LoopbackServer::Reply::text(std::string body, std::string contentType, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

LoopbackServer::Reply& LoopbackServer::Reply::header(std::string name, std::string value)
{
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

LoopbackServer::Reply& LoopbackServer::Reply::setCookie(const std::string& name, const std::string& value, const std::string& attributes)
{
    // With the default attributes, setCookie("sid", "x") sends "sid=x; Path=/; HttpOnly"; empty
    // attributes send just "sid=x".
    return header("Set-Cookie", name + "=" + value + (attributes.empty() ? "" : "; " + attributes));
}

std::string LoopbackServer::Request::header(std::string_view name) const
{
    // The name is lowercased because the handler stores every header name in lower case.
    auto it = headers.find(lower(name));
    return it == headers.end() ? std::string() : it->second;
}

bool LoopbackServer::Request::hasHeader(std::string_view name) const
{
    return headers.contains(lower(name));
}

std::optional<LoopbackServer::Part> LoopbackServer::Request::part(std::string_view name) const
{
    for (auto& p : parts) {
        if (p.name == name)
            return p;
    }
    return std::nullopt;
}

void LoopbackServer::Gate::release()
{
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
}

bool LoopbackServer::Gate::waitForArrival()
{
    return waitForArrivals(1);
}

bool LoopbackServer::Gate::waitForArrivals(std::size_t count)
{
    std::unique_lock lock(m_mutex);
    // Returns false when the count is not reached within WaitLimit; arrivals counted before the
    // call still count.
    return m_changed.wait_for(lock, WaitLimit, [&] { return m_arrived >= count; });
}

void LoopbackServer::Gate::arrive()
{
    std::lock_guard lock(m_mutex);
    ++m_arrived;
    m_changed.notify_all();
}

void LoopbackServer::Gate::waitForRelease()
{
    std::unique_lock lock(m_mutex);
    // Waits without a limit; only release(), called by a test or by the server's destructor, ends
    // it.
    m_changed.wait(lock, [&] { return m_released; });
}

LoopbackServer::LoopbackServer(Scheme scheme, std::shared_ptr<ThrowawayCertificate> certificate, Connections connections)
    : m_scheme(scheme)
    , m_connections(connections)
    , m_certificate(std::move(certificate))
{
    // A client that goes away mid-reply must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);

    if (scheme == Scheme::HTTPS) {
        if (!m_certificate)
            m_certificate = ThrowawayCertificate::create();
        m_server = std::make_unique<httplib::SSLServer>(m_certificate->certificateFile().c_str(), m_certificate->privateKeyFile().c_str());
    } else {
        m_server = std::make_unique<httplib::Server>();
    }
    if (!m_server->is_valid())
        throw std::runtime_error("loopback server: invalid set-up");
    // A client gets as long as a test may take to send its request and read the reply: on a busy
    // machine, and under the sanitizers, a TLS handshake can take longer than the library's five
    // seconds, and the connection would be closed before the request arrives.
    m_server->set_read_timeout(ClientLimit);
    m_server->set_write_timeout(ClientLimit);
    if (connections == Connections::KeepAlive) {
        // Every open connection holds a thread while it waits for its next request.
        m_server->new_task_queue = [] { return new httplib::ThreadPool(64); };
        m_server->set_keep_alive_max_count(1000);
        m_server->set_keep_alive_timeout(60);
    } else {
        // One request per connection: nothing lingers in keep-alive when the server stops.
        m_server->set_keep_alive_max_count(1);
    }

    // Runs on a library worker thread for every request of every method that is registered below.
    auto handle = [this](const httplib::Request& in, httplib::Response& out) {
        Request request;
        request.method = in.method;
        request.path = in.path;
        // The query is cut from the raw target, so "/x?a=1" gives query "a=1" while path stays
        // "/x".
        auto question = in.target.find('?');
        if (question != std::string::npos)
            request.query = in.target.substr(question + 1);
        request.body = in.body;
        for (auto& [name, value] : in.headers)
            request.headers.emplace(lower(name), value);
        for (auto& [name, value] : in.params)
            request.params.emplace(name, value);
        std::string cookieHeader = in.get_header_value("Cookie");
        std::string_view rest(cookieHeader);
        // Splits the Cookie header on ';' and trims spaces: "a=1; b = 2" gives a→"1" and b→"2",
        // and a piece without '=' is skipped.
        while (!rest.empty()) {
            auto semicolon = rest.find(';');
            std::string_view pair = rest.substr(0, semicolon);
            auto equals = pair.find('=');
            if (equals != std::string_view::npos)
                request.cookies[trim(pair.substr(0, equals))] = trim(pair.substr(equals + 1));
            rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        }
        for (auto& [name, file] : in.files)
            request.parts.push_back({ file.name, file.filename, file.content_type, file.content });
        request.remotePort = in.remote_port;

        // routeFor returns a copy, so the handler runs outside m_mutex, and a test can change
        // routes while a reply is held.
        auto route = routeFor(request.method, request.path);
        // Every request is recorded, including unrouted and dropped ones, so waitForRequests and
        // requests() see them too.
        record(request);
        if (!route) {
            out.status = 404;
            out.set_content("{\"error\":\"not found\"}", "application/json");
            return;
        }
        if (route->drop) {
            shutDownConnection(in.local_port, in.remote_port);
            return;
        }
        // The handler thread counts itself as arrived and blocks until release; with KeepAlive
        // each held request occupies one of the 64 pool threads.
        if (route->gate) {
            route->gate->arrive();
            route->gate->waitForRelease();
        }
        Reply reply = route->handler(request);
        out.status = reply.status;
        for (auto& [name, value] : reply.headers)
            out.headers.emplace(name, value);
        // The body goes out as it is. The library compresses a body set as content for every client
        // that accepts it, in brotli at its slowest setting, which takes seconds for the megabyte
        // replies of the damage tests; a body of known length from a content provider it leaves
        // alone. (An empty body is set as content: it has nothing to compress.)
        if (reply.body.empty()) {
            out.set_content(reply.body, reply.contentType.c_str());
            return;
        }
        auto body = std::make_shared<std::string>(std::move(reply.body));
        // The shared_ptr keeps the body alive after the handler returns, while the library writes
        // it out in chunks.
        out.set_content_provider(body->size(), reply.contentType, [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(body->data() + offset, std::min(length, body->size() - offset));
        });
    };
    m_server->Get(".*", handle);
    m_server->Post(".*", handle);
    m_server->Put(".*", handle);
    m_server->Delete(".*", handle);
    m_server->Patch(".*", handle);
    m_server->Options(".*", handle);

    // Port 0 means bind failed; the port is known before listening starts, so baseURL works right
    // after construction.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("loopback server: cannot bind");
    // m_listenEnded lets the constructor's wait end even when listening fails at once and
    // is_running never turns true.
    m_thread = std::thread([this] {
        m_server->listen_after_bind();
        m_listenEnded = true;
    });
    // stop() only reaches a server that has started listening.
    while (!m_server->is_running() && !m_listenEnded)
        std::this_thread::yield();
}

LoopbackServer::~LoopbackServer()
{
    {
        // Gates are released before stop(), since handlers blocked in waitForRelease would
        // otherwise keep their threads and the join from finishing.
        std::lock_guard lock(m_mutex);
        for (auto& gate : m_gates)
            gate->release();
    }
    m_server->stop();
    // Connections kept alive would hold their threads until the client closes them.
    if (m_connections == Connections::KeepAlive)
        shutDownConnection(m_port, -1);
    if (m_thread.joinable())
        m_thread.join();
}

std::string LoopbackServer::baseURL() const
{
    return std::string(m_scheme == Scheme::HTTPS ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + "/";
}

void LoopbackServer::route(const std::string& method, const std::string& path, Reply reply)
{
    // The reply is copied into the handler and returned by value, so every request gets the same
    // reply.
    route(method, path, [reply](const Request&) { return reply; });
}

void LoopbackServer::route(const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard lock(m_mutex);
    // Assigning to the map replaces any earlier route, hold or drop of the same method and path.
    m_routes[{ method, path }] = Route { std::move(handler), nullptr, false };
}

void LoopbackServer::routePrefix(const std::string& method, const std::string& prefix, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_prefixRoutes[{ method, prefix }] = Route { std::move(handler), nullptr, false };
}

std::shared_ptr<LoopbackServer::Gate> LoopbackServer::hold(const std::string& method, const std::string& path, Reply reply)
{
    auto gate = std::make_shared<Gate>();
    std::lock_guard lock(m_mutex);
    // The gate is also kept in m_gates so the destructor can release it even after the test drops
    // its pointer.
    m_routes[{ method, path }] = Route { [reply](const Request&) { return reply; }, gate, false };
    m_gates.push_back(gate);
    return gate;
}

void LoopbackServer::drop(const std::string& method, const std::string& path)
{
    std::lock_guard lock(m_mutex);
    // A drop route has no handler; the request handler returns before it would call one.
    m_routes[{ method, path }] = Route { nullptr, nullptr, true };
}

std::optional<LoopbackServer::Route> LoopbackServer::routeFor(const std::string& method, const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    // HEAD is answered like GET.
    const std::string& asked = method == "HEAD" ? "GET" : method;
    // An exact route wins over any prefix: with an exact route "/api/items/3" and a prefix
    // "/api/", a request to "/api/items/3" takes the exact one.
    auto it = m_routes.find({ asked, path });
    if (it != m_routes.end())
        return it->second;
    const Route* best = nullptr;
    std::size_t bestLength = 0;
    // The longest matching prefix wins: for "/api/items/3", "/api/items/" beats "/api/"; between
    // prefixes of equal length the first in map order stays.
    for (auto& [key, route] : m_prefixRoutes) {
        if (key.first == asked && path.starts_with(key.second) && (!best || key.second.size() > bestLength)) {
            best = &route;
            bestLength = key.second.size();
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

void LoopbackServer::record(Request request)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(request));
    // Wakes waitForRequests, which checks the count again under the same mutex.
    m_arrived.notify_all();
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so callers can read it while requests keep arriving.
    return m_requests;
}

std::vector<LoopbackServer::Request> LoopbackServer::requestsTo(std::string_view path) const
{
    std::vector<Request> matching;
    for (auto& r : requests()) {
        if (r.path == path)
            matching.push_back(r);
    }
    return matching;
}

std::size_t LoopbackServer::connectionCount() const
{
    // Each connection comes from its own ephemeral client port, so requests from ports 40000,
    // 40000 and 40001 count as two connections.
    std::set<int> ports;
    for (auto& r : requests())
        ports.insert(r.remotePort);
    return ports.size();
}

bool LoopbackServer::waitForRequests(std::size_t count) const
{
    std::unique_lock lock(m_mutex);
    // Returns false when fewer than count requests have arrived within WaitLimit.
    return m_arrived.wait_for(lock, WaitLimit, [&] { return m_requests.size() >= count; });
}
