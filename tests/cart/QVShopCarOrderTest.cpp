/*
 * Tests that a cart view model, loaded from the loopback server, turns the lines selected to pay
 * into one bill per supplier through makeOrder, with totals, gift lines, choice gifts and warning
 * flags, and that submitting the confirmation removes the created bills' lines or reloads the
 * cart. Before each test the fixture loads Cart through the list route. Tests then change
 * selections with setSelectToPay or refreshAllSelectedState and call makeOrder. Submitting runs
 * the confirmation's own makeOrder command against the submit route, and the cart view model
 * reacts to its result.
 */
#include "cart/QVShopCarViewModel.h"

#include "platform/kit/Analytics.h"
#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// The list route answers loadShopCar and the submit route answers the confirmation's order
// command; tests re-route them with new replies as they go.
const char* const ListPath = "/api/v1/shopping_cart/list";
const char* const SubmitPath = "/api/bill/order/new";

// Supplier A (money condition 100): fixed gifts 7 (50 yuan earn 2 cups), same-goods gift 8 (10
// bottles earn 1 bottle), a plain line that is off sale (13) and a plain line (14).
// Supplier B (quantity condition 2.5 whole cases): choice gift 9 (2 cases earn 1 bag, two bags to
// choose from), a special offer line (22) and a line of an ended activity (23).
const char* const Cart = R"({"data":{"code":200,
  "agents":[{"agentCode":"A","agentName":"East","kind":"money","needAmount":100},
            {"agentCode":"B","agentName":"West","kind":"unit","needAmount":2.5}],
  "activities":[
    {"activityId":7,"agentCode":"A","activityTitle":"满50送杯","activityType":"sales_free","conditionType":"money","conditionAmount":50,
     "freeAmount":0,"freeGoods":[{"goodsId":901,"freeUnit":"个","title":"Cup","thumb":"c","amount":2}]},
    {"activityId":8,"agentCode":"A","activityTitle":"买十送一","activityType":"sales_free","freeType":"same","conditionType":"unit",
     "conditionUnit":"瓶","conditionAmount":10,"freeAmount":1,"freeUnit":"瓶"},
    {"activityId":9,"agentCode":"B","activityTitle":"两箱任选","activityType":"sales_free","conditionType":"unit","conditionUnit":"箱",
     "conditionAmount":2,"freeAmount":1,"freeUnit":"包","freeGoods":[{"goodsId":951,"title":"Chips"},{"goodsId":952,"title":"Nuts"}]},
    {"activityId":10,"agentCode":"B","activityType":"special_offer"}],
  "goods":[
    {"shopCartGoodId":11,"goodsId":101,"agentCode":"A","activityId":7,"amount":2,"price":30,"unit":"瓶","salesUnit":"瓶","isActivity":true,"title":"Tea"},
    {"shopCartGoodId":12,"goodsId":102,"agentCode":"A","activityId":8,"amount":24,"price":2,"unit":"瓶","salesUnit":"瓶","isActivity":true,"thumb":"w"},
    {"shopCartGoodId":13,"goodsId":103,"agentCode":"A","activityId":0,"amount":1,"price":5,"status":"disable"},
    {"shopCartGoodId":14,"goodsId":104,"agentCode":"A","activityId":0,"amount":1,"price":1},
    {"shopCartGoodId":21,"goodsId":201,"agentCode":"B","activityId":9,"amount":3,"price":40,"unit":"瓶","assitUnit":"箱","salesUnit":"箱",
     "unitFactor":12,"isActivity":true},
    {"shopCartGoodId":22,"goodsId":202,"agentCode":"B","activityId":10,"amount":2,"price":1.5,"unit":"包","isActivity":true},
    {"shopCartGoodId":23,"goodsId":203,"agentCode":"B","activityId":55,"amount":1,"price":7,"unit":"包","isActivity":false}],
  "conditionUnit":["箱"]}})";

