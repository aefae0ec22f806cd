/*
 * Drives QVSearchViewModel against the fixture's loopback server. It checks which endpoint and
 * query parameters each search scope produces, how paging moves the offset and the list, how goods
 * items pick up the scope's activity, how malformed entries are skipped, how a reload queued
 * behind a page load wins, and how the filter model is set up. Each test builds a model with
 * create, initWithPromotionAct or initWithBrand and sets text and filter choices. It then runs
 * fetchProductsCMD with a fetch type, where 0 reloads and 1 asks the next page, and reads the
 * server's request log.
 */
#include "catalogue/QVSearchViewModel.h"

#include "net/QVSearchService.h"
#include "tests/catalogue/CatalogueFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;
using Params = std::map<std::string, std::string>;

namespace {

class QVSearchViewModelTest : public CatalogueFixture {
protected:
    // Builds a promotion activity from JSON with the given activityId and a fixed title, remark
    // and type; the title becomes the promotion-scoped model's search placeholder.
    static std::shared_ptr<QVPromotionActViewModel> activity(std::int64_t id)
    {
        return QVBaseViewModel::initWithInfo<QVPromotionActViewModel>(json(R"({"activityId":)" + std::to_string(id)
            + R"(,"title":"端午大促","remark":"满百减十","activityType":"special_offer","agentName":"华南供应"})"));
    }
    // Builds a brand and then sets its category id; the brand-page endpoint puts both in its path,
    // so brand(5, name) leads to /api/goods/area/category/5/brand/<name>.
    static std::shared_ptr<QVBrandViewModel> brand(std::int64_t categoryId, const std::string& name)
    {
        auto b = QVBaseViewModel::initWithInfo<QVBrandViewModel>(json(R"({"brandName":")" + name + R"(","brandSeq":1})"));
        b->setCategoryId(Value(categoryId));
        return b;
    }
    // Executes the command with the fetch type and waits for its signal to end; if it never ends,
    // a nonfatal failure is recorded and the partial result is still returned for inspection.
    std::shared_ptr<Received> fetch(const std::shared_ptr<QVSearchViewModel>& model, std::int64_t type)
    {
        auto r = receive(model->fetchProductsCMD()->execute(type));
        EXPECT_TRUE(finish(r));
        return r;
    }
    // Keeps the model's order, so comparisons check order as well as membership.
    static std::vector<std::int64_t> ids(const QVSearchViewModel::Products& products)
    {
        std::vector<std::int64_t> result;
        for (auto& p : products)
            result.push_back(p->goodsId());
        return result;
    }
};

TEST_F(QVSearchViewModelTest, EveryScopeAsksItsEndpointWithItsParameters)
{
    // One scope with the user's choices, and the single path and exact parameter map it must send;
    // any parameter not in the map must be absent from the request.
    struct Case {
        const char* what;
        std::function<std::shared_ptr<QVSearchViewModel>()> make;
        std::string text;
        bool onlyCode;
        std::string selectedBrand, selectedSeries, selectedSpec;
        std::string path;
        Params params;
    };
    // Empty selections never become parameters. Without text the promotion scope sends spec and
    // brand but no onlyCode; with text it uses a search path under the activity id and adds wd.
    // Without text the brand scope puts its own category and brand in the path and ignores a
    // chosen brand. With text it falls back to the general search path and sends brand only when
    // one is chosen.
    const Case cases[] = {
        { "text with brand and series", [] { return QVSearchViewModel::create(); }, "可乐", false, "可口", "经典", "",
            "/api/goods/area/search/可乐",
            { { "limit", "20" }, { "offset", "0" }, { "series", "经典" }, { "onlyCode", "false" }, { "brand", "可口" } } },
        { "barcode", [] { return QVSearchViewModel::create(); }, "6901234567890", true, "", "", "",
            "/api/goods/area/search/6901234567890", { { "limit", "20" }, { "offset", "0" }, { "onlyCode", "true" } } },
        { "activity without text", [] { return QVSearchViewModel::initWithPromotionAct(activity(12)); }, "", true, "统一", "", "500ml",
            "/api/goods/promotion/12", { { "limit", "20" }, { "offset", "0" }, { "spec", "500ml" }, { "brand", "统一" } } },
        { "activity with text", [] { return QVSearchViewModel::initWithPromotionAct(activity(12)); }, "绿茶", false, "", "", "",
            "/api/goods/search/12/绿茶", { { "limit", "20" }, { "offset", "0" }, { "wd", "绿茶" }, { "onlyCode", "false" } } },
        { "brand page without text", [] { return QVSearchViewModel::initWithBrand(brand(5, "康师傅")); }, "", false, "统一", "红烧", "",
            "/api/goods/area/category/5/brand/康师傅", { { "limit", "20" }, { "offset", "0" }, { "series", "红烧" } } },
        { "brand page with text and no brand chosen", [] { return QVSearchViewModel::initWithBrand(brand(5, "康师傅")); }, "牛肉面",
            false, "", "", "", "/api/goods/area/search/牛肉面", { { "limit", "20" }, { "offset", "0" }, { "onlyCode", "false" } } },
        { "brand page with text and a brand chosen", [] { return QVSearchViewModel::initWithBrand(brand(5, "康师傅")); }, "面", false,
            "今麦郎", "", "", "/api/goods/area/search/面",
            { { "limit", "20" }, { "offset", "0" }, { "onlyCode", "false" }, { "brand", "今麦郎" } } },
    };
    // Every case has its own path, so exactly one logged request per path shows each model sent
    // one request even though the server is shared.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // page(1, 3) answers with three goods, which is why every case expects three products.
        server->route("GET", c.path, page(1, 3));
        auto model = c.make();
        model->setSearchText(c.text);
        model->setOnlyCode(c.onlyCode);
        model->filterViewModel()->setSelectedBrand(c.selectedBrand);
        model->filterViewModel()->setSelectedSeries(c.selectedSeries);
        model->filterViewModel()->setSelectedSpec(c.selectedSpec);
        auto r = fetch(model, 0);
        ASSERT_FALSE(r->error) << r->error->localizedDescription();
        auto requests = server->requestsTo(c.path);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].params, c.params);
        EXPECT_EQ(model->products().size(), 3u);
    }
}

