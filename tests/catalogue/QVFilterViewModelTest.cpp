/*
 * Tests the filter view model with no panel. It checks which request path the scope selects, how a
 * reply becomes brands, series and specs, how the current choice turns into a path string, and
 * when the list must be fetched again. The fixture's fetch runs the fetch command to completion,
 * and listing flattens the parsed models into nested pairs so a whole list compares in one
 * EXPECT_EQ. Replies come from a loopback server; a held reply is used to show that the answer for
 * a replaced text is dropped.
 */
#include "catalogue/QVFilterViewModel.h"

#include "tests/catalogue/CatalogueFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

class QVFilterViewModelTest : public CatalogueFixture {
protected:
    std::shared_ptr<Received> fetch(const std::shared_ptr<QVFilterViewModel>& model)
    {
        auto r = receive(model->fetchFilterListCMD()->execute({}));
        // EXPECT rather than ASSERT, so the caller still gets the result and can inspect its
        // error.
        EXPECT_TRUE(finish(r));
        return r;
    }
    // Brand -> series -> specs, as the panel lists them.
    using Listing = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::vector<std::string>>>>>;
    // Keeps each brand's name and, for each series, its title and spec items in order.
    static Listing listing(const QVFilterViewModel::FilterList& list)
    {
        Listing result;
        for (auto& brand : list) {
            result.push_back({ brand->brand(), {} });
            for (auto& series : brand->seriesList())
                result.back().second.push_back({ series->sectionTitle(), series->items() });
        }
        return result;
    }
};

TEST_F(QVFilterViewModelTest, TheScopeChoosesTheRequest)
{
    struct Case {
        const char* what;
        std::int64_t activityId;
        std::string text;
        std::int64_t categoryId;
        std::optional<std::string> brandName;
        std::string path;
    };
    // Precedence: a positive activityId chooses the promotion path. Otherwise a non-empty text
    // chooses search. Otherwise the category and brand name are used. A negative activity such as
    // -4 counts as none.
    const Case cases[] = {
        { "an activity wins over a text", 7, "茶", 3, "统一", "/api/filter/promotion/7" },
        { "a text", 0, "茶", 3, "统一", "/api/filter/search/茶" },
        { "a category and brand", 0, "", 3, "统一", "/api/filter/category/3/brand/统一" },
        { "a negative activity counts as none", -4, "", 6, "雪碧", "/api/filter/category/6/brand/雪碧" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->route("GET", c.path, Reply::json(R"({"data":{"code":200,"filter":[]}})"));
        auto model = QVFilterViewModel::create();
        model->setActivityId(c.activityId);
        model->setSearchText(c.text);
        model->setCategoryId(c.categoryId);
        model->setBrandName(c.brandName);
        auto r = fetch(model);
        ASSERT_FALSE(r->error) << r->error->localizedDescription();
        EXPECT_EQ(server->requestsTo(c.path).size(), 1u);
        // An empty filter array still counts as built, so needFetchData is cleared.
        EXPECT_TRUE(model->filterList().empty());
        EXPECT_FALSE(model->needFetchData());
    }
}

TEST_F(QVFilterViewModelTest, BuildsEveryBrandWithItsSeriesAndSpecs)
{
    auto data = json(R"({"filter":[
        {"brand":"统一","goodsSeriesFilters":[
            {"series":"所有系列","specList":[{"spec":"x"}]},
            {"series":"红烧","specList":[{"spec":"100g"},{"spec":"所有规格"},{"spec":"100g"},{"spec":"120g"},{"nospec":1},{"spec":5}]},
            {"series":"红烧","specList":[{"spec":"200g"}]},
            {"series":"老坛"},
            {"name":"无名"},
            "not an object",
            {"series":42,"specList":[{"spec":"y"}]}]},
        {"goodsSeriesFilters":[{"series":"孤儿"}]},
        {"brand":7},
        3,
        {"brand":"统一","goodsSeriesFilters":"none"},
        {"brand":"康师傅","goodsSeriesFilters":[{"series":"经典","specList":{"spec":"bad"}}]}]})");
    auto list = QVFilterViewModel::filterListFromReply(data);
    // Brands without a string name and non-objects are dropped, while a repeated brand stays a
    // separate entry. Each brand starts with its own empty all-series entry, so the reply's own
    // all-series and its spec are ignored. A repeated series title keeps only its first entry, and
    // series without a string title are dropped. Specs start with the all-specs item, then the
    // string specs in order without repeats. A missing or non-array specList leaves only the
    // all-specs item.
    Listing expected {
        { "统一", { { "所有系列", {} }, { "红烧", { "所有规格", "100g", "120g" } }, { "老坛", { "所有规格" } } } },
        { "统一", { { "所有系列", {} } } },
        { "康师傅", { { "所有系列", {} }, { "经典", { "所有规格" } } } },
    };
    EXPECT_EQ(listing(list), expected);
    // Every parsed series starts closed and unselected.
    for (auto& brand : list) {
        for (auto& series : brand->seriesList()) {
            EXPECT_FALSE(series->isExpan());
            EXPECT_FALSE(series->isSelected());
        }
    }
    // A filter field that is an object rather than an array, or a missing value, gives an empty
    // list.
    EXPECT_TRUE(QVFilterViewModel::filterListFromReply(json(R"({"filter":{"brand":"x"}})")).empty());
    EXPECT_TRUE(QVFilterViewModel::filterListFromReply(Value()).empty());
}

