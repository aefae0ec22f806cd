/*
 * Tests QVCouponViewModel against the fixture's loopback server. The tests cover key mapping of a
 * coupon, paging of /api/coupon/list for each coupon type, how reloads and short or empty pages
 * set the total, failures leaving the state alone, the order-amount chooser mode, and the
 * selected-coupon signal. Each call of queryCoupons()->execute(reload) is expected to send one
 * GET, after which the tests read the parameters sent, the coupons held and the total.
 */
#include "orders/QVCouponViewModel.h"

#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

const char* const ListPath = "/api/coupon/list";

// A reply of `count` coupons numbered from `first`, with the count key and total given.
std::string page(const char* countKey, std::optional<int> total, int first, int count)
{
    std::string coupons;
    for (int i = 0; i < count; ++i) {
        if (i)
            coupons += ",";
        coupons += R"({"couponId":)" + std::to_string(first + i) + R"(,"couponName":"满100减10","full":100,"minus":10})";
    }
    std::string text = R"({"data":{"code":200,"coupons":[)" + coupons + "]";
    if (total)
        text += std::string(",\"") + countKey + "\":" + std::to_string(*total);
    return text + "}}";
}

class QVCouponViewModelTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        model = QVCouponViewModel::create();
    }
    void TearDown() override
    {
        model.reset();
        ApiFixture::TearDown();
    }

    std::vector<std::int64_t> ids() const
    {
        // The ids of the held coupons, in the model's order.
        std::vector<std::int64_t> list;
        for (auto& coupon : model->coupons())
            list.push_back(coupon->couponId());
        return list;
    }

    std::shared_ptr<QVCouponViewModel> model;
};

TEST_F(QVCouponViewModelTest, CouponsMapTheirKeys)
{
    auto coupon = QVBaseViewModel::initWithInfo<QVCouponDetailViewModel>(Value::parseJson(R"({"couponId":12,"couponName":"新店礼",
        "full":100,"minus":10.5,"startTime":"2016-05-01 00:00:00","endTime":"2016-06-01 00:00:00","cashCondition":"approval"})").value());
    // A missing useStatus is expected to read as 0.
    EXPECT_EQ(coupon->useStatus(), 0) << "the default";
    EXPECT_EQ(coupon->couponId(), 12);
    EXPECT_EQ(coupon->couponName(), "新店礼");
    EXPECT_DOUBLE_EQ(coupon->minus(), 10.5);
    EXPECT_TRUE(coupon->startTime());
    EXPECT_TRUE(coupon->endTime());
    EXPECT_EQ(coupon->cashCondition(), "approval");
    auto used = QVBaseViewModel::initWithInfo<QVCouponDetailViewModel>(Value::parseJson(R"({"useStatus":1})").value());
    EXPECT_EQ(used->useStatus(), 1);
}

TEST_F(QVCouponViewModelTest, PagesFollowTheCountsOfEachKind)
{
    struct Step {
        const char* what;
        bool reload;
        std::string reply;
        std::string query; // the parameters sent
        std::size_t held;
        std::int64_t firstId;
        std::int64_t total;
    };
    struct Kind {
        std::int64_t type;
        const char* key;
    };
    // Each type is paired with the count key its reply carries: 0 with noUseTotal, 1 with
    // usedTotal and -1 with passTotal. The status sent is the type itself.
    for (auto kind : { Kind { 0, "noUseTotal" }, Kind { 1, "usedTotal" }, Kind { -1, "passTotal" } }) {
        SCOPED_TRACE(kind.key);
        // A fresh model per kind, so the held list and the total of one kind cannot carry into the
        // next.
        model = QVCouponViewModel::create();
        model->setType(kind.type);
        std::string status = std::to_string(kind.type);
        // The traced steps are as follows. A reload gets 100 of 150, so the total is 150. The next
        // page asks with offset 100 and allCount=false and gets 30, fewer than the limit, so 130
        // are held and the total drops to 130. A reload replaces the list with 3 coupons starting
        // at id 500, and an empty reload clears it to 0.
        const Step steps[] = {
            { "a full first page", true, page(kind.key, 150, 1, 100), "status=" + status + "&offset=0&limit=100&allCount=true", 100, 1, 150 },
            { "a short second page caps the total", false, page(kind.key, std::nullopt, 101, 30),
                "status=" + status + "&offset=100&limit=100&allCount=false", 130, 1, 130 },
            { "a reload with a small count", true, page(kind.key, 5, 500, 3), "status=" + status + "&offset=0&limit=100&allCount=true", 3,
                500, 3 },
            { "an empty reload empties the list", true, page(kind.key, 0, 0, 0), "status=" + status + "&offset=0&limit=100&allCount=true", 0,
                0, 0 },
        };
        for (auto& step : steps) {
            SCOPED_TRACE(step.what);
            server->route("GET", ListPath, Reply::json(step.reply));
            // Counting requests before and after proves each execute sends exactly one request.
            auto before = server->requestsTo(ListPath).size();
            auto r = receive(model->queryCoupons()->execute(step.reload));
            ASSERT_TRUE(finish(r));
            ASSERT_FALSE(r->error) << r->error->localizedDescription();
            auto requests = server->requestsTo(ListPath);
            ASSERT_EQ(requests.size(), before + 1);
            auto& params = requests.back().params;
            // The four parameters are joined in a fixed order so that a mismatch shows all of them
            // at once.
            std::string sent = "status=" + params["status"] + "&offset=" + params["offset"] + "&limit=" + params["limit"]
                + "&allCount=" + params["allCount"];
            EXPECT_EQ(sent, step.query);
            EXPECT_EQ(model->coupons().size(), step.held);
            if (step.held) {
                EXPECT_EQ(model->coupons().front()->couponId(), step.firstId);
            }
            EXPECT_EQ(model->total(), step.total);
        }
    }
}

