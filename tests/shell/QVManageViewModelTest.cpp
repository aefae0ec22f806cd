#include "shell/QVManageViewModel.h"

#include "core/QVGlobalData.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/CrashReporter.h"
#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Reply = LoopbackServer::Reply;

namespace regtest {

// Stands for the catalogue's goods model: the cart reads it by key only.
class RegistryTestGoods : public fnd::Object {
public:
    CM_PROPERTIES(RegistryTestGoods, fnd::Object, (double, price, setPrice), (std::int64_t, goodsId, setGoodsId));
};

CM_DEFINE_CLASS(RegistryTestGoods)

}

namespace {

const char* const ListPath = "/api/v1/shopping_cart/list";
const char* const SavePath = "/api/shopping_cart/save/88";
const char* const CartReply = R"({"data":{"code":200,"agents":[{"agentId":1}]}})";

class QVManageViewModelTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        kit::CrashReporter::sharedInstance().resetForTesting();
        kit::Analytics::sharedInstance().resetForTesting();
        global->setUserId(88);
        server->route("GET", ListPath, Reply::json(CartReply));
        server->route("POST", SavePath, Reply::json(R"({"data":{"code":200}})"));
        registry = QVManageViewModel::create();
        observation = registry->shopCarViewModelSignal().subscribeNext(
            [this](const std::shared_ptr<QVShopCarViewModel>& cart) { seen.push_back(cart); });
    }
    void TearDown() override
    {
        drain();
        observation->dispose();
        seen.clear();
        registry.reset();
        QVManageViewModel::resetForTesting();
        kit::CrashReporter::sharedInstance().resetForTesting();
        kit::Analytics::sharedInstance().resetForTesting();
        ApiFixture::TearDown();
    }

    std::size_t cartLoads() const { return server->requestsTo(ListPath).size(); }
    // Lets the cart's load end.
    void settle(const std::shared_ptr<QVShopCarViewModel>& cart)
    {
        ASSERT_TRUE(runUntil([&] { return !cart->loadShopCar()->isExecuting(); }, 600));
    }
    static QVShopCarViewModel::AddToCarInput someGoods()
    {
        auto goods = std::make_shared<regtest::RegistryTestGoods>();
        goods->setPrice(4.5);
        goods->setGoodsId(7);
        return { 2, goods };
    }

    std::shared_ptr<QVManageViewModel> registry;
    std::shared_ptr<rx::Disposable> observation;
    std::vector<std::shared_ptr<QVShopCarViewModel>> seen;
};

TEST_F(QVManageViewModelTest, TheCartFollowsEveryAssignmentOfTheSessionFlag)
{
    // Each step: the flag assigned, whether a cart then exists, and whether it is a new one.
    struct Step {
        bool flag;
        bool haveCart;
        bool newCart;
    };
    const Step steps[] = {
        { true, true, true },   // signed in: made and loaded
        { true, true, true },   // a repeated YES replaces the cart
        { false, false, false }, // cleared
        { false, false, false }, // a repeated NO only clears an empty slot
        { true, true, true },
    };
    ASSERT_EQ(seen.size(), 1u) << "the first delivery (NO) only clears an empty slot";
    EXPECT_EQ(seen[0], nullptr);

    auto user = registry->user();
    std::shared_ptr<QVShopCarViewModel> previous;
    std::size_t loads = 0;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        auto& step = steps[i];
        global->setIsInitComplete(step.flag);
        auto cart = registry->shopCarViewModel();
        EXPECT_EQ(bool(cart), step.haveCart);
        EXPECT_EQ(seen.size(), i + 2) << "observers hear every assignment";
        EXPECT_EQ(seen.back(), cart);
        if (step.newCart) {
            EXPECT_NE(cart, previous);
            ++loads;
            EXPECT_TRUE(cart->loadShopCar()->isExecuting()) << "loaded at once";
            settle(cart);
            EXPECT_TRUE(cart->loadShopCarSucc());
            EXPECT_TRUE(cart->haveProduct());
        }
        EXPECT_EQ(cartLoads(), loads);
        previous = cart;
    }
    EXPECT_EQ(registry->user(), user) << "the user is never replaced";
    EXPECT_EQ(registry->msg(), registry->msg()) << "one message model";
}

