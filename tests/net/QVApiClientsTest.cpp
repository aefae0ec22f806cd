/*
 * Checks the service clients' requests and their side effects against a loopback server.
 * callAccepted routes one method and path to a fixed accepted reply, runs the client call and
 * returns the single request that arrived, so tests can compare method, path, query and body.
 * Other tests cover escaping of text placed in paths, local failure of empty searches, and what
 * login, logout, registration and password reset leave in global data, user defaults and cookies.
 * Further tests cover per-store default addresses, filtering of the address reply, and a multipart
 * photo upload that a second subscription does not repeat.
 */
#include "ApiFixture.h"

#include "net/QVAccountService.h"
#include "net/QVCategoryService.h"
#include "net/QVCommonService.h"
#include "net/QVFinanceService.h"
#include "net/QVGoodsService.h"
#include "net/QVHomeService.h"
#include "net/QVMsgService.h"
#include "net/QVOrderService.h"
#include "net/QVPromoteService.h"
#include "net/QVSearchService.h"
#include "net/QVServicePath.h"
#include "net/QVShopCarService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

using Query = std::map<std::string, std::string>;

// A minimal accepted reply; every client call is expected to deliver its "data" object as its
// single value.
const char* const Accepted = R"({"data":{"code":200,"desc":"","tag":"ok"}})";

class QVApiClientsTest : public ApiFixture {
protected:
    // Calls the client method against a route that accepts it; the one request that arrived.
    std::optional<LoopbackServer::Request> callAccepted(const std::string& method, const std::string& path,
        const std::function<rx::Signal<Value>()>& call)
    {
        // The route is registered before the call. The request count is read first because the
        // server keeps earlier requests and only this call's request may be measured.
        server->route(method, path, Reply::json(Accepted));
        auto before = server->requests().size();
        auto r = receive(call());
        // An unfinished call returns nullopt, which the callers' ASSERT_TRUE turns into a stop for
        // that row.
        if (!finish(r))
            return std::nullopt;
        EXPECT_FALSE(r->error) << (r->error ? r->error->localizedDescription() : "");
        EXPECT_EQ(r->values, std::vector<Value> { json(Accepted)["data"] });
        auto requests = server->requests();
        EXPECT_EQ(requests.size(), before + 1);
        // Guards requests.back() when no new request arrived.
        if (requests.size() <= before)
            return std::nullopt;
        return requests.back();
    }
};

