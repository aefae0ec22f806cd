/*
 * Tests which redirects a session follows. Same-host redirects of GET requests are followed, while
 * other hosts need followsRedirectsToOtherHosts. Non-GET methods and any hop from https to http
 * are refused, and endless loops stop with too-many-redirects. A refused redirect never reaches
 * its target: it becomes the failure reply with code -1011 and the redirect's status. sessionOn
 * builds a session with the two configuration flags, call runs one data task to its end, and
 * expectRefused checks the shape of a refused reply.
 */
#include "NetFixture.h"

#include "platform/net/URLError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using Reply = LoopbackServer::Reply;

namespace {

// The empty JSON body makes the reply look like any other reply if it is not followed.
Reply redirect(int status, const std::string& location)
{
    return Reply::json("{}", status).header("Location", location);
}

// "http://localhost:<port>/": the same server under another host name.
std::string otherHost(const LoopbackServer& server, const char* scheme = "http")
{
    // Same port but a different host name, so the session treats it as another host even though
    // the same server answers.
    return std::string(scheme) + "://localhost:" + std::to_string(server.port()) + "/";
}

class RedirectTest : public NetFixture {
protected:
    std::shared_ptr<net::SessionManager> sessionOn(const std::string& baseURL, bool otherHosts = false, bool httpsOnly = false)
    {
        net::SessionConfiguration configuration;
        configuration.followsRedirectsToOtherHosts = otherHosts;
        configuration.requiresHTTPS = httpsOnly;
        return net::SessionManager::create(baseURL, configuration);
    }

    // Fails the test if no callback comes before the loop gives up, but still returns what was
    // recorded.
    Outcome call(net::SessionManager& s, const char* method, const std::string& path, const fnd::Value& parameters = {})
    {
        Outcome outcome;
        s.dataTask(method, path, parameters, outcome.success(), outcome.failure());
        EXPECT_TRUE(finish(outcome));
        return outcome;
    }

    // A refused redirect is the reply: -1011 with its status.
    static void expectRefused(const Outcome& outcome, int status)
    {
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain(), net::URLError::Domain);
        EXPECT_EQ(outcome.code(), net::URLError::BadServerResponse);
        EXPECT_EQ(net::URLError::statusCode(*outcome.error), status);
        // The task keeps the redirect response itself, not a followed one.
        ASSERT_TRUE(outcome.task->response());
        EXPECT_EQ(outcome.task->response()->statusCode(), status);
    }
};

TEST_F(RedirectTest, RequestsStayWithTheirHostUnlessTheSessionFollowsOthers)
{
    LoopbackServer elsewhere;
    elsewhere.route("GET", "/api/there", Reply::json(R"({"there":1})"));
    server->route("GET", "/api/here", Reply::json(R"({"here":1})"));
    server->route("GET", "/api/moved", redirect(301, "/api/here"));
    server->route("GET", "/api/away", redirect(302, otherHost(elsewhere) + "api/there"));

    auto api = sessionOn(server->baseURL());
    // A relative Location on the same host is followed without any flag.
    auto moved = call(*api, "GET", "/api/moved");
    ASSERT_FALSE(moved.error) << moved.error->localizedDescription();
    EXPECT_EQ(moved.value, fnd::Value::dictionary({ { "here", 1 } }));

    auto away = call(*api, "GET", "/api/away");
    expectRefused(away, 302);
    ASSERT_TRUE(away.error);
    // The refused reply keeps its Location header in the error's response.
    EXPECT_EQ(net::URLError::response(*away.error)->valueForHTTPHeaderField("Location"), otherHost(elsewhere) + "api/there");
    // Drained so that a request slipping through to elsewhere would have arrived before the check.
    drain();
    EXPECT_TRUE(elsewhere.requests().empty());

    auto files = sessionOn(server->baseURL(), true);
    auto followed = call(*files, "GET", "/api/away");
    ASSERT_FALSE(followed.error) << followed.error->localizedDescription();
    EXPECT_EQ(followed.value, fnd::Value::dictionary({ { "there", 1 } }));
    // With other hosts allowed, exactly one request reaches the other host.
    EXPECT_EQ(elsewhere.requestsTo("/api/there").size(), 1u);
}

// Following would send the request a second time, to wherever the reply points.
TEST_F(RedirectTest, RequestsOtherThanGETFollowNoRedirect)
{
    server->route("POST", "/api/auth/token", redirect(307, "/api/auth/token2"));
    server->route("POST", "/api/auth/token2", Reply::json(R"({"data":{"code":200}})"));
    server->route("PUT", "/api/cart", redirect(308, "/api/cart2"));
    server->route("PUT", "/api/cart2", Reply::json("{}"));
    server->route("DELETE", "/api/cart", redirect(303, "/api/here"));
    server->route("GET", "/api/here", Reply::json("{}"));
    // Other hosts are allowed here, so the method alone stops each redirect, whatever its status
    // (307, 308 or 303).
    auto api = sessionOn(server->baseURL(), true);
    const auto body = fnd::Value::dictionary({ { "loginName", "13800000000" }, { "loginPass", "secret" } });

    expectRefused(call(*api, "POST", "/api/auth/token", body), 307);
    expectRefused(call(*api, "PUT", "/api/cart", body), 308);
    expectRefused(call(*api, "DELETE", "/api/cart"), 303);
    drain();
    // Only the first request was sent, and none reached a redirect target.
    EXPECT_EQ(server->requestsTo("/api/auth/token").size(), 1u);
    EXPECT_TRUE(server->requestsTo("/api/auth/token2").empty());
    EXPECT_TRUE(server->requestsTo("/api/cart2").empty());
    EXPECT_TRUE(server->requestsTo("/api/here").empty());
}

