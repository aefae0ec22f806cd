/*
 * Tests the request side and the reply handling of SessionManager against the loopback server. It
 * covers where parameters go for each method and serializer, how paths resolve against the base
 * URL, and which headers win. It checks how JSON replies and failing statuses become a value or an
 * error, and how cancellation, timeouts and transport failures map to their error codes. Each
 * request reports through an Outcome, and finish or runUntil drives the virtual clock and main
 * loop until its callback fires. The last test checks that NetworkActivity's running-request count
 * follows requests up and down.
 */
#include "NetFixture.h"

#include "platform/net/DefaultHeaders.h"
#include "platform/net/NetworkActivity.h"
#include "platform/net/URLError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using net::SessionManager;
using net::URLError;

namespace {

class SessionManagerTest : public NetFixture { };

TEST_F(SessionManagerTest, ParametersTravelInTheQueryOrTheBodyByMethodAndSerializer)
{
    struct Case {
        const char* method;
        SessionManager::RequestSerializer serializer;
        const char* query;
        const char* body;
        const char* contentType;
    };
    // GET and DELETE put parameters in the query with keys sorted, spaces as %20 and the array key
    // as tags%5B%5D, and send no body or Content-Type. POST and PUT send a JSON body, and the HTTP
    // serializer sends the same pairs as a form body.
    const Case cases[] = {
        { "GET", SessionManager::RequestSerializer::JSON, "n=2&q=a%20b&tags%5B%5D=x", "", "" },
        { "DELETE", SessionManager::RequestSerializer::JSON, "n=2&q=a%20b&tags%5B%5D=x", "", "" },
        { "POST", SessionManager::RequestSerializer::JSON, "", R"({"n":2,"q":"a b","tags":["x"]})", "application/json" },
        { "PUT", SessionManager::RequestSerializer::JSON, "", R"({"n":2,"q":"a b","tags":["x"]})", "application/json" },
        { "POST", SessionManager::RequestSerializer::HTTP, "", "n=2&q=a%20b&tags%5B%5D=x", "application/x-www-form-urlencoded" },
    };
    auto parameters = fnd::Value::dictionary({ { "q", "a b" }, { "n", 2 }, { "tags", fnd::Value::array({ "x" }) } });
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + (c.serializer == SessionManager::RequestSerializer::JSON ? " JSON" : " form"));
        // Routed again for each case, since each route is tied to a method.
        server->route(c.method, "/api/items", LoopbackServer::Reply::json(R"({"ok":true})"));
        session->setRequestSerializer(c.serializer);
        Outcome outcome;
        session->dataTask(c.method, "/api/items", parameters, outcome.success(), outcome.failure());
        ASSERT_TRUE(finish(outcome));
        ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
        EXPECT_EQ(outcome.value, fnd::Value::dictionary({ { "ok", true } }));

        auto request = server->requests().back();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.path, "/api/items");
        EXPECT_EQ(request.query, c.query);
        // JSON bodies are compared parsed, so the order of keys does not matter.
        if (std::string(c.body).starts_with("{"))
            EXPECT_EQ(fnd::Value::parseJson(request.body), fnd::Value::parseJson(c.body));
        else
            EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(request.header("Content-Type"), c.contentType);
    }
}

TEST_F(SessionManagerTest, PathsResolveAgainstTheBaseURLAndKeepTheirOwnQuery)
{
    auto nested = SessionManager::create("https://shop.example.com/v2");
    // A trailing slash is added, so relative paths append after /v2/.
    EXPECT_EQ(nested->baseURL(), "https://shop.example.com/v2/");
    EXPECT_EQ(nested->URLForPath("api/auth/token"), "https://shop.example.com/v2/api/auth/token");
    // A leading slash replaces the base path, and an absolute URL is used as is.
    EXPECT_EQ(nested->URLForPath("/api/auth/token"), "https://shop.example.com/api/auth/token");
    EXPECT_EQ(nested->URLForPath("https://cdn.example.com/b.zip"), "https://cdn.example.com/b.zip");

    server->route("GET", "/api/client/lastVersion", LoopbackServer::Reply::json("{}"));
    Outcome outcome;
    session->GET("api/client/lastVersion?kind=ios.store.client", fnd::Value::dictionary({ { "a", 1 } }), outcome.success(), outcome.failure());
    ASSERT_TRUE(finish(outcome));
    EXPECT_FALSE(outcome.error);
    // The path's own query comes first and the parameters follow it.
    EXPECT_EQ(server->requests().back().query, "kind=ios.store.client&a=1");
}

