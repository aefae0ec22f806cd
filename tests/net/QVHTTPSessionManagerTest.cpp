/*
 * Tests the HTTP session manager end to end against a loopback server from ApiFixture. Each test
 * routes replies on `server`, sends through `manager`, collects the signal's values, error and
 * completions with `receive`, and waits with `finish` or `drain`. The cases cover how the reply
 * envelope's data.code decides success, the fixed headers and where parameters go for each method,
 * and path escaping. They also cover the localized texts for failing statuses and transport
 * errors, the single re-login and retry after a 401 or code -10000, the 455 version notice,
 * cancellation, multipart uploads, cookie archiving in the keychain, and redirect limits. Recorded
 * requests pile up within a test, so tests slice them or count them by path.
 */
#include "ApiFixture.h"

#include "core/QVKeyChainManager.h"
#include "net/QVBaseService.h"
#include "net/QVLocalizedHTTPError.h"
#include "platform/foundation/URLEncoding.h"
#include "platform/net/URLError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <limits>

using Reply = LoopbackServer::Reply;

namespace {

// Adds two route helpers to the fixture for the sign-in cases.
class QVHTTPSessionManagerTest : public ApiFixture {
protected:
    // A route that answers 401 (or the given refusal) the first `refusals` times, then the reply.
    void refuseThenAnswer(const std::string& method, const std::string& path, int refusals, Reply reply,
        Reply refusal = Reply::json(R"({"message":"login first"})", 401))
    {
        // Held by shared_ptr so every copy of the handler shares one count, and atomic so
        // concurrent calls cannot lose an increment.
        auto count = std::make_shared<std::atomic<int>>(0);
        server->route(method, path, [count, refusals, reply, refusal](const LoopbackServer::Request&) {
            // fetch_add returns the value before the increment. With refusals = 1, the first call
            // sees 0 < 1 and is refused, and the second sees 1 and gets the reply.
            if (count->fetch_add(1) < refusals)
                return refusal;
            return reply;
        });
    }

    // Makes the login endpoint succeed with code 200 and set the SESSION cookie to s-1, which
    // later cases look for on retried requests and in the keychain archive.
    void acceptLogin()
    {
        server->route("POST", "/api/auth/token",
            Reply::json(R"({"data":{"code":200,"desc":"","storeId":7}})").setCookie("SESSION", "s-1"));
    }
};

// The description expected for a code -10000 error that carries no userInfo of its own, as in the
// second-401 case.
const std::string DefaultMinus10000 = "未能完成操作。（\u201ckQVServerDomain\u201d错误-10000。）";

}

// Only a data object whose code is the number 200 succeeds, and then the whole data object is sent
// once before completion. Every other shape fails in kQVServerDomain, with code and desc read from
// data only when they have the right JSON type.
TEST_F(QVHTTPSessionManagerTest, TheEnvelopeDeliversTheWholeDataObjectOnlyForTheNumberCode200)
{
    struct Case {
        const char* body;
        std::int64_t code; // 0 with success = true means a value
        bool success;
        const char* description;
    };
    const Case cases[] = {
        { R"({"data":{"code":200,"desc":"","homeList":[{"id":1}]}})", 0, true, "" },
        { R"({"data":{"code":500,"desc":"库存不足"}})", 500, false, "库存不足" },
        { R"({"data":{"code":500,"desc":""}})", 500, false, "" },
        { R"({"data":{"code":-10000}})", -10000, false, "" },
        { R"({"other":1})", 0, false, "" },
        // Members of unexpected types read as missing.
        { R"({"data":null})", 0, false, "" },
        { R"({"data":[{"code":200}]})", 0, false, "" },
        { R"({"data":{"code":"200","desc":"ok"}})", 0, false, "ok" },
        { R"({"data":{"code":true}})", 0, false, "" },
        { R"({"data":{"code":404,"desc":["x"]}})", 404, false, "" },
        { R"([{"data":{"code":200}}])", 0, false, "" },
        // Only the number 200 itself succeeds; other numbers give their integer value, saturated.
        { R"({"data":{"code":200.0,"desc":""}})", 0, true, "" },
        { R"({"data":{"code":200.5,"desc":"half"}})", 200, false, "half" },
        { R"({"data":{"code":1e30,"desc":"huge"}})", std::numeric_limits<std::int64_t>::max(), false, "huge" },
        { R"({"data":{"code":-1e30}})", std::numeric_limits<std::int64_t>::min(), false, "" },
    };
    // Each pass routes the path again with this case's body before requesting it.
    for (auto& c : cases) {
        SCOPED_TRACE(c.body);
        server->route("GET", "/api/promotion/home/list", Reply::json(c.body));
        auto r = receive(manager->requestOfApi("/api/promotion/home/list", {}, "GET"));
        ASSERT_TRUE(finish(r));
        if (c.success) {
            EXPECT_FALSE(r->error);
            // The value is the data object itself, code and desc included, not just the members
            // around them.
            EXPECT_EQ(r->values, std::vector<fnd::Value> { json(c.body)["data"] });
            EXPECT_EQ(r->completions, 1);
        } else {
            ASSERT_TRUE(r->error);
            EXPECT_TRUE(r->values.empty());
            EXPECT_EQ(r->error->domain(), kQVServerDomain);
            EXPECT_EQ(r->error->code(), c.code);
            // An absent or non-string desc gives an empty description, as in the code 404 case
            // whose desc is an array.
            EXPECT_EQ(r->error->localizedDescription(), c.description);
        }
    }
}

