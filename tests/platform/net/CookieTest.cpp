#include "NetFixture.h"

#include "platform/net/Cookie.h"
#include "platform/net/CookieStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>

using net::Cookie;
using net::CookieStorage;

namespace net {

void PrintTo(const Cookie& cookie, std::ostream* out)
{
    *out << cookie.toValue().dump();
}

}

namespace {

Cookie cookie(std::string name, std::string domain, std::string path = "/", bool secure = false)
{
    Cookie c;
    c.name = std::move(name);
    c.value = "v";
    c.domain = std::move(domain);
    c.path = std::move(path);
    c.isSecure = secure;
    return c;
}

class CookieTest : public NetFixture { };

TEST_F(CookieTest, CookiesForAURLFollowDomainPathSchemeAndExpiry)
{
    auto& storage = CookieStorage::shared();
    auto expired = cookie("expired", "shop.example.com");
    expired.expiresDate = fnd::Date::now().dateByAddingTimeInterval(-1);
    auto later = cookie("later", "shop.example.com");
    later.expiresDate = fnd::Date::now().dateByAddingTimeInterval(3600);
    storage.setCookies({ cookie("domain", ".example.com"), cookie("host", "shop.example.com"), cookie("api", "shop.example.com", "/api"),
        cookie("secure", "shop.example.com", "/", true), expired, later });

    struct Case {
        const char* url;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        { "https://shop.example.com/api/items?x=1", { "api", "domain", "host", "secure", "later" } },
        { "http://shop.example.com/apiary", { "domain", "host", "later" } },
        { "http://example.com/", { "domain" } },
        { "http://a.shop.example.com/", { "domain" } },
        { "http://notexample.com/", {} },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::vector<std::string> names;
        for (auto& found : storage.cookiesForURL(c.url))
            names.push_back(found.name);
        EXPECT_EQ(names, c.names);
    }
    EXPECT_EQ(storage.cookies().size(), 5u) << "expired cookies are not listed";

    auto replacement = cookie("host", "SHOP.example.com");
    replacement.value = "new";
    storage.setCookie(replacement);
    storage.deleteCookie(cookie("domain", ".example.com"));
    auto remaining = storage.cookiesForURL("http://shop.example.com/");
    ASSERT_EQ(remaining.size(), 2u);
    EXPECT_EQ(remaining[0].name, "host");
    EXPECT_EQ(remaining[0].value, "new");
    storage.deleteAllCookies();
    EXPECT_TRUE(storage.cookies().empty());
}

TEST_F(CookieTest, ACookieSurvivesTheTripThroughAValue)
{
    auto persistent = cookie("SESSION", ".example.com", "/api", true);
    persistent.isHTTPOnly = true;
    persistent.expiresDate = fnd::Date(1800000000);
    auto sessionOnly = cookie("lang", "shop.example.com");
    for (auto& c : { persistent, sessionOnly }) {
        auto restored = Cookie::fromValue(fnd::Value::parseJson(c.toValue().dump()).value());
        ASSERT_TRUE(restored);
        EXPECT_EQ(*restored, c);
    }
    EXPECT_EQ(persistent.toValue()["expiresDate"].asNumber(), 1800000000);
    EXPECT_FALSE(Cookie::fromValue(fnd::Value::dictionary({ { "name", "x" } })));
}

TEST_F(CookieTest, ASessionThatHandlesCookiesStoresTheServersCookieAndSendsItBack)
{
    server->route("POST", "/api/auth/token", LoopbackServer::Reply::json(R"({"data":{"code":200}})").setCookie("SESSION", "abc123"));
    server->route("GET", "/api/me", [](const LoopbackServer::Request&) { return LoopbackServer::Reply::json("{}"); });
    server->route("POST", "/api/logout", LoopbackServer::Reply::json("{}").setCookie("SESSION", "", "Path=/; Max-Age=0"));

    net::SessionConfiguration configuration;
    configuration.HTTPShouldSetCookies = true;
    auto api = net::SessionManager::create(server->baseURL(), configuration);
    api->setRequestSerializer(net::SessionManager::RequestSerializer::JSON);
    auto call = [&](std::shared_ptr<net::SessionManager> s, const char* method, const char* path) {
        Outcome outcome;
        s->dataTask(method, path, {}, outcome.success(), outcome.failure());
        EXPECT_TRUE(finish(outcome));
        EXPECT_FALSE(outcome.error);
    };

    call(api, "POST", "api/auth/token");
    auto stored = CookieStorage::shared().cookies();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "SESSION");
    EXPECT_EQ(stored[0].value, "abc123");
    EXPECT_EQ(stored[0].domain, "127.0.0.1");
    EXPECT_EQ(stored[0].path, "/");
    EXPECT_TRUE(stored[0].isHTTPOnly);
    EXPECT_TRUE(stored[0].isSessionOnly());

