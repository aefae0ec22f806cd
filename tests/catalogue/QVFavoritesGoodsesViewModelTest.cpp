/*
 * Tests the favourites view model against a loopback server. One part covers a brands command
 * whose reply is filtered into a cached list of names. The other covers a goods command that fills
 * a map from brand to a shared goods list. Each test routes a reply, runs a command through
 * receive and finish, and then reads the model's cached state. Failed replies must leave the
 * earlier cache as it was, and the brands signal is counted across all three brand fetches.
 */
#include "catalogue/QVFavoritesGoodsesViewModel.h"

#include "tests/catalogue/CatalogueFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

class QVFavoritesGoodsesViewModelTest : public CatalogueFixture { };

TEST_F(QVFavoritesGoodsesViewModelTest, BrandsWithoutANameAreSkippedAndAFailureKeepsThem)
{
    auto model = QVFavoritesGoodsesViewModel::create();
    // Before any fetch there is no brand list at all, which differs from an empty one.
    EXPECT_EQ(model->brands(), std::nullopt);
    std::vector<QVFavoritesGoodsesViewModel::Brands> heard;
    auto observation = model->brandsSignal().subscribeNext([&](const QVFavoritesGoodsesViewModel::Brands& b) { heard.push_back(b); });

    server->route("GET", "/api/filter/collection/brand", Reply::json(R"({"data":{"code":200,"brand":[
        {"brandName":"可口"},{"count":3},{"brandName":null},{"brandName":5},"雪碧",{"brandName":"统一"}]}})"));
    auto r = receive(model->fetchBrandsCMD()->execute({}));
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error);
    // The parenthesised vector keeps the braces from being split into macro arguments.
    EXPECT_EQ(model->brands(), (std::vector<std::string> { "可口", "统一" }));

    server->route("GET", "/api/filter/collection/brand", Reply::json(R"({"data":{"code":500,"desc":"忙"}})"));
    auto failed = receive(model->fetchBrandsCMD()->execute({}));
    ASSERT_TRUE(finish(failed));
    ASSERT_TRUE(failed->error);
    // A code of 500 inside the body makes the command fail, and the earlier two names stay cached.
    EXPECT_EQ(model->brands(), (std::vector<std::string> { "可口", "统一" }));

    server->route("GET", "/api/filter/collection/brand", Reply::json(R"({"data":{"code":200,"brand":{"brandName":"x"}}})"));
    ASSERT_TRUE(finish(receive(model->fetchBrandsCMD()->execute({}))));
    // The same reply with brand as a single object, not an array, yields an empty list rather than
    // keeping the old one.
    EXPECT_EQ(model->brands(), std::vector<std::string> {}) << "a non-array counts as empty";
    // Counts every value the brands signal delivered while the three fetches ran.
    EXPECT_EQ(heard.size(), 3u);
    observation->dispose();
}

TEST_F(QVFavoritesGoodsesViewModelTest, GoodsOfABrandTakeTheirActivityFromActId)
{
    // Four goods objects and one bare string; the string entry is dropped, so four goods are
    // expected.
    server->route("GET", "/api/goods/collection/可口", Reply::json(R"({"data":{"code":200,"goodses":[)"
        + goodsJson(1, R"("actId":12)") + "," + goodsJson(2, R"("actId":0)") + "," + goodsJson(3, R"("actId":null)") + ","
        + goodsJson(4) + R"(,"junk"]}})"));
    auto model = QVFavoritesGoodsesViewModel::create();
    EXPECT_TRUE(model->goodsList().empty());
    auto r = receive(model->fetchGoodsCMD()->execute("可口"));
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error) << r->error->localizedDescription();
    ASSERT_EQ(model->goodsList().count("可口"), 1u);
    auto list = model->goodsList()["可口"];
    ASSERT_EQ(list->size(), 4u);
    std::vector<std::int64_t> activities;
    for (auto& goods : *list)
        activities.push_back(goods->activityId());
    // A numeric actId replaces activityId even when it is 0. For goods 3 (null) and 4 (absent) the
    // expectation is 9, the activityId these goods objects are expected to carry.
    EXPECT_EQ(activities, (std::vector<std::int64_t> { 12, 0, 9, 9 })) << "actId wins; null or absent leaves activityId";

    // Screens hold the same list: a removal there is seen here.
    auto held = model->goodsList()["可口"];
    // The map hands out the same shared list, so erasing through this pointer shrinks the cached
    // list from 4 to 3.
    held->erase(held->begin());
    EXPECT_EQ(model->goodsList()["可口"]->size(), 3u);

    server->route("GET", "/api/goods/collection/可口", Reply::json(R"({"data":{"code":500,"desc":"忙"}})"));
    auto failed = receive(model->fetchGoodsCMD()->execute("可口"));
    ASSERT_TRUE(finish(failed));
    ASSERT_TRUE(failed->error);
    // Pointer equality: after the failed fetch the map still holds the very list object the test
    // erased from.
    EXPECT_EQ(model->goodsList()["可口"], held) << "a failure keeps the cache";
    // Only the brand that was fetched gets an entry; other keys stay absent.
    EXPECT_EQ(model->goodsList().count("百事"), 0u);
}

}