TEST_F(QVHTTPSessionManagerTest, RequestsCarryTheFixedHeadersAndTheirParametersByMethod)
{
    // Inserted as offset then allCount, but the expected query lists allCount first. For GET and
    // DELETE the parameters go only into the query; for POST and PUT they go only into a JSON
    // body.
    auto parameters = fnd::Value::dictionary({ { "offset", 0 }, { "allCount", "true" } });
    struct Case {
        const char* method;
        const char* query;
        bool jsonBody;
    };
    const Case cases[] = { { "GET", "allCount=true&offset=0", false }, { "DELETE", "allCount=true&offset=0", false },
        { "POST", "", true }, { "PUT", "", true } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.method);
        server->route(c.method, "/api/balance/daybook", Reply::json(R"({"data":{"code":200}})"));
        auto r = receive(manager->requestOfApi("/api/balance/daybook", parameters, c.method));
        ASSERT_TRUE(finish(r));
        EXPECT_FALSE(r->error);
        // requests() keeps every request of the test, so back() is the one just sent.
        auto request = server->requests().back();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.query, c.query);
        if (c.jsonBody)
            EXPECT_EQ(json(request.body), parameters);
        else
            EXPECT_EQ(request.body, "");
        // Each method carries the same three fixed headers. The client version header is a fixed
        // prefix followed by the app version.
        EXPECT_EQ(request.header("Selto-User-Agent"), "mobile");
        EXPECT_EQ(request.header("Selto-Client-Version"), "ios.store.client:" + global->version());
        EXPECT_EQ(request.header("Selto-IOS-Build"), global->bulid());
        // Guards against an empty version, which would make the header comparison above almost
        // meaningless.
        EXPECT_FALSE(global->version().empty());
        EXPECT_FALSE(request.hasHeader("Authorization"));
    }
}

TEST_F(QVHTTPSessionManagerTest, ThePathIsEscapedOnceAsAURLStringKeepingItsQuery)
{
    // The route is registered under the decoded path, so both spellings below must decode to it.
    server->route("GET", "/api/goods/可乐 罐", Reply::json(R"({"data":{"code":200}})"));
    // Raw text, and text a caller already escaped as one path component: both arrive the same,
    // so an existing escape is not escaped again.
    for (auto path : { std::string("/api/goods/可乐 罐?kind=a b&x=1"),
             "/api/goods/" + fnd::URLEncoding::escapingComponent("可乐 罐") + "?kind=a%20b&x=1" }) {
        SCOPED_TRACE(path);
        auto r = receive(manager->requestOfApi(path, {}, "GET"));
        ASSERT_TRUE(finish(r));
        EXPECT_FALSE(r->error) << r->error->localizedDescription();
        auto request = server->requests().back();
        // The raw space in the query becomes %20 and the caller's %20 stays as it is, so both
        // forms reach the server with the same query.
        EXPECT_EQ(request.path, "/api/goods/可乐 罐");
        EXPECT_EQ(request.query, "kind=a%20b&x=1");
    }
}

