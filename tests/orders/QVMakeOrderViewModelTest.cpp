/*
 * Tests QVMakeOrderViewModel: the order total, the submission of every supplier's bill to
 * /api/bill/order/new, which created bills are reported and logged to analytics, sending a chosen
 * coupon, and the coupon count asked of /api/coupon/remind/<amount>. Bills are built from JSON
 * through QVBaseViewModel::initWithInfo. Submissions are observed through a Submitted record that
 * gathers a signal's values, error and completions. Analytics is reset around each test so that
 * the recorded events belong to it alone.
 */
#include "orders/QVMakeOrderViewModel.h"

#include "core/QVViewModelDomain.h"
#include "platform/kit/Analytics.h"
#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

const char* const SubmitPath = "/api/bill/order/new";

Value parse(const std::string& text)
{
    // Text that fails to parse gives a default Value.
    return Value::parseJson(text).value_or(Value());
}

std::shared_ptr<QVOrderDetailViewModel> line(const std::string& json)
{
    return QVBaseViewModel::initWithInfo<QVOrderDetailViewModel>(parse(json));
}

std::shared_ptr<QVOrderViewModel> bill(const std::string& main, QVOrderDetailList lines)
{
    // Builds a bill from its main JSON and its detail lines.
    auto order = QVOrderViewModel::create();
    order->setOrderMainViewModel(QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(parse(main)));
    order->setDetails(std::move(lines));
    return order;
}

using Lines = QVMakeOrderViewModel::OrderedLines;

struct Submitted {
    std::vector<Lines> values;
    std::optional<fnd::Error> error;
    int completions { 0 };
    std::shared_ptr<rx::Disposable> disposable;
    // A signal has ended once it has either failed or completed.
    bool ended() const { return error || completions > 0; }
};

std::shared_ptr<Submitted> submit(const rx::Signal<Lines>& signal)
{
    auto r = std::make_shared<Submitted>();
    // The callbacks capture a weak pointer because the record owns the disposable; a strong
    // capture would form a cycle. Callbacks that arrive after the record is gone do nothing.
    std::weak_ptr<Submitted> weak = r;
    r->disposable = signal.subscribe(
        [weak](const Lines& v) {
            if (auto r = weak.lock())
                r->values.push_back(v);
        },
        [weak](const fnd::Error& e) {
            if (auto r = weak.lock())
                r->error = e;
        },
        [weak] {
            if (auto r = weak.lock())
                ++r->completions;
        });
    return r;
}

class QVMakeOrderViewModelTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        kit::Analytics::sharedInstance().resetForTesting();
    }
    void TearDown() override
    {
        model.reset();
        kit::Analytics::sharedInstance().resetForTesting();
        ApiFixture::TearDown();
    }

    // Two suppliers: the first with a product line (11) and a fixed gift, the second with two
    // product lines (21, 22), a same-goods gift of line 22 and a reached choice gift.
    void makeTwoSupplierConfirmation()
    {
        // The first bill's total of 21.004 and its remark are checked later: the rounded price in
        // the purchase event, and the remark being kept out of analytics.
        auto first = bill(R"({"agentCode":"A","agentName":"East","mobileBillId":"M-A","total":21.004,"remark":"ring twice"})",
            { line(R"({"goodsId":101,"amount":2,"activityId":0,"price":10.5,"shopCartGoodId":11})"),
                line(R"({"goodsId":901,"amount":1,"activityId":7,"isFree":true})") });
        auto second = bill(R"({"agentCode":"B","agentName":"West","mobileBillId":"M-B","total":3})",
            { line(R"({"goodsId":201,"amount":1,"activityId":0,"price":1,"shopCartGoodId":21})"),
                line(R"({"goodsId":202,"amount":1,"activityId":8,"price":2,"shopCartGoodId":22})"),
                line(R"({"goodsId":202,"amount":1,"activityId":8,"price":2,"shopCartGoodId":22,"isFree":true})") });
        // A choice gift of 2 units of goods 301 under activity 9. It is attached to the second
        // bill and set as the model's gift, then chosen by selectGift().
        auto gift = QVBaseViewModel::initWithInfo<QVOrderActivityViewModel>(
            parse(R"({"activityId":9,"amount":2,"freeUnit":"瓶","freeGoods":[{"goodsId":301}]})"));
        second->setActivities({ gift });
        model = QVMakeOrderViewModel::initWithOrders({ first, second });
        model->setGifts({ gift });
        model->selectGift();
    }

    std::shared_ptr<QVMakeOrderViewModel> model;
};

