/*
 * Tests of the shopping-cart view model against a loopback server, driven through ApiFixture's
 * clock, drain and request log. The first fixture starts each test with a fresh view model and an
 * empty analytics log. It covers loading the cart list, adding goods and the guard against
 * unpriced goods. The tree fixture first loads TwoSuppliers, so every section and row index in its
 * tests points into that data. Those tests cover pay and delete selections with their notices and
 * totals, quantity saves after a pause, deletions by row or by position and a reload racing a
 * delete. The last test covers what happens when no store is signed in.
 */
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
    // The tests show which properties the cart uses: price and discountPrice decide whether goods
    // count as priced, activityId and goodsId go into the insert item, and title, agentName and
    // goodsId fill the analytics event.
    CM_PROPERTIES(CartTestGoods, fnd::Object,
        (double, price, setPrice),
        (double, discountPrice, setDiscountPrice),
        (std::optional<std::string>, activityType, setActivityType),
        (std::int64_t, activityId, setActivityId),
        (std::int64_t, goodsId, setGoodsId),
        (std::optional<std::string>, title, setTitle),
        (std::optional<std::string>, agentName, setAgentName));
};

CM_DEFINE_CLASS(CartTestGoods)

}

namespace {

using carttest::CartTestGoods;

// Every load of the cart sends one GET here; the tests route a different reply to it for each
// case.
const char* const ListPath = "/api/v1/shopping_cart/list";

class QVShopCarViewModelTest : public ApiFixture {
protected:
    // The base SetUp runs first so that server and global exist before the view model is created.
    // Analytics is reset so that events from earlier tests are not counted.
    void SetUp() override
    {
        ApiFixture::SetUp();
        kit::Analytics::sharedInstance().resetForTesting();
        cart = QVShopCarViewModel::create();
    }
    // The view model is released before the fixture tears the server down, in reverse order of
    // SetUp.
    void TearDown() override
    {
        cart.reset();
        kit::Analytics::sharedInstance().resetForTesting();
        ApiFixture::TearDown();
    }

    // The discount price is one below the price when the price is above 1, otherwise 0. For
    // example, goods(12.5) has 11.5, goods(3) has 2 and goods(0.0005) has 0. The fixed activityId
    // 31 and goodsId 5005 reappear in the expected insert body and event.
    static std::shared_ptr<CartTestGoods> goods(double price)
    {
        auto g = std::make_shared<CartTestGoods>();
        g->setPrice(price);
        g->setDiscountPrice(price > 1 ? price - 1 : 0);
        g->setActivityType(std::string("gift"));
        g->setActivityId(31);
        g->setGoodsId(5005);
        g->setTitle(std::string("Green tea 500ml"));
        g->setAgentName(std::string("East Agent"));
        return g;
    }

    std::shared_ptr<QVShopCarViewModel> cart;
};

// The cases run in order on one view model, so haveProduct carries over from one case to the next.
// After the refusal it is still true from the case before.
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
            Reply::json(R"({"data":{"code":200,"agents":[{"agentCode":"A"},{"agentCode":"B"}],"activities":[],"goods":[],"conditionUnit":["箱"]}})"),
            true, 2, true },
        { "an empty cart", Reply::json(R"({"data":{"code":200,"agents":[],"conditionUnit":[]}})"), true, 0, false },
        { "a group again", Reply::json(R"({"data":{"code":200,"agents":[{"agentCode":"C"}]}})"), true, 1, true },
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
        // An error is present exactly when the case is not expected to succeed.
        EXPECT_EQ(bool(r->error), !c.succeeded);
        EXPECT_EQ(cart->loadShopCarSucc(), c.succeeded);
        EXPECT_EQ(cart->agents().size(), c.agents);
        EXPECT_EQ(cart->haveProduct(), c.haveProduct);
    }
    // The leading false comes before any load. Each of the four successful loads then flips the
    // value. The refused load adds nothing.
    EXPECT_EQ(heard, (std::vector<bool> { false, true, false, true, false }));
    // The limit units follow the latest successful reply, and the fifth reply has no conditionUnit
    // member.
    EXPECT_TRUE(cart->limitUnits().empty()) << "the last reply had no units";
    observation->dispose();

    auto requests = server->requestsTo(ListPath);
    // There is one GET per load, and none carries a query string.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].query, "");
}