// Statuses in the table get its text while domain and code stay the client's BadServerResponse.
// Statuses outside it, such as 405 and 418, keep the client's own message, which ends with the
// status in parentheses.
TEST_F(QVHTTPSessionManagerTest, FailingStatusesGetChineseTextsWithTheClientsDomainAndCode)
{
    struct Case {
        int status;
        const char* description; // nullptr: the client's own error, unchanged
    };
    const Case cases[] = {
        { 400, "400 服务器无法解析请求" },
        { 403, "403 服务器拒绝请求" },
        { 404, "404 服务器未找到请求页" },
        { 500, "500 服务器遇到错误，无法完成请求" },
        { 501, "501 服务器不支持所请求的功能" },
        { 502, "502 服务器从上游服务器收到一个无效的响应" },
        { 503, "503 服务器繁忙" },
        { 504, "504 网关超时" },
        { 405, nullptr },
        { 418, nullptr },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.status);
        server->route("GET", "/api/store/info", Reply::text("failure", "text/html", c.status));
        auto r = receive(manager->requestOfApi("/api/store/info", {}, "GET"));
        ASSERT_TRUE(finish(r));
        ASSERT_TRUE(r->error);
        EXPECT_EQ(r->error->domain(), net::URLError::Domain);
        EXPECT_EQ(r->error->code(), net::URLError::BadServerResponse);
        if (c.description) {
            EXPECT_EQ(r->error->localizedDescription(), c.description);
            // Only the description and the failure reason are kept.
            EXPECT_EQ(r->error->userInfo().count(), 2u);
            EXPECT_TRUE(r->error->localizedFailureReason());
        } else {
            EXPECT_THAT(r->error->localizedDescription(), testing::StartsWith("Request failed: "));
            EXPECT_THAT(r->error->localizedDescription(), testing::EndsWith("(" + std::to_string(c.status) + ")"));
            // The untranslated error still exposes the status through URLError::statusCode.
            EXPECT_EQ(net::URLError::statusCode(*r->error), c.status);
        }
    }
}

TEST_F(QVHTTPSessionManagerTest, TransportFailuresAreNamedAndATwentySecondTimeoutReadsAsSuch)
{
    // hold keeps the reply back until release, so the fixture's virtual clock can run past the
    // request's timeout first.
    auto gate = server->hold("GET", "/api/slow", Reply::json(R"({"data":{"code":200}})"));
    auto slow = receive(manager->requestOfApi("/api/slow", {}, "GET"));
    ASSERT_TRUE(gate->waitForArrival());
    // 19.5 seconds stays under the 20-second limit; the next step to 20.5 crosses it and the
    // request ends with TimedOut.
    advance(19.5);
    EXPECT_FALSE(slow->ended());
    advance(1);
    ASSERT_TRUE(slow->ended());
    ASSERT_TRUE(slow->error);
    EXPECT_EQ(slow->error->domain(), net::URLError::Domain);
    EXPECT_EQ(slow->error->code(), net::URLError::TimedOut);
    EXPECT_EQ(slow->error->localizedDescription(), "服务器连接超时");
    EXPECT_TRUE(slow->error->localizedFailureReason());
    // Releases the held reply once the timeout has been checked.
    gate->release();

    // The server closes this route without answering, which the client reports as
    // NetworkConnectionLost with the network-configuration text.
    server->drop("POST", "/api/dropped");
    auto lost = receive(manager->requestOfApi("/api/dropped", fnd::Value::dictionary({ { "a", 1 } }), "POST"));
    ASSERT_TRUE(finish(lost));
    ASSERT_TRUE(lost->error);
    EXPECT_EQ(lost->error->code(), net::URLError::NetworkConnectionLost);
    EXPECT_EQ(lost->error->localizedDescription(), "网络请求失败，请检查您的网络配置");

    // A refused connection is not in the table: the client's own error passes unchanged.
    std::string closedBase;
    {
        // A server that exists only inside this block leaves a base URL whose port nothing listens
        // on once it is destroyed, so the connection is refused.
        LoopbackServer gone;
        closedBase = gone.baseURL();
    }
    // A separate manager on that base URL, since the fixture's manager points at the live server.
    auto refused = receive(QVHTTPSessionManager::initWithBaseURL(closedBase)->requestOfApi("/api/x", {}, "GET"));
    ASSERT_TRUE(finish(refused));
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code(), net::URLError::CannotConnectToHost);
    EXPECT_EQ(refused->error->localizedDescription(), net::URLError::descriptionForCode(net::URLError::CannotConnectToHost));
}

