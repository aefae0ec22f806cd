#include "cart/QVShopCarViewModel.h"

#include "core/QVViewModelDomain.h"
#include "platform/kit/Analytics.h"
#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace carttest {

// Stands for the catalogue's goods model: the cart reads it by key only.
class CartTestGoods : public fnd::Object {
public:
    CM_PROPERTIES(CartTestGoods, fnd::Object,
        (double, price, setPrice),
        (double, discountPrice, setDiscountPrice),
        (int, activityType, setActivityType),
        (std::int64_t, activityId, setActivityId),
        (std::int64_t, goodsId, setGoodsId),
        (std::optional<std::string>, title, setTitle),
        (std::optional<std::string>, agentName, setAgentName));
};

CM_DEFINE_CLASS(CartTestGoods)

}

namespace {

using carttest::CartTestGoods;

const char* const ListPath = "/api/v1/shopping_cart/list";

class QVShopCarViewModelTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        kit::Analytics::sharedInstance().resetForTesting();
        cart = QVShopCarViewModel::create();
    }
    void TearDown() override
    {
        cart.reset();
        kit::Analytics::sharedInstance().resetForTesting();
        ApiFixture::TearDown();
    }

    static std::shared_ptr<CartTestGoods> goods(double price)
    {
        auto g = std::make_shared<CartTestGoods>();
        g->setPrice(price);
        g->setDiscountPrice(price > 1 ? price - 1 : 0);
        g->setActivityType(2);
        g->setActivityId(31);
        g->setGoodsId(5005);
        g->setTitle(std::string("Green tea 500ml"));
        g->setAgentName(std::string("East Agent"));
        return g;
    }

    std::shared_ptr<QVShopCarViewModel> cart;
};

TEST_F(QVShopCarViewModelTest, LoadingFillsTheGroupsAndTellsWhetherTheCartHoldsGoods)
{
    struct Case {
        const char* what;
        Reply reply;
        bool succeeded;
        std::size_t agents;
        bool haveProduct;
    };
    const Case cases[] = {
        { "two supplier groups",
            Reply::json(R"({"data":{"code":200,"agents":[{"agentId":1},{"agentId":2}],"activities":[],"goods":[],"conditionUnit":["箱"]}})"),
            true, 2, true },
        { "an empty cart", Reply::json(R"({"data":{"code":200,"agents":[],"conditionUnit":[]}})"), true, 0, false },
        { "a group again", Reply::json(R"({"data":{"code":200,"agents":[{"agentId":3}]}})"), true, 1, true },
        { "a server refusal empties the groups but keeps haveProduct", Reply::json(R"({"data":{"code":500,"desc":"x"}})"), false, 0, true },
        { "no agents member", Reply::json(R"({"data":{"code":200}})"), true, 0, false },
    };
    std::vector<bool> heard;
    auto observation = cart->haveProductSignal().subscribeNext([&](bool v) { heard.push_back(v); });
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->route("GET", ListPath, c.reply);
        auto r = receive(cart->loadShopCar()->execute());
        ASSERT_TRUE(finish(r));
        EXPECT_EQ(bool(r->error), !c.succeeded);
        EXPECT_EQ(cart->loadShopCarSucc(), c.succeeded);
        EXPECT_TRUE(cart->agents().isArray());
        EXPECT_EQ(cart->agents().count(), c.agents);
        EXPECT_EQ(cart->haveProduct(), c.haveProduct);
    }
    EXPECT_EQ(heard, (std::vector<bool> { false, true, false, true, false }));
    EXPECT_EQ(cart->limitUnits(), Value()) << "the last reply had no units";
    observation->dispose();

    auto requests = server->requestsTo(ListPath);
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].query, "");
}

TEST_F(QVShopCarViewModelTest, AddingPostsOneInsertItemAndMarksTheCartAsHoldingGoods)
{
    global->setUserId(1024);
    server->route("POST", "/api/shopping_cart/save/1024", Reply::json(R"({"data":{"code":200,"cartId":77}})"));

    auto r = receive(cart->addToCar()->execute({ 6, goods(12.5) }));
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error) << r->error->localizedDescription();
    EXPECT_EQ(r->values, std::vector<Value> { json(R"({"code":200,"cartId":77})") });
    EXPECT_TRUE(cart->haveProduct());

    auto requests = server->requestsTo("/api/shopping_cart/save/1024");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(json(requests[0].body), json(R"({"insert":[{"amount":6,"activityId":31,"goodsId":5005,"storeId":1024}]})"));

    auto& events = kit::Analytics::sharedInstance().events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"].stringValue(), "addToCart");
    EXPECT_EQ(events[0]["price"], Value(11.5)) << "the discount price when there is one";
    EXPECT_EQ(events[0]["name"].asString(), "Green tea 500ml");
    EXPECT_EQ(events[0]["id"].asString(), "5005");
}

TEST_F(QVShopCarViewModelTest, UnpricedGoodsAndRefusedAddsLeaveTheCartAsItWas)
{
    global->setUserId(1024);
    server->route("POST", "/api/shopping_cart/save/1024", Reply::json(R"({"data":{"code":409,"desc":"库存不足"}})"));

    for (double price : { 0.0, -3.0 }) {
        auto r = receive(cart->addToCar()->execute({ 1, goods(price) }));
        ASSERT_TRUE(finish(r));
        ASSERT_TRUE(r->error);
        EXPECT_EQ(r->error->domain(), kQVViewModelDomain);
        EXPECT_EQ(r->error->code(), -10002);
        EXPECT_EQ(r->error->localizedDescription(), "商品未定价");
    }
    auto none = receive(cart->addToCar()->execute({ 1, nullptr }));
    ASSERT_TRUE(finish(none));
    ASSERT_TRUE(none->error);
    EXPECT_EQ(none->error->code(), -10002);
    drain();
    EXPECT_TRUE(server->requests().empty()) << "nothing is sent for unpriced goods";

    auto refused = receive(cart->addToCar()->execute({ 1, goods(3) }));
    ASSERT_TRUE(finish(refused));
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code(), 409);
    EXPECT_FALSE(cart->haveProduct());
    EXPECT_TRUE(kit::Analytics::sharedInstance().events().empty());
}

}