// Every endpoint of the clients: method, path, query parameters and JSON body as they reach the server.
TEST_F(QVApiClientsTest, EveryClientMethodSendsItsEndpoint)
{
    // The user id is set first because the shopping cart paths carry it, as in
    // /api/shopping_cart/save/1024.
    global->setUserId(1024);
    // Built from global's uuid and user agent rather than written out, so the pay row matches
    // whatever values global holds.
    const auto payBody = Value::dictionary({ { "terminalId", global->uuid() }, { "userUA", global->userAgent() } });

    // An empty query means no parameters may be sent at all; an absent body means the request may
    // carry no JSON members.
    struct Row {
        const char* name;
        std::function<rx::Signal<Value>()> call;
        const char* method;
        std::string path;
        Query query {};
        std::optional<Value> body {};
    };
    // Rows pin the rules per endpoint: goodsInfo with activity 0 leaves the activity out of the
    // path; collectGoods puts the activity in the query, and -1 omits it. searchProductInAct
    // places trimmed non-blank text in the path, else uses the promotion path, but always forwards
    // the raw "wd" parameter. searchProductWithText trims the path text and sends only the given
    // parameters. couponType by amount sends the amount alone, with no status or paging.
    const Row rows[] = {
        { "fetchAreaWithLevel", [] { return QVCommonService::fetchAreaWithLevel(2, 310000); }, "GET", "/api/store/area/2/310000" },

        { "myBalance", [] { return QVFinanceService::myBalance(); }, "GET", "/api/balance/remind" },
        { "balanceDetail all", [] { return QVFinanceService::balanceDetail(true, { 0, 20 }); }, "GET", "/api/balance/daybook",
            { { "offset", "0" }, { "limit", "20" }, { "allCount", "true" } } },
        { "balanceDetail page", [] { return QVFinanceService::balanceDetail(false, { 40, 20 }); }, "GET", "/api/balance/daybook",
            { { "offset", "40" }, { "limit", "20" }, { "allCount", "false" } } },
        { "applyBalance", [] { return QVFinanceService::applyBalance(12.5, "alipay", "a@b.cn"); }, "POST", "/api/balance/apply", {},
            json(R"({"money":12.5,"type":"alipay","account":"a@b.cn"})") },
        { "couponType by status", [] { return QVFinanceService::couponType(1, true, Value(), { 0, 10 }); }, "GET", "/api/coupon/list",
            { { "status", "1" }, { "offset", "0" }, { "limit", "10" }, { "allCount", "true" } } },
        { "couponType by amount", [] { return QVFinanceService::couponType(1, false, 99.5, { 0, 10 }); }, "GET", "/api/coupon/list",
            { { "amount", "99.5" } } },
        { "couponRemind", [] { return QVFinanceService::couponRemind(30); }, "GET", "/api/coupon/remind/30" },

        { "validInvitCodeSignal", [] { return QVAccountService::validInvitCodeSignal("AB12"); }, "POST", "/api/store/invited/AB12" },
        { "validSMSCodeSignal", [] { return QVAccountService::validSMSCodeSignal("13800000000", "86"); }, "POST", "/api/register/sms", {},
            json(R"({"mobile":"13800000000","areaCode":"86"})") },
        { "findPasswdSMSCodeSignal", [] { return QVAccountService::findPasswdSMSCodeSignal("13800000000", "852"); }, "POST",
            "/api/auth/pwdsms", {}, json(R"({"mobile":"13800000000","areaCode":"852"})") },
        { "loginInfoSignal", [] { return QVAccountService::loginInfoSignal(); }, "GET", "/api/auth/userInfo" },
        { "updateShopInfoSignal", [] { return QVAccountService::updateShopInfoSignal(Value::dictionary({ { "storeName", "小店" } })); },
            "POST", "/api/store/info", {}, json(R"({"storeName":"小店"})") },
        { "shopInfo", [] { return QVAccountService::shopInfo(); }, "GET", "/api/store/info" },
        { "addAddress", [] { return QVAccountService::addAddress(Value::dictionary({ { "consignee", "王" }, { "id", 3 } })); }, "POST",
            "/api/store/receiveInfo", {}, json(R"({"consignee":"王","id":3})") },
        { "delAddress", [] { return QVAccountService::delAddress(7); }, "POST", "/api/store/receiveInfo/delete/7" },
        { "approveStatus", [] { return QVAccountService::approveStatus(); }, "GET", "/api/store/approveStatus" },
        { "supplierList", [] { return QVAccountService::supplierList(); }, "GET", "/api/store/agents" },

        { "homeData", [] { return QVHomeService::homeData(); }, "GET", "/api/promotion/home/list" },
        { "actRemind", [] { return QVHomeService::actRemind(); }, "GET", "/api/push/activity/remind" },
        { "haveNewMsg", [] { return QVMsgService::haveNewMsg(); }, "GET", "/api/push/remind" },
        { "promoteActivities", [] { return QVPromoteService::promoteActivities(); }, "GET", "/api/promotion/act/activities" },
        { "promoteActivity", [] { return QVPromoteService::promoteActivity(12); }, "GET", "/api/promotion/act/12" },
        { "bannerListSignal", [] { return QVPromoteService::bannerListSignal(); }, "GET", "/api/banner/list" },

        { "goodsInfo without activity", [] { return QVGoodsService::goodsInfo(88, 0); }, "GET", "/api/goods/88" },
        { "goodsInfo of an activity", [] { return QVGoodsService::goodsInfo(88, 5); }, "GET", "/api/goods/5/88" },
        { "collectGoods without activity", [] { return QVGoodsService::collectGoods(88, 0); }, "GET", "/api/goods/collection/88/add" },
        { "collectGoods of an activity", [] { return QVGoodsService::collectGoods(88, 3); }, "GET", "/api/goods/collection/88/add",
            { { "actId", "3" } } },
        { "unCollectGoods of an activity", [] { return QVGoodsService::unCollectGoods(88, 1); }, "GET",
            "/api/goods/collection/88/cancel", { { "actId", "1" } } },
        { "unCollectGoods without activity", [] { return QVGoodsService::unCollectGoods(88, -1); }, "GET",
            "/api/goods/collection/88/cancel" },
        { "collectionBrand", [] { return QVGoodsService::collectionBrand(); }, "GET", "/api/filter/collection/brand" },
        { "goodsOfCollectionBrand", [] { return QVGoodsService::goodsOfCollectionBrand("康师傅"); }, "GET",
            "/api/goods/collection/康师傅" },

        { "filterListWithActId", [] { return QVSearchService::filterListWithActId(5); }, "GET", "/api/filter/promotion/5" },
        { "filterListWithSearch keeps blanks", [] { return QVSearchService::filterListWithSearch(" 牛奶"); }, "GET",
            "/api/filter/search/ 牛奶" },
        { "filterListWithCategory", [] { return QVSearchService::filterListWithCategory(3, "伊利"); }, "GET",
            "/api/filter/category/3/brand/伊利" },
        { "searchProductInAct with text",
            [] { return QVSearchService::searchProductInAct(5, json(R"({"wd":"  milk\t","offset":0,"limit":20})")); }, "GET",
            "/api/goods/search/5/milk", { { "wd", "  milk\t" }, { "offset", "0" }, { "limit", "20" } } },
        { "searchProductInAct with blanks only", [] { return QVSearchService::searchProductInAct(5, json(R"({"wd":"  ","offset":20})")); },
            "GET", "/api/goods/promotion/5", { { "wd", "  " }, { "offset", "20" } } },
        { "searchProductInAct without text", [] { return QVSearchService::searchProductInAct(5, Value()); }, "GET",
            "/api/goods/promotion/5" },
        { "searchProductWithText", [] { return QVSearchService::searchProductWithText("  abc ", json(R"({"brand":"b","limit":20})")); },
            "GET", "/api/goods/area/search/abc", { { "brand", "b" }, { "limit", "20" } } },
        // Input methods type ideographic and no-break spaces: they are trimmed too, inner ones kept.
        { "searchProductWithText with wide spaces", [] { return QVSearchService::searchProductWithText("\u3000牛奶\u3000粉\u00A0\t", {}); },
            "GET", "/api/goods/area/search/牛奶\u3000粉" },
        { "searchProductInAct with wide spaces", [] { return QVSearchService::searchProductInAct(5, json("{\"wd\":\"\u3000milk\u2003\"}")); },
            "GET", "/api/goods/search/5/milk", { { "wd", "\u3000milk\u2003" } } },
        { "searchProductInAct with wide spaces only", [] { return QVSearchService::searchProductInAct(5, json("{\"wd\":\"\u3000\u00A0\"}")); },
            "GET", "/api/goods/promotion/5", { { "wd", "\u3000\u00A0" } } },
        { "searchProductInCategory",
            [] { return QVSearchService::searchProductInCategory(3, "伊利", json(R"({"series":"s","onlyCode":"690"})")); }, "GET",
            "/api/goods/area/category/3/brand/伊利", { { "series", "s" }, { "onlyCode", "690" } } },

        { "categorySignal", [] { return QVCategoryService::categorySignal(); }, "GET", "/api/area/category" },
        { "categoryV2", [] { return QVCategoryService::categoryV2(); }, "GET", "/api/v2/category" },

        { "shopCarProduct", [] { return QVShopCarService::shopCarProduct(); }, "GET", "/api/v1/shopping_cart/list" },
        { "addProduct", [] { return QVShopCarService::addProduct(json(R"([{"amount":2,"goodsId":88}])")); }, "POST",
            "/api/shopping_cart/save/1024", {}, json(R"({"insert":[{"amount":2,"goodsId":88}]})") },
        { "delProduct", [] { return QVShopCarService::delProduct(json("[5,6]")); }, "POST", "/api/shopping_cart/save/1024", {},
            json(R"({"delete":[5,6]})") },
        { "updateProduct", [] { return QVShopCarService::updateProduct(json(R"([{"id":5,"amount":1}])")); }, "POST",
            "/api/shopping_cart/save/1024", {}, json(R"({"update":[{"id":5,"amount":1}]})") },

        { "agentLimit", [] { return QVOrderService::agentLimit(json(R"(["A1","B2"])")); }, "GET", "/api/bill/agent/limit",
            { { "agentCodes", "A1,B2" } } },
        { "commitProductsToService without coupon", [] { return QVOrderService::commitProductsToService(json(R"([{"agentCode":"A1"}])"), Value()); },
            "POST", "/api/bill/order/new", {}, json(R"({"bills":[{"agentCode":"A1"}]})") },
        { "commitProductsToService with coupon", [] { return QVOrderService::commitProductsToService(json(R"([{"agentCode":"A1"}])"), 9); },
            "POST", "/api/bill/order/new", {}, json(R"({"bills":[{"agentCode":"A1"}],"userCouponId":9})") },
        { "lookUpOrderListOffset", [] { return QVOrderService::lookUpOrderListOffset(10, 20); }, "GET", "/api/bill/list",
            { { "offset", "10" }, { "limit", "20" } } },
        { "cancelOrder", [] { return QVOrderService::cancelOrder(31); }, "POST", "/api/bill/cancel/31" },
        { "fetchPayUrlWithBillId", [] { return QVOrderService::fetchPayUrlWithBillId(31); }, "POST", "/api/pay/gopay/31", {}, payBody },
        { "fetchOrderStatusWithBillId", [] { return QVOrderService::fetchOrderStatusWithBillId(31); }, "GET", "/api/bill/status/31" },
        { "orderList", [] { return QVOrderService::orderList({ 0, 10 }, true, "all"); }, "GET", "/api/bill/main/list/all",
            { { "offset", "0" }, { "allCount", "true" }, { "limit", "10" } } },
        { "orderList page", [] { return QVOrderService::orderList({ 10, 10 }, false, "waitPay"); }, "GET",
            "/api/bill/main/list/waitPay", { { "offset", "10" }, { "allCount", "false" }, { "limit", "10" } } },
        { "orderDetail", [] { return QVOrderService::orderDetail(31); }, "GET", "/api/bill/31" },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The request is fetched through the row's own route, so each row sees only the request
        // its call made.
        auto request = callAccepted(row.method, row.path, row.call);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, row.method);
        EXPECT_EQ(request->path, row.path);
        // The whole parameter map is compared, so an extra parameter fails as surely as a missing
        // one.
        EXPECT_EQ(request->params, row.query);
        // An empty or unparsable body becomes a null Value with count 0, which is what rows
        // without a body accept.
        auto body = Value::parseJson(request->body).value_or(Value());
        if (row.body)
            EXPECT_EQ(body, *row.body) << request->body;
        else
            EXPECT_EQ(body.count(), 0u) << request->body;
    }
}