// QVLocalizedHTTPError keeps the given error's domain and code and replaces only the description.
// The description is looked up by the status when it is non-zero and by the error's own code when
// the status is 0. A missing failure reason becomes UnknowError. For example, -1011 gives the 500
// text with status 0 and the 503 text with status 503.
TEST_F(QVHTTPSessionManagerTest, LocalizedErrorsUseTheErrorsOwnCodeForZeroAndKeepTheFailureReason)
{
    struct Case {
        std::int64_t errorCode;
        std::int64_t code;
        std::optional<std::string> reason;
        const char* description;
        const char* keptReason;
    };
    const Case cases[] = {
        { -1009, 0, "offline", "网络请求失败，请检查您的网络配置", "offline" },
        { -1003, 0, std::nullopt, "无法找到服务器", "UnknowError" },
        { -1011, 0, std::nullopt, "500 服务器遇到错误，无法完成请求", "UnknowError" },
        { -1011, 503, "busy", "503 服务器繁忙", "busy" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.errorCode);
        auto given = fnd::Error::make("NSURLErrorDomain", c.errorCode, "original", c.reason);
        auto made = QVLocalizedHTTPError(given, c.code);
        EXPECT_EQ(made.domain(), "NSURLErrorDomain");
        EXPECT_EQ(made.code(), c.errorCode);
        EXPECT_EQ(made.localizedDescription(), c.description);
        EXPECT_EQ(made.localizedFailureReason(), c.keptReason);
    }
    auto cancelled = fnd::Error::make("NSURLErrorDomain", -999, "cancelled");
    // A code with no table entry, here cancellation at -999, comes back equal to the input error.
    EXPECT_EQ(QVLocalizedHTTPError(cancelled, 0), cancelled);
}

TEST_F(QVHTTPSessionManagerTest, AnUnknownMethodFailsAtOnceWithoutSendingAnything)
{
    // PATCH is not among the supported methods. The error is raised while subscribing, so it is
    // already set when receive returns, before any waiting.
    auto r = receive(manager->rac_requestOfApi("/api/cart", fnd::Value::dictionary({ { "a", 1 } }), "PATCH"));
    ASSERT_TRUE(r->error) << "fails during the subscription itself";
    EXPECT_EQ(r->error->domain(), kQVServerDomain);
    EXPECT_EQ(r->error->code(), -10001);
    // Unlike the localized errors, this one has no userInfo at all.
    EXPECT_TRUE(r->error->userInfo().isNull());
    // Lets pending work run, so an asynchronous send would have reached the server by now.
    drain();
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(QVHTTPSessionManagerTest, Status401SignsInOnceAndRepeatsTheRequestOnce)
{
    // Not signed in is HTTP 401, or a reply whose code is -10000.
    for (auto refusal : { Reply::json(R"({"message":"login first"})", 401),
             Reply::json(R"({"data":{"code":-10000,"desc":"请先登录"}})") }) {
        SCOPED_TRACE(refusal.status);
        // Requests from the earlier pass stay recorded, so only those after this index are
        // checked.
        auto before = server->requests().size();
        // Cleared so the SESSION cookie seen on the retry can only come from this pass's login.
        net::CookieStorage::shared().deleteAllCookies();
        signIn("13800000000", "secret-1");
        acceptLogin();
        // Only the first request is refused; the retry gets the 200 reply.
        refuseThenAnswer("GET", "/api/promotion/home/list", 1, Reply::json(R"({"data":{"code":200,"homeList":[]}})"), refusal);

        auto r = receive(QVBaseService::baseGetRequest("/api/promotion/home/list", fnd::Value::dictionary({ { "page", 2 } })));
        ASSERT_TRUE(finish(r));
        ASSERT_FALSE(r->error) << r->error->localizedDescription();
        // The subscriber sees only the retried reply's data object, never the refusal.
        EXPECT_EQ(r->values, std::vector<fnd::Value> { json(R"({"code":200,"homeList":[]})") });

        drain();
        auto all = server->requests();
        std::vector<LoopbackServer::Request> requests(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[0].path, "/api/promotion/home/list");
        EXPECT_EQ(requests[1].method, "POST");
        EXPECT_EQ(requests[1].path, "/api/auth/token");
        EXPECT_EQ(json(requests[1].body), json(R"({"loginName":"13800000000","loginPass":"secret-1","isWeb":true})"));
        EXPECT_EQ(requests[2].path, "/api/promotion/home/list");
        EXPECT_EQ(requests[2].query, "page=2");
        EXPECT_EQ(requests[2].cookies["SESSION"], "s-1") << "the retry carries the new session cookie";
        // The password used for the re-login stays stored under the user name.
        EXPECT_EQ(QVKeyChainManager::valueForkey("13800000000", kPasswordKey), "secret-1");
    }
}

TEST_F(QVHTTPSessionManagerTest, ASecond401AfterTheReLoginReachesTheSubscriberWithoutADescription)
{
    signIn("13800000000", "secret-1");
    acceptLogin();
    // Five refusals are more than the manager tries. The request goes out twice with one login
    // between, and the second refusal's -10000 reaches the subscriber.
    refuseThenAnswer("GET", "/api/auth/userInfo", 5, Reply::json(R"({"data":{"code":200}})"));

    auto r = receive(manager->rac_requestOfApi("/api/auth/userInfo", {}, "GET"));
    ASSERT_TRUE(finish(r));
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->domain(), kQVServerDomain);
    EXPECT_EQ(r->error->code(), -10000);
    EXPECT_TRUE(r->error->userInfo().isNull());
    // With userInfo null, the description falls back to the default text for -10000.
    EXPECT_EQ(r->error->localizedDescription(), DefaultMinus10000);
    drain();
    EXPECT_EQ(server->requestsTo("/api/auth/userInfo").size(), 2u);
    EXPECT_EQ(server->requestsTo("/api/auth/token").size(), 1u);

    // The plain request does not sign in at all.
    auto plain = receive(manager->requestOfApi("/api/auth/userInfo", {}, "GET"));
    ASSERT_TRUE(finish(plain));
    EXPECT_EQ(plain->error->code(), -10000);
    drain();
    EXPECT_EQ(server->requestsTo("/api/auth/token").size(), 1u);
}