// An empty text is refused locally: the error comes from kQVLocalDomain, the status turns failed
// and nothing reaches the server.
TEST_F(QVSearchViewModelTest, AnEmptyTextFailsAtOnceWithoutARequest)
{
    auto model = QVSearchViewModel::create();
    auto r = fetch(model, 0);
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->domain(), kQVLocalDomain);
    EXPECT_EQ(r->error->localizedDescription(), "搜索关键词不能为空");
    EXPECT_EQ(model->fetchStatus(), QVSearchViewModel::FetchFailed);
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(QVSearchViewModelTest, PagingMovesTheOffsetOnlyWhenAPageArrives)
{
    const std::string path = "/api/goods/area/search/tea";
    bool failing = false;
    // The handler reads the offset that was sent, answering with ids from offset + 1: 20 goods
    // below offset 40, a short page of 7 from 40 on, or an error code 500 while failing is set.
    server->route("GET", path, [&](const LoopbackServer::Request& request) {
        if (failing)
            return Reply::json(R"({"data":{"code":500,"desc":"忙"}})");
        auto offset = std::stoll(request.params.at("offset"));
        return offset >= 40 ? page(offset + 1, 7) : page(offset + 1, 20);
    });
    auto model = QVSearchViewModel::create();
    model->setSearchText("tea");
    std::vector<std::int32_t> statuses;
    // The signal emits its current value on subscribe, which gives the leading 0 below.
    auto observation = model->fetchStatusSignal().subscribeNext([&](std::int32_t s) { statuses.push_back(s); });

    struct Step {
        const char* what;
        std::int64_t type;
        bool fails;
        std::string sentOffset;
        std::uint64_t offset;
        std::size_t count;
        std::int64_t first;
        bool haveMoreData;
        std::int32_t status;
    };
    // Reload gets 1..20. The next page sends 20 and appends 21..40. A failed next page sends 40
    // but keeps offset 20 and 40 goods. Its retry sends 40, gets 41..47, and since 7 < 20 the list
    // ends. Type 5 resends the current offset 40 and appends 41..47 again, giving 54. A failed
    // reload resets offset to 0 and haveMoreData to true but keeps the 54 goods. Its retry
    // replaces them with 1..20.
    const Step steps[] = {
        { "reload", 0, false, "0", 0, 20, 1, true, 0 },
        { "next page", 1, false, "20", 20, 40, 1, true, 0 },
        { "a failed next page", 1, true, "40", 20, 40, 1, true, 2 },
        { "its retry asks the same offset; a short page ends the list", 1, false, "40", 40, 47, 1, false, 0 },
        { "the page at the current offset again is appended", 5, false, "40", 40, 54, 1, false, 0 },
        { "a failed reload keeps the goods", 0, true, "0", 0, 54, 1, true, 2 },
        { "its retry replaces them", 0, false, "0", 0, 20, 1, true, 0 },
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        failing = s.fails;
        // Counting against the log before the fetch checks that each step, failed or not, sends
        // exactly one request.
        auto before = server->requestsTo(path).size();
        auto r = fetch(model, s.type);
        EXPECT_EQ(bool(r->error), s.fails);
        auto requests = server->requestsTo(path);
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().params.at("offset"), s.sentOffset);
        EXPECT_EQ(model->offset(), s.offset);
        auto products = model->products();
        ASSERT_EQ(products.size(), s.count);
        EXPECT_EQ(products.front()->goodsId(), s.first);
        EXPECT_EQ(model->haveMoreData(), s.haveMoreData);
        EXPECT_EQ(model->fetchStatus(), s.status);
        EXPECT_EQ(model->lastFetchType(), Value(s.type));
    }
    // After the initial 0, each of the seven fetches emits loading (1) and then idle (0) or failed
    // (2): 1 + 7 × 2 = 15 values.
    EXPECT_EQ(statuses, (std::vector<std::int32_t> { 0, 1, 0, 1, 0, 1, 2, 1, 0, 1, 0, 1, 2, 1, 0 }));
    // Ends the subscription before statuses, which the lambda holds by reference, goes out of
    // scope.
    observation->dispose();
}

