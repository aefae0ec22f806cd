// HTTP figures of net::SessionManager against libcurl used directly, on a small keep-alive server
// on 127.0.0.1 (one thread, a fixed JSON reply; the session manager parses it as the application's
// sessions do). Every side sends the same request: a GET with the session's default header fields
// (Accept-Language, User-Agent) and every content encoding libcurl can decode.
//   1. 16 requests in flight: requests per second of the session manager (completions on the main
//      run loop, each starting the next request) against a bare curl multi loop that keeps 16
//      reused easy handles busy. The two take turns in short runs; figure: our throughput / curl's
//      for each pair of runs.
//   2. one request after the other: time per request of the session manager against libcurl on a
//      worker thread of its own (one reused easy handle) that posts each completion to the main
//      run loop. The two take turns request by request; figure: the ratio of the median times of
//      each round.
// Taking turns this closely keeps a loaded machine from weighing on one side more than the other.
//
//   build-release/bench/net/cratemill_http_bench [rounds]

#include "platform/dispatch/RunLoop.h"
#include "platform/net/DefaultHeaders.h"
#include "platform/net/SessionManager.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr int InFlight = 16;
constexpr int ParallelRequests = 1000;
constexpr int SequentialRequests = 300;

// Answers every request on every connection with the same small JSON reply, keeping connections open.
class ReplyServer {
public:
    ReplyServer()
    {
        std::string body = R"({"code":200,"desc":"成功","data":{"goodsId":100001,"isCollected":true}})";
        m_reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json;charset=UTF-8\r\nContent-Length: " + std::to_string(body.size())
            + "\r\nConnection: keep-alive\r\n\r\n" + body;
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, 128) != 0) {
            std::perror("server");
            std::exit(1);
        }
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        ::pipe2(m_stopPipe, O_CLOEXEC);
        add(m_listener);
        add(m_stopPipe[0]);
        m_thread = std::thread([this] { serve(); });
    }
    ~ReplyServer()
    {
        char byte = 0;
        [[maybe_unused]] auto written = ::write(m_stopPipe[1], &byte, 1);
        m_thread.join();
        for (auto& [fd, pending] : m_pending)
            ::close(fd);
        ::close(m_listener);
        ::close(m_epoll);
        ::close(m_stopPipe[0]);
        ::close(m_stopPipe[1]);
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    void add(int fd)
    {
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.fd = fd;
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event);
    }
    void serve()
    {
        epoll_event events[64];
        char buffer[16384];
        for (;;) {
            int count = ::epoll_wait(m_epoll, events, 64, -1);
            for (int i = 0; i < count; ++i) {
                int fd = events[i].data.fd;
                if (fd == m_stopPipe[0])
                    return;
                if (fd == m_listener) {
                    int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                    if (client >= 0) {
                        int one = 1;
                        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                        m_pending[client];
                        add(client);
                    }
                    continue;
                }
                ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got <= 0) {
                    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
                    ::close(fd);
                    m_pending.erase(fd);
                    continue;
                }
                std::string& pending = m_pending[fd];
                pending.append(buffer, static_cast<std::size_t>(got));
                std::string out;
                for (std::size_t end; (end = pending.find("\r\n\r\n")) != std::string::npos;) {
                    pending.erase(0, end + 4); // requests without a body
                    out += m_reply;
                }
                for (std::size_t sent = 0; sent < out.size();) {
                    ssize_t n = ::write(fd, out.data() + sent, out.size() - sent);
                    if (n <= 0)
                        break;
                    sent += static_cast<std::size_t>(n);
                }
            }
        }
    }

    std::string m_reply;
    int m_listener { -1 };
    int m_epoll { -1 };
    int m_stopPipe[2] { -1, -1 };
    int m_port { 0 };
    std::unordered_map<int, std::string> m_pending;
    std::thread m_thread;
};

size_t appendBody(char* data, size_t size, size_t count, void* context)
{
    static_cast<std::string*>(context)->append(data, size * count);
    return size * count;
}

// The header fields a session sends by default, for the bare libcurl sides.
curl_slist* sessionHeaderFields()
{
    static curl_slist* list = [] {
        curl_slist* fields = nullptr;
        fields = curl_slist_append(fields, ("Accept-Language: " + net::DefaultHeaders::acceptLanguage()).c_str());
        fields = curl_slist_append(fields, ("User-Agent: " + net::DefaultHeaders::userAgent()).c_str());
        return fields;
    }();
    return list;
}

void setUpRequest(CURL* easy, const std::string& url, std::string* body)
{
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, sessionHeaderFields());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, body);
}

// The bare curl multi loop: `total` requests, `InFlight` at a time, on reused easy handles.
double curlMultiThroughput(const std::string& url, int total)
{
    CURLM* multi = curl_multi_init();
    std::vector<CURL*> handles(InFlight);
    std::vector<std::string> bodies(InFlight);
    for (int i = 0; i < InFlight; ++i) {
        handles[i] = curl_easy_init();
        setUpRequest(handles[i], url, &bodies[i]);
        curl_easy_setopt(handles[i], CURLOPT_PRIVATE, &bodies[i]);
    }
    auto start = Clock::now();
    int started = 0;
    int done = 0;
    for (; started < InFlight && started < total; ++started)
        curl_multi_add_handle(multi, handles[started]);
    while (done < total) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* easy = message->easy_handle;
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            if (message->data.result != CURLE_OK || status != 200) {
                std::fprintf(stderr, "curl multi: request failed\n");
                std::exit(1);
            }
            ++done;
            curl_multi_remove_handle(multi, easy);
            std::string* body = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &body);
            body->clear();
            if (started < total) {
                ++started;
                curl_multi_add_handle(multi, easy);
            }
        }
        if (done < total)
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    double seconds = secondsSince(start);
    for (auto* easy : handles)
        curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    return total / seconds;
}