TEST_F(QVCouponViewModelTest, AReloadCountsNothingHeldBeforeIt)
{
    // 100 held, then a reload that says 150 but brings a short page of 40: the total is 40, not 140.
    server->route("GET", ListPath, Reply::json(page("noUseTotal", 150, 1, 100)));
    ASSERT_TRUE(finish(receive(model->queryCoupons()->execute(true))));
    server->route("GET", ListPath, Reply::json(page("noUseTotal", 150, 1, 40)));
    ASSERT_TRUE(finish(receive(model->queryCoupons()->execute(true))));
    EXPECT_EQ(model->coupons().size(), 40u);
    EXPECT_EQ(model->total(), 40);
}

TEST_F(QVCouponViewModelTest, AnEmptyNextPageKeepsTheListAndAFailureChangesNothing)
{
    server->route("GET", ListPath, Reply::json(page("noUseTotal", 150, 1, 100)));
    ASSERT_TRUE(finish(receive(model->queryCoupons()->execute(true))));

    // A failing code on a next page must leave the 100 held coupons and the total of 150 untouched
    // while reporting an error.
    server->route("GET", ListPath, Reply::json(R"({"data":{"code":500,"desc":"busy"}})"));
    auto failed = receive(model->queryCoupons()->execute(false));
    ASSERT_TRUE(finish(failed));
    EXPECT_TRUE(failed->error);
    EXPECT_EQ(model->coupons().size(), 100u);
    EXPECT_EQ(model->total(), 150);

    // A coupons value that is not an array is treated like an empty page.
    server->route("GET", ListPath, Reply::json(R"({"data":{"code":200,"coupons":"none"}})"));
    ASSERT_TRUE(finish(receive(model->queryCoupons()->execute(false))));
    EXPECT_EQ(model->coupons().size(), 100u) << "an empty next page keeps the list";
    EXPECT_EQ(model->total(), 100) << "and ends the paging";

    // The count key is not a number here, so the total comes from the one coupon held after this
    // short reload.
    server->route("GET", ListPath, Reply::json(R"({"data":{"code":200,"noUseTotal":"x","coupons":[3,{"couponId":7}]}})"));
    ASSERT_TRUE(finish(receive(model->queryCoupons()->execute(true))));
    EXPECT_EQ(ids(), std::vector<std::int64_t> { 7 }) << "elements that are not objects are skipped";
    EXPECT_EQ(model->total(), 1);
}

TEST_F(QVCouponViewModelTest, TheChooserAsksWithTheAmountAndHasOnePage)
{
    // Setting an order total switches the model to choosing among coupons usable for that amount.
    model->setOrderTotal(Value(123.5));
    server->route("GET", ListPath, Reply::json(page("noUseTotal", 250, 1, 100)));
    ASSERT_TRUE(finish(receive(model->queryCoupons()->execute(true))));
    auto requests = server->requestsTo(ListPath);
    ASSERT_EQ(requests.size(), 1u);
    // In this mode the amount, written as 123.5, is the only parameter sent; no status or paging
    // parameters are sent.
    EXPECT_EQ(requests[0].params, (std::map<std::string, std::string> { { "amount", "123.5" } }));
    EXPECT_EQ(model->coupons().size(), 100u);
    // The total is the number held, 100, not the 250 the reply states.
    EXPECT_EQ(model->total(), 100) << "no next page is asked for";

    // Were one asked for anyway, the same first page replaces the list rather than doubling it.
    server->route("GET", ListPath, Reply::json(page("noUseTotal", 250, 1, 100)));
    ASSERT_TRUE(finish(receive(model->queryCoupons()->execute(false))));
    EXPECT_EQ(model->coupons().size(), 100u);
}

TEST_F(QVCouponViewModelTest, TheConfirmedCouponIsObservable)
{
    std::vector<bool> heard;
    // The signal is expected to give the current value, null, first and then each value set, hence
    // false, true, false.
    auto observation = model->selectedCouponSignal().subscribeNext([&](const auto& c) { heard.push_back(bool(c)); });
    model->setSelectedCoupon(QVBaseViewModel::initWithInfo<QVCouponDetailViewModel>(Value::dictionary({ { "couponId", 3 } })));
    model->setSelectedCoupon(nullptr);
    observation->dispose();
    EXPECT_EQ(heard, (std::vector<bool> { false, true, false }));
}

}