// A promotion scope gives every item the activity's id, remark and type, plus its own copy of the
// activity view model. The copy is equal in content but is neither the passed object nor another
// item's copy. A plain scope sets id 0, type normal, an empty remark and no view model.
TEST_F(QVSearchViewModelTest, EachGoodsItemCarriesTheScopesActivity)
{
    server->route("GET", "/api/goods/promotion/12", page(100, 3));
    auto act = activity(12);
    auto model = QVSearchViewModel::initWithPromotionAct(act);
    EXPECT_EQ(model->searchPlaceholder(), "端午大促");
    ASSERT_FALSE(fetch(model, 0)->error);
    auto products = model->products();
    ASSERT_EQ(products.size(), 3u);
    for (auto& goods : products) {
        EXPECT_EQ(goods->activityId(), 12);
        EXPECT_EQ(goods->activityRemark(), "满百减十");
        EXPECT_EQ(goods->activityType(), "special_offer");
        ASSERT_NE(goods->actViewModel(), nullptr);
        EXPECT_NE(goods->actViewModel(), act);
        EXPECT_EQ(goods->actViewModel()->convertToDic(), act->convertToDic());
    }
    EXPECT_NE(products[0]->actViewModel(), products[1]->actViewModel()) << "one copy per goods item";

    server->route("GET", "/api/goods/area/search/x", page(200, 1));
    auto plain = QVSearchViewModel::create();
    EXPECT_EQ(plain->searchPlaceholder(), "搜索商品、条码");
    plain->setSearchText("x");
    ASSERT_FALSE(fetch(plain, 0)->error);
    ASSERT_EQ(plain->products().size(), 1u);
    auto goods = plain->products()[0];
    EXPECT_EQ(goods->activityId(), 0) << "the goods object's own activity id 9 is overridden";
    EXPECT_EQ(goods->activityType(), "normal");
    EXPECT_EQ(goods->activityRemark(), "");
    EXPECT_EQ(goods->actViewModel(), nullptr);
}

// Non-object entries are dropped and only goods 5 is kept; that page is shorter than the limit of
// 20, so the list ends. An object in place of the goodses array gives an empty list and no error.
TEST_F(QVSearchViewModelTest, BadGoodsEntriesAreSkipped)
{
    server->route("GET", "/api/goods/area/search/x", Reply::json(R"({"data":{"code":200,"goodses":[1,"a",null,)" + goodsJson(5) + "]}}"));
    auto model = QVSearchViewModel::create();
    model->setSearchText("x");
    ASSERT_FALSE(fetch(model, 0)->error);
    EXPECT_EQ(ids(model->products()), std::vector<std::int64_t> { 5 });
    EXPECT_FALSE(model->haveMoreData());

    server->route("GET", "/api/goods/area/search/y", Reply::json(R"({"data":{"code":200,"goodses":{"a":1}}})"));
    model->setSearchText("y");
    ASSERT_FALSE(fetch(model, 0)->error);
    EXPECT_TRUE(model->products().empty());
}