// Every test starts from a newly created cart loaded with Cart, with all lines selected to pay:
// the first test unselects only 14 and finds every other line in a bill.
class QVShopCarOrderTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        // The analytics instance is shared by the whole process, so it is reset before and after
        // each test to keep one test's events out of the next.
        kit::Analytics::sharedInstance().resetForTesting();
        cart = QVShopCarViewModel::create();
        // A fatal assertion inside load during SetUp stops gtest from running the test body.
        load(Cart);
    }
    void TearDown() override
    {
        // The view models are released here, before ApiFixture::TearDown runs last.
        confirmation.reset();
        cart.reset();
        kit::Analytics::sharedInstance().resetForTesting();
        ApiFixture::TearDown();
    }

    // A failed ASSERT here returns only from this helper: the loop in the delivery-condition test
    // goes on to its next case after recording the failure.
    void load(const std::string& reply)
    {
        server->route("GET", ListPath, Reply::json(reply));
        auto r = receive(cart->loadShopCar()->execute());
        ASSERT_TRUE(finish(r));
        ASSERT_FALSE(r->error);
    }

    // Stops the enumeration at the first line with the id and returns null if no line has it;
    // callers dereference the result directly, so the id must be in the cart.
    std::shared_ptr<QVShopCarProductViewModel> lineWithId(std::int64_t id) const
    {
        std::shared_ptr<QVShopCarProductViewModel> found;
        cart->enumProduct([&](const auto&, const auto&, const std::shared_ptr<QVShopCarProductViewModel>& line, bool& stop) {
            if (line->shopCartGoodId() == id) {
                found = line;
                stop = true;
            }
        });
        return found;
    }

    // Ids come in enumeration order, suppliers first and then lines, e.g. 11, 12, 13, 14, 21, 22,
    // 23 after the fixture's load.
    std::vector<std::int64_t> cartLineIds() const
    {
        std::vector<std::int64_t> ids;
        cart->enumProduct([&](const auto&, const auto&, const std::shared_ptr<QVShopCarProductViewModel>& line, bool&) {
            ids.push_back(line->shopCartGoodId());
        });
        return ids;
    }

    std::shared_ptr<QVShopCarViewModel> cart;
    std::shared_ptr<QVMakeOrderViewModel> confirmation;
};

// One bill detail flattened into plain fields, so a whole bill compares with one EXPECT_EQ; the
// defaulted == compares every field, and "" stands for a detail without a sales unit.
struct BillLine {
    std::int64_t goodsId;
    std::int32_t amount;
    std::int64_t activityId;
    double price;
    std::int64_t shopCartGoodId;
    bool isFree;
    std::string salesUnit;
    bool operator==(const BillLine&) const = default;
};

// gtest prints mismatching BillLine vectors through this.
std::ostream& operator<<(std::ostream& out, const BillLine& line)
{
    return out << "{" << line.goodsId << " x" << line.amount << " act " << line.activityId << " " << line.price << " cart "
               << line.shopCartGoodId << (line.isFree ? " free " : " ") << line.salesUnit << "}";
}

// Also checks that no detail comes out already user-selected.
std::vector<BillLine> linesOf(const QVOrderViewModel& bill)
{
    std::vector<BillLine> lines;
    for (auto& line : bill.details()) {
        EXPECT_FALSE(line->userSelected());
        lines.push_back({ line->goodsId(), line->amount(), line->activityId(), line->price(), line->shopCartGoodId(), line->isFree(),
            line->salesUnit().value_or("") });
    }
    return lines;
}