TEST_F(QVHTTPSessionManagerTest, Status401WithoutStoredCredentialsFailsWithMinus10002AndNoLogin)
{
    NotificationLog refusals(kAuthorizedFailedNotification);
    // A user name is set but no password is stored, so the 401 fails with -10002 before any login
    // is sent.
    global->setUserName("13800000000"); // no password stored
    refuseThenAnswer("GET", "/api/auth/userInfo", 1, Reply::json(R"({"data":{"code":200}})"));

    auto r = receive(manager->rac_requestOfApi("/api/auth/userInfo", {}, "GET"));
    ASSERT_TRUE(finish(r));
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->domain(), kQVServerDomain);
    EXPECT_EQ(r->error->code(), -10002);
    EXPECT_EQ(r->error->localizedDescription(), "没有找到用户名或密码");
    drain();
    EXPECT_TRUE(server->requestsTo("/api/auth/token").empty());
    EXPECT_EQ(server->requestsTo("/api/auth/userInfo").size(), 1u);
    // This path posts no authorization-failed notification, unlike a refused re-login.
    EXPECT_TRUE(refusals.notifications.empty());
    EXPECT_EQ(global->userName(), "13800000000") << "nothing is cleared";
}

TEST_F(QVHTTPSessionManagerTest, ARefusedReLoginClearsTheUserPostsOnceAndDoesNotRetry)
{
    // When the re-login itself is refused, the subscriber gets -10000 with the login's desc and
    // the original request is not repeated. The notification carrying that same error is posted
    // once.
    NotificationLog refusals(kAuthorizedFailedNotification);
    signIn("13800000000", "old-password");
    global->setUserId(1024);
    global->setIsInitComplete(true);
    // Code 403 in the login envelope counts as a refusal; the HTTP status is still 200.
    server->route("POST", "/api/auth/token", Reply::json(R"({"data":{"code":403,"desc":"密码错误"}})"));
    refuseThenAnswer("GET", "/api/cart/list", 1, Reply::json(R"({"data":{"code":200}})"));

    auto r = receive(manager->rac_requestOfApi("/api/cart/list", {}, "GET"));
    ASSERT_TRUE(finish(r));
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->domain(), kQVServerDomain);
    EXPECT_EQ(r->error->code(), -10000);
    EXPECT_EQ(r->error->localizedDescription(), "密码错误");
    drain();
    EXPECT_EQ(server->requestsTo("/api/cart/list").size(), 1u);

    ASSERT_EQ(refusals.notifications.size(), 1u);
    EXPECT_EQ(refusals.notifications[0].userInfo["error"].asError(), r->error);
    // The refusal clears the user name, user id, init flag and stored password, keeps the last
    // user name in user defaults, and unregisters the device from push.
    EXPECT_FALSE(global->userName());
    EXPECT_FALSE(global->userId());
    EXPECT_FALSE(global->isInitComplete());
    EXPECT_FALSE(QVKeyChainManager::valueForkey("13800000000", kPasswordKey));
    EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().stringForKey(kLastUserNameKey), "13800000000");
    EXPECT_THAT(kit::PushClient::shared().log(), testing::Contains("unregisterDevice"));
}