class SecureRedirectTest : public RedirectTest {
protected:
    void SetUp() override
    {
        RedirectTest::SetUp();
        secure = std::make_unique<LoopbackServer>(LoopbackServer::Scheme::HTTPS);
        // The https server's authority is trusted, so its redirects decide the outcome rather than
        // certificate failures.
        net::TLSSettings::setCertificateAuthorityFile(secure->certificate()->authorityFile());
        // Downloads go under CRATEMILL_HOME, emptied for each test so that a stray file would
        // show.
        folder = fs::path(std::getenv("CRATEMILL_HOME")) / "downloads";
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // Drained before the https server goes, so its transfers end first.
        drain();
        secure.reset();
        RedirectTest::TearDown();
    }
    bool folderIsEmpty() const { return fs::is_empty(folder); }

    std::unique_ptr<LoopbackServer> secure;
    fs::path folder;
};

TEST_F(SecureRedirectTest, NothingFollowsARedirectFromHttpsToHttp)
{
    server->route("GET", "/api/x", Reply::json(R"({"plain":1})"));
    server->route("GET", "/b/bundle.zip", Reply::text("PK-plain", "application/zip"));
    secure->route("GET", "/api/x", redirect(302, server->baseURL() + "api/x"));
    secure->route("GET", "/api/hop", redirect(301, otherHost(*secure, "https") + "api/x"));
    secure->route("GET", "/b/bundle.zip", redirect(302, server->baseURL() + "b/bundle.zip"));

    // The https-to-http hop is refused whether or not other hosts are allowed.
    for (bool otherHosts : { false, true }) {
        SCOPED_TRACE(otherHosts ? "other hosts allowed" : "own host only");
        auto s = sessionOn(secure->baseURL(), otherHosts);
        expectRefused(call(*s, "GET", "/api/x"), 302);
    }
    // Https to https on another host, then on to http: the second hop is refused.
    expectRefused(call(*sessionOn(secure->baseURL(), true), "GET", "/api/hop"), 302);

    Outcome download;
    // An empty base URL with an absolute download URL; the redirect to plain http fails with the
    // 302 status and writes no file.
    sessionOn({}, true)->downloadTask(secure->baseURL() + "b/bundle.zip", (folder / "bundle.zip").string(), download.download());
    ASSERT_TRUE(finish(download));
    ASSERT_TRUE(download.error);
    EXPECT_EQ(download.code(), net::URLError::BadServerResponse);
    EXPECT_EQ(net::URLError::statusCode(*download.error), 302);
    drain();
    EXPECT_TRUE(folderIsEmpty());
    EXPECT_TRUE(server->requests().empty()) << "a plain http server was reached";
}

// Archives may come from another server, but from an https one only, on every hop.
TEST_F(SecureRedirectTest, AnHttpsOnlySessionLoadsNothingOverPlainHttp)
{
    std::string archive = "PK\x03\x04 archive";
    secure->route("GET", "/b/bundle.zip", redirect(302, otherHost(*secure, "https") + "cdn/bundle.zip"));
    secure->route("GET", "/cdn/bundle.zip", Reply::text(archive, "application/zip"));
    server->route("GET", "/b/bundle.zip", Reply::text("PK-plain", "application/zip"));
    // Both other hosts and https-only are on.
    auto downloads = sessionOn({}, true, true);

    Outcome followed;
    // The first hop goes to another https host and is followed, and the body is written to the
    // destination.
    downloads->downloadTask(secure->baseURL() + "b/bundle.zip", (folder / "bundle.zip").string(), followed.download());
    ASSERT_TRUE(finish(followed));
    ASSERT_FALSE(followed.error) << followed.error->localizedDescription();
    std::ifstream file(folder / "bundle.zip", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()), archive);
    fs::remove(folder / "bundle.zip");

    Outcome plain;
    // A plain http URL fails before any request is sent: one callback, no request on the server
    // and no file.
    downloads->downloadTask(server->baseURL() + "b/bundle.zip", (folder / "plain.zip").string(), plain.download());
    ASSERT_TRUE(finish(plain));
    ASSERT_TRUE(plain.error);
    EXPECT_EQ(plain.code(), net::URLError::AppTransportSecurityRequiresSecureConnection);
    drain();
    EXPECT_EQ(plain.calls, 1);
    EXPECT_TRUE(folderIsEmpty());
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(RedirectTest, EndlessRedirectsFailWithMinus1007)
{
    server->route("GET", "/api/loop", redirect(302, "/api/loop"));
    auto outcome = call(*sessionOn(server->baseURL()), "GET", "/api/loop");
    EXPECT_EQ(outcome.code(), net::URLError::HTTPTooManyRedirects);
    // Eleven requests are made, the first plus ten followed redirects, and the 302 on the eleventh
    // gives -1007.
    EXPECT_EQ(server->requestsTo("/api/loop").size(), 11u);
}

}