TEST_F(SessionManagerTest, SessionRequestAndConfigurationHeadersAreSentWithTheDefaults)
{
    net::DefaultHeaders::setApplication("Cratemill", "3.1");
    net::SessionConfiguration configuration;
    // Configuration headers are the lowest layer: the session headers set below override them, and
    // per-request headers override both.
    configuration.HTTPAdditionalHeaders["Selto-User-Agent"] = "mobile";
    configuration.HTTPAdditionalHeaders["X-Both"] = "configuration";
    auto configured = SessionManager::create(server->baseURL(), configuration);
    configured->setValueForHTTPHeaderField("ios.store.client:3.1", "Selto-Client-Version");
    configured->setValueForHTTPHeaderField("session", "X-Both");
    configured->setValueForHTTPHeaderField("gone", "X-Removed");
    // Passing nullopt removes a header, and header names match whatever their case.
    configured->setValueForHTTPHeaderField(std::nullopt, "x-removed");
    EXPECT_EQ(configured->valueForHTTPHeaderField("selto-client-version"), "ios.store.client:3.1");

    server->route("GET", "/h", LoopbackServer::Reply::json("{}"));
    Outcome outcome;
    configured->GET("/h", {}, outcome.success(), outcome.failure(), { { "X-Request", "1" }, { "Selto-Client-Version", "override" } });
    ASSERT_TRUE(finish(outcome));
    auto request = server->requests().back();
    EXPECT_EQ(request.header("Selto-User-Agent"), "mobile");
    // The per-request value wins over the session's.
    EXPECT_EQ(request.header("Selto-Client-Version"), "override");
    EXPECT_EQ(request.header("X-Both"), "session");
    EXPECT_EQ(request.header("X-Request"), "1");
    EXPECT_FALSE(request.hasHeader("X-Removed"));
    // Scale 2.00 is expected here because no other scale is set in this test.
    EXPECT_THAT(request.header("User-Agent"), testing::MatchesRegex(R"(Cratemill/3\.1 \(.+; Linux .+; Scale/2\.00\))"));
    EXPECT_EQ(request.header("Accept-Language"), net::DefaultHeaders::acceptLanguage());
    EXPECT_THAT(request.header("Accept-Language"), testing::StartsWith(net::DefaultHeaders::preferredLanguages().front() + ";q=1"));
}

TEST_F(SessionManagerTest, JSONRepliesNeedASuccessStatusAndAJSONContentType)
{
    struct Case {
        int status;
        const char* contentType;
        const char* body;
        const char* domain; // "" for success
        std::int64_t code;
        fnd::Value value;
    };
    // Traced: a 2xx reply with a JSON or JavaScript content type decodes, even with a charset
    // parameter. A 204 with an empty body gives a null Value. JSON-looking content with another
    // type fails to decode, and bad JSON gives the parser's 3840. Any non-2xx status, including a
    // 302 with no Location, gives BadServerResponse.
    const Case cases[] = {
        { 200, "application/json", R"({"data":{"code":200}})", "", 0, fnd::Value::dictionary({ { "data", fnd::Value::dictionary({ { "code", 200 } }) } }) },
        { 201, "text/json; charset=utf-8", "[1,2]", "", 0, fnd::Value::array({ 1, 2 }) },
        { 200, "text/javascript", "\"x\"", "", 0, fnd::Value("x") },
        { 204, "application/json", "", "", 0, fnd::Value() },
        { 200, "text/html", "<html></html>", URLError::Domain, URLError::CannotDecodeContentData, {} },
        { 200, "application/json", "{not json", "NSCocoaErrorDomain", 3840, {} },
        { 404, "text/html", "<h1>missing</h1>", URLError::Domain, URLError::BadServerResponse, {} },
        { 500, "application/json", R"({"data":{}})", URLError::Domain, URLError::BadServerResponse, {} },
        { 302, "application/json", "{}", URLError::Domain, URLError::BadServerResponse, {} },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.contentType);
        server->route("GET", "/r", LoopbackServer::Reply::text(c.body, c.contentType, c.status));
        Outcome outcome;
        session->GET("/r", {}, outcome.success(), outcome.failure());
        ASSERT_TRUE(finish(outcome));
        // Exactly one callback, success or failure.
        EXPECT_EQ(outcome.calls, 1);
        if (std::string(c.domain).empty()) {
            ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
            EXPECT_EQ(*outcome.value, c.value);
        } else {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain(), c.domain);
            EXPECT_EQ(outcome.error->code(), c.code);
        }
        // The task keeps the response whether the reply succeeded or failed.
        ASSERT_TRUE(outcome.task->response());
        EXPECT_EQ(outcome.task->response()->statusCode(), c.status);
    }
}

