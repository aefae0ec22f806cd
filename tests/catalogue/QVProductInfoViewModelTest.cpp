/*
 * Checks how a product view model is filled from JSON dictionaries and how its commands behave
 * against the fixture's loopback server. The tests cover field mapping and defaults, splitting of
 * the picture text, and refilling from a detail reply. They also cover collect and cancel
 * requests, which post the new state so every model of the same goods and activity follows it.
 * Further tests check the analytics event logged on adding, rejection of malformed posts, and the
 * change signals that observers subscribe to. The fixture clears the shared analytics log around
 * each test, because several tests count its events exactly.
 */
#include "catalogue/QVProductInfoViewModel.h"
#include "core/NSObjectInspecting.h"

#include "platform/kit/Analytics.h"
#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

class QVProductInfoViewModelTest : public ApiFixture {
protected:
    // The analytics log is cleared after the base setup, so the exact event counts asserted below
    // start from zero.
    void SetUp() override
    {
        ApiFixture::SetUp();
        kit::Analytics::sharedInstance().resetForTesting();
    }
    // The log is cleared again before the base teardown, so events from this test cannot reach the
    // next one.
    void TearDown() override
    {
        kit::Analytics::sharedInstance().resetForTesting();
        ApiFixture::TearDown();
    }

    // Builds a model from a JSON text through the same initWithInfo path the tests exercise, so
    // mapping defaults apply to every model made here.
    static std::shared_ptr<QVProductInfoViewModel> goods(const std::string& text)
    {
        return QVBaseViewModel::initWithInfo<QVProductInfoViewModel>(json(text));
    }
};

TEST_F(QVProductInfoViewModelTest, MappingFillsEveryFieldAndFallsBackToTheDefaults)
{
    // Every field is present here, including mainPictures as one text with two URLs joined by a
    // semicolon.
    auto full = goods(R"({"goodsId":501,"title":"乌龙茶 500ml","barcode":"6901234567890","brand":"东方树叶","spec":"500ml",
        "series":"茶饮","price":4.5,"discountPrice":3.9,"discount":87,"thumb":"https://img.example/t.png",
        "mainPictures":"https://img.example/a.png;https://img.example/b.png","unit":"瓶","assitUnit":"件","unitFactor":15,
        "remark":"清香","agentCode":"A01","agentName":"华东供应","activityId":9,"activityName":"夏日","salesUnitFactor":15,
        "salesUnit":"件","activityRemark":"满十送一","activityType":"sales_free","agentBind":true,"retailPrice":5.0,
        "validPeriod":"12个月","isCollected":true,"isActTimeout":false,"isGoodInvalid":true})");
    EXPECT_EQ(full->goodsId(), 501);
    EXPECT_EQ(full->title(), "乌龙茶 500ml");
    EXPECT_EQ(full->barcode(), "6901234567890");
    EXPECT_EQ(full->brand(), "东方树叶");
    EXPECT_EQ(full->spec(), "500ml");
    EXPECT_EQ(full->series(), "茶饮");
    EXPECT_DOUBLE_EQ(full->price(), 4.5);
    EXPECT_DOUBLE_EQ(full->discountPrice(), 3.9);
    EXPECT_EQ(full->discount(), 87);
    EXPECT_EQ(full->thumb(), "https://img.example/t.png");
    EXPECT_EQ(full->mainPictures(), (std::vector<std::string> { "https://img.example/a.png", "https://img.example/b.png" }));
    EXPECT_EQ(full->unit(), "瓶");
    EXPECT_EQ(full->assitUnit(), "件");
    EXPECT_EQ(full->unitFactor(), 15);
    EXPECT_EQ(full->remark(), "清香");
    EXPECT_EQ(full->agentCode(), "A01");
    EXPECT_EQ(full->agentName(), "华东供应");
    EXPECT_EQ(full->activityId(), 9);
    EXPECT_EQ(full->activityName(), "夏日");
    EXPECT_EQ(full->salesUnitFactor(), 15);
    EXPECT_EQ(full->salesUnit(), "件");
    EXPECT_EQ(full->activityRemark(), "满十送一");
    EXPECT_EQ(full->activityType(), "sales_free");
    EXPECT_TRUE(full->agentBind());
    EXPECT_DOUBLE_EQ(full->retailPrice(), 5.0);
    EXPECT_EQ(full->validPeriod(), "12个月");
    EXPECT_TRUE(full->isCollected());
    EXPECT_FALSE(full->isActTimeout());
    EXPECT_TRUE(full->isGoodInvalid());
    // Mapping a goods dictionary alone leaves the activity model null; only a detail reply with an
    // "act" object fills it, as the fetch test shows.
    EXPECT_EQ(full->actViewModel(), nullptr);

    // Only id and title are given, so every other field shows its fallback: unit "件", assitUnit
    // "箱", unitFactor 1, activityType "normal" and 0 for activityId and retailPrice.
    auto bare = goods(R"({"goodsId":502,"title":"矿泉水"})");
    EXPECT_EQ(bare->unit(), "件");
    EXPECT_EQ(bare->assitUnit(), "箱");
    EXPECT_EQ(bare->unitFactor(), 1);
    EXPECT_EQ(bare->activityId(), 0);
    EXPECT_EQ(bare->activityType(), "normal");
    EXPECT_DOUBLE_EQ(bare->retailPrice(), 0.0);
    EXPECT_EQ(bare->activityName(), "");
    EXPECT_EQ(bare->activityRemark(), "");
    EXPECT_EQ(bare->validPeriod(), "");
    // agentName is optional and stays empty as nullopt, while the activity texts and validPeriod
    // fall back to an empty string.
    EXPECT_EQ(bare->agentName(), std::nullopt);
    EXPECT_TRUE(bare->mainPictures().empty());

    // Property names come out in declaration order, with goodsId first and actViewModel last.
    auto names = Inspecting::propertyNames(*bare);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names.front(), "goodsId");
    EXPECT_EQ(names.back(), "actViewModel");
}