TEST_F(QVHTTPSessionManagerTest, PlainLoginReportsARefusalWithoutClearingAndAFailedStatusAsA500)
{
    // login reports a non-200 envelope code as -10000 with its desc, empty here, and neither
    // clears the user nor posts the notification.
    NotificationLog refusals(kAuthorizedFailedNotification);
    signIn("13800000000", "typed");
    // Here 401 is the envelope code, not the HTTP status.
    server->route("POST", "/api/auth/token", Reply::json(R"({"data":{"code":401}})"));
    auto refused = receive(manager->login());
    ASSERT_TRUE(finish(refused));
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code(), -10000);
    EXPECT_EQ(refused->error->localizedDescription(), "");
    EXPECT_EQ(global->userName(), "13800000000");
    EXPECT_TRUE(refusals.notifications.empty());

    // The login's HTTP failures are read by the client's own code, whatever the status.
    server->route("POST", "/api/auth/token", Reply::text("gone", "text/plain", 404));
    auto failed = receive(manager->authorize());
    ASSERT_TRUE(finish(failed));
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->domain(), net::URLError::Domain);
    // Status 404 is not used: the error's own BadServerResponse code maps to the 500 text, as in
    // the QVLocalizedHTTPError case with status 0.
    EXPECT_EQ(failed->error->localizedDescription(), "500 服务器遇到错误，无法完成请求");
    EXPECT_EQ(global->userName(), "13800000000");
    EXPECT_TRUE(refusals.notifications.empty());
}

TEST_F(QVHTTPSessionManagerTest, Status455PostsTheVersionNotificationAndCompletesEmpty)
{
    // Status 455 is not an error to the subscriber: the signal completes with no values, and the
    // notification carries a -10004 error in kQVServerDomain instead.
    NotificationLog tooOld(kVersionFailedNotifiation);
    signIn("13800000000", "secret-1");
    server->route("GET", "/api/store/info", Reply::json(R"({"message":"upgrade"})", 455));

    auto r = receive(manager->rac_requestOfApi("/api/store/info", {}, "GET"));
    ASSERT_TRUE(finish(r));
    EXPECT_FALSE(r->error);
    EXPECT_TRUE(r->values.empty());
    EXPECT_EQ(r->completions, 1);
    ASSERT_EQ(tooOld.notifications.size(), 1u);
    auto error = tooOld.notifications[0].userInfo["error"].asError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), kQVServerDomain);
    EXPECT_EQ(error->code(), -10004);
    EXPECT_EQ(error->localizedDescription(), "当前版本过低，请升级app");
    drain();
    // No login is tried, even though credentials are stored.
    EXPECT_TRUE(server->requestsTo("/api/auth/token").empty());
}

TEST_F(QVHTTPSessionManagerTest, DisposingCancelsTheRequestButNotALogin)
{
    // Disposing a request's subscription cancels its data task, and the subscriber then gets
    // neither a value nor an end.
    auto gate = server->hold("GET", "/api/slow", Reply::json(R"({"data":{"code":200}})"));
    auto r = receive(manager->requestOfApi("/api/slow", {}, "GET"));
    ASSERT_TRUE(gate->waitForArrival());
    // While the reply is held, the session has exactly this one task.
    ASSERT_EQ(manager->session()->tasks().size(), 1u);
    auto task = manager->session()->tasks().front();
    r->disposable->dispose();
    // The cancel shows at once as Canceling; the Cancelled error appears only after the reply is
    // released and drained.
    EXPECT_EQ(task->state(), net::DataTask::State::Canceling);
    gate->release();
    drain();
    EXPECT_EQ(task->error()->code(), net::URLError::Cancelled);
    EXPECT_FALSE(r->ended());
    EXPECT_TRUE(r->values.empty());

    signIn("13800000000", "secret-2");
    global->setPassword(std::string("typed-now")); // accepted by the server, then saved
    auto loginGate = server->hold("POST", "/api/auth/token", Reply::json(R"({"data":{"code":200}})").setCookie("SESSION", "s-9"));
    auto login = receive(manager->login());
    ASSERT_TRUE(loginGate->waitForArrival());
    // Disposing a login does not stop it. The accepted password is still saved and the new cookie
    // archived.
    login->disposable->dispose();
    loginGate->release();
    drain();
    EXPECT_FALSE(login->ended());
    EXPECT_EQ(QVKeyChainManager::valueForkey("13800000000", kPasswordKey), "typed-now");
    // cachedCookiesArray reads the archive, which holds only the login's SESSION cookie.
    auto archived = QVHTTPSessionManager::cachedCookiesArray();
    ASSERT_TRUE(archived);
    ASSERT_EQ(archived->size(), 1u);
    EXPECT_EQ(archived->front().value, "s-9");
}