    // A cookie set from code travels too.
    auto language = cookie("lang", "127.0.0.1");
    language.value = "zh";
    CookieStorage::shared().setCookie(language);
    call(api, "GET", "/api/me");
    auto sent = server->requestsTo("/api/me").back().cookies;
    EXPECT_EQ(sent, (std::map<std::string, std::string> { { "SESSION", "abc123" }, { "lang", "zh" } }));

    // A session that did not opt in neither sends nor stores cookies.
    call(session, "GET", "/api/me");
    EXPECT_TRUE(server->requestsTo("/api/me").back().cookies.empty());

    call(api, "POST", "/api/logout");
    stored = CookieStorage::shared().cookies();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "lang");
}

// A request whose reply may arrive after the next sign-in (a logout) sends its cookies, but
// neither a removal nor a new cookie in its reply reaches the storage.
TEST_F(CookieTest, ARequestCanSendCookiesWhileItsReplyLeavesTheStorageAlone)
{
    server->route("POST", "/api/logout",
        LoopbackServer::Reply::json("{}").setCookie("SESSION", "", "Path=/; Max-Age=0").setCookie("visitor", "v-9"));
    net::SessionConfiguration configuration;
    configuration.HTTPShouldSetCookies = true;
    auto api = net::SessionManager::create(server->baseURL(), configuration);
    auto session = cookie("SESSION", "127.0.0.1");
    session.value = "s-2";
    CookieStorage::shared().setCookie(session);

    auto made = api->requestWithMethod("POST", "/api/logout", {});
    ASSERT_TRUE(std::holds_alternative<net::URLRequest>(made));
    auto request = std::get<net::URLRequest>(made);
    EXPECT_TRUE(request.storesReplyCookies) << "replies set cookies unless told otherwise";
    request.storesReplyCookies = false;
    Outcome outcome;
    api->dataTaskWithRequest(request, outcome.success(), outcome.failure());
    ASSERT_TRUE(finish(outcome));
    ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();

    EXPECT_EQ(server->requestsTo("/api/logout").back().cookies, (std::map<std::string, std::string> { { "SESSION", "s-2" } }));
    auto stored = CookieStorage::shared().cookies();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], session);
}

// Transfers run one after another on the same engine (which keeps its connections and transfer
// handles between them): what one transfer's jar held must never reach the next.
TEST_F(CookieTest, NoCookieOfOneRequestTravelsWithALaterOne)
{
    server->route("POST", "/api/auth/token", LoopbackServer::Reply::json("{}").setCookie("SESSION", "abc123"));
    server->route("GET", "/api/me", LoopbackServer::Reply::json("{}"));
    server->route("GET", "/api/visit", LoopbackServer::Reply::json("{}").setCookie("visitor", "v-9"));
    server->route("GET", "/api/hop", LoopbackServer::Reply::json("{}", 302).header("Location", "/api/me").setCookie("hop", "1"));
    net::SessionConfiguration configuration;
    configuration.HTTPShouldSetCookies = true;
    auto api = net::SessionManager::create(server->baseURL(), configuration);
    auto call = [&](net::SessionManager& s, const char* method, const char* path, bool storesReplyCookies = true) {
        auto made = s.requestWithMethod(method, path, {});
        ASSERT_TRUE(std::holds_alternative<net::URLRequest>(made));
        auto request = std::get<net::URLRequest>(made);
        request.storesReplyCookies = storesReplyCookies;
        Outcome outcome;
        s.dataTaskWithRequest(request, outcome.success(), outcome.failure());
        ASSERT_TRUE(finish(outcome));
        ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
    };
    auto lastCookiesTo = [&](const char* path) { return server->requestsTo(path).back().cookies; };

    call(*api, "POST", "/api/auth/token");
    ASSERT_EQ(CookieStorage::shared().cookies().size(), 1u);
    CookieStorage::shared().deleteAllCookies();
    call(*api, "GET", "/api/me");
    EXPECT_TRUE(lastCookiesTo("/api/me").empty()) << "a cookie the storage no longer holds was sent";

    // A reply cookie that the request was not to store stays out of later requests too.
    call(*api, "GET", "/api/visit", false);
    EXPECT_TRUE(CookieStorage::shared().cookies().empty());
    call(*api, "GET", "/api/me");
    EXPECT_TRUE(lastCookiesTo("/api/me").empty()) << "a reply cookie that was not to be stored was sent";

    // A request without cookies does not take up the cookie a redirect sets on its next hop.
    call(*session, "GET", "/api/hop");
    EXPECT_TRUE(lastCookiesTo("/api/me").empty()) << "a session without cookies sent one";
}

