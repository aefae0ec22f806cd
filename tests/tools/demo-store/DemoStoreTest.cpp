#include "cart/QVShopCarAgentViewModelHelper.h"
#include "account/QVSelfController.h"
#include "cart/QVShopCarModels.h"
#include "catalogue/QVProductInfoViewModel.h"
#include "core/QVGlobalData.h"
#include "home/QVHomePageViewModel.h"
#include "net/QVAccountService.h"
#include "net/QVCategoryService.h"
#include "net/QVCommonService.h"
#include "net/QVFinanceService.h"
#include "net/QVGoodsService.h"
#include "net/QVHTTPSessionManager.h"
#include "net/QVHomeService.h"
#include "net/QVHostService.h"
#include "net/QVMsgService.h"
#include "net/QVOrderService.h"
#include "net/QVPromoteService.h"
#include "net/QVSearchService.h"
#include "net/QVShopCarService.h"
#include "platform/foundation/FileManager.h"
#include "platform/net/TLSSettings.h"
#include "scriptbundle/RNFilesManager.h"
#include "scriptbundle/RNVersionManager.h"
#include "tests/net/ApiFixture.h"
#include "tests/support/DemoStoreProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using fnd::Value;

namespace {

constexpr const char* DemoMobile = "13800000000";
constexpr const char* DemoPassword = "demo1234";

std::string readSource(const std::string& relative)
{
    std::ifstream in(std::string(CRATEMILL_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A path as the table names it: without the leading "/" and without a query.
std::string normalized(std::string path)
{
    if (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    return path.substr(0, path.find_first_of("?<"));
}

// Every store API path the application calls: the path literals of the API clients, of the
// script-bundle updater and the script bundle's paths the README lists.
std::set<std::string> pathsTheApplicationCalls()
{
    std::set<std::string> paths;
    std::vector<std::string> sources { "scriptbundle/RNVersionManager.cpp" };
    for (auto& entry : fs::directory_iterator(fs::path(CRATEMILL_SOURCE_DIR) / "net")) {
        if (entry.path().extension() == ".cpp")
            sources.push_back("net/" + entry.path().filename().string());
    }
    const std::regex literal(R"re("(/?api/[^"]*)")re");
    for (auto& file : sources) {
        auto text = readSource(file);
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
            paths.insert(normalized((*it)[1].str()));
    }
    auto readme = readSource("README.md");
    const std::regex row(R"re((GET|POST) `(/api/[^`]*)`)re");
    for (std::sregex_iterator it(readme.begin(), readme.end(), row), end; it != end; ++it)
        paths.insert(normalized((*it)[2].str()));
    return paths;
}

// Whether data has the member a spec names: "a.b" steps into dictionaries, "a[]" into the
// first element of a list, which must not be empty; "[]" alone first is the data itself a list.
::testing::AssertionResult hasMember(const Value& data, const std::string& spec)
{
    const Value* at = &data;
    std::stringstream parts(spec);
    std::string part;
    while (std::getline(parts, part, '.')) {
        bool list = part.size() >= 2 && part.compare(part.size() - 2, 2, "[]") == 0;
        std::string name = list ? part.substr(0, part.size() - 2) : part;
        if (!name.empty()) {
            if (!at->isDictionary() || !at->contains(name) || (*at)[name].isNull())
                return ::testing::AssertionFailure() << "no \"" << name << "\" in " << at->dump().substr(0, 300);
            at = &(*at)[name];
        }
        if (list) {
            if (!at->isArray() || at->items().empty())
                return ::testing::AssertionFailure() << "\"" << name << "\" is no list with entries: " << at->dump().substr(0, 300);
            at = &at->items().front();
        }
    }
    return ::testing::AssertionSuccess();
}

int portOf(const std::string& baseURL)
{
    auto colon = baseURL.rfind(':');
    return std::stoi(baseURL.substr(colon + 1));
}

// The application's data folder, the demo store started on a free port with a data folder of
// its own, and the session and HTTP layer made anew on it and its authority.
class DemoStoreFixture : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        dataFolder = std::make_unique<fnd::testing::ScopedDataFolder>();
        fnd::UserDefaults::resetForTesting();
        fnd::Keychain::resetForTesting();
        net::CookieStorage::shared().deleteAllCookies();
        net::Reachability::setForcedStatus(net::Reachability::Status::ReachableViaWiFi);
        kit::PushClient::shared().resetForTesting();
        // New bills wait for review, so that they can still be cancelled.
        store = std::make_unique<DemoStoreProcess>(CRATEMILL_DEMO_STORE_PROGRAM, dataFolder->path() + "/demo-store",
            std::vector<std::string> { "--approve-after", "3600" });
        ASSERT_TRUE(store->start()) << store->log();
        pointAtStore();
    }

    void TearDown() override
    {
        drain();
        QVHTTPSessionManager::resetForTesting();
        QVGlobalData::resetForTesting();
        store.reset();
        baseURL.reset();
        net::TLSSettings::setCertificateAuthorityFile(std::nullopt);
        net::CookieStorage::shared().deleteAllCookies();
        net::Reachability::setForcedStatus(std::nullopt);
        kit::PushClient::shared().resetForTesting();
        dataFolder.reset();
        fnd::UserDefaults::resetForTesting();
        fnd::Keychain::resetForTesting();
        VirtualClockFixture::TearDown();
    }

    // The application's session and HTTP layer made anew on the store's current address.
    void pointAtStore()
    {
        baseURL.reset();
        baseURL = std::make_unique<fnd::testing::ScopedEnvironment>("CRATEMILL_API_BASE_URL", store->baseURL());
        net::TLSSettings::setCertificateAuthorityFile(store->authorityFile());
        QVHTTPSessionManager::resetForTesting();
        QVGlobalData::resetForTesting();
    }

    void drain()
    {
        runUntil([] { return dispatch::BackgroundWork::pending() == 0; }, 600);
        dispatch::RunLoop::main().runUntilIdle();
    }

    std::shared_ptr<Received> run(const rx::Signal<Value>& signal)
    {
        auto r = receive(signal);
        EXPECT_TRUE(runUntil([&] { return r->ended(); }, 600));
        return r;
    }

    // The data of a reply that must succeed.
    Value reply(const rx::Signal<Value>& signal)
    {
        auto r = run(signal);
        if (r->error) {
            ADD_FAILURE() << "failed: " << r->error->domain() << " " << r->error->code() << " " << r->error->localizedDescription();
            return {};
        }
        EXPECT_EQ(r->values.size(), 1u);
        return r->values.empty() ? Value() : r->values.front();
    }

    // The error of a request that the store must refuse.
    fnd::Error refusal(const rx::Signal<Value>& signal)
    {
        auto r = run(signal);
        EXPECT_TRUE(r->error) << "not refused: " << (r->values.empty() ? std::string() : r->values.front().dump());
        return r->error.value_or(fnd::Error("none", 0));
    }

    void signIn()
    {
        auto data = reply(QVAccountService::loginWithUsername(DemoMobile, DemoPassword));
        ASSERT_EQ(data["user"]["storeId"], Value(1001));
    }

    Value call(const std::string& method, const std::string& path, Value parameters = {})
    {
        return reply(QVHTTPSessionManager::defaultManager()->rac_requestOfApi(path, std::move(parameters), method));
    }

    // Puts amount of the goods (of supplier A03, no activity) into the cart and orders that line;
    // the new bill's id (0 when it failed).
    std::int64_t orderFromTheCart(std::int64_t goodsId, std::int64_t amount, const std::string& mobileBillId, const std::string& remark = "")
    {
        reply(QVShopCarService::addProduct(
            Value::array({ Value::dictionary({ { "amount", amount }, { "activityId", 0 }, { "goodsId", goodsId }, { "storeId", 1001 } }) })));
        std::int64_t line = 0;
        auto cart = reply(QVShopCarService::shopCarProduct());
        for (auto& item : cart["goods"].items()) {
            if (item["goodsId"] == Value(goodsId))
                line = item["shopCartGoodId"].integerValue();
        }
        EXPECT_NE(line, 0) << "goods " << goodsId << " in the cart";
        auto main = Value::dictionary({ { "receiveContactor", "王店长" }, { "receiveContactInfo", "13800000000" }, { "receiveAddress", "上海市" },
            { "mobileBillId", mobileBillId }, { "remark", remark }, { "agentCode", "A03" } });
        auto details = Value::array({ Value::dictionary(
            { { "goodsId", goodsId }, { "amount", amount }, { "activityId", 0 }, { "storeShoppingCartId", line }, { "isFree", false } }) });
        auto placed = reply(QVOrderService::commitProductsToService(Value::array({ Value::dictionary({ { "main", main }, { "details", details } }) }), Value()));
        return placed["billIds"][mobileBillId].integerValue();
    }

    // A GET of the store's own pages and files, redirects not followed.
    httplib::Result fetch(const std::string& url)
    {
        httplib::SSLClient client("127.0.0.1", portOf(store->baseURL()));
        client.set_ca_cert_path(store->authorityFile().c_str());
        client.enable_server_certificate_verification(true);
        client.set_follow_location(false);
        return client.Get(url.substr(store->baseURL().size() - 1).c_str());
    }

    std::unique_ptr<fnd::testing::ScopedDataFolder> dataFolder;
    std::unique_ptr<DemoStoreProcess> store;
    std::unique_ptr<fnd::testing::ScopedEnvironment> baseURL;
};

// One call of the application: the path of the sources it stands for, the request through the
// application's own client, the members the screens read from its reply, and what else to check.
struct Call {
    std::string path;
    std::function<rx::Signal<Value>()> request;
    std::vector<std::string> members;
    std::function<void(const Value&)> check = nullptr;
};

}

class DemoStoreTest : public DemoStoreFixture { };

TEST_F(DemoStoreTest, EveryCallOfTheApplicationGetsAReplyWithWhatItsScreensRead)
{
    const auto called = pathsTheApplicationCalls();
    ASSERT_GT(called.size(), 50u) << "the sources were not read";

    // State the calls pass on to later ones.
    std::int64_t addressId = 0, cartLineId = 0, newBillId = 0, payableBillId = 0, messageId = 0, couponTemplateId = 0;
    std::string barcode, mobileBillId = "demo-test-bill-1";
    const Value page = Value::dictionary({ { "offset", 0 }, { "limit", 20 } });

    std::vector<Call> calls {
        { "api/auth/token", [] { return QVAccountService::loginWithUsername(DemoMobile, DemoPassword); }, { "user.storeId", "name" },
            [](const Value&) { EXPECT_EQ(QVGlobalData::sharedObj()->userId(), 1001); } },
        { "api/auth/userInfo", [] { return QVAccountService::loginInfoSignal(); },
            { "user.storeId", "user.initStatus", "user.isInfoComplete", "user.mobile", "user.name", "user.approveStatus", "user.operId" } },
        { "api/store/info", [] { return QVAccountService::shopInfo(); }, { "store.title", "store.address", "store.province", "store.city", "store.county" } },
        { "api/store/info",
            [] {
                return QVAccountService::updateShopInfoSignal(Value::dictionary({ { "name", "鲜丰便利店" }, { "address", "上海市浦东新区碧波路88号" },
                    { "province", "上海市" }, { "city", "上海市" }, { "county", "浦东新区" }, { "district", "张江镇" }, { "recommendBy", "" } }));
            },
            { "registCoupons" } },
        { "api/store/name", [&] { return QVHTTPSessionManager::defaultManager()->rac_requestOfApi("/api/store/name", Value::dictionary({ { "title", "鲜丰便利店" } }), "POST"); },
            { "store.title" } },
        { "api/store/upload",
            [] {
                return QVAccountService::updateShopInfo(Value::dictionary({ { "name", "鲜丰便利店" }, { "address", "上海市浦东新区碧波路88号" },
                                                            { "province", "上海市" }, { "city", "上海市" }, { "county", "浦东新区" } }),
                    fnd::Bytes(200, 0xD8));
            },
            { "status" } },
        { "api/store/approveStatus", [] { return QVAccountService::approveStatus(); }, { "status", "msg" },
            [](const Value& data) { EXPECT_EQ(data["status"], Value("submit")) << "a new photo waits for review"; } },
        { "api/store/agents", [] { return QVAccountService::supplierList(); }, { "agents[].title", "agents[].lastUpdateDate" } },
        { "api/store/invited/", [] { return QVAccountService::validInvitCodeSignal("SQ5005"); }, { "agentCode", "agentName" } },
        { "api/store/area/", [] { return QVCommonService::fetchAreaWithLevel(Value(1), Value(0)); },
            { "areaList[].id", "areaList[].level", "areaList[].name", "areaList[].parentsId" } },
        { "api/store/receiveInfo",
            [] { return QVAccountService::addAddress(Value::dictionary({ { "contacts", "赵六" }, { "tel", "13800000009" }, { "address", "上海市黄浦区南京东路1号" } })); },
            { "infoId" }, [&](const Value& data) { addressId = data["infoId"].integerValue(); } },
        { "api/store/receiveInfos", [] { return QVAccountService::addresses(); }, { "[].infoId", "[].contacts", "[].tel", "[].address" },
            [&](const Value& list) { EXPECT_EQ(list.items().back()["infoId"].integerValue(), addressId); } },
        { "api/store/receiveInfo/delete/", [&] { return QVAccountService::delAddress(addressId); }, {} },
        { "api/register/sms", [] { return QVAccountService::validSMSCodeSignal("13700000000", "86"); }, {} },
        { "api/auth/pwdsms", [] { return QVAccountService::findPasswdSMSCodeSignal(DemoMobile, "86"); }, {} },
        { "api/area/category", [] { return QVCategoryService::categorySignal(); },
            { "categories[].categoryId", "categories[].title", "categories[].seq", "categories[].brands[].brandName", "categories[].brands[].picture" } },
        { "api/v2/category", [] { return QVCategoryService::categoryV2(); },
            { "parentCategories[].categoryId", "parentCategories[].title", "parentCategories[].childCategories[].categoryId",
                "parentCategories[].childCategories[].title", "parentCategories[].childCategories[].brands[].brandName" } },
        { "api/goods/", [] { return QVGoodsService::goodsInfo(101, 0); },
            { "goods.goodsId", "goods.title", "goods.price", "goods.retailPrice", "goods.unit", "goods.assitUnit", "goods.unitFactor",
                "goods.salesUnit", "goods.salesUnitFactor", "goods.mainPictures[]", "goods.agentName", "goods.agentBind", "goods.validPeriod",
                "goods.barcode", "goods.remark" },
            [&](const Value& data) {
                auto goods = QVBaseViewModel::initWithInfo<QVProductInfoViewModel>(data["goods"]);
                EXPECT_EQ(goods->title(), std::optional<std::string>("碧溪 天然饮用水 550ml"));
                EXPECT_EQ(goods->mainPictures().size(), 2u);
                EXPECT_EQ(goods->unitFactor(), 24);
                EXPECT_TRUE(goods->agentBind());
                barcode = data["goods"]["barcode"].stringValue();
                // The picture is served, over HTTPS, as a PNG.
                auto picture = fetch(goods->mainPictures()[0]);
                ASSERT_TRUE(picture);
                EXPECT_EQ(picture->status, 200);
                EXPECT_EQ(picture->body.substr(1, 3), "PNG");
            } },
        { "api/goods/", [] { return QVGoodsService::goodsInfo(101, 101); }, { "goods.discountPrice", "act.activityId", "act.title", "act.endDate", "act.remark" },
            [](const Value& data) {
                EXPECT_EQ(data["goods"]["activityType"], Value("special_offer"));
                EXPECT_LT(data["goods"]["discountPrice"].asNumber().value_or(99), data["goods"]["price"].asNumber().value_or(0));
            } },
        { "api/goods/collection/", [] { return QVGoodsService::collectGoods(102, 0); }, {} },
        { "api/filter/collection/brand", [] { return QVGoodsService::collectionBrand(); }, { "brand[].brandName" } },
        { "api/goods/collection/", [] { return QVGoodsService::goodsOfCollectionBrand(Value("碧溪")); },
            { "goodses[].goodsId", "goodses[].title", "goodses[].isCollected", "goodses[].isActTimeout", "goodses[].isGoodInvalid" } },
        { "api/goods/collection/", [] { return QVGoodsService::unCollectGoods(102, 0); }, {} },
        { "api/filter/promotion/", [] { return QVSearchService::filterListWithActId(101); },
            { "filter[].brand", "filter[].goodsSeriesFilters[].series", "filter[].goodsSeriesFilters[].specList[].spec" } },
        { "api/filter/search/", [] { return QVSearchService::filterListWithSearch("碧溪"); }, { "filter[].brand" } },
        { "api/filter/category/", [] { return QVSearchService::filterListWithCategory(1, Value("碧溪")); }, { "filter[].brand" } },
        { "api/goods/search/", [&] { return QVSearchService::searchProductInAct(101, Value::dictionary({ { "wd", "碧溪" }, { "offset", 0 }, { "limit", 20 } })); },
            { "goodses[].goodsId", "goodses[].discountPrice" }, [](const Value& data) { EXPECT_EQ(data["goodses"][0]["activityId"], Value(101)); } },
        { "api/goods/promotion/", [&] { return QVSearchService::searchProductInAct(103, page); }, { "goodses[].goodsId", "goodses[].activityRemark" } },
        { "api/goods/area/search/", [&] { return QVSearchService::searchProductWithText("饼干", page); }, { "goodses[].goodsId", "goodses[].thumb" } },
        { "api/goods/area/search/",
            [&] { return QVSearchService::searchProductWithText(barcode, Value::dictionary({ { "offset", 0 }, { "limit", 20 }, { "onlyCode", "true" } })); },
            { "goodses[].goodsId" }, [](const Value& data) { EXPECT_EQ(data["goodses"].items().size(), 1u) << "a scanned code finds its goods"; } },
        { "api/goods/area/category/", [&] { return QVSearchService::searchProductInCategory(1, Value("碧溪"), page); }, { "goodses[].goodsId" } },
        { "api/shopping_cart/save/",
            [] {
                return QVShopCarService::addProduct(Value::array({ Value::dictionary({ { "amount", 2 }, { "activityId", 0 }, { "goodsId", 301 }, { "storeId", 1001 } }) }));
            },
            {} },
        { "api/v1/shopping_cart/list", [] { return QVShopCarService::shopCarProduct(); },
            { "agents[].agentCode", "agents[].agentName", "activities[].activityId", "activities[].activityType", "goods[].shopCartGoodId",
                "goods[].price", "goods[].salesUnit", "goods[].thumb", "conditionUnit[]" },
            [&](const Value& data) {
                auto agents = QVShopCarAgentViewModelHelper::transformJsonDicToAgents(data);
                EXPECT_EQ(agents.size(), 3u);
                std::set<std::int64_t> kinds;
                for (auto& agent : agents) {
                    for (auto& activity : agent->activities())
                        kinds.insert(activity->type());
                }
                EXPECT_TRUE(kinds.contains(QVShopCarActivityViewModel::FixedGifts));
                for (auto& line : data["goods"].items()) {
                    if (line["goodsId"] == Value(301))
                        cartLineId = line["shopCartGoodId"].integerValue();
                }
                EXPECT_NE(cartLineId, 0);
            } },
        { "api/shopping_cart/save/",
            [&] { return QVShopCarService::updateProduct(Value::array({ Value::dictionary({ { "id", cartLineId }, { "goodsId", 301 }, { "amount", 3 }, { "activityId", 0 } }) })); },
            {} },
        { "api/bill/agent/limit", [] { return QVOrderService::agentLimit(Value::array({ "A01", "A02" })); }, { "limits[].agentCode", "limits[].needAmount" } },
        { "api/bill/order/new",
            [&] {
                auto main = Value::dictionary({ { "receiveContactor", "王店长" }, { "receiveContactInfo", "13800000000" }, { "receiveAddress", "上海市浦东新区碧波路88号" },
                    { "mobileBillId", mobileBillId }, { "remark", "" }, { "agentCode", "A03" } });
                auto line = Value::dictionary({ { "goodsId", 301 }, { "amount", 3 }, { "activityId", 0 }, { "storeShoppingCartId", cartLineId }, { "isFree", false } });
                return QVOrderService::commitProductsToService(Value::array({ Value::dictionary({ { "main", main }, { "details", Value::array({ line }) } }) }), Value());
            },
            { "billIds" }, [&](const Value& data) { newBillId = data["billIds"][mobileBillId].integerValue(); ASSERT_GT(newBillId, 0); } },
        { "api/bill/main/list/", [] { return QVOrderService::orderList({ 0, 20 }, true, "all"); },
            { "total", "bills[].billId", "bills[].code", "bills[].agentName", "bills[].total", "bills[].saleDate", "bills[].status", "bills[].payStatus" },
            [&](const Value& data) { EXPECT_EQ(data["bills"][0]["billId"].integerValue(), newBillId) << "the newest bill first"; } },
        { "api/bill/main/list/", [] { return QVOrderService::orderList({ 0, 20 }, true, "checked"); }, { "bills[].billId" },
            [&](const Value& data) {
                for (auto& bill : data["bills"].items()) {
                    EXPECT_EQ(bill["status"], Value("approve"));
                    if (bill["payStatus"] != Value("success"))
                        payableBillId = bill["billId"].integerValue();
                }
            } },
        { "api/bill/list", [] { return QVOrderService::lookUpOrderListOffset(0, 5); }, { "bills[].main.billId", "bills[].details[].title" } },
        { "api/bill/", [&] { return QVOrderService::orderDetail(newBillId); },
            { "bill.main.code", "bill.main.receiveContactor", "bill.main.total", "bill.details[].title", "bill.details[].dAmount", "bill.details[].price",
                "bill.details[].thumb", "bill.details[].salesUnit" } },
        { "api/bill/status/", [&] { return QVOrderService::fetchOrderStatusWithBillId(newBillId); }, { "status", "payStatus" },
            [](const Value& data) { EXPECT_EQ(data["status"], Value("submit")); } },
        { "api/bill/cancel/", [&] { return QVOrderService::cancelOrder(newBillId); }, {},
            [&](const Value&) { EXPECT_EQ(reply(QVOrderService::fetchOrderStatusWithBillId(newBillId))["status"], Value("cancel")); } },
        { "api/pay/gopay/", [&] { return QVOrderService::fetchPayUrlWithBillId(payableBillId); }, { "payUrl" },
            [&](const Value& data) {
                // The payment page shows the bill; confirming marks it paid and sends the page to
                // the result address by a server redirect.
                auto payPage = fetch(data["payUrl"].stringValue());
                ASSERT_TRUE(payPage);
                EXPECT_EQ(payPage->status, 200);
                std::smatch link;
                ASSERT_TRUE(std::regex_search(payPage->body, link, std::regex(R"re(href="(/pay/[0-9]+/confirm\?token=[0-9a-f]+)">确认支付<)re")));
                EXPECT_NE(payPage->body.find("/pay/help"), std::string::npos) << "the link for problems";
                auto confirmed = fetch(store->baseURL() + link[1].str().substr(1));
                ASSERT_TRUE(confirmed);
                EXPECT_EQ(confirmed->status, 302);
                EXPECT_EQ(confirmed->get_header_value("Location"), "cratemill://onBillPayResult?success=true&billId=" + std::to_string(payableBillId));
                EXPECT_EQ(reply(QVOrderService::fetchOrderStatusWithBillId(payableBillId))["payStatus"], Value("success"));
                auto again = fetch(store->baseURL() + link[1].str().substr(1));
                ASSERT_TRUE(again);
                EXPECT_EQ(again->status, 410) << "a payment link pays once";
                auto help = fetch(store->baseURL() + "pay/help");
                ASSERT_TRUE(help);
                EXPECT_EQ(help->status, 200);
            } },
        { "api/balance/remind", [] { return QVFinanceService::myBalance(); }, { "useCash", "useCouponNum", "cashStatus", "allCouponNum" } },
        { "api/balance/daybook", [] { return QVFinanceService::balanceDetail(true, { 0, 20 }); },
            { "total", "limitMoney", "useCash", "dayBook[].type", "dayBook[].money", "dayBook[].outIn", "dayBook[].status", "dayBook[].creationDate",
                "dayBook[].accountType", "dayBook[].accountNum" } },
        { "api/balance/apply", [] { return QVFinanceService::applyBalance(50, "wx", "wang_xianfeng"); }, {} },
        { "api/coupon/list", [] { return QVFinanceService::couponType(0, true, Value(), { 0, 100 }); },
            { "noUseTotal", "usedTotal", "passTotal", "coupons[].couponId", "coupons[].couponName", "coupons[].full", "coupons[].minus",
                "coupons[].startTime", "coupons[].endTime", "coupons[].useStatus" },
            [](const Value& data) {
                EXPECT_GT(data["noUseTotal"].integerValue(), 0);
                EXPECT_GT(data["usedTotal"].integerValue(), 0);
                EXPECT_GT(data["passTotal"].integerValue(), 0);
            } },
        { "api/coupon/list", [] { return QVFinanceService::couponType(0, true, Value(120), { 0, 100 }); }, { "coupons[].couponId", "coupons[].cashCondition" } },
        { "api/coupon/remind/", [] { return QVFinanceService::couponRemind(Value(120)); }, { "count" } },
        { "api/coupon/activity/", [] { return QVHTTPSessionManager::defaultManager()->rac_requestOfApi("/api/coupon/activity/101", {}, "GET"); },
            { "coupons[].couponId", "coupons[].couponName", "coupons[].minus", "coupons[].full", "coupons[].startTime", "coupons[].endTime", "coupons[].received" },
            [&](const Value& data) { couponTemplateId = data["coupons"][0]["couponId"].integerValue(); } },
        { "api/coupon/receive/",
            [&] { return QVHTTPSessionManager::defaultManager()->rac_requestOfApi("/api/coupon/receive/" + std::to_string(couponTemplateId), {}, "POST"); },
            { "coupons[].couponName", "coupons[].minus" } },
        { "api/promotion/home/list", [] { return QVHomeService::homeData(); }, { "homeList[].type", "homeList[].content[].mImage" },
            [](const Value& data) {
                std::set<std::string> types;
                for (auto& item : data["homeList"].items())
                    types.insert(item["type"].stringValue());
                EXPECT_EQ(types, (std::set<std::string> { "banner", "shortcut", "activity" }));
                auto model = QVHomePageViewModel::create();
                auto banner = QVHomePageViewModel::createCellBannerData(data["homeList"][0]);
                EXPECT_FALSE(banner->content().empty());
            } },
        { "api/push/activity/remind", [] { return QVHomeService::actRemind(); },
            { "newMesNum", "reminds[].id", "reminds[].actId", "reminds[].title", "reminds[].content", "reminds[].createTime", "reminds[].image" } },
        { "api/push/remind", [] { return QVMsgService::haveNewMsg(); }, { "newMesNum" } },
        { "api/push/list", [&] { return QVHTTPSessionManager::defaultManager()->rac_requestOfApi("/api/push/list", Value::dictionary({ { "offset", 0 }, { "limit", 50 } }), "GET"); },
            { "messages[].id", "messages[].title", "messages[].content", "messages[].createTime", "messages[].isRead" },
            [&](const Value& data) { messageId = data["messages"][0]["id"].integerValue(); } },
        { "api/push/read/", [&] { return QVHTTPSessionManager::defaultManager()->rac_requestOfApi("/api/push/read/" + std::to_string(messageId), {}, "POST"); }, {} },
        { "api/promotion/act/activities", [] { return QVPromoteService::promoteActivities(); },
            { "acts[].activityId", "acts[].title", "acts[].cover", "acts[].endDate", "acts[].agentName", "acts[].activityType" } },
        { "api/promotion/act/", [] { return QVPromoteService::promoteActivity(101); }, { "act.activityId", "act.title", "act.remark" } },
        { "api/banner/list", [] { return QVPromoteService::bannerListSignal(); },
            { "banners[].bannerId", "banners[].bannerName", "banners[].appPath", "banners[].mImage" } },
        { "api/client/lastVersion", [] { return QVHostService::haveNewVersion().map([](bool newer) { return Value(newer); }); }, {},
            [](const Value& newer) { EXPECT_EQ(newer, Value(false)) << "the demo store's newest version is this one"; } },
        { "api/react/config/query",
            [] { return QVHTTPSessionManager::defaultManager()->rac_requestOfApi("/api/react/config/query",
                     Value::dictionary({ { "bundleV", "1" }, { "appV", "2.3.0" }, { "platform", "ios" } }), "GET"); },
            { "update", "bundleV", "bundleUrl" } },
        // A reset of the password ends the store's sessions: the next call signs in again silently.
        { "api/auth/password",
            [] { return QVAccountService::resetPassword(Value::dictionary({ { "mobile", DemoMobile }, { "password", DemoPassword }, { "captcha", "123456" } })); },
            {}, [&](const Value&) { EXPECT_EQ(reply(QVAccountService::loginInfoSignal())["user"]["storeId"], Value(1001)); } },
        { "api/register",
            [] {
                return QVAccountService::registerSignal(
                    Value::dictionary({ { "mobile", "13700000000" }, { "password", "abc123" }, { "captcha", "123456" } }));
            },
            { "user.storeId", "user.isInfoComplete" }, [&](const Value& data) {
                EXPECT_EQ(data["user"]["isInfoComplete"], Value(false));
                signIn();
            } },
    };
    // Last: signing out ends the session on the store too.
    calls.push_back({ "api/auth/logout",
        [&] {
            return rx::Signal<Value>::create([](rx::Subscriber<Value> subscriber) -> std::shared_ptr<rx::Disposable> {
                QVAccountService::logout();
                subscriber.sendNext(Value());
                subscriber.sendCompleted();
                return nullptr;
            });
        },
        {} });

    signIn();
    std::set<std::string> answered;
    for (auto& c : calls) {
        SCOPED_TRACE(c.path);
        std::vector<net::Cookie> session = net::CookieStorage::shared().cookies();
        Value data = reply(c.request());
        for (auto& member : c.members)
            EXPECT_TRUE(hasMember(data, member)) << member;
        if (c.check)
            c.check(data);
        answered.insert(c.path);
        if (c.path == "api/auth/logout") {
            drain();
            net::CookieStorage::shared().setCookies(session);
            auto after = run(QVHTTPSessionManager::defaultManager()->requestOfApi("/api/auth/userInfo", {}, "GET"));
            ASSERT_TRUE(after->error);
            EXPECT_EQ(after->error->code(), -10000) << "the ended session is refused";
        }
    }
    for (auto& path : called)
        EXPECT_TRUE(answered.contains(path)) << "the application calls " << path << ", and the demo store's table has no reply for it";
    for (auto& path : answered)
        EXPECT_TRUE(called.contains(path)) << path << " is in the table, but the application no longer calls it";
}

TEST_F(DemoStoreTest, AnOrderACashOutACartAndAStoreNameSurviveARestart)
{
    signIn();
    auto billId = orderFromTheCart(303, 4, "restart-1", "重启前下的单");
    ASSERT_GT(billId, 0);
    ASSERT_GT(billId, 0);
    reply(QVFinanceService::applyBalance(55.5, "alipay", "wang@example.com"));
    reply(QVShopCarService::addProduct(Value::array({ Value::dictionary({ { "amount", 6 }, { "activityId", 0 }, { "goodsId", 307 }, { "storeId", 1001 } }) })));
    call("POST", "/api/store/name", Value::dictionary({ { "title", "鲜丰便利店（重启测试）" } }));

    // The store stops and starts again on another port; the application is started anew too,
    // and signs in again by itself when its first call meets 401.
    ASSERT_TRUE(store->stop()) << "ended cleanly on SIGTERM";
    ASSERT_TRUE(store->start()) << store->log();
    pointAtStore();

    auto bill = reply(QVOrderService::orderDetail(billId))["bill"];
    EXPECT_EQ(bill["main"]["remark"], Value("重启前下的单"));
    EXPECT_EQ(bill["main"]["total"].asNumber(), 66.0);
    EXPECT_EQ(bill["details"][0]["goodsId"], Value(303));
    auto dayBook = reply(QVFinanceService::balanceDetail(true, { 0, 20 }))["dayBook"];
    EXPECT_EQ(dayBook[0]["type"], Value("withdrawals"));
    EXPECT_EQ(dayBook[0]["money"].asNumber(), 55.5);
    EXPECT_EQ(dayBook[0]["accountNum"], Value("wang@example.com"));
    bool inCart = false;
    auto cart = reply(QVShopCarService::shopCarProduct());
    for (auto& item : cart["goods"].items()) {
        EXPECT_NE(item["goodsId"], Value(303)) << "the ordered line left the cart";
        inCart = inCart || (item["goodsId"] == Value(307) && item["amount"] == Value(6));
    }
    EXPECT_TRUE(inCart);
    EXPECT_EQ(reply(QVAccountService::shopInfo())["store"]["title"], Value("鲜丰便利店（重启测试）"));
}

namespace {

// Seconds since 1970 of a reply's local "yyyy-MM-dd HH:mm:ss" (the tests' zone is Asia/Shanghai).
std::int64_t secondsOf(const Value& text)
{
    std::tm local {};
    std::istringstream in(text.stringValue());
    in >> std::get_time(&local, "%Y-%m-%d %H:%M:%S");
    EXPECT_FALSE(in.fail()) << "not a date: " << text.dump();
    local.tm_isdst = -1;
    return std::int64_t(std::mktime(&local));
}

}

// The store started for the first time at any hour: the world's history (given as days ago and
// times of day) lies before that moment, however early in the day it is, still reads as recent,
// and an order placed then is the newest. The hours are those of the tests' zone; the last night
// of a year and the first morning of the next are the day's edges.
TEST_F(DemoStoreTest, TheSeededHistoryLiesBeforeTheFirstStartAtEveryHourAndANewOrderComesFirst)
{
    const char* moments[] = { "2027-01-01 00:30", "2027-01-01 05:00", "2027-01-01 12:00", "2026-12-31 23:30" };
    int round = 0;
    for (const char* moment : moments) {
        SCOPED_TRACE(moment);
        net::CookieStorage::shared().deleteAllCookies();
        store = std::make_unique<DemoStoreProcess>(CRATEMILL_DEMO_STORE_PROGRAM, dataFolder->path() + "/demo-store-" + std::to_string(++round),
            std::vector<std::string> { "--approve-after", "3600", "--clock", moment });
        ASSERT_TRUE(store->start()) << store->log();
        pointAtStore();
        signIn();
        const std::int64_t start = secondsOf(Value(std::string(moment) + ":00"));

        auto inThePast = [&](const Value& list, const char* member) {
            ASSERT_FALSE(list.items().empty()) << member;
            for (auto& entry : list.items())
                EXPECT_LE(secondsOf(entry[member]), start) << member << " " << entry[member].dump() << " is after the first start";
        };
        auto bills = reply(QVOrderService::orderList({ 0, 20 }, true, "all"))["bills"];
        inThePast(bills, "saleDate");
        inThePast(reply(QVFinanceService::balanceDetail(true, { 0, 20 }))["dayBook"], "creationDate");
        inThePast(call("GET", "/api/push/list", Value::dictionary({ { "offset", 0 }, { "limit", 50 } }))["messages"], "createTime");
        inThePast(reply(QVHomeService::actRemind())["reminds"], "createTime");
        inThePast(reply(QVAccountService::supplierList())["agents"], "lastUpdateDate");
        // Coupons: received in the past; the unused ones still valid, the expired ones ended.
        for (int state : { 0, 1, -1 }) {
            auto coupons = reply(QVFinanceService::couponType(state, true, Value(), { 0, 100 }))["coupons"];
            inThePast(coupons, "startTime");
            for (auto& coupon : coupons.items()) {
                if (state == 0) {
                    EXPECT_GT(secondsOf(coupon["endTime"]), start + 86400) << coupon.dump();
                } else if (state == -1) {
                    EXPECT_LT(secondsOf(coupon["endTime"]), start) << coupon.dump();
                }
            }
        }
        // The newest bill is of the last day, and the bills keep the order the world gives them.
        ASSERT_GE(bills.items().size(), 2u);
        EXPECT_GT(secondsOf(bills[0]["saleDate"]), start - 86400) << "the history still reads as recent";
        for (std::size_t i = 1; i < bills.items().size(); ++i) {
            EXPECT_GE(secondsOf(bills[i - 1]["saleDate"]), secondsOf(bills[i]["saleDate"]));
            EXPECT_LT(bills[i - 1]["billId"].integerValue(), bills[i]["billId"].integerValue()) << "in the world's order, newest first";
        }

        // An order placed now comes first, dated now.
        auto billId = orderFromTheCart(301, 2, std::string("hour-") + moment);
        ASSERT_GT(billId, 0);
        auto newest = reply(QVOrderService::orderList({ 0, 20 }, true, "all"))["bills"][0];
        EXPECT_EQ(newest["billId"].integerValue(), billId) << "the new order is listed first";
        EXPECT_GE(secondsOf(newest["saleDate"]), start);
        EXPECT_LT(secondsOf(newest["saleDate"]), start + 600) << "the store's clock runs on from the moment it was given";
        drain();
        store.reset();
    }
}

// What the store says matches what the application shows: the town level of the area picker
// (the world has no towns), the customer hot-line, the payment button the help page names.
TEST_F(DemoStoreTest, TheStoreAnswersTheTownLevelAndNamesTheApplicationsHotlineAndButtons)
{
    signIn();
    auto towns = reply(QVCommonService::fetchAreaWithLevel(Value(4), Value(310115)));
    ASSERT_TRUE(towns["areaList"].isArray()) << towns.dump();
    EXPECT_TRUE(towns["areaList"].items().empty());
    auto refused = refusal(QVCommonService::fetchAreaWithLevel(Value(5), Value(1)));
    EXPECT_EQ(refused.localizedDescription(), "地区级别不存在");

    // The home page's hot-line shortcut dials the number the me page and the alerts show.
    const std::string appNumber = std::string(QVSelfController::HotLineURL).substr(std::string("telprompt://").size());
    std::vector<std::string> supportPaths;
    auto home = reply(QVHomeService::homeData());
    for (auto& item : home["homeList"].items()) {
        for (auto& tile : item["content"].items()) {
            auto path = tile["appPath"].stringValue();
            if (path.rfind("cratemill://support/", 0) == 0)
                supportPaths.push_back(path);
        }
    }
    EXPECT_EQ(supportPaths, std::vector<std::string> { "cratemill://support/" + appNumber });

    auto help = fetch(store->baseURL() + "pay/help");
    ASSERT_TRUE(help);
    EXPECT_NE(help->body.find("“立即支付”"), std::string::npos) << "the order screens' button";
    EXPECT_EQ(help->body.find("去支付"), std::string::npos);
}

// A data folder named relative to the working folder is made there.
TEST_F(DemoStoreTest, ARelativeDataFolderLiesInTheWorkingFolder)
{
    auto previous = fs::current_path();
    fs::current_path(dataFolder->path());
    DemoStoreProcess relative(CRATEMILL_DEMO_STORE_PROGRAM, "demo-store-here");
    bool started = relative.start();
    fs::current_path(previous);
    ASSERT_TRUE(started) << relative.log();
    EXPECT_TRUE(fs::is_regular_file(fs::path(dataFolder->path()) / "demo-store-here/store.sqlite"));
    EXPECT_EQ(relative.authorityFile().front(), '/') << relative.authorityFile();
    EXPECT_TRUE(fs::is_regular_file(relative.authorityFile()));
}

TEST_F(DemoStoreTest, BadRequestsGetAClearRefusalAndTheStoreKeepsServing)
{
    signIn();
    auto& manager = *QVHTTPSessionManager::defaultManager();
    struct Bad {
        const char* what;
        const char* method;
        std::string path;
        Value parameters;
    };
    const Bad cases[] = {
        { "an amount given as text", "POST", "/api/shopping_cart/save/1001",
            Value::dictionary({ { "insert", Value::array({ Value::dictionary({ { "amount", "two" }, { "goodsId", 301 }, { "activityId", 0 } }) }) } }) },
        { "an amount of nothing", "POST", "/api/shopping_cart/save/1001",
            Value::dictionary({ { "insert", Value::array({ Value::dictionary({ { "amount", 0 }, { "goodsId", 301 }, { "activityId", 0 } }) }) } }) },
        { "an amount out of range", "POST", "/api/shopping_cart/save/1001",
            Value::dictionary({ { "insert", Value::array({ Value::dictionary({ { "amount", 5000000 }, { "goodsId", 301 }, { "activityId", 0 } }) }) } }) },
        { "another store's cart", "POST", "/api/shopping_cart/save/1002",
            Value::dictionary({ { "insert", Value::array({ Value::dictionary({ { "amount", 1 }, { "goodsId", 301 }, { "activityId", 0 } }) }) } }) },
        { "goods of a supplier not bound", "POST", "/api/shopping_cart/save/1001",
            Value::dictionary({ { "insert", Value::array({ Value::dictionary({ { "amount", 1 }, { "goodsId", 401 }, { "activityId", 0 } }) }) } }) },
        { "goods of an ended activity", "POST", "/api/shopping_cart/save/1001",
            Value::dictionary({ { "insert", Value::array({ Value::dictionary({ { "amount", 1 }, { "goodsId", 105 }, { "activityId", 107 } }) }) } }) },
        { "an unknown goods id", "GET", "/api/goods/999999", {} },
        { "a goods id that is no number", "GET", "/api/goods/abc", {} },
        { "an unknown bill", "GET", "/api/bill/424242", {} },
        { "a paging limit out of range", "GET", "/api/bill/main/list/all", Value::dictionary({ { "offset", 0 }, { "limit", 100000 } }) },
        { "an unknown order tab", "GET", "/api/bill/main/list/everything", {} },
        { "a cash-out above the balance", "POST", "/api/balance/apply", Value::dictionary({ { "money", 1e9 }, { "type", "wx" }, { "account", "w" } }) },
        { "a cash-out below the minimum", "POST", "/api/balance/apply", Value::dictionary({ { "money", 1 }, { "type", "wx" }, { "account", "w" } }) },
        { "a cash-out channel that is not offered", "POST", "/api/balance/apply", Value::dictionary({ { "money", 60 }, { "type", "bank" }, { "account", "w" } }) },
        { "an empty store name", "POST", "/api/store/name", Value::dictionary({ { "title", "  " } }) },
        { "an invite code nobody gave", "POST", "/api/store/invited/NOPE", {} },
        { "a wrong SMS code", "POST", "/api/auth/password", Value::dictionary({ { "mobile", DemoMobile }, { "password", "abc123" }, { "captcha", "000000" } }) },
        { "an order without bills", "POST", "/api/bill/order/new", Value::dictionary({ { "bills", Value::array() } }) },
        { "a coupon amount that is no number", "GET", "/api/coupon/remind/lots", {} },
        { "paying a bill still under review", "POST", "/api/pay/gopay/1", Value::dictionary({ { "terminalId", "t" }, { "userUA", "u" } }) },
    };
    for (auto& bad : cases) {
        SCOPED_TRACE(bad.what);
        auto error = refusal(manager.rac_requestOfApi(bad.path, bad.parameters, bad.method));
        EXPECT_EQ(error.domain(), kQVServerDomain);
        EXPECT_NE(error.code(), 200);
        auto text = error.localizedDescription();
        EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            << "a Chinese text for the screen: " << text;
    }

    // A wrong login, as the login screen meets it.
    auto wrong = refusal(QVAccountService::loginWithUsername(DemoMobile, "wrong1"));
    EXPECT_EQ(wrong.code(), -10000);
    EXPECT_EQ(wrong.localizedDescription(), "用户名或密码错误");
    signIn();

    // A body that is not JSON, a path the store does not know, a client too old.
    httplib::SSLClient raw("127.0.0.1", portOf(store->baseURL()));
    raw.set_ca_cert_path(store->authorityFile().c_str());
    raw.enable_server_certificate_verification(true);
    auto garbled = raw.Post("/api/auth/token", "{not json", "application/json");
    ASSERT_TRUE(garbled);
    EXPECT_EQ(Value::parseJson(garbled->body).value_or(Value())["data"]["code"], Value(40000));
    auto unknown = raw.Get("/api/no/such/call");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_NE(unknown->body.find("/api/no/such/call"), std::string::npos) << "the reply names the path";
    EXPECT_NE(store->log().find("unknown path: GET /api/no/such/call"), std::string::npos) << "and the log too";
    auto old = raw.Get("/api/auth/userInfo", httplib::Headers { { "Selto-Client-Version", "ios.store.client:1.9.9" } });
    ASSERT_TRUE(old);
    EXPECT_EQ(old->status, 455);
    auto noSession = raw.Get("/api/auth/userInfo");
    ASSERT_TRUE(noSession);
    EXPECT_EQ(noSession->status, 401);

    EXPECT_EQ(reply(QVAccountService::loginInfoSignal())["user"]["storeId"], Value(1001)) << "still serving";
}

TEST_F(DemoStoreTest, TheApplicationInstallsTheNewerScriptBundleTheStoreOffers)
{
    RNFilesManager::resetForTesting();
    RNVersionManager::resetForTesting();
    auto builtIn = RNFilesManager::defaultManager()->currentBundleConfig()["bundleV"].stringValue();
    ASSERT_FALSE(builtIn.empty());
    auto manager = RNVersionManager::defaultManager();
    manager->checkBundleUpgrade();
    ASSERT_TRUE(runUntil([&] { return !manager->isChecking(); }, 600));
    drain();

    auto current = RNFilesManager::defaultManager()->currentBundleConfig();
    EXPECT_EQ(current["isBuiltIn"], Value(false)) << "the downloaded bundle is installed";
    EXPECT_EQ(current["bundleV"].stringValue(), std::to_string(std::stoi(builtIn) + 1));
    EXPECT_TRUE(fs::is_regular_file(current["bundlePath"].stringValue()));
    RNVersionManager::resetForTesting();
    RNFilesManager::resetForTesting();
}

TEST(DemoStoreSourcesTest, TheStoreSharesNoCodeWithTheApplication)
{
    // Only its own headers, and no library of the application: a client fault cannot hide in
    // code both sides share.
    const fs::path folder = fs::path(CRATEMILL_SOURCE_DIR) / "tools" / "demo-store";
    const std::regex include(R"re(#include\s+"([^"]+)")re");
    std::size_t files = 0;
    for (auto& entry : fs::directory_iterator(folder)) {
        auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h")
            continue;
        ++files;
        auto text = readSource("tools/demo-store/" + entry.path().filename().string());
        for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it)
            EXPECT_TRUE(fs::exists(folder / (*it)[1].str())) << entry.path().filename() << " includes " << (*it)[1];
    }
    EXPECT_GT(files, 10u);
    auto cmake = readSource("tools/demo-store/CMakeLists.txt");
    std::smatch links;
    ASSERT_TRUE(std::regex_search(cmake, links, std::regex(R"re(target_link_libraries\(cratemill-demo-store([^)]*)\))re")));
    EXPECT_EQ(links[1].str().find("cm_"), std::string::npos) << "it links an application library: " << links[1];
}