TEST_F(SessionManagerTest, ARefusedStatusCarriesTheResponseStatusAndBody)
{
    server->route("GET", "/api/missing", LoopbackServer::Reply::text("no such page", "text/plain", 404).header("X-Trace", "t1"));
    Outcome outcome;
    session->GET("/api/missing", {}, outcome.success(), outcome.failure());
    ASSERT_TRUE(finish(outcome));
    ASSERT_TRUE(outcome.error);
    auto& error = *outcome.error;
    EXPECT_EQ(error.domain(), "NSURLErrorDomain");
    EXPECT_EQ(error.code(), -1011);
    // The description names the status and gives its number.
    EXPECT_EQ(error.localizedDescription(), "Request failed: not found (404)");
    EXPECT_TRUE(error.localizedFailureReason());
    EXPECT_EQ(URLError::statusCode(error), 404);
    auto response = URLError::response(error);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode(), 404);
    // The response's header lookup ignores case.
    EXPECT_EQ(response->valueForHTTPHeaderField("x-trace"), "t1");
    auto data = URLError::responseData(error);
    EXPECT_EQ(std::string(data.begin(), data.end()), "no such page");
    EXPECT_EQ(outcome.task->response()->statusCode(), 404);
    // The task reports the same error that its failure callback received.
    EXPECT_EQ(outcome.task->error(), error);
}

TEST_F(SessionManagerTest, CancellingEndsTheTaskOnceWithMinus999)
{
    auto gate = server->hold("GET", "/slow", LoopbackServer::Reply::json("{}"));
    Outcome held, early;
    auto task = session->GET("/slow", {}, held.success(), held.failure());
    ASSERT_TRUE(gate->waitForArrival());
    task->cancel();
    // Cancelling only marks the task; the failure callback is posted to the main loop.
    EXPECT_EQ(task->state(), net::DataTask::State::Canceling);
    EXPECT_EQ(held.calls, 0) << "the callback comes later, on the main loop";
    // Cancelled before the transfer could even start.
    auto immediate = session->GET("/slow", {}, early.success(), early.failure());
    // Cancelled straight after creation, the task still ends with -999 and one callback.
    immediate->cancel();

    ASSERT_TRUE(runUntil([&] { return held.done() && early.done(); }));
    for (auto* outcome : { &held, &early }) {
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->domain(), "NSURLErrorDomain");
        EXPECT_EQ(outcome->error->code(), -999);
        EXPECT_EQ(outcome->error->localizedDescription(), "已取消");
    }
    // A second cancel after completion does nothing: releasing the held reply and draining add no
    // callback.
    EXPECT_EQ(task->state(), net::DataTask::State::Completed);
    task->cancel();
    gate->release();
    drain();
    EXPECT_EQ(held.calls, 1);
    EXPECT_EQ(early.calls, 1);
    // Finished tasks leave the session's list.
    EXPECT_TRUE(session->tasks().empty());
}

TEST_F(SessionManagerTest, CancelAllTasksEndsEveryRunningTask)
{
    auto gate = server->hold("GET", "/slow", LoopbackServer::Reply::json("{}"));
    Outcome first, second;
    auto a = session->GET("/slow", {}, first.success(), first.failure());
    auto b = session->GET("/slow", {}, second.success(), second.failure());
    // Each task gets its own identifier and is listed until it ends.
    EXPECT_NE(a->taskIdentifier(), b->taskIdentifier());
    EXPECT_EQ(session->tasks().size(), 2u);
    session->cancelAllTasks();
    ASSERT_TRUE(runUntil([&] { return first.done() && second.done(); }));
    EXPECT_EQ(first.code(), -999);
    EXPECT_EQ(second.code(), -999);
    EXPECT_TRUE(session->tasks().empty());
    gate->release();
}

