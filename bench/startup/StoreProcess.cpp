/*
 * Starts a loopback HTTPS store in a forked child and hands its address and certificate authority
 * back through two pipes. In the child, the server is built, the script adds routes, the base URL
 * and authority file go out as two newline-ended lines on the ready pipe, and the child then
 * blocks reading the keep-alive pipe. The parent reads the ready pipe to end of file and splits
 * those two lines. The destructor closes the keep-alive end, which ends the child's wait, then
 * reaps it.
 */
#include "bench/startup/StoreProcess.h"

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Reply = LoopbackServer::Reply;

// Loops because write may take only part of the text; stops with false on an error or a zero-byte
// write, leaving the rest unsent.
bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        auto n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

}

StoreProcess::StoreProcess(Script script)
{
    int ready[2];
    int keepAlive[2];
    // Close-on-exec: programs this process starts later (the web engine's) must not hold them open.
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(keepAlive, O_CLOEXEC) != 0)
        return;
    // On failure m_pid stays negative, so running() reports false.
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(ready[0]);
        ::close(keepAlive[1]);
        // Ends with the parent; when asked to list the requests, once it has listed them.
        bool verbose = std::getenv("CRATEMILL_BENCH_VERBOSE") != nullptr;
        // Without the death signal a verbose child outlives the parent long enough to print its
        // requests, since the closed keep-alive pipe still wakes it.
        if (!verbose)
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        {
            // The inner scope destroys the server before _Exit, which runs no destructors or
            // atexit handlers copied from the parent.
            LoopbackServer server(LoopbackServer::Scheme::HTTPS);
            script(server, server.baseURL());
            writeAll(ready[1], server.baseURL() + "\n" + server.certificate()->authorityFile() + "\n");
            ::close(ready[1]);
            // Serves until the parent closes its end (or ends).
            char byte;
            // read returns 0 only once every write end is closed; the child closed its own copy
            // above, so only the parent's m_keepAlive keeps this blocked.
            while (::read(keepAlive[0], &byte, 1) > 0) { }
            if (verbose) {
                for (const auto& request : server.requests())
                    std::fprintf(stderr, "store: %s %s\n", request.method.c_str(), request.path.c_str());
            }
        }
        std::_Exit(0);
    }
    ::close(ready[1]);
    ::close(keepAlive[0]);
    // Kept even when fork failed, so the destructor still closes it.
    m_keepAlive = keepAlive[1];
    if (m_pid < 0) {
        ::close(ready[0]);
        return;
    }
    // End of file comes when the child closes its write end, whether after writing or by exiting
    // early; in the latter case text stays empty.
    std::string text;
    char buffer[512];
    while (true) {
        auto n = ::read(ready[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    ::close(ready[0]);
    // For "U\nA\n", the base URL becomes "U" and the authority file "A"; with no newline both stay
    // empty and running() is false.
    auto newline = text.find('\n');
    if (newline == std::string::npos)
        return;
    m_baseURL = text.substr(0, newline);
    auto second = text.find('\n', newline + 1);
    m_authorityFile = text.substr(newline + 1, second == std::string::npos ? std::string::npos : second - newline - 1);
}

// Closing first is required: the child waits on this pipe, so waitpid would otherwise block
// forever.
StoreProcess::~StoreProcess()
{
    if (m_keepAlive >= 0)
        ::close(m_keepAlive);
    if (m_pid > 0) {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

void StoreProcess::scriptShop(LoopbackServer& server, const std::string& baseURL)
{
    server.route("POST", "/api/auth/token", Reply::json(R"({"data":{"code":200,"user":{"storeId":4242}}})").setCookie("SESSION", "s"));
    server.route("GET", "/api/auth/userInfo",
        Reply::json(R"({"data":{"code":200,"user":{"storeId":4242,"initStatus":1,"isInfoComplete":true,"mobile":"13800000000"}}})"));
    server.route("GET", "/api/v1/shopping_cart/list", Reply::json(R"({"data":{"code":200,"agents":[]}})"));
    server.route("GET", "/api/coupon/remind/60", Reply::json(R"({"data":{"code":200,"count":0}})"));
    server.route("GET", "/api/client/lastVersion", Reply::json(R"({"data":{"code":200,"version":"0.0.1"}})"));
    server.route("GET", "/api/push/remind", Reply::json(R"({"data":{"code":200,"count":0}})"));
    server.route("GET", "/api/balance/remind", Reply::json(R"({"data":{"code":200,"useCash":100,"useCouponNum":0,"allCouponNum":0}})"));
    server.route("GET", "/api/promotion/home/list",
        Reply::json(R"({"data":{"code":200,"homeList":[{"type":"shortcut","content":[{"itemId":1,"title":"饮料","appPath":"cratemill://category"},)"
                    R"({"itemId":2,"title":"零食","appPath":"cratemill://category"},{"itemId":3,"title":"日化","appPath":"cratemill://category"},)"
                    R"({"itemId":4,"title":"粮油","appPath":"cratemill://category"}]},{"type":"activity","content":[)"
                    R"({"activityId":7,"title":"夏日特惠","agentName":"城东批发","agentBind":true,"endDate":"2099-01-01 00:00:00"}]}]}})"));
    server.route("GET", "/api/v2/category",
        Reply::json(R"({"data":{"code":200,"parentCategories":[{"categoryId":1,"title":"饮料","childCategories":[)"
                    R"({"categoryId":11,"title":"碳酸"},{"categoryId":12,"title":"茶饮"},{"categoryId":13,"title":"果汁"}]},)"
                    R"({"categoryId":2,"title":"零食","childCategories":[{"categoryId":21,"title":"饼干"},{"categoryId":22,"title":"糖果"}]}]}})"));
    // Each of the four order lists returns the same single bill 5, which is awaiting payment.
    for (auto key : { "all", "waitCheck", "checked", "finish" })
        server.route("GET", "/api/bill/main/list/" + std::string(key),
            Reply::json(R"({"data":{"code":200,"total":1,"bills":[{"billId":5,"agentName":"东方食品批发","code":"DD5","total":60,)"
                        R"("saleDate":"2016-05-03 08:00:00","status":"approve","payStatus":"wait"}]}})"));
    // payUrl is appended to the server's own base URL, so /pay/5 below is served by the same
    // store.
    server.route("POST", "/api/pay/gopay/5", Reply::json(R"({"data":{"code":200,"payUrl":")" + baseURL + R"(pay/5"}})"));
    // The green background lets PaymentBench spot the page by the colour of one pixel.
    server.route("GET", "/pay/5",
        Reply::text("<html><head><title>Pay</title></head><body style='margin:0;background:#10c060'>"
                    "<h1 style='font:24px sans-serif;color:#fff;padding:20px'>确认支付</h1></body></html>",
            "text/html; charset=utf-8"));
}