// Text from the user or the server stays one path component: it can neither reach another
// endpoint nor add query parameters.
TEST_F(QVApiClientsTest, TextInPathsIsEscapedAsOneComponent)
{
    // Slash, question mark, ampersand, hash and space would otherwise split the path, start a
    // query, add parameters or start a fragment.
    const std::string hostile = "a/b?c=1&d=2#e f";
    struct Row {
        const char* name;
        std::function<rx::Signal<Value>()> call;
        const char* method;
        // The fixed path before the text; the expected path is this prefix followed by the raw,
        // unescaped text.
        std::string prefix;
    };
    const Row rows[] = {
        { "search text", [&] { return QVSearchService::searchProductWithText(hostile, {}); }, "GET", "/api/goods/area/search/" },
        { "filter search text", [&] { return QVSearchService::filterListWithSearch(hostile); }, "GET", "/api/filter/search/" },
        { "activity search text", [&] { return QVSearchService::searchProductInAct(4, Value::dictionary({ { "wd", hostile } })); },
            "GET", "/api/goods/search/4/" },
        { "invite code", [&] { return QVAccountService::validInvitCodeSignal(hostile); }, "POST", "/api/store/invited/" },
        { "favourite brand", [&] { return QVGoodsService::goodsOfCollectionBrand(hostile); }, "GET", "/api/goods/collection/" },
        { "category brand", [&] { return QVSearchService::searchProductInCategory(3, hostile, {}); }, "GET",
            "/api/goods/area/category/3/brand/" },
        { "filter brand", [&] { return QVSearchService::filterListWithCategory(3, hostile); }, "GET", "/api/filter/category/3/brand/" },
        { "order tab key", [&] { return QVOrderService::orderList({ 0, 10 }, false, hostile); }, "GET", "/api/bill/main/list/" },
        { "area id from the server", [&] { return QVCommonService::fetchAreaWithLevel(1, hostile); }, "GET", "/api/store/area/1/" },
        { "coupon amount", [&] { return QVFinanceService::couponRemind(hostile); }, "GET", "/api/coupon/remind/" },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The path reported by the server equals prefix plus raw text only if the text went out as
        // a single escaped component and was decoded back to itself.
        auto request = callAccepted(row.method, row.prefix + hostile, row.call);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->path, row.prefix + hostile);
        // "c" and "d" would appear as parameters if "?" and "&" had been passed through unescaped.
        EXPECT_EQ(request->params.count("c") + request->params.count("d"), 0u);
        // The raw query string is checked too, in case the parameters were parsed differently.
        EXPECT_EQ(request->query.find("c=1"), std::string::npos) << request->query;
    }
}