// A next page is held at the server while the screen reloads with a new text. A further next page
// ends at once with no request. The reload waits, runs once the held page is released and replaces
// everything; the held page's goods are dropped.
TEST_F(QVSearchViewModelTest, ANewSearchAskedForWhileAPageLoadsRunsAfterItAndDropsThatPage)
{
    auto oldPage = server->hold("GET", "/api/goods/area/search/old", page(1000, 20));
    server->route("GET", "/api/goods/area/search/new", page(1, 5));
    auto model = QVSearchViewModel::create();
    model->setSearchText("old");
    // Seeds one goods item and offset 20 without a request, giving the next page a list to append
    // to and the reload a list to replace.
    model->applyPage(json(R"({"goodses":[)" + goodsJson(900) + "]}"), 0);
    model->setOffset(20);
    std::vector<std::int32_t> statuses;
    // skip(1) drops the value emitted on subscribe, leaving only the changes made during the test.
    auto observation = model->fetchStatusSignal().skip(1).subscribeNext([&](std::int32_t s) { statuses.push_back(s); });

    auto nextPage = receive(model->fetchProductsCMD()->execute(1));
    // Blocks until the held request reaches the server, so the model is loading before the next
    // calls.
    ASSERT_TRUE(oldPage->waitForArrival());
    auto ignored = receive(model->fetchProductsCMD()->execute(1));
    EXPECT_TRUE(ignored->ended()) << "a next page asked for meanwhile starts nothing";
    EXPECT_FALSE(ignored->error);

    // The screen starts a new search.
    model->setSearchText("new");
    model->setOffset(0);
    auto reload = receive(model->fetchProductsCMD()->execute(0));
    EXPECT_FALSE(reload->ended()) << "the reload is kept, not refused";
    EXPECT_EQ(model->fetchStatus(), QVSearchViewModel::FetchLoading);

    // Releasing the old page lets the queued reload run; the old page's goods must not be
    // appended.
    oldPage->release();
    ASSERT_TRUE(finish(reload));
    ASSERT_TRUE(finish(nextPage));
    EXPECT_FALSE(reload->error);
    EXPECT_TRUE(nextPage->values.empty()) << "the old page is not delivered";
    EXPECT_EQ(ids(model->products()), (std::vector<std::int64_t> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(model->offset(), 0u);
    EXPECT_FALSE(model->haveMoreData());
    EXPECT_EQ(model->fetchStatus(), QVSearchViewModel::FetchIdle);
    EXPECT_EQ(model->lastFetchType(), Value(0));
    // Loading for the next page, loading again when the reload is queued, then idle once the
    // reload lands.
    EXPECT_EQ(statuses, (std::vector<std::int32_t> { 1, 1, 0 })) << "no idle between the two";
    // The old path was asked once, so the refused next page sent nothing, and the reload sent
    // offset 0 to the new path.
    EXPECT_EQ(server->requestsTo("/api/goods/area/search/old").size(), 1u);
    auto newRequests = server->requestsTo("/api/goods/area/search/new");
    ASSERT_EQ(newRequests.size(), 1u);
    EXPECT_EQ(newRequests[0].params.at("offset"), "0");
    observation->dispose();

    // Afterwards pages run normally again.
    auto more = fetch(model, 1);
    // Two requests on the new path, the reload and this page, show nothing stayed queued.
    EXPECT_FALSE(more->error);
    EXPECT_EQ(server->requestsTo("/api/goods/area/search/new").size(), 2u);
}

// A plain scope's filter starts empty and follows the search text; an activity scope's filter
// takes the activity id and ignores the text; a brand scope's filter takes the category, brand
// name and filter path.
TEST_F(QVSearchViewModelTest, TheFilterModelIsSetUpFromTheScope)
{
    auto plain = QVSearchViewModel::create();
    auto filter = plain->filterViewModel();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->activityId(), 0);
    EXPECT_EQ(filter->categoryId(), 0);
    EXPECT_EQ(filter->brandName(), std::nullopt);
    plain->setSearchText("奶");
    EXPECT_EQ(filter->searchText(), "奶");
    // Clearing the flag by hand shows whether the next setSearchText marks the filter for a
    // refetch; only a changed text does.
    filter->setNeedFetchData(false);
    plain->setSearchText("奶");
    EXPECT_FALSE(filter->needFetchData()) << "the same text again does not reach the filter";
    plain->setSearchText("茶");
    EXPECT_TRUE(filter->needFetchData());

    auto byActivity = QVSearchViewModel::initWithPromotionAct(activity(33));
    EXPECT_EQ(byActivity->filterViewModel()->activityId(), 33);
    byActivity->setSearchText("酒");
    EXPECT_EQ(byActivity->filterViewModel()->searchText(), "") << "an activity's filter keeps its own lists";

    auto byBrand = QVSearchViewModel::initWithBrand(brand(8, "农夫山泉"));
    EXPECT_EQ(byBrand->filterViewModel()->categoryId(), 8);
    EXPECT_EQ(byBrand->filterViewModel()->brandName(), "农夫山泉");
    EXPECT_EQ(byBrand->filterViewModel()->filterPath(), "农夫山泉");
    EXPECT_EQ(byBrand->searchPlaceholder(), "搜索商品、条码");
}

}
