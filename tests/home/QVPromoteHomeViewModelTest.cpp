/*
 * Checks the view model that loads the promotion home screen: one command requests the activity
 * list and the banner list together, joins both replies, and only then fills the model's two lists
 * and sends them on their signals. The fixture's loopback server answers routed paths at once,
 * while a held reply waits until it is released, which lets a test look at the model between the
 * two replies. receive() collects what an execution sends and finish() waits for it to end. The
 * tests cover field parsing, failure of either request, and the lifetime of the model behind the
 * command.
 */
#include "home/QVPromoteHomeViewModel.h"

#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

using Reply = LoopbackServer::Reply;

namespace {

// The second act has no endDate key, so its endDate() is empty while the first act's is set.
constexpr const char* ActsReply = R"({"data":{"code":200,"acts":[
    {"activityId":11,"title":"饮料满10箱送1箱","agentName":"华东饮品","agentBind":true,"cover":"https://img.example.com/11.png","endDate":"2026-12-20 18:00:00"},
    {"activityId":12,"title":"休闲零食限时特价","agentName":"鲜味食品","agentBind":false,"cover":"https://img.example.com/12.png"}]}})";
// The second banner carries both mImage and an imageUrl key; the test expects imageUrl() to come
// from mImage, so the raw imageUrl value is not used.
constexpr const char* BannersReply = R"({"data":{"code":200,"banners":[
    {"bannerId":3,"bannerName":"领券中心","mImage":"https://img.example.com/b3.png","position":"top","appPath":"cratemill://coupon/17","type":"app"},
    {"bannerId":4,"bannerName":"新品上市","mImage":"https://img.example.com/b4.png","webPath":"https://shop.example.com/new","imageUrl":"ignored"}]}})";

class QVPromoteHomeViewModelTest : public ApiFixture { };

}

TEST_F(QVPromoteHomeViewModelTest, LoadsActivitiesAndBannersTogether)
{
    // Holding the activities reply keeps the load open after the banner reply is in, so the test
    // can check that nothing is applied from one reply alone.
    auto acts = server->hold("GET", "/api/promotion/act/activities", Reply::json(ActsReply));
    server->route("GET", "/api/banner/list", Reply::json(BannersReply));
    auto model = QVPromoteHomeViewModel::create();
    int activityChanges = 0, bannerChanges = 0;
    // Each subscription counts one delivery on subscribing, as the banner count of 1 before any
    // reply shows, so a final count of 2 means exactly one update from the load.
    auto a = model->promoteActivitiesSignal().subscribeNext([&](const auto&) { ++activityChanges; });
    auto b = model->bannerListSignal().subscribeNext([&](const auto&) { ++bannerChanges; });

    auto r = receive(model->fetchActivitiesCommand()->execute(fnd::Value()));
    ASSERT_TRUE(acts->waitForArrival());
    // Both requests reach the server while the activities reply is still held, so the banner
    // request does not wait for the activities reply.
    ASSERT_TRUE(server->waitForRequests(2)) << "both requests leave at once";
    // Draining the main run loop gives an early update the chance to show before the list is
    // checked.
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(model->bannerList().empty()) << "nothing is set before both replies are in";
    EXPECT_EQ(bannerChanges, 1);
    acts->release();
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error);
    ASSERT_EQ(r->values.size(), 1u);
    // The single value joins the data object of each reply, under actData and bannerData.
    EXPECT_EQ(r->values[0]["actData"], json(ActsReply)["data"]);
    EXPECT_EQ(r->values[0]["bannerData"], json(BannersReply)["data"]);

    auto activities = model->promoteActivities();
    ASSERT_EQ(activities.size(), 2u);
    EXPECT_EQ(activities[0]->activityId(), 11);
    EXPECT_EQ(activities[0]->title(), std::optional<std::string>("饮料满10箱送1箱"));
    EXPECT_TRUE(activities[0]->agentBind());
    EXPECT_TRUE(activities[0]->endDate());
    EXPECT_EQ(activities[1]->agentName(), "鲜味食品");
    EXPECT_FALSE(activities[1]->endDate());

    auto banners = model->bannerList();
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_EQ(banners[0]->bannerId(), 3);
    EXPECT_EQ(banners[0]->bannerName(), std::optional<std::string>("领券中心"));
    EXPECT_EQ(banners[0]->imageUrl(), std::optional<std::string>("https://img.example.com/b3.png"));
    EXPECT_EQ(banners[0]->appPath(), std::optional<std::string>("cratemill://coupon/17"));
    EXPECT_EQ(banners[0]->position(), std::optional<std::string>("top"));
    EXPECT_EQ(banners[0]->type(), std::optional<std::string>("app"));
    EXPECT_EQ(banners[1]->imageUrl(), std::optional<std::string>("https://img.example.com/b4.png")) << "the image comes from mImage";
    EXPECT_EQ(banners[1]->webPath(), std::optional<std::string>("https://shop.example.com/new"));
    EXPECT_FALSE(banners[1]->localImageName());
    EXPECT_EQ(activityChanges, 2);
    EXPECT_EQ(bannerChanges, 2);
    a->dispose();
    b->dispose();
}