TEST_F(QVMakeOrderViewModelTest, TheTotalCountsOnlyLinesThatAreNotFree)
{
    model = QVMakeOrderViewModel::initWithOrders({ bill(R"({"agentCode":"A"})",
        { line(R"({"amount":2,"price":10.5})"), line(R"({"amount":1,"price":3})"), line(R"({"amount":5,"price":10.5,"isFree":true})"),
            line(R"({"amount":3,"isFree":true,"userSelected":true})") }) });
    // Only the two paid lines count: 2 × 10.5 + 1 × 3 = 24. The free line with a price is left
    // out.
    EXPECT_DOUBLE_EQ(model->total(), 24.0);
    EXPECT_TRUE(model->addressManagerViewModel());
    EXPECT_TRUE(model->shopCheckingViewModel());
    EXPECT_TRUE(model->couponRemind().isNull()) << "nil before the first answer";
}

TEST_F(QVMakeOrderViewModelTest, TheSubmissionSendsEveryBillWithTheReceiverAndTheLinesToOrder)
{
    makeTwoSupplierConfirmation();
    server->route("POST", SubmitPath, Reply::json(R"({"data":{"code":200,"billIds":{"M-A":501,"M-B":502}}})"));

    auto receiver = parse(R"({"receiveContactor":"Li","receiveContactInfo":"13800000000","receiveAddress":"1 Harbour Rd"})");
    auto r = submit(model->makeOrder()->execute(receiver));
    ASSERT_TRUE(runUntil([&] { return r->ended(); }, 600));
    ASSERT_FALSE(r->error) << r->error->localizedDescription();

    auto requests = server->requestsTo(SubmitPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The receiver fields are copied into each bill's main, and a missing remark becomes "".
    // shopCartGoodId is sent as storeShoppingCartId. The bills' own free lines (901 and the
    // duplicate 22) are not sent. The chosen gift goes with the second bill as goods 301, amount
    // 2, activity 9 and cart id 0.
    EXPECT_EQ(parse(requests[0].body), parse(R"({"bills":[
        {"main":{"receiveContactor":"Li","receiveContactInfo":"13800000000","receiveAddress":"1 Harbour Rd",
                 "mobileBillId":"M-A","remark":"ring twice","agentCode":"A"},
         "details":[{"goodsId":101,"amount":2,"activityId":0,"storeShoppingCartId":11,"isFree":false}]},
        {"main":{"receiveContactor":"Li","receiveContactInfo":"13800000000","receiveAddress":"1 Harbour Rd",
                 "mobileBillId":"M-B","remark":"","agentCode":"B"},
         "details":[{"goodsId":201,"amount":1,"activityId":0,"storeShoppingCartId":21,"isFree":false},
                    {"goodsId":202,"amount":1,"activityId":8,"storeShoppingCartId":22,"isFree":false},
                    {"goodsId":301,"amount":2,"activityId":9,"storeShoppingCartId":0,"isFree":true}]}]})"))
        << "no coupon: no userCouponId";
    EXPECT_FALSE(parse(requests[0].body).contains("userCouponId"));
    // The billIds in the reply are not written back, so the second bill's billId stays 0.
    EXPECT_EQ(model->orders()[1]->orderMainViewModel()->billId(), 0) << "the bills are not changed";

    // The lines of both bills, gift lines included, by supplier; the same-goods gift's id once.
    EXPECT_EQ(r->values, (std::vector<Lines> { { { "A", { 0, 11 } }, { "B", { 0, 21, 22 } } } }));
    EXPECT_EQ(r->completions, 1);
}