TEST_F(SessionManagerTest, ATimeoutOnTheClockFailsWithMinus1001WhileTheServerHoldsTheReply)
{
    // On virtual time, 19.5 falls short of the 20 set here and 20.5 is past it, while the server
    // still holds the reply.
    session->setTimeoutInterval(20);
    auto gate = server->hold("GET", "/slow", LoopbackServer::Reply::json("{}"));
    Outcome outcome;
    session->GET("/slow", {}, outcome.success(), outcome.failure());
    ASSERT_TRUE(gate->waitForArrival());
    advance(19.5);
    EXPECT_FALSE(outcome.done());
    advance(1);
    ASSERT_TRUE(outcome.done());
    EXPECT_EQ(outcome.error->domain(), "NSURLErrorDomain");
    EXPECT_EQ(outcome.error->code(), -1001);
    EXPECT_EQ(outcome.error->localizedDescription(), "请求超时。");
    // Releasing the reply after the timeout adds no second callback.
    gate->release();
    drain();
    EXPECT_EQ(outcome.calls, 1);
}

TEST_F(SessionManagerTest, TransportFailuresMapToTheirCodes)
{
    std::string closedBase;
    {
        // The server exists only in this block, so later requests to its base URL find no
        // listener.
        LoopbackServer gone;
        closedBase = gone.baseURL();
    }
    Outcome refused;
    SessionManager::create(closedBase)->GET("/x", {}, refused.success(), refused.failure());
    ASSERT_TRUE(finish(refused));
    EXPECT_EQ(refused.code(), -1004);
    EXPECT_EQ(refused.error->localizedDescription(), "未能连接到服务器。");
    EXPECT_TRUE(refused.error->localizedFailureReason());
    // A refused connection leaves no response on the task.
    EXPECT_FALSE(refused.task->response());

    // The server drops the connection instead of replying.
    server->drop("POST", "/api/drop");
    Outcome lost;
    session->POST("/api/drop", fnd::Value::dictionary({ { "a", 1 } }), lost.success(), lost.failure());
    ASSERT_TRUE(finish(lost));
    EXPECT_EQ(lost.code(), -1005);
    EXPECT_EQ(lost.error->localizedDescription(), "网络连接已中断。");

    Outcome bad;
    // The space and the newline make the URL unusable, giving -1000.
    session->GET("http://exa mple.com/\n", {}, bad.success(), bad.failure());
    ASSERT_TRUE(finish(bad));
    EXPECT_EQ(bad.code(), -1000);
}

TEST_F(SessionManagerTest, TheRunningRequestCountGoesUpAndBackDown)
{
    auto& activity = net::NetworkActivity::shared();
    // The counter is shared by every session, so it must start at zero.
    ASSERT_EQ(activity.runningRequestCount(), 0);
    std::vector<int> seen;
    auto listener = activity.addListener([&](int count) { seen.push_back(count); });

    auto gate = server->hold("GET", "/slow", LoopbackServer::Reply::json("{}"));
    server->route("GET", "/fast", LoopbackServer::Reply::json("{}"));
    Outcome slow, fast;
    session->GET("/slow", {}, slow.success(), slow.failure());
    session->GET("/fast", {}, fast.success(), fast.failure());
    // Both requests count as running as soon as they are made.
    EXPECT_EQ(activity.runningRequestCount(), 2);
    ASSERT_TRUE(finish(fast));
    EXPECT_EQ(activity.runningRequestCount(), 1);
    gate->release();
    ASSERT_TRUE(finish(slow));
    EXPECT_EQ(activity.runningRequestCount(), 0);
    // The listener hears each change: up to 1, up to 2, then down by one for each finished
    // request.
    EXPECT_EQ(seen, (std::vector<int> { 1, 2, 1, 0 }));

    // A removed listener hears no further changes.
    activity.removeListener(listener);
    Outcome after;
    session->GET("/fast", {}, after.success(), after.failure());
    ASSERT_TRUE(finish(after));
    EXPECT_EQ(seen.size(), 4u);
}

}