TEST_F(QVProductInfoViewModelTest, ThePictureTextIsSplitAtEverySeparator)
{
    struct Case {
        const char* what;
        const char* member;
        std::vector<std::string> pictures;
    };
    // Each case refills a model that already holds "old1;old2". A text is split at every ';' with
    // nothing trimmed, so "a;b;" gives "a", "b" and "". An array of texts is kept as it is. An
    // absent key, a number, an object, null or an array holding a non-text leaves the old list
    // untouched.
    const Case cases[] = {
        { "two pictures", R"("mainPictures":"a;b")", { "a", "b" } },
        { "a trailing separator keeps an empty last piece", R"("mainPictures":"a;b;")", { "a", "b", "" } },
        { "an empty text is one empty piece", R"("mainPictures":"")", { "" } },
        { "no separator", R"("mainPictures":"only")", { "only" } },
        { "nothing trimmed", R"("mainPictures":" a ;;b")", { " a ", "", "b" } },
        { "an array of texts is taken as it is", R"("mainPictures":["x","y;z"])", { "x", "y;z" } },
        { "absent on a refilled model", R"("title":"t")", { "old1", "old2" } },
        { "a number leaves the list", R"("mainPictures":12)", { "old1", "old2" } },
        { "an object leaves the list", R"("mainPictures":{"a":1})", { "old1", "old2" } },
        { "an array with a non-text leaves the list", R"("mainPictures":["x",3])", { "old1", "old2" } },
        { "null leaves the list", R"("mainPictures":null)", { "old1", "old2" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh model for each case, so a list changed by one case never becomes the starting
        // list of the next.
        auto model = goods(R"({"mainPictures":"old1;old2"})");
        // The member text is wrapped in braces to form the refill dictionary.
        model->setupWithInfo(json(std::string("{") + c.member + "}"));
        EXPECT_EQ(model->mainPictures(), c.pictures);
    }
}

TEST_F(QVProductInfoViewModelTest, FillingFromADetailReplyKeepsUndefaultedFieldsAndTakesTheActivity)
{
    // The model starts with activityId 7, so the first fetch goes to
    // /api/goods/{activityId}/{goodsId}. That reply has no activityId, which drops the model to 0,
    // so the second fetch goes to /api/goods/{goodsId}.
    server->route("GET", "/api/goods/7/88", Reply::json(R"({"data":{"code":200,
        "goods":{"goodsId":88,"title":"新标题","price":12.5}}})"));
    server->route("GET", "/api/goods/88", Reply::json(R"({"data":{"code":200,
        "goods":{"goodsId":88,"activityId":3,"activityType":"normal","activityRemark":"商品自己的"},
        "act":{"activityId":15,"activityType":"special_offer","remark":"特价","title":"周末特价"}}})"));
    // The body carries code 500, and that code becomes the command's error code.
    server->route("GET", "/api/goods/89", Reply::json(R"({"data":{"code":500,"desc":"服务器忙"}})"));

    // Starts with activityId 7, which selects the first route, and with a brand, which the reply
    // lacks.
    auto model = goods(R"({"goodsId":88,"title":"旧标题","brand":"旧品牌","activityId":7,"activityType":"sales_free",
        "activityRemark":"旧说明","unit":"瓶"})");

    // Without "act": the goods object lacks activityId, so it falls back to 0 and "normal".
    auto first = receive(model->fetchProductInfoCMD()->execute());
    ASSERT_TRUE(finish(first));
    ASSERT_FALSE(first->error) << first->error->localizedDescription();
    ASSERT_EQ(first->values.size(), 1u);
    // The command sends one value: the reply's data dictionary.
    EXPECT_EQ(first->values[0]["goods"]["title"].stringValue(), "新标题");
    EXPECT_EQ(model->title(), "新标题");
    EXPECT_DOUBLE_EQ(model->price(), 12.5);
    EXPECT_EQ(model->brand(), "旧品牌") << "fields without a default keep their values";
    EXPECT_EQ(model->unit(), "件") << "defaulted fields fall back";
    EXPECT_EQ(model->activityId(), 0);
    EXPECT_EQ(model->activityType(), "normal");
    EXPECT_EQ(model->activityRemark(), "");
    EXPECT_EQ(model->actViewModel(), nullptr);

    // With "act": the activity's values win over the goods object's.
    auto second = receive(model->fetchProductInfoCMD()->execute());
    ASSERT_TRUE(finish(second));
    ASSERT_FALSE(second->error);
    EXPECT_EQ(model->activityId(), 15);
    EXPECT_EQ(model->activityType(), "special_offer");
    EXPECT_EQ(model->activityRemark(), "特价");
    ASSERT_NE(model->actViewModel(), nullptr);
    EXPECT_EQ(model->actViewModel()->title(), "周末特价");

    // A failure leaves the model as it was.
    model->setGoodsId(89);
    model->setActivityId(0);
    auto failed = receive(model->fetchProductInfoCMD()->execute());
    ASSERT_TRUE(finish(failed));
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->code(), 500);
    EXPECT_EQ(model->title(), "新标题");
    EXPECT_EQ(model->activityType(), "special_offer");

    // Each route was hit exactly once, which proves the path each fetch chose.
    EXPECT_EQ(server->requestsTo("/api/goods/7/88").size(), 1u);
    EXPECT_EQ(server->requestsTo("/api/goods/88").size(), 1u);
}