TEST_F(QVShopCarViewModelTest, AddingPostsOneInsertItemAndMarksTheCartAsHoldingGoods)
{
    global->setUserId(1024);
    // The save path ends with the signed-in user id, which also goes into the insert item as
    // storeId.
    server->route("POST", "/api/shopping_cart/save/1024", Reply::json(R"({"data":{"code":200,"cartId":77}})"));

    auto r = receive(cart->addToCar()->execute({ 6, goods(12.5) }));
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error) << r->error->localizedDescription();
    // The result is the reply's data object, unwrapped from its envelope.
    EXPECT_EQ(r->values, std::vector<Value> { json(R"({"code":200,"cartId":77})") });
    EXPECT_TRUE(cart->haveProduct());

    auto requests = server->requestsTo("/api/shopping_cart/save/1024");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(json(requests[0].body), json(R"({"insert":[{"amount":6,"activityId":31,"goodsId":5005,"storeId":1024}]})"));

    auto& events = kit::Analytics::sharedInstance().events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"].stringValue(), "addToCart");
    // The event uses the price 12.5, not the discount price 11.5.
    EXPECT_EQ(events[0]["price"], Value(12.5)) << "the goods' price";
    EXPECT_FALSE(events[0]["currency"].asString());
    EXPECT_EQ(events[0]["name"].asString(), "Green tea 500ml");
    EXPECT_EQ(events[0]["type"].asString(), "East Agent");
    EXPECT_EQ(events[0]["id"].asString(), "5005");
    EXPECT_EQ(events[0]["attributes"].count(), 0u) << "no custom attributes";
}

// No request is sent for the unpriced goods, so the 409 route is reached only by the priced
// goods(3) at the end.
TEST_F(QVShopCarViewModelTest, UnpricedGoodsAndRefusedAddsLeaveTheCartAsItWas)
{
    global->setUserId(1024);
    server->route("POST", "/api/shopping_cart/save/1024", Reply::json(R"({"data":{"code":409,"desc":"库存不足"}})"));

    auto specialOffer = goods(5);
    specialOffer->setActivityType(std::string("special_offer"));
    specialOffer->setDiscountPrice(0);
    auto tinyOffer = goods(5);
    tinyOffer->setActivityType(std::string("special_offer"));
    tinyOffer->setDiscountPrice(0.0005);
    // Each of these is refused: a price of 0, of -3 or of 0.0005 (whose discount is 0). For
    // special_offer goods the discount price is checked instead, so a price of 5 does not help
    // when the discount is 0 or 0.0005.
    for (auto unpriced : { goods(0.0), goods(-3.0), goods(0.0005), specialOffer, tinyOffer }) {
        auto r = receive(cart->addToCar()->execute({ 1, unpriced }));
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
    // Any pending work is flushed before the request log is checked, so a late send would still
    // show up.
    drain();
    EXPECT_TRUE(server->requests().empty()) << "nothing is sent for unpriced goods";

    auto refused = receive(cart->addToCar()->execute({ 1, goods(3) }));
    ASSERT_TRUE(finish(refused));
    ASSERT_TRUE(refused->error);
    // The server's refusal code becomes the error code. A failed add neither marks the cart as
    // holding goods nor logs an event.
    EXPECT_EQ(refused->error->code(), 409);
    EXPECT_FALSE(cart->haveProduct());
    EXPECT_TRUE(kit::Analytics::sharedInstance().events().empty());
}


// Supplier A: a gift activity 10 (lines 1 and 2) and its plain group (line 3); supplier B: one
// plain line 4. Rows of A: 0 header, 1-2 lines, 3 header, 4 line.
const char* const TwoSuppliers = R"({"data":{"code":200,
  "agents":[{"agentCode":"A","agentName":"Alpha"},{"agentCode":"B","agentName":"Beta"}],
  "activities":[{"activityId":10,"agentCode":"A","activityType":"gift","conditionType":"money","conditionAmount":100}],
  "goods":[
    {"shopCartGoodId":1,"goodsId":501,"agentCode":"A","activityId":10,"amount":2,"price":10.5,"unit":"瓶","salesUnit":"瓶","isActivity":true},
    {"shopCartGoodId":2,"goodsId":502,"agentCode":"A","activityId":10,"amount":1,"price":4,"unit":"瓶","salesUnit":"瓶","isActivity":true},
    {"shopCartGoodId":3,"goodsId":503,"agentCode":"A","activityId":0,"amount":3,"price":2,"status":"disable"},
    {"shopCartGoodId":4,"goodsId":504,"agentCode":"B","activityId":0,"amount":5,"price":1}
  ],
  "conditionUnit":["箱","件"]}})";