TEST_F(QVMakeOrderViewModelTest, OnlyCreatedBillsAreReportedAndLogged)
{
    struct Case {
        const char* what;
        const char* reply;
        std::vector<Lines> values;
        std::vector<std::string> events;
        std::optional<int> errorCode;
    };
    // Only bills whose mobileBillId appears in billIds yield lines and a purchase event named by
    // agentName. No match, a missing billIds or a non-object billIds give error -10003 in
    // kQVViewModelDomain. A refusal passes the server's code through as the error code.
    const Case cases[] = {
        { "both created", R"({"data":{"code":200,"billIds":{"M-A":501,"M-B":502}}})", { { { "A", { 0, 11 } }, { "B", { 0, 21, 22 } } } },
            { "East", "West" }, std::nullopt },
        { "only the second", R"({"data":{"code":200,"billIds":{"M-B":502}}})", { { { "B", { 0, 21, 22 } } } }, { "West" }, std::nullopt },
        { "none named", R"({"data":{"code":200,"billIds":{"M-X":1}}})", {}, {}, -10003 },
        { "no billIds", R"({"data":{"code":200}})", {}, {}, -10003 },
        { "billIds not an object", R"({"data":{"code":200,"billIds":["M-A"]}})", {}, {}, -10003 },
        { "a refusal", R"({"data":{"code":40703,"desc":"优惠券不可用"}})", {}, {}, 40703 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Analytics is reset and the confirmation rebuilt for each case, so that events and model
        // state from earlier cases do not count.
        kit::Analytics::sharedInstance().resetForTesting();
        makeTwoSupplierConfirmation();
        server->route("POST", SubmitPath, Reply::json(c.reply));
        auto r = submit(model->makeOrder()->execute(parse(R"({"receiveContactor":"Li"})")));
        ASSERT_TRUE(runUntil([&] { return r->ended(); }, 600));
        EXPECT_EQ(r->values, c.values);
        if (c.errorCode) {
            ASSERT_TRUE(r->error);
            EXPECT_EQ(r->error->code(), *c.errorCode);
            if (*c.errorCode == -10003) {
                EXPECT_EQ(r->error->domain(), kQVViewModelDomain);
                EXPECT_EQ(r->error->localizedDescription(), "订单提交失败");
            }
        } else {
            EXPECT_FALSE(r->error);
        }
        std::vector<std::string> names;
        // Every event must be a purchase; their names are compared in order with the bills that
        // were created.
        for (auto& event : kit::Analytics::sharedInstance().events()) {
            EXPECT_EQ(event["event"].stringValue(), "purchase");
            names.push_back(event["name"].stringValue());
        }
        EXPECT_EQ(names, c.events);
    }
}

TEST_F(QVMakeOrderViewModelTest, APurchaseEventCarriesTheRoundedTotalAndNothingOfTheReceiver)
{
    makeTwoSupplierConfirmation();
    server->route("POST", SubmitPath, Reply::json(R"({"data":{"code":200,"billIds":{"M-A":501}}})"));
    auto r = submit(model->makeOrder()->execute(
        parse(R"({"receiveContactor":"Li","receiveContactInfo":"13800000000","receiveAddress":"1 Harbour Rd"})")));
    ASSERT_TRUE(runUntil([&] { return r->ended(); }, 600));

    auto& events = kit::Analytics::sharedInstance().events();
    ASSERT_EQ(events.size(), 1u);
    // Only M-A is created, so the one event is East's, with 21.004 rounded to 21.0.
    EXPECT_EQ(events[0]["price"], Value(21.0)) << "21.004 to two fraction digits";
    EXPECT_TRUE(events[0]["currency"].isNull());
    EXPECT_EQ(events[0]["success"], Value(true));
    EXPECT_EQ(events[0]["name"].stringValue(), "East");
    EXPECT_TRUE(events[0]["type"].isNull());
    EXPECT_TRUE(events[0]["id"].isNull());
    EXPECT_EQ(events[0]["attributes"].count(), 0u);
    std::string logged = events[0].dump();
    // The dumped event must not contain the receiver's name, phone or address, or the bill's
    // remark.
    for (const char* secret : { "Li", "13800000000", "Harbour", "ring twice" })
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}

TEST_F(QVMakeOrderViewModelTest, AChosenCouponIsSentWithTheBills)
{
    makeTwoSupplierConfirmation();
    // The coupon id is expected at the top level of the body, next to the bills, and not inside
    // any bill.
    model->setUserCouponId(Value(4412));
    server->route("POST", SubmitPath, Reply::json(R"({"data":{"code":200,"billIds":{"M-A":1,"M-B":2}}})"));
    auto r = submit(model->makeOrder()->execute(Value::dictionary()));
    ASSERT_TRUE(runUntil([&] { return r->ended(); }, 600));
    auto body = parse(server->requestsTo(SubmitPath).at(0).body);
    EXPECT_EQ(body["userCouponId"], Value(4412));
    EXPECT_EQ(body["bills"].count(), 2u);
}

TEST_F(QVMakeOrderViewModelTest, TheCouponCountAsksWithThePlainAmount)
{
    struct Case {
        const char* what;
        double price;
        const char* path;
    };
    // The path carries the amount in plain decimal: 100 rather than 100.0, and 1e21 and 0.0001
    // written out in full without an exponent.
    const Case cases[] = {
        { "a fraction", 123.5, "/api/coupon/remind/123.5" },
        { "a whole amount", 100, "/api/coupon/remind/100" },
        { "a large amount without exponent", 1e21, "/api/coupon/remind/1000000000000000000000" },
        { "a small amount without exponent", 0.0001, "/api/coupon/remind/0.0001" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A single line with amount 1, so the order total equals the price set.
        auto priced = line(R"({"amount":1})");
        priced->setPrice(c.price);
        model = QVMakeOrderViewModel::initWithOrders({ bill(R"({"agentCode":"A"})", { priced }) });
        server->route("GET", c.path, Reply::json(R"({"data":{"code":200,"count":4}})"));
        auto r = receive(model->couponRemindCommand()->execute(Value()));
        ASSERT_TRUE(finish(r));
        ASSERT_FALSE(r->error) << r->error->localizedDescription();
        EXPECT_EQ(model->couponRemind(), Value(4));
    }
}

TEST_F(QVMakeOrderViewModelTest, AFailedCouponCountIsMinusOneUntilALaterAnswer)
{
    // The order total is 2 × 50 = 100, so the count is asked for at /api/coupon/remind/100.
    model = QVMakeOrderViewModel::initWithOrders({ bill(R"({"agentCode":"A"})", { line(R"({"amount":2,"price":50})") }) });
    const char* path = "/api/coupon/remind/100";
    struct Step {
        const char* reply;
        Value remind;
        bool failed;
    };
    // A failure sets the count to -1 and reports an error. A later success replaces it, and a
    // count that is not a number gives a null Value without an error.
    const Step steps[] = {
        { R"({"data":{"code":500}})", Value(-1), true },
        { R"({"data":{"code":200,"count":3}})", Value(3), false },
        { R"({"data":{"code":200,"count":"many"}})", Value(), false },
    };
    std::vector<Value> heard;
    auto observation = model->couponRemindSignal().subscribeNext([&](const Value& v) { heard.push_back(v); });
    for (auto& step : steps) {
        server->route("GET", path, Reply::json(step.reply));
        auto r = receive(model->couponRemindCommand()->execute(Value()));
        ASSERT_TRUE(finish(r));
        EXPECT_EQ(bool(r->error), step.failed);
        EXPECT_EQ(model->couponRemind(), step.remind);
    }
    observation->dispose();
    // The signal's current null comes first, followed by each value the three answers set.
    EXPECT_EQ(heard, (std::vector<Value> { Value(), Value(-1), Value(3), Value() }));
}

}
