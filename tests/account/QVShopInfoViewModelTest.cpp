/*
 * Checks QVShopInfoViewModel's two commands against a loopback server. updateCommand validates the
 * form locally, posts the store details and then refreshes the registry user; shopInfoCommand
 * loads stored details into the form. SetUp registers a user with store id 42 as the registry user
 * and routes accepting replies for both requests; TearDown unregisters that user before releasing
 * it. fill() sets every field, and each case overrides only the fields it tests.
 */
#include "account/QVShopInfoViewModel.h"

#include "account/QVUserViewModel.h"
#include "net/QVSearchService.h"
#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

const char* const StorePath = "/api/store/info";
const char* const UserInfoPath = "/api/auth/userInfo";
// The reply's completion flag is false and it also carries storeId and mobile, none of which the
// submit test expects to be copied.
const char* const UserInfoReply
    = R"({"data":{"code":200,"user":{"isInfoComplete":false,"initStatus":2,"regionId":310000,"status":"normal","storeId":77,"mobile":"13900000000"}}})";

class QVShopInfoViewModelTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        user = QVUserViewModel::create();
        // Store id 42 differs from the reply's 77, so an unchanged 42 after the refresh shows
        // storeId is not taken from the reply.
        user->setStoreId(42);
        QVUserViewModel::setRegistryUser(user);
        server->route("POST", StorePath, Reply::json(R"({"data":{"code":200,"registCoupons":[{"couponId":1},{"couponId":2}]}})"));
        server->route("GET", UserInfoPath, Reply::json(UserInfoReply));
        model = QVShopInfoViewModel::create();
    }
    void TearDown() override
    {
        model.reset();
        QVUserViewModel::setRegistryUser(nullptr);
        user.reset();
        ApiFixture::TearDown();
    }

    void fill()
    {
        model->setShopName("好邻居便利店");
        model->setShopAddress("碧波路 1 号");
        model->setContacts("王小明");
        model->setTel("021-55550199");
        model->setRecommendBy("老李");
        model->setProvince("上海市");
        model->setCity("上海市");
        model->setCounty("浦东新区");
        model->setTown("张江镇");
    }

    std::shared_ptr<QVUserViewModel> user;
    std::shared_ptr<QVShopInfoViewModel> model;
};

TEST_F(QVShopInfoViewModelTest, ANewFormIsEmptyAndHasBothCommands)
{
    EXPECT_EQ(model->type(), 0);
    EXPECT_EQ(model->shopName(), "");
    EXPECT_EQ(model->town(), "");
    EXPECT_TRUE(model->registCoupons().isNull());
    EXPECT_EQ(model->registCouponList(), Value::array());
    ASSERT_TRUE(model->updateCommand());
    ASSERT_TRUE(model->shopInfoCommand());
    EXPECT_TRUE(model->updateCommand()->isEnabled());
}

TEST_F(QVShopInfoViewModelTest, TheRequiredFieldsAreCheckedInOrderBeforeAnythingIsSent)
{
    struct Case {
        const char* name;
        const char* address;
        const char* province;
        const char* city;
        const char* county;
    };
    // Address, province, city or county left empty each block the submit with the same message;
    // name, town and recommender are not required, as the next test shows.
    const Case cases[] = {
        { "nothing", "", "", "", "" },
        { "only the address", "路", "", "", "" },
        { "no city", "路", "上海市", "", "浦东新区" },
        { "no county", "路", "上海市", "上海市", "" },
        { "no address", "", "上海市", "上海市", "浦东新区" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        model->setShopAddress(c.address);
        model->setProvince(c.province);
        model->setCity(c.city);
        model->setCounty(c.county);
        auto r = receive(model->updateCommand()->execute());
        ASSERT_TRUE(finish(r));
        ASSERT_TRUE(r->error);
        // Local failures use kQVLocalDomain with code 0.
        EXPECT_EQ(r->error->domain(), kQVLocalDomain);
        EXPECT_EQ(r->error->code(), 0);
        EXPECT_EQ(r->error->localizedDescription(), "请完善商店信息");
    }
    drain();
    // No request at all was sent, not even for user info, and the user stays incomplete.
    EXPECT_TRUE(server->requests().empty());
    EXPECT_FALSE(user->isInfoComplete());
}

TEST_F(QVShopInfoViewModelTest, TheSubmitSendsSevenEntriesWithoutContactOrTelephoneThenRefreshesTheUser)
{
    struct Case {
        const char* name;
        const char* shopName;
        const char* town;
        const char* recommendBy;
    };
    // An empty name passes the check and is sent as an empty string; empty town and recommender
    // are sent as well.
    const Case cases[] = {
        { "everything", "好邻居便利店", "张江镇", "老李" },
        { "an empty name is sent as it is", "", "张江镇", "老李" },
        { "no town, no recommender", "好邻居便利店", "", "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        model->setShopName(c.shopName);
        model->setTown(c.town);
        model->setRecommendBy(c.recommendBy);
        // Reset before each case, so a true value afterwards must come from this submit.
        user->setIsInfoComplete(false);
        std::size_t before = server->requestsTo(StorePath).size();

        auto r = receive(model->updateCommand()->execute());
        ASSERT_TRUE(finish(r));
        ASSERT_FALSE(r->error) << r->error->localizedDescription();
        // The command's value is the user-info reply's data, not the store reply's.
        EXPECT_EQ(r->values, std::vector<Value> { json(UserInfoReply)["data"] });

        auto posts = server->requestsTo(StorePath);
        ASSERT_EQ(posts.size(), before + 1);
        auto body = Value::parseJson(posts.back().body).value_or(Value());
        // The town goes out as district; contacts and tel appear in no request body.
        EXPECT_EQ(body,
            Value::dictionary({ { "name", c.shopName }, { "address", "碧波路 1 号" }, { "province", "上海市" }, { "city", "上海市" },
                { "county", "浦东新区" }, { "district", c.town }, { "recommendBy", c.recommendBy } }));
        for (auto& request : server->requests()) {
            EXPECT_EQ(request.body.find("王小明"), std::string::npos);
            EXPECT_EQ(request.body.find("55550199"), std::string::npos);
        }
        // The coupons come from the store reply's registCoupons list.
        EXPECT_EQ(model->registCoupons(), json(R"([{"couponId":1},{"couponId":2}])"));

        // Four fields of the registry's user, whatever the reply's completion flag says; nothing else.
        EXPECT_TRUE(user->isInfoComplete());
        EXPECT_EQ(user->initStatus(), 2);
        EXPECT_EQ(user->regionId(), 310000);
        EXPECT_EQ(user->status(), "normal");
        EXPECT_EQ(user->storeId(), 42);
        EXPECT_EQ(user->mobile(), std::nullopt);
        EXPECT_FALSE(global->isInitComplete());
        EXPECT_EQ(global->userId(), std::nullopt);
    }
    // The user info is asked only after the details are stored.
    auto order = server->requests();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0].path, StorePath);
    EXPECT_EQ(order[1].path, UserInfoPath);
}