// Add, update and delete all post to this path; the body's insert, update or delete key tells them
// apart.
const char* const SavePath = "/api/shopping_cart/save/1024";

// The ASSERTs in SetUp stop a test whose initial load of TwoSuppliers fails.
class QVShopCarTreeTest : public QVShopCarViewModelTest {
protected:
    void SetUp() override
    {
        QVShopCarViewModelTest::SetUp();
        global->setUserId(1024);
        server->route("GET", ListPath, Reply::json(TwoSuppliers));
        auto r = receive(cart->loadShopCar()->execute());
        ASSERT_TRUE(finish(r));
        ASSERT_FALSE(r->error);
    }

    std::vector<std::int64_t> lineIds() const
    {
        std::vector<std::int64_t> ids;
        // The lines' shopCartGoodId values are collected in the order enumProduct visits them:
        // supplier, then activity, then line.
        cart->enumProduct([&](const auto&, const auto&, const std::shared_ptr<QVShopCarProductViewModel>& l, bool&) {
            ids.push_back(l->shopCartGoodId());
        });
        return ids;
    }
};

TEST_F(QVShopCarTreeTest, LoadingBuildsTheTreeAndTheSelectedTotal)
{
    EXPECT_EQ(cart->limitUnits(), (QVUnitList { "箱", "件" }));
    ASSERT_EQ(cart->agents().size(), 2u);
    EXPECT_EQ(lineIds(), (std::vector<std::int64_t> { 1, 2, 3, 4 }));
    EXPECT_TRUE(cart->haveProduct());
    EXPECT_TRUE(cart->loadShopCarSucc());
    EXPECT_DOUBLE_EQ(cart->totalPrice(), 21 + 4 + 6 + 5) << "a selected invalid line counts";
    // A load selects every line for payment and none for deletion.
    EXPECT_TRUE(cart->allSelectedToPay());
    EXPECT_FALSE(cart->allSelectedToDel());

    server->route("GET", ListPath, Reply::json(R"({"data":{"code":500,"desc":"忙"}})"));
    auto failed = receive(cart->loadShopCar()->execute());
    ASSERT_TRUE(finish(failed));
    EXPECT_TRUE(failed->error);
    EXPECT_TRUE(cart->agents().empty());
    EXPECT_FALSE(cart->loadShopCarSucc());
    EXPECT_TRUE(cart->haveProduct()) << "a failed load leaves the dot";
    EXPECT_FALSE(cart->allSelectedToPay()) << "an empty cart is not all selected";
}

TEST_F(QVShopCarTreeTest, SelectionsPostTheirNoticeAndKeepTheTotal)
{
    NotificationLog log(kShopCarProductSelectStateChangeNotification);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool editState;
        double total;
        std::vector<ui::IndexPath> toPay;
        std::vector<ui::IndexPath> toDel;
    };
    using ui::IndexPath;
    std::vector<Step> steps {
        { "deselect supplier A", [&] { cart->refreshSection(0, false, true); }, true, 5, { IndexPath::forRow(1, 1) }, {} },
        { "select line 2", [&] { cart->refreshProduct(cart->agents()[0]->activities()[0]->products()[1], true, true); }, true, 9,
            { IndexPath::forRow(2, 0), IndexPath::forRow(1, 1) }, {} },
        { "mark line 3 for deletion", [&] { cart->refreshProduct(cart->agents()[0]->activities()[1]->products()[0], true, false); },
            false, 9, { IndexPath::forRow(2, 0), IndexPath::forRow(1, 1) }, { IndexPath::forRow(4, 0) } },
        { "section past the end changes nothing", [&] { cart->refreshSection(7, true, true); }, true, 9,
            { IndexPath::forRow(2, 0), IndexPath::forRow(1, 1) }, { IndexPath::forRow(4, 0) } },
        { "select all", [&] { cart->refreshAllSelectedState(true, true); }, true, 36,
            { IndexPath::forRow(1, 0), IndexPath::forRow(2, 0), IndexPath::forRow(4, 0), IndexPath::forRow(1, 1) }, { IndexPath::forRow(4, 0) } },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        auto& step = steps[i];
        SCOPED_TRACE(step.what);
        step.act();
        // Every step posts exactly one notice, including the step that uses a section past the
        // end.
        ASSERT_EQ(log.notifications.size(), i + 1);
        EXPECT_EQ(log.notifications[i].userInfo, Value::dictionary({ { kShopCarStyleKey, step.editState } }));
        EXPECT_DOUBLE_EQ(cart->totalPrice(), step.total);
        EXPECT_EQ(cart->selectedIndexPathesOfStyle(true), step.toPay);
        EXPECT_EQ(cart->selectedIndexPathesOfStyle(false), step.toDel);
    }
    EXPECT_TRUE(cart->allSelectedToPay());
    cart->refreshAllSelectedState(true, false);
    EXPECT_TRUE(cart->allSelectedToDel());
}