TEST_F(QVShopCarOrderTest, EverySupplierWithSelectedLinesGivesOneBill)
{
    // With 14 unselected, East holds 11, 12 and 13, and its 1-yuan line is missing from the total.
    lineWithId(14)->setSelectToPay(false);
    confirmation = cart->makeOrder();
    ASSERT_TRUE(confirmation);
    ASSERT_EQ(confirmation->orders().size(), 2u);

    auto& east = *confirmation->orders()[0];
    EXPECT_EQ(east.orderMainViewModel()->agentCode(), "A");
    EXPECT_EQ(east.orderMainViewModel()->agentName(), "East");
    EXPECT_DOUBLE_EQ(east.orderMainViewModel()->total(), 113.0) << "60 + 48 + 5: the off-sale line counts, gifts do not";
    EXPECT_EQ(east.orderMainViewModel()->billId(), 0);
    // Selected lines come first in cart order, then the fixed gift of activity 7 (price 0, no cart
    // line) and the same-goods gift of activity 8: 24 bottles over a condition of 10 is 2 whole
    // times, times 1 free bottle, so 2 bottles of 102.
    EXPECT_EQ(linesOf(east), (std::vector<BillLine> {
                                 { 101, 2, 7, 30, 11, false, "瓶" },
                                 { 102, 24, 8, 2, 12, false, "瓶" },
                                 { 103, 1, 0, 5, 13, false, "" },
                                 { 901, 2, 7, 0, 0, true, "个" },
                                 { 102, 2, 8, 2, 12, true, "瓶" },
                             }));
    EXPECT_EQ(east.details()[0]->title(), "Tea");
    EXPECT_EQ(east.details()[3]->title(), "Cup");
    EXPECT_EQ(east.details()[4]->thumb(), "w");
    // Fixed and same-goods gifts become bill lines, not activities to choose from.
    EXPECT_TRUE(east.activities().empty());

    auto& west = *confirmation->orders()[1];
    EXPECT_EQ(west.orderMainViewModel()->agentCode(), "B");
    // 3 x 40 + 2 x 1.5 + 7 = 130; the choice gift of activity 9 adds no line.
    EXPECT_DOUBLE_EQ(west.orderMainViewModel()->total(), 130.0);
    EXPECT_EQ(linesOf(west), (std::vector<BillLine> {
                                 { 201, 3, 9, 40, 21, false, "箱" },
                                 { 202, 2, 10, 1.5, 22, false, "" },
                                 { 203, 1, 55, 7, 23, false, "" },
                             }))
        << "the gift activity first, then the plain group with the special offer's lines leading";

    ASSERT_EQ(west.activities().size(), 1u);
    auto& choice = west.activities()[0];
    EXPECT_EQ(choice->activityId(), 9);
    // 3 cases over a condition of 2 cases is 1 whole time, times 1 free bag.
    EXPECT_EQ(choice->amount(), 1);
    EXPECT_EQ(choice->achieveAmount(), 2);
    EXPECT_EQ(choice->achieveAmountUnit(), "箱");
    ASSERT_EQ(choice->freeProducts().size(), 2u);
    EXPECT_EQ(choice->freeProducts()[0]->selectedAmount(), 1);
    EXPECT_EQ(choice->freeProducts()[0]->freeUnit(), "包") << "a choice gift's goods take the activity's unit";
    ASSERT_EQ(confirmation->gifts().size(), 1u);
    EXPECT_EQ(confirmation->gifts()[0], choice) << "the same object as the bill's";

    EXPECT_TRUE(confirmation->haveDisableProduct());
    EXPECT_TRUE(confirmation->haveIllegalProduct());
    EXPECT_FALSE(confirmation->haveIllegalOrder());
    // 113 + 130.
    EXPECT_DOUBLE_EQ(confirmation->total(), 243.0);

    // Each bill carries its own generated id, different across the bills of one call and across
    // calls.
    auto east1 = *east.orderMainViewModel()->mobileBillId();
    auto west1 = *west.orderMainViewModel()->mobileBillId();
    EXPECT_EQ(east1.size(), 36u);
    EXPECT_NE(east1, west1);
    auto again = cart->makeOrder();
    EXPECT_NE(*again->orders()[0]->orderMainViewModel()->mobileBillId(), east1) << "a new id on every call";
}