TEST_F(QVManageViewModelTest, AnAcceptedAddReloadsTheCurrentCartOnceAtATime)
{
    global->setIsInitComplete(true);
    auto cart = registry->shopCarViewModel();
    settle(cart);
    ASSERT_EQ(cartLoads(), 1u);

    auto r = receive(cart->addToCar()->execute(someGoods()));
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error);
    EXPECT_TRUE(cart->loadShopCar()->isExecuting()) << "reloaded after the add";
    settle(cart);
    EXPECT_EQ(cartLoads(), 2u);

    // A refused add does not reload.
    server->route("POST", SavePath, Reply::json(R"({"data":{"code":500,"desc":"no"}})"));
    r = receive(cart->addToCar()->execute(someGoods()));
    ASSERT_TRUE(finish(r));
    ASSERT_TRUE(r->error);
    drain();
    EXPECT_EQ(cartLoads(), 2u);

    // While a reload runs, the next accepted add starts no second one.
    server->route("POST", SavePath, Reply::json(R"({"data":{"code":200}})"));
    auto gate = server->hold("GET", ListPath, Reply::json(CartReply));
    r = receive(cart->addToCar()->execute(someGoods()));
    ASSERT_TRUE(finish(r));
    ASSERT_TRUE(gate->waitForArrival());
    EXPECT_TRUE(cart->loadShopCar()->isExecuting());
    r = receive(cart->addToCar()->execute(someGoods()));
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error);
    gate->release();
    settle(cart);
    drain();
    EXPECT_EQ(cartLoads(), 3u);
}

TEST_F(QVManageViewModelTest, AddsOfADroppedOrReplacedCartReloadOnlyTheCurrentOne)
{
    global->setIsInitComplete(true);
    auto old = registry->shopCarViewModel();
    settle(old);

    // Logged out while an add is on its way: nothing is reloaded.
    auto gate = server->hold("POST", SavePath, Reply::json(R"({"data":{"code":200}})"));
    auto r = receive(old->addToCar()->execute(someGoods()));
    ASSERT_TRUE(gate->waitForArrival());
    global->setIsInitComplete(false);
    gate->release();
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error);
    drain();
    EXPECT_EQ(registry->shopCarViewModel(), nullptr);
    EXPECT_EQ(cartLoads(), 1u);

    // Signed in again: an add of the replaced cart never reloads that cart; the new cart's
    // adds reload the new cart.
    server->route("POST", SavePath, Reply::json(R"({"data":{"code":200}})"));
    global->setIsInitComplete(true);
    auto current = registry->shopCarViewModel();
    settle(current);
    ASSERT_EQ(cartLoads(), 2u);
    r = receive(old->addToCar()->execute(someGoods()));
    ASSERT_TRUE(finish(r));
    EXPECT_FALSE(old->loadShopCar()->isExecuting());
    settle(current);
    drain();
    auto loads = cartLoads();

    r = receive(current->addToCar()->execute(someGoods()));
    ASSERT_TRUE(finish(r));
    EXPECT_TRUE(current->loadShopCar()->isExecuting());
    settle(current);
    EXPECT_EQ(cartLoads(), loads + 1);
}

TEST_F(QVManageViewModelTest, ASuccessfulUserFetchMakesAndLoadsTheCart)
{
    server->route("GET", "/api/auth/userInfo", Reply::json(R"({"data":{"code":200,"user":{"storeId":88,"mobile":"13800000000"}}})"));
    auto r = receive(registry->user()->fetchUserInfo()->execute());
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error);
    auto cart = registry->shopCarViewModel();
    ASSERT_NE(cart, nullptr);
    settle(cart);
    EXPECT_EQ(cartLoads(), 1u);
    EXPECT_TRUE(cart->haveProduct());

    global->cleanUserInfo();
    EXPECT_EQ(registry->shopCarViewModel(), nullptr) << "logout drops the cart";
    EXPECT_EQ(registry->user()->storeId(), 88) << "the user keeps the old values until the next fetch";
}

TEST_F(QVManageViewModelTest, TheSharedRegistryIsMadeOnceAndReleasedWithoutLeaks)
{
    auto shared = QVManageViewModel::shareObject();
    EXPECT_EQ(QVManageViewModel::shareObject(), shared);
    EXPECT_NE(shared, registry);
    EXPECT_EQ(QVUserViewModel::registryUser(), shared->user()) << "the account models reach the shared registry's user";
    global->setIsInitComplete(true);
    std::weak_ptr<QVShopCarViewModel> cart = shared->shopCarViewModel();
    ASSERT_FALSE(cart.expired());
    std::weak_ptr<QVManageViewModel> weak = shared;
    shared.reset();
    QVManageViewModel::resetForTesting();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(QVUserViewModel::registryUser(), nullptr);
    drain();
    EXPECT_TRUE(cart.expired());
}

}