TEST_F(QVProductInfoViewModelTest, AddingAndRemovingPostTheNewStateToEveryModelOfTheSameEntry)
{
    server->route("GET", "/api/goods/collection/301/add", Reply::json(R"({"data":{"code":200}})"));
    server->route("GET", "/api/goods/collection/301/cancel", Reply::json(R"({"data":{"code":200}})"));

    struct Case {
        const char* what;
        std::int64_t activityId;
        const char* query;
    };
    // Without an activity the request has no query. With activity 12 it carries actId=12.
    const Case cases[] = {
        { "goods without an activity", 0, "" },
        { "goods of an activity", 12, "actId=12" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::Analytics::sharedInstance().resetForTesting();
        // Title and agentName feed the analytics event. isGoodInvalid is set to show that it is
        // copied into the posted state.
        auto model = goods(R"({"goodsId":301,"title":"可乐","agentName":"华北供应","brand":"可口"})");
        model->setActivityId(c.activityId);
        model->setIsGoodInvalid(true);
        // A model reacts only when both goodsId and activityId match. The twin matches both,
        // otherActivity differs in activity and otherGoods differs in id.
        auto twin = goods(R"({"goodsId":301})");
        twin->setActivityId(c.activityId);
        auto otherActivity = goods(R"({"goodsId":301})");
        otherActivity->setActivityId(c.activityId + 1);
        auto otherGoods = goods(R"({"goodsId":302})");
        otherGoods->setActivityId(c.activityId);

        // Records every post of kGoodsCollectStatusChange while it lives.
        NotificationLog log(kGoodsCollectStatusChange);
        auto added = receive(model->collectProductCMD()->execute(true));
        ASSERT_TRUE(finish(added));
        ASSERT_FALSE(added->error) << added->error->localizedDescription();
        EXPECT_TRUE(model->isCollected());
        EXPECT_TRUE(twin->isCollected());
        EXPECT_FALSE(otherActivity->isCollected());
        EXPECT_FALSE(otherGoods->isCollected());
        ASSERT_EQ(log.notifications.size(), 1u);
        // The posted dictionary carries the id pair, the new flag, isActTimeout, isGoodInvalid and
        // brand, and has no object.
        EXPECT_EQ(log.notifications[0].userInfo,
            json(R"({"goodsId":301,"activityId":)" + std::to_string(c.activityId)
                + R"(,"isCollected":true,"isActTimeout":false,"isGoodInvalid":true,"brand":"可口"})"));
        EXPECT_TRUE(log.notifications[0].userInfo["isCollected"].isBool());
        EXPECT_TRUE(log.notifications[0].object.isNull());

        auto removed = receive(model->collectProductCMD()->execute(false));
        ASSERT_TRUE(finish(removed));
        ASSERT_FALSE(removed->error);
        EXPECT_FALSE(model->isCollected());
        EXPECT_FALSE(twin->isCollected());
        ASSERT_EQ(log.notifications.size(), 2u);
        EXPECT_EQ(log.notifications[1].userInfo["isCollected"], Value(false));

        auto& events = kit::Analytics::sharedInstance().events();
        // Only the add is logged, so one event remains after both add and cancel.
        ASSERT_EQ(events.size(), 1u) << "only adding is logged";
        EXPECT_EQ(events[0]["event"].stringValue(), "custom");
        EXPECT_EQ(events[0]["name"].stringValue(), "Favorite");
        // The model's title is sent as goodsName, next to goodsId and agentName.
        EXPECT_EQ(events[0]["attributes"], json(R"({"goodsName":"可乐","goodsId":301,"agentName":"华北供应"})"));

        auto addRequests = server->requestsTo("/api/goods/collection/301/add");
        ASSERT_FALSE(addRequests.empty());
        // The last request is checked because both cases use the same routes.
        EXPECT_EQ(addRequests.back().query, c.query);
        EXPECT_EQ(server->requestsTo("/api/goods/collection/301/cancel").back().query, c.query);
    }
}

TEST_F(QVProductInfoViewModelTest, FavouriteEventTakesEmptyTextsAndAFailurePostsTheErrorAlone)
{
    server->route("GET", "/api/goods/collection/401/add", Reply::json(R"({"data":{"code":200}})"));
    server->route("GET", "/api/goods/collection/402/cancel", Reply::json(R"({"data":{"code":40012,"desc":"不在常购中"}})"));

    // With no title or agent, the event still carries both keys as empty texts.
    auto unnamed = goods(R"({"goodsId":401})");
    auto r = receive(unnamed->collectProductCMD()->execute(true));
    ASSERT_TRUE(finish(r));
    auto& events = kit::Analytics::sharedInstance().events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["attributes"], json(R"({"goodsName":"","goodsId":401,"agentName":""})"));

    // Both models start collected, and cancelling fails with code 40012 in the body.
    auto model = goods(R"({"goodsId":402,"isCollected":true})");
    auto twin = goods(R"({"goodsId":402,"isCollected":true})");
    NotificationLog log(kGoodsCollectStatusChange);
    auto failed = receive(model->collectProductCMD()->execute(false));
    ASSERT_TRUE(finish(failed));
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->code(), 40012);
    // A failure changes neither model. The post carries only the "error" key, which receivers
    // reject.
    EXPECT_TRUE(model->isCollected());
    EXPECT_TRUE(twin->isCollected());
    ASSERT_EQ(log.notifications.size(), 1u);
    EXPECT_EQ(log.notifications[0].userInfo.keys(), std::vector<std::string> { "error" });
    auto error = log.notifications[0].userInfo["error"].asError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 40012);
    // Still the single event from the earlier add; a failed cancel logs nothing.
    EXPECT_EQ(kit::Analytics::sharedInstance().events().size(), 1u);
}