// "." and ".." escaped like any other character would still read as folder steps: the whole
// component is escaped instead.
TEST_F(QVApiClientsTest, DotComponentsCannotStepToAnotherEndpoint)
{
    struct Row {
        std::string text;
        std::string escaped;
    };
    // Only "." and ".." are path steps, so only they have every dot encoded. "...", "a.." and
    // "1.5" are plain names and stay, and in "../x" only the slash is escaped because the
    // component as a whole is not a step.
    const Row rows[] = {
        { ".", "%2E" },
        { "..", "%2E%2E" },
        { "...", "..." },
        { "a..", "a.." },
        { "../x", "..%2Fx" },
        { "1.5", "1.5" },
    };
    for (auto& row : rows)
        EXPECT_EQ(QVServicePath::component(row.text), row.escaped) << row.text;
    // The Value overload applies the same rule to text held in a Value.
    EXPECT_EQ(QVServicePath::component(Value("..")), "%2E%2E");

    // End to end, the server must see the dot text as the last path segment and not as a step that
    // drops or stays at the previous one.
    for (const char* text : { ".", ".." }) {
        SCOPED_TRACE(text);
        auto request = callAccepted("GET", std::string("/api/goods/area/search/") + text,
            [&] { return QVSearchService::searchProductWithText(text, {}); });
        ASSERT_TRUE(request);
        EXPECT_EQ(request->path, std::string("/api/goods/area/search/") + text);
        auto coupon = callAccepted("GET", std::string("/api/coupon/remind/") + text, [&] { return QVFinanceService::couponRemind(text); });
        ASSERT_TRUE(coupon);
        EXPECT_EQ(coupon->path, std::string("/api/coupon/remind/") + text);
    }
}