// makeOrder recomputes the flags from the selection each time, so the cases run one after another
// on the same cart.
TEST_F(QVShopCarOrderTest, TheFlagsFollowTheSelection)
{
    struct Case {
        const char* what;
        std::set<std::int64_t> selected;
        std::optional<std::size_t> bills;
        bool disabled;
        bool illegalActivity;
        bool unmetCondition;
    };
    // Worked cases: {11} is 60 yuan of A's 100. {13} is 5 yuan and off sale. {23} is counted in 包,
    // so it has 0 whole cases of B's 2. {11, 12, 14} is 60 + 48 + 1 = 109 for A, and {21} is 3
    // cases for B.
    const Case cases[] = {
        { "nothing selected", {}, std::nullopt, false, false, false },
        { "a fixed-gift line short of its condition and of the supplier's", { 11 }, 1, false, false, true },
        { "the off-sale line alone", { 13 }, 1, true, false, true },
        { "a quantity of 3 cases meets 2.5 taken as 2", { 21 }, 1, false, false, false },
        { "the ended activity's line alone: no whole cases", { 23 }, 1, false, true, true },
        { "both suppliers met", { 11, 12, 14, 21 }, 2, false, false, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        cart->enumProduct([&](const auto&, const auto&, const std::shared_ptr<QVShopCarProductViewModel>& line, bool&) {
            // Every line is set, selected or not, so no selection carries over from the case
            // before.
            line->setSelectToPay(c.selected.contains(line->shopCartGoodId()));
        });
        auto made = cart->makeOrder();
        // An empty optional means makeOrder must return null because nothing is selected.
        if (!c.bills) {
            EXPECT_FALSE(made);
            continue;
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(made->orders().size(), *c.bills);
        EXPECT_EQ(made->haveDisableProduct(), c.disabled);
        EXPECT_EQ(made->haveIllegalProduct(), c.illegalActivity);
        EXPECT_EQ(made->haveIllegalOrder(), c.unmetCondition);
    }

    // Line 11 alone is 60 yuan: the fixed gift is earned; short of the 100 of the supplier.
    cart->refreshAllSelectedState(false, true);
    lineWithId(11)->setSelectToPay(true);
    auto made = cart->makeOrder();
    // 60 yuan reaches the gift's 50, so the two cups follow the line.
    EXPECT_EQ(linesOf(*made->orders()[0]), (std::vector<BillLine> { { 101, 2, 7, 30, 11, false, "瓶" }, { 901, 2, 7, 0, 0, true, "个" } }));
}

// Money conditions are compared without rounding, and quantity conditions are cut to whole
// numbers; a missing or non-numeric needAmount, or an unknown kind, sets no condition.
TEST_F(QVShopCarOrderTest, DeliveryConditionsCompareMoneyAsItIsAndQuantitiesAsWholeNumbers)
{
    struct Case {
        const char* what;
        const char* agent;
        bool unmet;
    };
    // One selected line: 2 cases of 12 bottles at 49.75 a case, so 99.5 yuan and 2 whole cases.
    const Case cases[] = {
        { "money 99.5 met exactly", R"({"agentCode":"A","kind":"money","needAmount":99.5})", false },
        { "money 99.6 not met", R"({"agentCode":"A","kind":"money","needAmount":99.6})", true },
        { "quantity 2.5 taken as 2", R"({"agentCode":"A","kind":"unit","needAmount":2.5})", false },
        { "quantity 3", R"({"agentCode":"A","kind":"unit","needAmount":3})", true },
        { "no condition", R"({"agentCode":"A","kind":"money"})", false },
        { "a condition that is not a number", R"({"agentCode":"A","kind":"money","needAmount":"500"})", false },
        { "another kind", R"({"agentCode":"A","kind":"weight","needAmount":500})", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reply splices the case's supplier in front of one line of 2 cases at 49.75, so 99.5
        // yuan and 2 whole cases; it lists no activities.
        load(std::string(R"({"data":{"code":200,"agents":[)") + c.agent + R"(],"conditionUnit":["箱"],
            "goods":[{"shopCartGoodId":1,"goodsId":1,"agentCode":"A","amount":2,"price":49.75,"unit":"瓶","assitUnit":"箱",
            "salesUnit":"箱","unitFactor":12}]}})");
        auto made = cart->makeOrder();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->haveIllegalOrder(), c.unmet);
    }
}