// The lines from the initial load are edited in place and then queued for saving.
TEST_F(QVShopCarTreeTest, QuantityChangesAreSavedOnceAfterThePause)
{
    auto lines = cart->agents()[0]->activities()[0]->products();
    lines[0]->setAmount(4);
    cart->addToUpdateQueue();
    EXPECT_DOUBLE_EQ(cart->totalPrice(), 42 + 4 + 6 + 5) << "the total follows at once";
    advance(0.5);
    lines[1]->setAmount(2);
    cart->addToUpdateQueue();
    // The second change was queued 0.5 s after the first, so the clock is now 0.79 s past the last
    // change and nothing is sent yet. At 0.81 s past it, exactly one save has gone out.
    advance(0.79);
    drain();
    EXPECT_TRUE(server->requestsTo(SavePath).empty()) << "each change restarts the pause";
    advance(0.02);
    drain();
    auto requests = server->requestsTo(SavePath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(json(requests[0].body), json(R"({"update":[
        {"id":1,"goodsId":501,"amount":4,"activityId":10},{"id":2,"goodsId":502,"amount":2,"activityId":10},
        {"id":3,"goodsId":503,"amount":3,"activityId":0},{"id":4,"goodsId":504,"amount":5,"activityId":0}]})"))
        << "every line, changed or not";
    // After a burst has been saved, no further save follows on its own.
    advance(5);
    drain();
    EXPECT_EQ(server->requestsTo(SavePath).size(), 1u);

    server->route("POST", SavePath, Reply::json(R"({"data":{"code":200}})"));
    // updateProduct sends at once, with no pause.
    auto r = receive(cart->updateProduct()->execute());
    ASSERT_TRUE(finish(r));
    EXPECT_FALSE(r->error);
    EXPECT_EQ(server->requestsTo(SavePath).size(), 2u);
}

TEST_F(QVShopCarTreeTest, DeletingRemovesTheLinesTheServerDeleted)
{
    server->route("POST", SavePath, Reply::json(R"({"data":{"code":200}})"));
    std::vector<QVShopCarAgentList> heard;
    auto observation = cart->agentsSignal().subscribeNext([&](const QVShopCarAgentList& a) { heard.push_back(a); });
    // Values delivered at subscription are dropped so that only the change made by the delete is
    // counted.
    heard.clear();

    using ui::IndexPath;
    // Line 2 of the gift activity, the plain group's only line, a header row and a row past the end.
    auto r = receive(cart->delProduct()->execute(
        { IndexPath::forRow(2, 0), IndexPath::forRow(4, 0), IndexPath::forRow(3, 0), IndexPath::forRow(9, 0), IndexPath::forRow(1, 5) }));
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error);
    EXPECT_EQ(r->values, std::vector<Value> { Value() });
    // Only rows that hold lines are sent: row 3 is a header, and row 9 and section 5 lie past the
    // end.
    EXPECT_EQ(json(server->requestsTo(SavePath)[0].body), json(R"({"delete":[{"id":2},{"id":3}]})"));
    EXPECT_EQ(lineIds(), (std::vector<std::int64_t> { 1, 4 }));
    ASSERT_EQ(cart->agents()[0]->activities().size(), 1u) << "the emptied plain group goes";
    EXPECT_EQ(heard.size(), 1u) << "one change of the tree";
    EXPECT_DOUBLE_EQ(cart->totalPrice(), 26);

    auto last = receive(cart->delProduct()->execute({ IndexPath::forRow(1, 1) }));
    ASSERT_TRUE(finish(last));
    EXPECT_EQ(cart->agents().size(), 1u) << "supplier B had no other line";
    EXPECT_TRUE(cart->haveProduct());
    auto all = receive(cart->delProduct()->execute({ IndexPath::forRow(1, 0) }));
    ASSERT_TRUE(finish(all));
    EXPECT_TRUE(cart->agents().empty());
    // haveProduct turns false only when the last supplier goes.
    EXPECT_FALSE(cart->haveProduct());
    EXPECT_DOUBLE_EQ(cart->totalPrice(), 0);
    observation->dispose();
}