// libcurl judges a cookie's expiry by the system's clock, the storage by the platform clock, here
// a virtual one set far from the system's date on either side. Whatever the system's date, a
// cookie goes with requests until the platform clock reaches its expiry, a lifetime (Max-Age)
// counts from the platform clock's now, and an Expires date is kept as the date it names.
TEST_F(CookieTest, ExpiryFollowsThePlatformClockWhateverTheSystemsDate)
{
    server->route("GET", "/api/me", LoopbackServer::Reply::json("{}"));
    server->route("GET", "/api/visit", LoopbackServer::Reply::json("{}").setCookie("visit", "v-1", "Path=/; Max-Age=3600"));
    server->route("GET", "/api/pref", LoopbackServer::Reply::json("{}").setCookie("pref", "p-1", "Path=/; expires=Tue, 01 Jan 2999 00:00:00 GMT"));
    net::SessionConfiguration configuration;
    configuration.HTTPShouldSetCookies = true;
    auto api = net::SessionManager::create(server->baseURL(), configuration);
    using Sent = std::map<std::string, std::string>;
    auto call = [&](const char* path) {
        Outcome outcome;
        api->dataTask("GET", path, {}, outcome.success(), outcome.failure());
        EXPECT_TRUE(finish(outcome));
        EXPECT_FALSE(outcome.error);
        return server->requestsTo(path).back().cookies;
    };
    auto stored = [](const std::string& name) -> std::optional<Cookie> {
        auto all = CookieStorage::shared().cookies();
        auto found = std::find_if(all.begin(), all.end(), [&](const Cookie& c) { return c.name == name; });
        return found == all.end() ? std::nullopt : std::optional<Cookie>(*found);
    };

    const double platformDates[] = { 946684800 /* 2000-01-01 UTC */, dispatch::VirtualClock::StartWallTime, 4102444800 /* 2100-01-01 UTC */ };
    for (double date : platformDates) {
        SCOPED_TRACE(std::to_string(std::int64_t(date)));
        CookieStorage::shared().deleteAllCookies();
        clock->setWallTime(date);

        // A cookie kept from an earlier reply, an hour before its end.
        auto session = cookie("SESSION", "127.0.0.1");
        session.value = "s-1";
        session.expiresDate = fnd::Date::now().dateByAddingTimeInterval(3600);
        CookieStorage::shared().setCookie(session);
        EXPECT_EQ(call("/api/me"), (Sent { { "SESSION", "s-1" } }));
        EXPECT_EQ(stored("SESSION"), session) << "the reply left it as it was";

        // libcurl counts a lifetime in whole seconds of the system's clock, one of which may
        // pass during the transfer.
        call("/api/visit");
        auto visit = stored("visit");
        ASSERT_TRUE(visit && visit->expiresDate);
        double lifetime = visit->expiresDate->timeIntervalSinceNow();
        EXPECT_TRUE(lifetime == 3600 || lifetime == 3601) << lifetime;
        call("/api/pref");
        auto pref = stored("pref");
        ASSERT_TRUE(pref && pref->expiresDate);
        EXPECT_EQ(pref->expiresDate->timeIntervalSince1970(), 32472144000); // 2999-01-01 00:00:00 UTC

        advance(3599);
        EXPECT_EQ(call("/api/me"), (Sent { { "SESSION", "s-1" }, { "visit", "v-1" }, { "pref", "p-1" } }));
        advance(2);
        EXPECT_EQ(call("/api/me"), (Sent { { "pref", "p-1" } }));
        EXPECT_FALSE(stored("SESSION"));
        EXPECT_FALSE(stored("visit"));
    }
}

}