TEST_F(QVShopInfoViewModelTest, CouponsThatAreNotAListCountAsNone)
{
    // Absent, null, an object or a string all leave registCoupons null, and registCouponList falls
    // back to an empty array.
    const char* const replies[] = {
        R"({"data":{"code":200}})",
        R"({"data":{"code":200,"registCoupons":null}})",
        R"({"data":{"code":200,"registCoupons":{"couponId":1}}})",
        R"({"data":{"code":200,"registCoupons":"3"}})",
    };
    for (auto reply : replies) {
        SCOPED_TRACE(reply);
        fill();
        model->setRegistCoupons(json(R"([{"couponId":9}])"));
        server->route("POST", StorePath, Reply::json(reply));
        auto r = receive(model->updateCommand()->execute());
        ASSERT_TRUE(finish(r));
        EXPECT_FALSE(r->error);
        EXPECT_TRUE(model->registCoupons().isNull());
        EXPECT_EQ(model->registCouponList(), Value::array());
    }
}

TEST_F(QVShopInfoViewModelTest, FailuresOfTheTwoRequests)
{
    fill();
    model->setRegistCoupons(json(R"([{"couponId":9}])"));

    // The POST fails: nothing changes and the user info is not asked.
    server->route("POST", StorePath, Reply::json(R"({"data":{"code":500,"desc":"地址有误"}})"));
    auto refused = receive(model->updateCommand()->execute());
    ASSERT_TRUE(finish(refused));
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(model->registCoupons(), json(R"([{"couponId":9}])"));
    EXPECT_TRUE(server->requestsTo(UserInfoPath).empty());
    EXPECT_FALSE(user->isInfoComplete());

    // The details are stored but the user info fails: the coupons are new, the user unchanged.
    server->route("POST", StorePath, Reply::json(R"({"data":{"code":200,"registCoupons":[{"couponId":3}]}})"));
    // Now the store post succeeds and its coupons replace the old ones, but the user info fails,
    // so the command errors and the user keeps initStatus 0.
    server->route("GET", UserInfoPath, Reply::json("{}", 500));
    auto half = receive(model->updateCommand()->execute());
    ASSERT_TRUE(finish(half));
    ASSERT_TRUE(half->error);
    EXPECT_EQ(model->registCoupons(), json(R"([{"couponId":3}])"));
    EXPECT_FALSE(user->isInfoComplete());
    EXPECT_EQ(user->initStatus(), 0);
}

TEST_F(QVShopInfoViewModelTest, TheLoadFillsTheStoredDetailsButNotTownOrRecommender)
{
    fill();
    // The load copies title into shopName along with address, province, city and county; the
    // reply's district and recommendBy are ignored, so town and recommender keep what fill() set.
    server->route("GET", StorePath,
        Reply::json(R"({"data":{"code":200,"store":{"title":"好邻居","address":"碧波路 2 号","province":"江苏省","city":"苏州市","county":"吴中区","district":"木渎镇","recommendBy":"x"}}})"));
    auto r = receive(model->shopInfoCommand()->execute());
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error);
    EXPECT_EQ(model->shopName(), "好邻居");
    EXPECT_EQ(model->shopAddress(), "碧波路 2 号");
    EXPECT_EQ(model->province(), "江苏省");
    EXPECT_EQ(model->city(), "苏州市");
    EXPECT_EQ(model->county(), "吴中区");
    EXPECT_EQ(model->town(), "张江镇");
    EXPECT_EQ(model->recommendBy(), "老李");
    EXPECT_EQ(model->contacts(), "王小明");

    // A failed load leaves the previously loaded name in place.
    server->route("GET", StorePath, Reply::json("{}", 500));
    auto failed = receive(model->shopInfoCommand()->execute());
    ASSERT_TRUE(finish(failed));
    EXPECT_TRUE(failed->error);
    EXPECT_EQ(model->shopName(), "好邻居");
}

}