TEST_F(QVApiClientsTest, AnEmptySearchTextFailsLocallyWithoutARequest)
{
    // Empty text and text made only of blanks, including ideographic, no-break and thin spaces,
    // all trim to nothing.
    for (const char* text : { "", "  ", " \t ", "\u3000", " \u3000\u00A0\t\u2009" }) {
        SCOPED_TRACE(text);
        auto r = receive(QVSearchService::searchProductWithText(text, json(R"({"offset":0})")));
        ASSERT_TRUE(r->error);
        // The failure comes from the local domain with code 0 and a fixed description, not from
        // the server.
        EXPECT_EQ(r->error->domain(), "kQVLocalDomain");
        EXPECT_EQ(r->error->code(), 0);
        EXPECT_EQ(r->error->localizedDescription(), "搜索关键词不能为空");
        EXPECT_TRUE(r->values.empty());
    }
    // Drain lets any queued work run, so a request sent late would still be counted before
    // checking that none arrived.
    drain();
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(QVApiClientsTest, LoginStoresTheAccountAndTheStoreIdBeforeTheReplyArrives)
{
    server->route("POST", "/api/auth/token",
        Reply::json(R"({"data":{"code":200,"name":"小店","user":{"storeId":1024}}})").setCookie("SESSION", "s-1"));
    std::optional<std::int64_t> userIdWhenDelivered;
    // doNext reads the user id at the moment the reply's value is delivered, proving the store id
    // was stored before any subscriber saw the reply.
    auto signal = QVAccountService::loginWithUsername("13800000000", "secret").doNext([&](const Value&) {
        userIdWhenDelivered = QVGlobalData::sharedObj()->userId();
    });
    // Written at once, before any subscription.
    EXPECT_EQ(global->userName(), "13800000000");
    EXPECT_EQ(global->password(), "secret");

    auto r = receive(signal);
    ASSERT_TRUE(finish(r));
    EXPECT_FALSE(r->error);
    ASSERT_EQ(r->values.size(), 1u);
    EXPECT_EQ(r->values[0]["user"]["storeId"], Value(1024));
    EXPECT_EQ(userIdWhenDelivered, 1024);
    auto requests = server->requestsTo("/api/auth/token");
    ASSERT_EQ(requests.size(), 1u);
    auto body = Value::parseJson(requests[0].body).value_or(Value());
    EXPECT_EQ(body["loginName"], Value("13800000000"));
    EXPECT_EQ(body["loginPass"], Value("secret"));
    // isWeb must be a true boolean, not the text or number form.
    EXPECT_TRUE(body["isWeb"].isBool() && body["isWeb"].boolValue());

    // The accepted password is in the keychain: a new start finds the account.
    auto restarted = QVGlobalData::create();
    EXPECT_EQ(restarted->userName(), "13800000000");
    EXPECT_EQ(restarted->password(), "secret");
    EXPECT_EQ(restarted->userId(), 1024);
}

TEST_F(QVApiClientsTest, ARefusedLoginKeepsTheTypedAccountAndPostsNothing)
{
    // A null description marks a reply that is accepted without an error but must still store no
    // user id.
    struct Case {
        const char* reply;
        const char* description;
    };
    const Case cases[] = {
        { R"({"data":{"code":40001,"desc":"密码错误"}})", "密码错误" },
        // An accepted reply whose "user" is not an object stores no store id.
        { R"({"data":{"code":200,"user":"1024"}})", nullptr },
        // Nor does a store id that is not a number.
        { R"({"data":{"code":200,"user":{"storeId":true}}})", nullptr },
        { R"({"data":{"code":200,"user":{"storeId":"1024"}}})", nullptr },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The user id is cleared in each case so that an earlier case cannot leave one behind.
        global->setUserId(std::nullopt);
        server->route("POST", "/api/auth/token", Reply::json(c.reply));
        // Collects the authorization failure notifications posted during this case; a refused
        // login must post none.
        NotificationLog refusals(kAuthorizedFailedNotification);
        auto r = receive(QVAccountService::loginWithUsername("13900000000", "wrong"));
        ASSERT_TRUE(finish(r));
        if (c.description) {
            ASSERT_TRUE(r->error);
            EXPECT_EQ(r->error->domain(), kQVServerDomain);
            // A refused server code is reported in the server domain as -10000, with the reply's
            // desc as the description.
            EXPECT_EQ(r->error->code(), -10000);
            EXPECT_EQ(r->error->localizedDescription(), c.description);
        } else {
            EXPECT_FALSE(r->error);
        }
        // The typed name goes to user defaults and stays in global data with the password even
        // when the login is refused.
        EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().stringForKey(kUserNameKey), "13900000000");
        EXPECT_EQ(global->userName(), "13900000000");
        EXPECT_EQ(global->password(), "wrong");
        EXPECT_EQ(global->userId(), std::nullopt);
        EXPECT_TRUE(refusals.notifications.empty());
    }
}