TEST_F(QVHTTPSessionManagerTest, UploadsSendParametersThenPartsAndRunOnceForEverySubscriber)
{
    server->route("POST", "/api/store/photo", Reply::json(R"({"data":{"code":200,"url":"p.jpg"}})"));
    // The bytes include a zero and a high byte, so the checks below show binary content arrives
    // unchanged.
    auto photo = QVFormDatum::create(fnd::Bytes { 0xFF, 0xD8, 0x00, 0x7F }, "file", "shop.jpg", "image/jpeg");
    // Same field name: the server keeps such parts in the order they came.
    auto back = QVFormDatum::create(fnd::Bytes { 'h', 'i' }, "file", "back.txt", "text/plain");
    // The upload signal sends nothing until subscribed, then shares one request among all its
    // subscribers, and each one gets the data object.
    auto upload = manager->rac_uploadQVFormData({ photo, back }, "/api/store/photo", fnd::Value::dictionary({ { "storeId", 7 } }));

    drain();
    EXPECT_TRUE(server->requests().empty()) << "nothing is sent before the first subscription";
    auto first = receive(upload);
    auto second = receive(upload);
    ASSERT_TRUE(finish(first));
    ASSERT_TRUE(finish(second));
    auto expected = std::vector<fnd::Value> { json(R"({"code":200,"url":"p.jpg"})") };
    EXPECT_EQ(first->values, expected);
    EXPECT_EQ(second->values, expected);
    drain();
    ASSERT_EQ(server->requests().size(), 1u);

    auto request = server->requests().front();
    EXPECT_THAT(request.header("Content-Type"), testing::StartsWith("multipart/form-data; boundary="));
    EXPECT_EQ(request.header("Selto-User-Agent"), "mobile");
    // Two file parts plus one part for each parameter. The storeId number arrives as the text 7
    // with no file name.
    ASSERT_EQ(request.parts.size(), 3u);
    auto storeId = request.part("storeId");
    ASSERT_TRUE(storeId);
    EXPECT_EQ(storeId->content, "7");
    EXPECT_EQ(storeId->fileName, "");
    std::vector<LoopbackServer::Part> files;
    for (auto& part : request.parts) {
        if (part.name == "file")
            files.push_back(part);
    }
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].fileName, "shop.jpg");
    EXPECT_EQ(files[0].contentType, "image/jpeg");
    // The explicit length keeps the embedded zero byte in the expected string.
    EXPECT_EQ(files[0].content, std::string("\xFF\xD8\x00\x7F", 4));
    EXPECT_EQ(files[1].fileName, "back.txt");
    EXPECT_EQ(files[1].contentType, "text/plain");
    EXPECT_EQ(files[1].content, "hi");
}

TEST_F(QVHTTPSessionManagerTest, AnUploadMeeting401SignsInAndSendsTheSamePartsAgain)
{
    signIn("13800000000", "secret-1");
    acceptLogin();
    // One refusal leads to one login and a second upload carrying the same part bytes.
    refuseThenAnswer("POST", "/api/store/photo", 1, Reply::json(R"({"data":{"code":200}})"));
    auto photo = QVFormDatum::create(fnd::Bytes { 1, 2, 3 }, "file", "a.png", "image/png");
    auto r = receive(manager->rac_uploadQVFormData({ photo }, "/api/store/photo", {}));
    ASSERT_TRUE(finish(r));
    EXPECT_FALSE(r->error);
    auto uploads = server->requestsTo("/api/store/photo");
    ASSERT_EQ(uploads.size(), 2u);
    for (auto& upload : uploads) {
        ASSERT_EQ(upload.parts.size(), 1u);
        // The explicit length keeps every byte, including the leading 0x01.
        EXPECT_EQ(upload.parts[0].content, std::string("\x01\x02\x03", 3));
    }
    EXPECT_EQ(server->requestsTo("/api/auth/token").size(), 1u);
}