TEST_F(QVProductInfoViewModelTest, PostsFromOthersChangeNothingUnlessTheyAreWellFormed)
{
    // All cases share this one model, with goods 77 in activity 5.
    auto model = goods(R"({"goodsId":77,"activityId":5})");
    struct Case {
        const char* what;
        const char* userInfo;
        bool collected;
    };
    // Cases run in order and share the model, so each expectation depends on the previous case.
    // The goods id must be a whole number; 77.0 is accepted, and it is proven to apply because it
    // turns the earlier true back to false. Texts, fractions and objects are rejected. The
    // activity must match. The flag may be a boolean or a number. An "error" key rejects the whole
    // post.
    const Case cases[] = {
        { "missing goods id", R"({"activityId":5,"isCollected":true})", false },
        { "text goods id", R"({"goodsId":"77","activityId":5,"isCollected":true})", false },
        { "fractional goods id", R"({"goodsId":77.5,"activityId":5,"isCollected":true})", false },
        { "missing activity id", R"({"goodsId":77,"isCollected":true})", false },
        { "object activity id", R"({"goodsId":77,"activityId":{},"isCollected":true})", false },
        { "text flag", R"({"goodsId":77,"activityId":5,"isCollected":"YES"})", false },
        { "missing flag", R"({"goodsId":77,"activityId":5})", false },
        { "with an error", R"({"goodsId":77,"activityId":5,"isCollected":true,"error":"x"})", false },
        { "another activity", R"({"goodsId":77,"activityId":6,"isCollected":true})", false },
        { "a number flag", R"({"goodsId":77,"activityId":5,"isCollected":1})", true },
        { "a whole double id", R"({"goodsId":77.0,"activityId":5,"isCollected":false})", false },
        { "a boolean flag", R"({"goodsId":77,"activityId":5,"isCollected":true})", true },
    };
    // A userInfo that is not a dictionary is ignored.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kGoodsCollectStatusChange, {}, Value("not a dictionary"));
    EXPECT_FALSE(model->isCollected());
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fnd::NotificationCenter::defaultCenter().postNotificationName(kGoodsCollectStatusChange, {}, json(c.userInfo));
        EXPECT_EQ(model->isCollected(), c.collected);
    }
}