TEST_F(QVApiClientsTest, LogoutSignsOutLocallyAtOnceWhateverTheServerDoes)
{
    enum class Outcome { Refused, Offline, TooOld };
    for (auto outcome : { Outcome::Refused, Outcome::Offline, Outcome::TooOld }) {
        SCOPED_TRACE(static_cast<int>(outcome));
        // Offline drops the connection, TooOld answers with HTTP status 455, and Refused answers
        // with code 500 inside the data.
        if (outcome == Outcome::Offline)
            server->drop("POST", "/api/auth/logout");
        else if (outcome == Outcome::TooOld)
            server->route("POST", "/api/auth/logout", Reply::json(R"({"message":"upgrade"})", 455));
        else
            server->route("POST", "/api/auth/logout", Reply::json(R"({"data":{"code":500,"desc":"busy"}})"));
        // The reply is not handled at all: not even a 455 offers the update.
        NotificationLog tooOld(kVersionFailedNotifiation);
        // The full signed-in state is rebuilt on each pass, since the previous pass's logout
        // cleared it.
        signIn("13800000000", "secret");
        global->setUserId(1024);
        global->setIsInitComplete(true);
        net::Cookie cookie;
        cookie.name = "SESSION";
        cookie.value = "s-1";
        cookie.domain = "127.0.0.1";
        // The cookie's domain is the loopback address, so it is sent with the requests to the test
        // server.
        net::CookieStorage::shared().setCookie(cookie);
        auto before = server->requestsTo("/api/auth/logout").size();

        // These checks run straight after the call, with no event loop in between, so local
        // sign-out has to happen synchronously.
        QVAccountService::logout();
        EXPECT_EQ(global->userName(), std::nullopt);
        EXPECT_EQ(global->password(), std::nullopt);
        EXPECT_EQ(global->userId(), std::nullopt);
        EXPECT_FALSE(global->isInitComplete());
        EXPECT_TRUE(net::CookieStorage::shared().cookies().empty());
        // The last user name survives the sign-out, even though the current one is cleared.
        EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().stringForKey(kLastUserNameKey), "13800000000");

        // The request may go out only after the local cleanup, yet it still carries the session
        // cookie that the cleanup removed from storage.
        ASSERT_TRUE(runUntil([&] { return server->requestsTo("/api/auth/logout").size() > before; }, 600));
        auto request = server->requestsTo("/api/auth/logout").back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.cookies["SESSION"], "s-1") << "the server learns which session ends";
        EXPECT_EQ(request.header("Selto-User-Agent"), "mobile");
        // Drain lets the reply be handled; whatever it was, nothing may sign back in or post the
        // version notification.
        drain();
        EXPECT_EQ(global->userName(), std::nullopt);
        EXPECT_TRUE(tooOld.notifications.empty());
    }
}