TEST_F(QVHTTPSessionManagerTest, CookiesAreArchivedInTheKeychainStoreAndRoundTrip)
{
    signIn("13800000000", "secret-1");
    acceptLogin();
    // authorize stores the SESSION cookie in the shared cookie store and archives it.
    auto r = receive(manager->authorize());
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error);
    ASSERT_EQ(net::CookieStorage::shared().cookies().size(), 1u);
    auto live = net::CookieStorage::shared().cookies().front();

    // Kept in the keychain, nowhere in user defaults.
    EXPECT_TRUE(fnd::UserDefaults::standardUserDefaults().objectForKey("cookies").isNull());
    fnd::Value items;
    // Reads the generic-password item for service cookies straight from the keychain to see what
    // was archived.
    ASSERT_EQ(fnd::Keychain::defaultKeychain().copyMatching(
                  fnd::Value::dictionary({ { fnd::kSecClass, fnd::kSecClassGenericPassword }, { fnd::kSecAttrService, "cookies" },
                      { fnd::kSecReturnData, true } }),
                  &items),
        fnd::errSecSuccess);
    // An item that is not data compares as an empty string and fails the check.
    EXPECT_THAT(items.asData() ? std::string(items.asData()->begin(), items.asData()->end()) : "", testing::HasSubstr("s-1"));

    net::CookieStorage::shared().deleteAllCookies();
    // After the store is emptied, loadHTTPCookie restores exactly the archived cookie.
    QVHTTPSessionManager::loadHTTPCookie();
    EXPECT_EQ(net::CookieStorage::shared().cookies(), std::vector<net::Cookie> { live });

    // clearHTTPCookie empties both the live store and the archive, so a later load restores
    // nothing.
    QVHTTPSessionManager::clearHTTPCookie();
    EXPECT_TRUE(net::CookieStorage::shared().cookies().empty());
    EXPECT_FALSE(QVHTTPSessionManager::cachedCookiesArray());
    QVHTTPSessionManager::loadHTTPCookie();
    EXPECT_TRUE(net::CookieStorage::shared().cookies().empty());
}

// The password must not travel anywhere the API server did not receive it.
TEST_F(QVHTTPSessionManagerTest, ALoginRedirectedToPlainHttpSendsNothingThere)
{
    // A second server on plain http, so a followed redirect would carry the password to it.
    LoopbackServer plain;
    plain.route("POST", "/api/auth/token", Reply::json(R"({"data":{"code":200}})"));
    // A followed 307 keeps the method and body. The manager instead ends the login with
    // BadServerResponse, which gets the 500 text.
    server->route("POST", "/api/auth/token", Reply::json("{}", 307).header("Location", plain.baseURL() + "api/auth/token"));
    signIn("13800000000", "secret");
    auto r = receive(manager->login());
    ASSERT_TRUE(finish(r));
    drain();
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->domain(), net::URLError::Domain);
    EXPECT_EQ(r->error->code(), net::URLError::BadServerResponse);
    EXPECT_EQ(r->error->localizedDescription(), "500 服务器遇到错误，无法完成请求");
    EXPECT_TRUE(plain.requests().empty());
    EXPECT_EQ(server->requestsTo("/api/auth/token").size(), 1u) << "the body was sent again";
}

TEST_F(QVHTTPSessionManagerTest, AnApiRequestDoesNotFollowARedirectToAnotherHost)
{
    // The API server under another name, with a certificate for both names.
    std::string elsewhere = "https://localhost:" + std::to_string(server->port()) + "/api/there";
    server->route("GET", "/api/there", Reply::json(R"({"data":{"code":200}})"));
    server->route("GET", "/api/here", Reply::json(R"({"data":{"code":200}})"));
    server->route("GET", "/api/away", Reply::json("{}", 302).header("Location", elsewhere));
    // A relative Location stays on the same host and is followed. The absolute one to localhost is
    // not, and the 302 is reported as a failing status.
    server->route("GET", "/api/moved", Reply::json("{}", 301).header("Location", "/api/here"));

    auto moved = receive(manager->requestOfApi("/api/moved", {}, "GET"));
    ASSERT_TRUE(finish(moved));
    EXPECT_FALSE(moved->error);
    EXPECT_EQ(server->requestsTo("/api/here").size(), 1u);

    auto away = receive(manager->requestOfApi("/api/away", {}, "GET"));
    ASSERT_TRUE(finish(away));
    drain();
    ASSERT_TRUE(away->error);
    EXPECT_EQ(away->error->domain(), net::URLError::Domain);
    EXPECT_EQ(away->error->code(), net::URLError::BadServerResponse);
    EXPECT_EQ(net::URLError::statusCode(*away->error), 302);
    EXPECT_TRUE(server->requestsTo("/api/there").empty());
}