// A first full load puts two items in each list; each case then makes one endpoint fail and the
// other succeed with an empty list.
TEST_F(QVPromoteHomeViewModelTest, EitherRequestFailingFailsTheLoadAndKeepsTheLists)
{
    server->route("GET", "/api/promotion/act/activities", Reply::json(ActsReply));
    server->route("GET", "/api/banner/list", Reply::json(BannersReply));
    auto model = QVPromoteHomeViewModel::create();
    ASSERT_TRUE(finish(receive(model->fetchActivitiesCommand()->execute(fnd::Value()))));
    ASSERT_EQ(model->promoteActivities().size(), 2u);

    struct Case {
        const char* failing;
        const char* other;
        const char* otherReply;
    };
    const Case cases[] = {
        { "/api/promotion/act/activities", "/api/banner/list", R"({"data":{"code":200,"banners":[]}})" },
        { "/api/banner/list", "/api/promotion/act/activities", R"({"data":{"code":200,"acts":[]}})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        // The failure comes from the code 500 inside the reply body.
        server->route("GET", c.failing, Reply::json(R"({"data":{"code":500,"desc":"服务繁忙"}})"));
        server->route("GET", c.other, Reply::json(c.otherReply));
        std::vector<fnd::Error> errors;
        auto e = model->fetchActivitiesCommand()->errors().subscribeNext([&](const fnd::Error& error) { errors.push_back(error); });
        auto r = receive(model->fetchActivitiesCommand()->execute(fnd::Value()));
        ASSERT_TRUE(finish(r));
        EXPECT_TRUE(r->error);
        EXPECT_TRUE(r->values.empty());
        // The error is reported once on the command's errors() signal as well as ending the
        // execution.
        EXPECT_EQ(errors.size(), 1u);
        // The other request's empty but successful reply is not applied either, so neither list
        // changes on a failed load.
        EXPECT_EQ(model->promoteActivities().size(), 2u) << "the previous lists stay";
        EXPECT_EQ(model->bannerList().size(), 2u);
        e->dispose();
        server->route("GET", "/api/promotion/act/activities", Reply::json(ActsReply));
        server->route("GET", "/api/banner/list", Reply::json(BannersReply));
    }
}

// The command keeps only a weak hold on the model: dropping the last strong reference destroys the
// model while the command lives on, and a later execution still completes without error.
TEST_F(QVPromoteHomeViewModelTest, TheCommandDoesNotKeepTheModelAlive)
{
    auto model = QVPromoteHomeViewModel::create();
    auto command = model->fetchActivitiesCommand();
    std::weak_ptr<QVPromoteHomeViewModel> weak = model;
    model.reset();
    EXPECT_TRUE(weak.expired());
    server->route("GET", "/api/promotion/act/activities", Reply::json(ActsReply));
    server->route("GET", "/api/banner/list", Reply::json(BannersReply));
    auto r = receive(command->execute(fnd::Value()));
    ASSERT_TRUE(finish(r));
    EXPECT_FALSE(r->error) << "the replies still arrive; there is nothing to fill";
}