// The operator signs in again before the logout's reply arrives: that reply's removal of the
// session cookie must not hit the new session's cookie.
TEST_F(QVApiClientsTest, ALateLogoutReplyKeepsTheNextSessionsCookie)
{
    // The counter is held by shared pointer so the route's copy of the lambda shares it;
    // successive logins get the cookies s-1, s-2 and so on.
    auto logins = std::make_shared<std::atomic<int>>(0);
    server->route("POST", "/api/auth/token", [logins](const LoopbackServer::Request&) {
        return Reply::json(R"({"data":{"code":200,"user":{"storeId":1024}}})").setCookie("SESSION", "s-" + std::to_string(++*logins));
    });
    // hold keeps the logout reply back until release; when it comes, it deletes SESSION with
    // Max-Age=0.
    auto logoutReply = server->hold("POST", "/api/auth/logout", Reply::json(R"({"data":{"code":200}})").setCookie("SESSION", "", "Path=/; Max-Age=0"));
    auto sessionCookie = [] {
        for (auto& c : net::CookieStorage::shared().cookies()) {
            if (c.name == "SESSION")
                return std::optional<std::string>(c.value);
        }
        return std::optional<std::string>();
    };

    auto first = receive(QVAccountService::loginWithUsername("13800000000", "secret"));
    ASSERT_TRUE(finish(first));
    ASSERT_FALSE(first->error);
    EXPECT_EQ(sessionCookie(), "s-1");
    QVAccountService::logout();
    // The logout request has reached the server, while its reply is still held back.
    ASSERT_TRUE(logoutReply->waitForArrival());
    EXPECT_EQ(server->requestsTo("/api/auth/logout").back().cookies["SESSION"], "s-1");

    auto second = receive(QVAccountService::loginWithUsername("13800000000", "secret"));
    ASSERT_TRUE(finish(second));
    ASSERT_FALSE(second->error);
    EXPECT_EQ(sessionCookie(), "s-2");

    // The held reply is delivered only now, after the second login has stored s-2.
    logoutReply->release();
    drain();
    EXPECT_EQ(sessionCookie(), "s-2");
    // The archived cookie list must also keep only the new session's cookie.
    auto archived = QVHTTPSessionManager::cachedCookiesArray();
    ASSERT_TRUE(archived);
    ASSERT_EQ(archived->size(), 1u);
    EXPECT_EQ((*archived)[0].value, "s-2");
}

TEST_F(QVApiClientsTest, TheDefaultAddressIsKeptPerStore)
{
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    // Each save signal delivers exactly one null value, then completes once, without an error.
    auto save = [&](std::int64_t id) {
        auto signal = QVAccountService::saveDefaultAddressId(id);
        auto r = receive(signal);
        EXPECT_EQ(r->values, std::vector<Value> { Value() });
        EXPECT_EQ(r->completions, 1);
        EXPECT_FALSE(r->error);
    };

    // Without a store id the key names "(null)".
    EXPECT_EQ(QVAccountService::defaultAddressKey(), "kDefaultAddressKey_(null)");
    // With nothing stored, the default address id reads as 0.
    EXPECT_EQ(QVAccountService::defaultAddressId(), 0);
    save(5);
    EXPECT_EQ(defaults.objectForKey("kDefaultAddressKey_(null)"), Value(5));

    global->setUserId(1024);
    EXPECT_EQ(QVAccountService::defaultAddressKey(), "kDefaultAddressKey_1024");
    // The key changed to the store id, so the value saved under "(null)" does not carry over.
    EXPECT_EQ(QVAccountService::defaultAddressId(), 0);
    // Cold: nothing is written until the Signal is subscribed to.
    auto pending = QVAccountService::saveDefaultAddressId(77);
    EXPECT_EQ(defaults.objectForKey("kDefaultAddressKey_1024"), Value());
    receive(pending);
    EXPECT_EQ(QVAccountService::defaultAddressId(), 77);

    global->setUserId(2048);
    EXPECT_EQ(QVAccountService::defaultAddressId(), 0);
    // 1 << 40 is 1099511627776, beyond 32 bits; it must be stored and read back exact.
    save(1LL << 40);
    EXPECT_EQ(QVAccountService::defaultAddressId(), 1LL << 40);

    // The ids are on disk, per store, and survive the sign-out.
    QVAccountService::logout();
    // Resetting reloads the defaults from disk, so these reads show what was actually persisted.
    fnd::UserDefaults::resetForTesting();
    auto& reloaded = fnd::UserDefaults::standardUserDefaults();
    EXPECT_EQ(reloaded.integerForKey("kDefaultAddressKey_1024"), 77);
    EXPECT_EQ(reloaded.integerForKey("kDefaultAddressKey_2048"), 1LL << 40);
    // After the logout there is no store id, so the key falls back to "(null)", which still holds
    // 5.
    EXPECT_EQ(QVAccountService::defaultAddressId(), 5);
}