TEST_F(QVShopCarOrderTest, OrderedLinesLeaveTheCartAndAFailureReloadsIt)
{
    lineWithId(14)->setSelectToPay(false);
    confirmation = cart->makeOrder();
    // West's id is the only key in the first reply, so only West counts as created.
    auto westId = *confirmation->orders()[1]->orderMainViewModel()->mobileBillId();

    // Only the second bill is created: West leaves the cart whole, East keeps its lines.
    int changes = 0;
    // Counts how often the supplier list changes; resetting to 0 after subscribing drops any value
    // delivered on subscription, so only the submission's changes count.
    auto observation = cart->agentsSignal().subscribeNext([&](const auto&) { ++changes; });
    changes = 0;
    // billIds maps a bill's id to a created bill; here only West's is present.
    server->route("POST", SubmitPath, Reply::json(R"({"data":{"code":200,"billIds":{")" + westId + R"(":2}}})"));
    auto r = receive(confirmation->makeOrder()->execute(Value::dictionary()).mapReplace(Value()));
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error);
    // East keeps all four lines, including 14, which was never ordered.
    EXPECT_EQ(cartLineIds(), (std::vector<std::int64_t> { 11, 12, 13, 14 }));
    ASSERT_EQ(cart->agents().size(), 1u);
    EXPECT_EQ(changes, 1) << "one change of the tree";
    EXPECT_TRUE(cart->haveProduct());
    // 60 + 48 + 5, the lines still selected to pay; the off-sale line counts, 14 does not.
    EXPECT_DOUBLE_EQ(cart->totalPrice(), 113.0);

    // A failure reloads the cart from the server.
    auto loads = server->requestsTo(ListPath).size();
    server->route("POST", SubmitPath, Reply::json(R"({"data":{"code":500,"desc":"busy"}})"));
    auto failed = receive(confirmation->makeOrder()->execute(Value::dictionary()).mapReplace(Value()));
    ASSERT_TRUE(finish(failed));
    ASSERT_TRUE(failed->error);
    // The reload runs after the failure is reported, so the test waits for one more list request
    // and for the load command to finish.
    ASSERT_TRUE(runUntil([&] { return server->requestsTo(ListPath).size() == loads + 1 && !cart->loadShopCar()->isExecuting(); }, 600));
    EXPECT_EQ(cartLineIds(), (std::vector<std::int64_t> { 11, 12, 13, 14, 21, 22, 23 })) << "the reloaded cart";

    // A reply that created nothing is a failure too: nothing leaves, the cart reloads.
    loads = server->requestsTo(ListPath).size();
    // code 200 with an empty billIds must still count as an error.
    server->route("POST", SubmitPath, Reply::json(R"({"data":{"code":200,"billIds":{}}})"));
    auto none = receive(confirmation->makeOrder()->execute(Value::dictionary()).mapReplace(Value()));
    ASSERT_TRUE(finish(none));
    ASSERT_TRUE(none->error);
    ASSERT_TRUE(runUntil([&] { return server->requestsTo(ListPath).size() == loads + 1 && !cart->loadShopCar()->isExecuting(); }, 600));
    EXPECT_EQ(cartLineIds().size(), 7u);

    // Everything ordered: the cart is empty and says so.
    cart->refreshAllSelectedState(true, true);
    confirmation = cart->makeOrder();
    // The reply is built as a Value and dumped, so each bill id becomes a key without manual
    // quoting.
    fnd::Value billIds = Value::dictionary();
    for (auto& order : confirmation->orders())
        billIds.set(*order->orderMainViewModel()->mobileBillId(), 1);
    server->route("POST", SubmitPath, Reply::json(Value::dictionary({ { "data", Value::dictionary({ { "code", 200 }, { "billIds", billIds } }) } }).dump()));
    auto all = receive(confirmation->makeOrder()->execute(Value::dictionary()).mapReplace(Value()));
    ASSERT_TRUE(finish(all));
    ASSERT_FALSE(all->error);
    EXPECT_TRUE(cart->agents().empty());
    EXPECT_FALSE(cart->haveProduct());
    EXPECT_DOUBLE_EQ(cart->totalPrice(), 0.0);
    // The subscription's callback captures the local changes counter, so it is disposed before the
    // test returns.
    observation->dispose();
}

TEST_F(QVShopCarOrderTest, DeletingByKeysTouchesOnlyTheNamedSuppliers)
{
    // Ids count only under the supplier they are given with: 99 matches nothing, supplier Z does
    // not exist, and 13 is not one of B's lines, so only 11 and 12 go.
    cart->deleteProductsByKeys({ { "A", { 11, 12, 99 } }, { "Z", { 21 } }, { "B", { 13 } } });
    EXPECT_EQ(cartLineIds(), (std::vector<std::int64_t> { 13, 14, 21, 22, 23 })) << "ids count only under their own supplier";
    cart->deleteProductsByKeys({ { "A", { 13, 14 } } });
    EXPECT_EQ(cartLineIds(), (std::vector<std::int64_t> { 21, 22, 23 }));
    // Deleting a supplier's last lines removes the supplier too.
    ASSERT_EQ(cart->agents().size(), 1u);
    EXPECT_EQ(cart->agents()[0]->agentCode(), "B");
    EXPECT_TRUE(cart->haveProduct());
    EXPECT_DOUBLE_EQ(cart->totalPrice(), 130.0);
}

}
