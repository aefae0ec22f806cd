#include "orders/QVUserCenterViewModel.h"

#include "core/QVViewModelDomain.h"
#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

const char* const ListPath = "/api/bill/list";

// A reply of bills with ids first .. first + count - 1.
std::string bills(int first, int count)
{
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (i)
            list += ",";
        list += R"({"main":{"billId":)" + std::to_string(first + i) + R"(},"details":[{"goodsId":1}]})";
    }
    return R"({"data":{"code":200,"bills":[)" + list + "]}}";
}

class QVUserCenterViewModelTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        model = QVUserCenterViewModel::create();
    }
    void TearDown() override
    {
        model.reset();
        ApiFixture::TearDown();
    }

    std::shared_ptr<QVUserCenterViewModel> model;
};

TEST_F(QVUserCenterViewModelTest, PagesAppendSkipARepeatedBillAndEnd)
{
    struct Step {
        const char* what;
        bool nextPage;
        std::string reply; // empty: no request expected
        std::string offsetSent;
        std::size_t held;
        std::int64_t lastId;
        std::int64_t offset;
        bool more;
        std::optional<int> errorCode;
    };
    const Step steps[] = {
        { "a refresh of 20", false, bills(1, 20), "0", 20, 20, 20, true, std::nullopt },
        { "a next page starting with the 20th", true, bills(20, 20), "20", 39, 39, 40, true, std::nullopt },
        { "a short page ends the paging", true, bills(40, 7), "40", 46, 46, 47, false, std::nullopt },
        { "no more data, no request", true, "", "", 46, 46, 47, false, -10000 },
        { "a failed refresh changes nothing", false, R"({"data":{"code":500}})", "0", 46, 46, 47, false, 500 },
        { "a refresh allows paging again", false, bills(100, 20), "0", 20, 119, 20, true, std::nullopt },
        { "a failed next page changes nothing", true, R"({"data":{"code":500}})", "20", 20, 119, 20, true, 500 },
        { "a reply without bills", true, R"({"data":{"code":200}})", "20", 20, 119, 20, false, std::nullopt },
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.what);
        auto before = server->requestsTo(ListPath).size();
        if (!step.reply.empty())
            server->route("GET", ListPath, Reply::json(step.reply));
        auto r = receive(model->refreshOrderList()->execute(step.nextPage));
        ASSERT_TRUE(finish(r));
        auto requests = server->requestsTo(ListPath);
        if (step.reply.empty()) {
            EXPECT_EQ(requests.size(), before);
        } else {
            ASSERT_EQ(requests.size(), before + 1);
            EXPECT_EQ(requests.back().params["offset"], step.offsetSent);
            EXPECT_EQ(requests.back().params["limit"], "20");
        }
        if (step.errorCode) {
            ASSERT_TRUE(r->error);
            EXPECT_EQ(r->error->code(), *step.errorCode);
            if (*step.errorCode == -10000) {
                EXPECT_EQ(r->error->domain(), kQVViewModelDomain);
                EXPECT_EQ(r->error->localizedDescription(), "没有更多数据");
            }
        } else {
            ASSERT_FALSE(r->error) << r->error->localizedDescription();
            EXPECT_EQ(r->values, std::vector<Value> { Value() });
        }
        ASSERT_EQ(model->orderList().size(), step.held);
        EXPECT_EQ(model->orderList().back()->billId(), step.lastId);
        EXPECT_EQ(model->offset(), step.offset);
        EXPECT_EQ(model->haveMoreData(), step.more);
    }
}

TEST_F(QVUserCenterViewModelTest, BillsCarryTheirLinesAndOddElementsStillCountTowardTheOffset)
{
    server->route("GET", ListPath, Reply::json(R"({"data":{"code":200,"bills":[{"main":{"billId":5,"agentName":"East"},
        "details":[{"goodsId":1,"pic":"p"},{"goodsId":2}]},"junk",{"main":{"billId":6}}]}})"));
    auto r = receive(model->refreshOrderList()->execute(false));
    ASSERT_TRUE(finish(r));
    ASSERT_EQ(model->orderList().size(), 2u);
    EXPECT_EQ(model->orderList()[0]->orderMainViewModel()->agentName(), "East");
    ASSERT_EQ(model->orderList()[0]->details().size(), 2u);
    EXPECT_EQ(model->orderList()[0]->details()[0]->thumb(), "p");
    EXPECT_EQ(model->offset(), 3);
    EXPECT_FALSE(model->haveMoreData());
}

}