TEST_F(QVApiClientsTest, AddressesSendTheReceiveInfosListOnly)
{
    struct Case {
        const char* data;
        Value expected;
    };
    // Only a list under receiveInfos is passed on; a missing, null, object or text value gives a
    // null Value, still without an error and with one completion.
    const Case cases[] = {
        { R"({"code":200,"receiveInfos":[{"id":1},{"id":2}]})", json(R"([{"id":1},{"id":2}])") },
        { R"({"code":200,"receiveInfos":[]})", json("[]") },
        { R"({"code":200})", Value() },
        { R"({"code":200,"receiveInfos":null})", Value() },
        { R"({"code":200,"receiveInfos":{"id":1}})", Value() },
        { R"({"code":200,"receiveInfos":"none"})", Value() },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.data);
        // Each case's data is wrapped in the outer "data" object that the replies use.
        server->route("GET", "/api/store/receiveInfos", Reply::json(std::string(R"({"data":)") + c.data + "}"));
        auto r = receive(QVAccountService::addresses());
        ASSERT_TRUE(finish(r));
        EXPECT_FALSE(r->error);
        EXPECT_EQ(r->values, std::vector<Value> { c.expected });
        EXPECT_EQ(r->completions, 1);
    }
}

TEST_F(QVApiClientsTest, RegistrationAndPasswordResetKeepTheAccountFields)
{
    server->route("POST", "/api/register", Reply::json(Accepted));
    const auto form = json(R"({"mobile":"13700000000","password":"p1","code":"1234"})");
    // Name and password are stored when the signal is created, before it is subscribed to.
    auto signal = QVAccountService::registerSignal(form);
    EXPECT_EQ(global->userName(), "13700000000");
    EXPECT_EQ(global->password(), "p1");
    auto r = receive(signal);
    ASSERT_TRUE(finish(r));
    EXPECT_FALSE(r->error);
    auto body = Value::parseJson(server->requestsTo("/api/register").at(0).body).value_or(Value());
    EXPECT_EQ(body["mobile"], Value("13700000000"));
    EXPECT_EQ(body["password"], Value("p1"));
    EXPECT_EQ(body["code"], Value("1234"));
    EXPECT_TRUE(body["isWeb"].isBool() && body["isWeb"].boolValue());
    // isWeb is added to the sent body only; the caller's form stays without it.
    EXPECT_FALSE(form.contains("isWeb"));
    // Signing up alone does not put the password in the keychain.
    EXPECT_EQ(QVGlobalData::create()->password(), std::nullopt);

    // A refused reset keeps the old password; an accepted one saves the new one.
    signIn("13700000000", "old");
    // A refused reset with code 500 must report an error and leave the stored password unchanged.
    server->route("POST", "/api/auth/password", Reply::json(R"({"data":{"code":500,"desc":"验证码错误"}})"));
    r = receive(QVAccountService::resetPassword(json(R"({"mobile":"13700000000","password":"new","code":"9"})")));
    ASSERT_TRUE(finish(r));
    ASSERT_TRUE(r->error);
    EXPECT_EQ(QVGlobalData::create()->password(), "old");

    server->route("POST", "/api/auth/password", Reply::json(Accepted));
    r = receive(QVAccountService::resetPassword(json(R"({"mobile":"13700000000","password":"new","code":"9"})")));
    ASSERT_TRUE(finish(r));
    EXPECT_FALSE(r->error);
    EXPECT_EQ(QVGlobalData::create()->password(), "new");
    body = Value::parseJson(server->requestsTo("/api/auth/password").back().body).value_or(Value());
    EXPECT_TRUE(body["isWeb"].isBool() && body["isWeb"].boolValue());
    EXPECT_EQ(body["code"], Value("9"));
}

TEST_F(QVApiClientsTest, TheStorePhotoIsUploadedOnceAsTheFilePart)
{
    server->route("POST", "/api/store/upload", Reply::json(Accepted));
    // The photo is three raw bytes, uploaded together with the form fields as separate parts.
    auto signal = QVAccountService::updateShopInfo(json(R"({"storeName":"小店","areaId":310000})"), fnd::Bytes { 0xFF, 0xD8, 0x01 });
    auto first = receive(signal);
    // A second subscription to the same signal gets the same values but must not upload again:
    // only one request is counted below.
    auto second = receive(signal);
    ASSERT_TRUE(finish(first));
    ASSERT_TRUE(finish(second));
    EXPECT_EQ(first->values, std::vector<Value> { json(Accepted)["data"] });
    EXPECT_EQ(second->values, first->values);
    // Drain first, so that a repeated upload sent late would still be counted.
    drain();
    auto requests = server->requestsTo("/api/store/upload");
    ASSERT_EQ(requests.size(), 1u);
    auto file = requests[0].part("file");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->fileName, "shopImage.jpg");
    EXPECT_EQ(file->contentType, "multipart/form-data");
    // Built with an explicit length of 3, so all three bytes are compared exactly.
    EXPECT_EQ(file->content, std::string("\xFF\xD8\x01", 3));
    auto name = requests[0].part("storeName");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->content, "小店");
    // The numeric areaId is sent as its decimal text.
    ASSERT_TRUE(requests[0].part("areaId"));
    EXPECT_EQ(requests[0].part("areaId")->content, "310000");
}

}
