#include "orders/QVOrderViewModel.h"

#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

Value parse(const std::string& text)
{
    return Value::parseJson(text).value_or(Value());
}

TEST(QVOrderModels, HeadersMapTheirKeysAndStorePaidAsSuccess)
{
    struct Case {
        const char* what;
        const char* json;
        std::int64_t billId;
        std::optional<std::string> agentName;
        double total;
        std::optional<std::string> payStatus;
        std::optional<std::string> status;
    };
    const Case cases[] = {
        { "a listed bill", R"({"billId":901,"agentName":"East","total":24.5,"payStatus":"succ","status":"submit"})", 901, "East", 24.5,
            "success", "submit" },
        { "an unpaid bill keeps its payment status", R"({"billId":902,"payStatus":"wait"})", 902, std::nullopt, 0, "wait", std::nullopt },
        { "numbers as texts are read as numbers", R"({"billId":"903","total":"7.25"})", 903, std::nullopt, 7.25, std::nullopt, std::nullopt },
        { "wrongly typed members are absent", R"({"billId":[1],"agentName":{"a":1},"total":{},"payStatus":["succ"]})", 0, std::nullopt, 0,
            std::nullopt, std::nullopt },
        { "nothing", R"({})", 0, std::nullopt, 0, std::nullopt, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto header = QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(parse(c.json));
        EXPECT_EQ(header->billId(), c.billId);
        EXPECT_EQ(header->agentName(), c.agentName);
        EXPECT_DOUBLE_EQ(header->total(), c.total);
        EXPECT_EQ(header->payStatus(), c.payStatus);
        EXPECT_EQ(header->status(), c.status);
        EXPECT_TRUE(header->fetchPayUrlCMD()) << "every header has its payment Command";
    }

    auto dated = QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(parse(R"({"saleDate":"2016-05-31 23:59:59"})"));
    ASSERT_TRUE(dated->saleDate());
    auto undated = QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(parse(R"({"saleDate":"yesterday"})"));
    EXPECT_FALSE(undated->saleDate());
}

TEST(QVOrderModels, LinesTakeTheirDefaultsAndBillsFallBackToThePicture)
{
    auto bill = QVBaseViewModel::initWithInfo<QVOrderViewModel>(parse(R"({
        "main": {"billId": 77, "agentCode": "A1"},
        "details": [
            {"goodsId": 5, "amount": 3, "dAmount": 2.5, "title": "Tea", "pic": "u1"},
            {"goodsId": 6, "thumb": "t2", "pic": "u2", "price": 4.5, "isFree": true, "shopCartGoodId": 61},
            "not a line",
            {"goodsId": 7, "pic": 12}
        ]})"));
    EXPECT_EQ(bill->billId(), 77);
    ASSERT_TRUE(bill->orderMainViewModel());
    EXPECT_EQ(bill->orderMainViewModel()->agentCode(), "A1");
    ASSERT_EQ(bill->details().size(), 3u) << "the text element is skipped";

    auto& first = bill->details()[0];
    EXPECT_EQ(first->thumb(), "u1") << "no thumb: the picture";
    EXPECT_EQ(first->amount(), 3);
    EXPECT_DOUBLE_EQ(first->dAmount(), 2.5);
    EXPECT_DOUBLE_EQ(first->price(), 0.0);
    EXPECT_EQ(first->shopCartGoodId(), 0);
    EXPECT_FALSE(first->isFree());
    EXPECT_FALSE(first->userSelected());

    auto& second = bill->details()[1];
    EXPECT_EQ(second->thumb(), "t2") << "a thumb wins over the picture";
    EXPECT_TRUE(second->isFree());
    EXPECT_EQ(second->shopCartGoodId(), 61);
    EXPECT_EQ(bill->details()[2]->thumb(), "12");

    for (const char* other : { "[1,2]", "\"bill\"", "12", "null" }) {
        SCOPED_TRACE(other);
        auto empty = QVBaseViewModel::initWithInfo<QVOrderViewModel>(parse(other));
        EXPECT_FALSE(empty->orderMainViewModel());
        EXPECT_TRUE(empty->details().empty());
        EXPECT_EQ(empty->billId(), 0);
    }
    EXPECT_TRUE(bill->convertToDic().isNull()) << "a bill has no dictionary form";
}

TEST(QVOrderModels, ANewActivityStartsWithTheWholeGiftOnItsFirstFreeProduct)
{
    struct Case {
        const char* what;
        const char* json;
        std::vector<std::int32_t> productAmounts;
        std::int32_t selected;
    };
    const Case cases[] = {
        { "two free goods", R"({"activityId":8,"amount":3,"achieveAmount":20.0,"freeGoods":[{"goodsId":1},{"goodsId":2}]})", { 3, 0 }, 3 },
        { "no free goods", R"({"activityId":8,"amount":3,"freeGoods":[]})", {}, 3 },
        { "free goods not a list", R"({"activityId":8,"amount":2,"freeGoods":{"goodsId":1}})", {}, 2 },
        { "elements that are not objects", R"({"amount":4,"freeGoods":[7,{"goodsId":2,"selectedAmount":1}]})", { 4 }, 4 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto activity = QVBaseViewModel::initWithInfo<QVOrderActivityViewModel>(parse(c.json));
        std::vector<std::int32_t> amounts;
        for (auto& product : activity->freeProducts())
            amounts.push_back(product->selectedAmount());
        EXPECT_EQ(amounts, c.productAmounts);
        EXPECT_EQ(activity->selectedAmount(), c.selected);
    }

    auto activity = QVBaseViewModel::initWithInfo<QVOrderActivityViewModel>(parse(R"({"activityId":8,"agentCode":"A","activityTitle":"买十送一",
        "achieveAmountUnit":"箱","achieveAmount":20.0,"amount":4.0,"freeUnit":"瓶",
        "freeGoods":[{"goodsId":31,"freeUnit":"瓶","thumb":"p","title":"Water","unit":"瓶","amount":2}]})"));
    EXPECT_EQ(activity->activityId(), 8);
    EXPECT_EQ(activity->achieveAmount(), 20);
    EXPECT_EQ(activity->amount(), 4);
    EXPECT_EQ(activity->achieveAmountUnit(), "箱");
    ASSERT_EQ(activity->freeProducts().size(), 1u);
    EXPECT_EQ(activity->freeProducts()[0]->goodsId(), 31);
    EXPECT_EQ(activity->freeProducts()[0]->title(), "Water");
}

// A pending bill with one product line and a reached choice-gift activity of two free goods.
std::shared_ptr<QVOrderViewModel> pendingBill()
{
    auto bill = QVOrderViewModel::create();
    bill->setOrderMainViewModel(QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(parse(R"({"agentCode":"A"})")));
    bill->setDetails({ QVBaseViewModel::initWithInfo<QVOrderDetailViewModel>(parse(R"({"goodsId":1,"amount":2,"price":3,"shopCartGoodId":11})")),
        QVBaseViewModel::initWithInfo<QVOrderDetailViewModel>(parse(R"({"goodsId":2,"amount":1,"isFree":true})")) });
    bill->setActivities({ QVBaseViewModel::initWithInfo<QVOrderActivityViewModel>(parse(R"({"activityId":8,"amount":3,"freeUnit":"瓶",
        "freeGoods":[{"goodsId":31,"title":"Water","thumb":"w"},{"goodsId":32,"title":"Juice","thumb":"j"}]})")) });
    return bill;
}

struct Line {
    std::int64_t goodsId;
    std::int32_t amount;
    bool isFree;
    bool userSelected;
    bool operator==(const Line&) const = default;
};

std::vector<Line> linesOf(const QVOrderViewModel& bill)
{
    std::vector<Line> lines;
    for (auto& line : bill.details())
        lines.push_back({ line->goodsId(), line->amount(), line->isFree(), line->userSelected() });
    return lines;
}

TEST(QVOrderModels, ChoosingGiftsAgainReplacesTheChosenLinesOfTheLastRun)
{
    auto bill = pendingBill();
    auto& products = bill->activities()[0]->freeProducts();

    struct Run {
        const char* what;
        std::int32_t first;
        std::int32_t second;
        std::vector<Line> lines;
    };
    const Run runs[] = {
        { "the initial choice", 3, 0, { { 1, 2, false, false }, { 2, 1, true, false }, { 31, 3, true, true } } },
        { "split 2 + 1", 2, 1, { { 1, 2, false, false }, { 2, 1, true, false }, { 31, 2, true, true }, { 32, 1, true, true } } },
        { "moved to the second", 0, 3, { { 1, 2, false, false }, { 2, 1, true, false }, { 32, 3, true, true } } },
        { "nothing chosen only removes", 0, 0, { { 1, 2, false, false }, { 2, 1, true, false } } },
    };
    for (auto& run : runs) {
        SCOPED_TRACE(run.what);
        products[0]->setSelectedAmount(run.first);
        products[1]->setSelectedAmount(run.second);
        bill->selectGift();
        EXPECT_EQ(linesOf(*bill), run.lines);
    }

    products[1]->setSelectedAmount(2);
    bill->selectGift();
    auto& chosen = bill->details().back();
    EXPECT_EQ(chosen->activityId(), 8);
    EXPECT_EQ(chosen->salesUnit(), "瓶") << "the activity's free unit";
    EXPECT_EQ(chosen->title(), "Juice");
    EXPECT_EQ(chosen->thumb(), "j");
    EXPECT_DOUBLE_EQ(chosen->price(), 0.0);
    EXPECT_EQ(chosen->shopCartGoodId(), 0);
}

TEST(QVOrderModels, OnlyTrailingChosenLinesAreReplaced)
{
    auto bill = pendingBill();
    // A chosen line followed by a product line is not one of the last run's.
    auto early = QVBaseViewModel::initWithInfo<QVOrderDetailViewModel>(parse(R"({"goodsId":99,"amount":1,"isFree":true,"userSelected":true})"));
    auto details = bill->details();
    details.insert(details.begin(), early);
    bill->setDetails(details);
    bill->selectGift();
    bill->selectGift();
    EXPECT_EQ(linesOf(*bill), (std::vector<Line> { { 99, 1, true, true }, { 1, 2, false, false }, { 2, 1, true, false }, { 31, 3, true, true } }));
}

class QVOrderServerTest : public ApiFixture { };

TEST_F(QVOrderServerTest, StatusUpdatesChangeOnlyWhatTheReplyNames)
{
    auto header = QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(parse(R"({"billId":4711,"status":"submit","payStatus":"wait","remark":"r"})"));
    struct Case {
        const char* what;
        const char* reply;
        std::optional<std::string> status;
        std::optional<std::string> payStatus;
    };
    const Case cases[] = {
        { "status only", R"({"data":{"code":200,"status":"delivery"}})", "delivery", "wait" },
        { "paid", R"({"data":{"code":200,"status":"approve","payStatus":"succ"}})", "approve", "success" },
        { "wrong types change nothing", R"({"data":{"code":200,"status":5,"payStatus":{}}})", "approve", "success" },
        { "a refusal changes nothing", R"({"data":{"code":500,"status":"cancel"}})", "approve", "success" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->route("GET", "/api/bill/status/4711", Reply::json(c.reply));
        auto r = receive(header->updateOrderStatus());
        ASSERT_TRUE(finish(r));
        EXPECT_EQ(header->status(), c.status);
        EXPECT_EQ(header->payStatus(), c.payStatus);
    }
    EXPECT_EQ(header->remark(), "r");
    EXPECT_EQ(server->requestsTo("/api/bill/status/4711").size(), 4u);
}

TEST_F(QVOrderServerTest, CancellingAndPayingAskForTheBillByItsNumber)
{
    auto header = QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(parse(R"({"billId":"12"})"));
    server->route("POST", "/api/bill/cancel/12", Reply::json(R"({"data":{"code":200,"done":true}})"));
    server->route("POST", "/api/pay/gopay/12", Reply::json(R"({"data":{"code":200,"payUrl":"https://pay.example/12"}})"));

    auto cancelled = receive(header->cancelOrder());
    ASSERT_TRUE(finish(cancelled));
    ASSERT_FALSE(cancelled->error);
    EXPECT_EQ(cancelled->values.at(0)["done"], Value(true));

    auto paid = receive(header->fetchPayUrlCMD()->execute(Value()));
    ASSERT_TRUE(finish(paid));
    ASSERT_FALSE(paid->error);
    EXPECT_EQ(paid->values.at(0)["payUrl"].stringValue(), "https://pay.example/12");
}

TEST_F(QVOrderServerTest, LoadingTheBillReplacesHeaderAndLines)
{
    auto bill = QVBaseViewModel::initWithInfo<QVOrderViewModel>(parse(R"({"main":{"billId":55,"status":"submit"},"details":[{"goodsId":1}]})"));
    auto oldHeader = bill->orderMainViewModel();
    server->route("GET", "/api/bill/55", Reply::json(R"({"data":{"code":200,"bill":{"main":{"billId":55,"status":"delivery","total":9.5},
        "details":[{"goodsId":2,"pic":"p2"},{"goodsId":3}]}}})"));

    auto r = receive(bill->orderDetailCommand()->execute(Value()));
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error);
    ASSERT_NE(bill->orderMainViewModel(), oldHeader) << "a new header";
    EXPECT_EQ(bill->orderMainViewModel()->status(), "delivery");
    EXPECT_DOUBLE_EQ(bill->orderMainViewModel()->total(), 9.5);
    ASSERT_EQ(bill->details().size(), 2u);
    EXPECT_EQ(bill->details()[0]->thumb(), "p2");
    EXPECT_EQ(bill->billId(), 55);
    EXPECT_EQ(oldHeader->status(), "submit");

    server->route("GET", "/api/bill/55", Reply::json(R"({"data":{"code":404}})"));
    auto failed = receive(bill->orderDetailCommand()->execute(Value()));
    ASSERT_TRUE(finish(failed));
    EXPECT_TRUE(failed->error);
    EXPECT_EQ(bill->details().size(), 2u) << "a failure leaves the bill";
}

}