TEST_F(QVShopCarTreeTest, AReloadBeforeTheDeleteAnswersKeepsOtherLines)
{
    // The delete's reply is held back until gate->release, so a reload can land while the delete
    // is still pending.
    auto gate = server->hold("POST", SavePath, Reply::json(R"({"data":{"code":200}})"));
    auto r = receive(cart->delProduct()->execute({ ui::IndexPath::forRow(1, 0) }));
    ASSERT_TRUE(gate->waitForArrival());

    // Meanwhile the cart is reloaded with line 1 gone elsewhere and a new line 9 at its row.
    server->route("GET", ListPath, Reply::json(R"({"data":{"code":200,"agents":[{"agentCode":"A"}],
        "goods":[{"shopCartGoodId":9,"goodsId":109,"agentCode":"A","amount":1,"price":3},{"shopCartGoodId":1,"goodsId":101,"agentCode":"A","amount":2,"price":1}]}})"));
    auto reload = receive(cart->loadShopCar()->execute());
    ASSERT_TRUE(finish(reload));
    EXPECT_EQ(lineIds(), (std::vector<std::int64_t> { 9, 1 }));

    gate->release();
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error);
    EXPECT_EQ(lineIds(), (std::vector<std::int64_t> { 9 })) << "the deleted line goes, not the one now at its row";
    EXPECT_DOUBLE_EQ(cart->totalPrice(), 3);
}

TEST_F(QVShopCarTreeTest, AFailedDeleteLeavesTheTree)
{
    server->route("POST", SavePath, Reply::json(R"({"data":{"code":500,"desc":"失败"}})"));
    auto r = receive(cart->delProduct()->execute({ ui::IndexPath::forRow(1, 0) }));
    ASSERT_TRUE(finish(r));
    EXPECT_TRUE(r->error);
    // When the server refuses, all four lines stay.
    EXPECT_EQ(lineIds(), (std::vector<std::int64_t> { 1, 2, 3, 4 }));
}

TEST_F(QVShopCarTreeTest, PositionalRemovalOfADelete)
{
    auto r = receive(cart->delSuccess({ { "A", { { 10, { 0, 1 } } } }, { "Z", { { 0, { 0 } } } } }));
    ASSERT_TRUE(finish(r));
    EXPECT_EQ(r->values, std::vector<Value> { Value() });
    EXPECT_EQ(r->completions, 1);
    EXPECT_EQ(lineIds(), (std::vector<std::int64_t> { 3, 4 }));
    EXPECT_DOUBLE_EQ(cart->totalPrice(), 11);
}

TEST_F(QVShopCarTreeTest, WithoutASignedInStoreNothingIsSaved)
{
    global->setUserId(std::nullopt);
    struct Case {
        const char* what;
        std::function<rx::Signal<Value>()> run;
    };
    const Case cases[] = {
        { "add", [&] { return cart->addToCar()->execute({ 1, goods(3) }); } },
        { "delete", [&] { return cart->delProduct()->execute({ ui::IndexPath::forRow(1, 0) }); } },
        { "update", [&] { return cart->updateProduct()->execute(); } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = receive(c.run());
        ASSERT_TRUE(finish(r));
        ASSERT_TRUE(r->error);
        EXPECT_EQ(r->error->domain(), kQVViewModelDomain);
        EXPECT_EQ(r->error->code(), -10004);
    }
    // A queued quantity save is also dropped without a store. Only the GET of the fixture's load
    // reaches the server, and the tree keeps its four lines.
    cart->addToUpdateQueue();
    advance(1);
    drain();
    for (auto& request : server->requests())
        EXPECT_EQ(request.method, "GET") << request.path;
    EXPECT_EQ(lineIds().size(), 4u);
}

}