// The session manager with `InFlight` requests under way; each completion starts the next one.
double sessionThroughput(const std::shared_ptr<net::SessionManager>& session, int total)
{
    int started = 0;
    int done = 0;
    bool failed = false;
    std::function<void()> startOne;
    startOne = [&] {
        ++started;
        session->GET(
            "bench", {},
            [&](const std::shared_ptr<net::DataTask>&, const fnd::Value&) {
                ++done;
                if (started < total)
                    startOne();
            },
            [&](const std::shared_ptr<net::DataTask>&, const fnd::Error&) {
                failed = true;
                ++done;
            });
    };
    auto start = Clock::now();
    for (int i = 0; i < InFlight && started < total; ++i)
        startOne();
    dispatch::RunLoop::main().runUntil([&] { return done == total || failed; }, 120);
    double seconds = secondsSince(start);
    if (failed || done != total) {
        std::fprintf(stderr, "session: request failed\n");
        std::exit(1);
    }
    return total / seconds;
}

// libcurl on a worker thread of its own: one reused easy handle, requests handed over through a
// queue, each completion posted to the main run loop.
class WorkerThreadClient {
public:
    explicit WorkerThreadClient(std::string url)
        : m_url(std::move(url))
        , m_thread([this] { run(); })
    {
    }
    ~WorkerThreadClient()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wakeup.notify_one();
        m_thread.join();
    }
    void get(std::function<void(long status, std::string body)> completion)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(completion));
        }
        m_wakeup.notify_one();
    }

private:
    void run()
    {
        CURL* easy = curl_easy_init();
        std::string body;
        setUpRequest(easy, m_url, &body);
        for (;;) {
            std::function<void(long, std::string)> job;
            {
                std::unique_lock lock(m_mutex);
                m_wakeup.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
                if (m_stopping)
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            body.clear();
            long status = 0;
            if (curl_easy_perform(easy) == CURLE_OK)
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            dispatch::RunLoop::main().post([job = std::move(job), status, body] { job(status, body); });
        }
        curl_easy_cleanup(easy);
    }

    std::string m_url;
    std::mutex m_mutex;
    std::condition_variable m_wakeup;
    std::deque<std::function<void(long, std::string)>> m_jobs;
    bool m_stopping { false };
    std::thread m_thread;
};

// One round of requests made one after the other, taking turns between the worker thread and the
// session manager; the median time of each side, in seconds.
std::pair<double, double> sequentialMedians(WorkerThreadClient& worker, const std::shared_ptr<net::SessionManager>& session, int total)
{
    auto& loop = dispatch::RunLoop::main();
    std::vector<double> reference;
    std::vector<double> ours;
    for (int i = 0; i < total; ++i) {
        bool done = false;
        auto start = Clock::now();
        worker.get([&](long status, std::string) {
            if (status != 200) {
                std::fprintf(stderr, "worker: request failed\n");
                std::exit(1);
            }
            done = true;
        });
        loop.runUntil([&] { return done; }, 30);
        reference.push_back(secondsSince(start));

        done = false;
        start = Clock::now();
        session->GET(
            "bench", {}, [&](const std::shared_ptr<net::DataTask>&, const fnd::Value&) { done = true; },
            [&](const std::shared_ptr<net::DataTask>&, const fnd::Error&) {
                std::fprintf(stderr, "session: request failed\n");
                std::exit(1);
            });
        loop.runUntil([&] { return done; }, 30);
        ours.push_back(secondsSince(start));
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return { median(reference), median(ours) };
}

struct Range {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    void print(const char* name, const char* unit, double scale) const
    {
        auto sorted = values;
        std::sort(sorted.begin(), sorted.end());
        std::printf("  %-44s min %8.3f  median %8.3f  max %8.3f %s\n", name, sorted.front() * scale, sorted[sorted.size() / 2] * scale,
            sorted.back() * scale, unit);
    }
};

}

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    dispatch::RunLoop::main();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    ReplyServer server;
    std::string url = server.baseURL() + "bench";
    auto session = net::SessionManager::create(server.baseURL());
    WorkerThreadClient worker(url);

    // Warm up connections and caches.
    curlMultiThroughput(url, 200);
    sessionThroughput(session, 200);
    sequentialMedians(worker, session, 50);

    Range curlRate, ourRate, rateRatio, workerTime, ourTime, timeRatio;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which side goes first.
        double curl, ours;
        if (round % 2 == 0) {
            curl = curlMultiThroughput(url, ParallelRequests);
            ours = sessionThroughput(session, ParallelRequests);
        } else {
            ours = sessionThroughput(session, ParallelRequests);
            curl = curlMultiThroughput(url, ParallelRequests);
        }
        curlRate.add(curl);
        ourRate.add(ours);
        rateRatio.add(ours / curl);
        auto [reference, mine] = sequentialMedians(worker, session, SequentialRequests);
        workerTime.add(reference);
        ourTime.add(mine);
        timeRatio.add(mine / reference);
    }
    std::printf("HTTP on 127.0.0.1, %d rounds\n", rounds);
    std::printf(" %d requests in flight (%d requests a run)\n", InFlight, ParallelRequests);
    curlRate.print("curl multi", "requests/s", 1);
    ourRate.print("session manager", "requests/s", 1);
    rateRatio.print("throughput vs curl multi (goal >= 0.8)", "x", 1);
    std::printf(" one request at a time (%d requests of each a round, medians)\n", SequentialRequests);
    workerTime.print("libcurl on a worker thread, posted to the loop", "us/request", 1e6);
    ourTime.print("session manager", "us/request", 1e6);
    timeRatio.print("time vs the worker thread (goal <= 1.2)", "x", 1);
    return 0;
}