TEST_F(QVProductInfoViewModelTest, AModelReleasedWhileItsRequestRunsPostsNothing)
{
    // The held route keeps the request pending until the gate is released.
    auto gate = server->hold("GET", "/api/goods/collection/601/add", Reply::json(R"({"data":{"code":200}})"));
    NotificationLog log(kGoodsCollectStatusChange);
    auto model = goods(R"({"goodsId":601})");
    std::weak_ptr<QVProductInfoViewModel> weak = model;
    auto r = receive(model->collectProductCMD()->execute(true));
    // Waiting for the request to arrive makes sure the model is dropped while the request is in
    // flight.
    ASSERT_TRUE(gate->waitForArrival());
    // The last strong reference goes, and the expired weak pointer shows the running command does
    // not keep the model alive.
    model.reset();
    EXPECT_TRUE(weak.expired());
    gate->release();
    // Lets the held reply be delivered. With the model gone, nothing is posted and nothing is
    // logged.
    drain();
    EXPECT_TRUE(log.notifications.empty());
    EXPECT_TRUE(kit::Analytics::sharedInstance().events().empty());
}

}

TEST_F(QVProductInfoViewModelTest, ShownFieldsReachTheirObserversFromSettersMappingAndAFetch)
{
    // The model has no activityId, so the fetch takes the goods-only path.
    server->route("GET", "/api/goods/88", Reply::json(R"({"data":{"code":200,
        "goods":{"goodsId":88,"title":"新标题","price":12.5,"salesUnitFactor":6,"mainPictures":"https://img.example/a.png"}}})"));
    auto model = goods(R"({"goodsId":88,"title":"旧标题","price":3})");

    std::vector<std::optional<std::string>> titles;
    std::vector<double> prices;
    std::vector<std::int32_t> factors;
    std::vector<std::size_t> pictureCounts;
    // Each signal sends its current value on subscribe, which is why the first title and price
    // appear before any change.
    auto a = model->titleSignal().subscribeNext([&](const std::optional<std::string>& t) { titles.push_back(t); });
    auto b = model->priceSignal().subscribeNext([&](double p) { prices.push_back(p); });
    auto c = model->salesUnitFactorSignal().subscribeNext([&](std::int32_t f) { factors.push_back(f); });
    auto d = model->mainPicturesSignal().subscribeNext([&](const std::vector<std::string>& p) { pictureCounts.push_back(p.size()); });
    EXPECT_EQ(titles, (std::vector<std::optional<std::string>> { "旧标题" })) << "the current value first";
    EXPECT_EQ(prices, (std::vector<double> { 3 }));

    model->setTitle(std::string("手改"));
    auto fetched = receive(model->fetchProductInfoCMD()->execute());
    ASSERT_TRUE(finish(fetched));
    ASSERT_FALSE(fetched->error);
    // Three titles: the mapped one, the setter's and the fetched one.
    EXPECT_EQ(titles, (std::vector<std::optional<std::string>> { "旧标题", "手改", "新标题" }));
    EXPECT_EQ(prices.back(), 12.5);
    EXPECT_EQ(factors.back(), 6);
    EXPECT_EQ(pictureCounts.back(), 1u);
    // Key-value setting reaches them too.
    EXPECT_TRUE(fnd::setValueForKey(*model, "price", Value(7.25)));
    EXPECT_EQ(prices.back(), 7.25);
    // Ends the subscriptions while the captured local vectors still exist.
    for (auto& s : { a, b, c, d })
        s->dispose();
}