TEST_F(QVFilterViewModelTest, ThePathCombinesTheChoice)
{
    struct Case {
        const char* what;
        std::string brand, series, spec;
        std::optional<std::string> brandName;
        std::string text;
        std::string path;
    };
    // Parts are joined with ">", skipping empty ones. With no choice, a non-empty brandName stands
    // in, but only when there is no search text.
    const Case cases[] = {
        { "nothing", "", "", "", std::nullopt, "", "" },
        { "brand only", "统一", "", "", std::nullopt, "", "统一" },
        { "all three", "统一", "红烧", "100g", std::nullopt, "", "统一>红烧>100g" },
        { "brand and spec without series", "统一", "", "100g", std::nullopt, "", "统一>100g" },
        { "series only", "", "红烧", "", std::nullopt, "", "红烧" },
        { "spec only", "", "", "100g", std::nullopt, "", "100g" },
        { "brand page without text", "", "", "", "农夫山泉", "", "农夫山泉" },
        { "brand page with text", "", "", "", "农夫山泉", "水", "" },
        { "brand page with a choice", "怡宝", "", "", "农夫山泉", "", "怡宝" },
        { "empty brand name", "", "", "", "", "", "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The static pathOf and the model's setters must agree, and the last value on the path
        // signal must match the final path.
        EXPECT_EQ(QVFilterViewModel::pathOf(c.brand, c.series, c.spec, c.brandName, c.text), c.path);
        auto model = QVFilterViewModel::create();
        model->setBrandName(c.brandName);
        std::vector<std::string> paths;
        auto observation = model->filterPathSignal().subscribeNext([&](const std::string& p) { paths.push_back(p); });
        model->setSearchText(c.text);
        model->setSelectedBrand(c.brand);
        model->setSelectedSeries(c.series);
        model->setSelectedSpec(c.spec);
        EXPECT_EQ(model->filterPath(), c.path);
        EXPECT_EQ(paths.back(), c.path);
        observation->dispose();
    }
}

TEST_F(QVFilterViewModelTest, ListsAreFetchedAgainOnlyForANewText)
{
    server->route("GET", "/api/filter/search/茶", Reply::json(R"({"data":{"code":200,"filter":[{"brand":"立顿"}]}})"));
    // A body code of 503 fails the fetch; the error code checked below comes from it.
    server->route("GET", "/api/filter/search/水", Reply::json(R"({"data":{"code":503,"desc":"维护中"}})"));
    auto model = QVFilterViewModel::create();
    std::vector<bool> flags;
    auto observation = model->needFetchDataSignal().subscribeNext([&](bool v) { flags.push_back(v); });
    EXPECT_TRUE(model->needFetchData()) << "after creation";
    EXPECT_EQ(model->searchText(), "");

    model->setSearchText("茶");
    auto ok = fetch(model);
    ASSERT_FALSE(ok->error);
    EXPECT_FALSE(model->needFetchData()) << "after a list was built";
    ASSERT_EQ(model->filterList().size(), 1u);
    auto list = model->filterList();

    // Setting the text it already has leaves the flag cleared.
    model->setSearchText("茶");
    EXPECT_FALSE(model->needFetchData()) << "the same text";

    model->setSearchText("水");
    EXPECT_TRUE(model->needFetchData()) << "a new text";
    auto failed = fetch(model);
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->code(), 503);
    EXPECT_TRUE(model->needFetchData()) << "a failure keeps the flag";
    EXPECT_EQ(model->filterList(), list) << "and the list";
    // The single false comes from the built list. The final true follows the new text, and the
    // failure adds nothing after it.
    EXPECT_EQ(flags, (std::vector<bool> { true, true, false, true }));
    observation->dispose();

    // Cancelling completes once without sending a value.
    auto cancel = receive(model->cancelCMD()->execute({}));
    EXPECT_EQ(cancel->completions, 1);
    EXPECT_TRUE(cancel->values.empty());
}

TEST_F(QVFilterViewModelTest, AReplyForAnEarlierTextIsDroppedAndTheCurrentTextAskedFor)
{
    // The old text's reply is held by the server until released.
    auto stale = server->hold("GET", "/api/filter/search/旧", Reply::json(R"({"data":{"code":200,"filter":[{"brand":"旧牌"}]}})"));
    server->route("GET", "/api/filter/search/新", Reply::json(R"({"data":{"code":200,"filter":[{"brand":"新牌"}]}})"));
    auto model = QVFilterViewModel::create();
    model->setSearchText("旧");
    std::vector<std::size_t> listSizes;
    auto observation = model->filterListSignal().skip(1).subscribeNext([&](const QVFilterViewModel::FilterList& l) {
        listSizes.push_back(l.size());
    });

    auto r = receive(model->fetchFilterListCMD()->execute({}));
    // The text changes only after the server has received the old request, so the reply really
    // does arrive for an earlier text.
    ASSERT_TRUE(stale->waitForArrival());
    model->setSearchText("新");
    stale->release();
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error);
    ASSERT_EQ(r->values.size(), 1u);
    // The command's single value is the new text's reply, so the model asked again for the current
    // text.
    EXPECT_EQ(r->values[0]["filter"][0]["brand"].stringValue(), "新牌");
    ASSERT_EQ(model->filterList().size(), 1u);
    EXPECT_EQ(model->filterList()[0]->brand(), "新牌");
    EXPECT_FALSE(model->needFetchData());
    // skip(1) drops the current value given at subscription, so only lists built after the fetch
    // are counted: one list, with the new brand.
    EXPECT_EQ(listSizes, std::vector<std::size_t> { 1 }) << "the old brands were never shown";
    EXPECT_EQ(server->requestsTo("/api/filter/search/新").size(), 1u);
    observation->dispose();
}

}
