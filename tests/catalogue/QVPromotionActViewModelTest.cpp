/*
 * Checks that the promotion activity model reads every key of an activity object, that a copy
 * compares equal to its source yet shares the source's fetch command, and that a fetch overwrites
 * only the keys the reply's act object carries. Helpers parse dates in the same pattern the
 * replies use and build models from JSON through initWithInfo. The fixture's receive and finish
 * collect a command's values, completions and error once it ends.
 */
#include "catalogue/QVPromotionActViewModel.h"
#include "core/NSObjectInspecting.h"

#include "platform/foundation/DateFormatter.h"
#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

class QVPromotionActViewModelTest : public ApiFixture {
protected:
    static fnd::Date date(const std::string& text)
    {
        // Dereferences the parsed optional, so a test must pass a text in this exact pattern.
        return *fnd::DateFormatter("yyyy-MM-dd HH:mm:ss").dateFromString(text);
    }
    static std::shared_ptr<QVPromotionActViewModel> activity(const std::string& text)
    {
        return QVBaseViewModel::initWithInfo<QVPromotionActViewModel>(json(text));
    }
    static const char* fullActivity()
    {
        // Holds one key for each of the model's 23 properties, so a round trip through
        // convertToDic covers every field.
        return R"({"activityId":12,"agentName":"华东供应","agentCode":"A9","agentBind":true,"code":"P-12",
            "title":"周末特价","cover":"https://img.example/c.png","status":"online","activityType":"special_offer",
            "freeType":"goods","conditionType":"amount","conditionAmount":100,"freeAmount":2,
            "startDate":"2026-06-01 08:00:00","endDate":"2026-06-30 22:00:00","specialDiscount":85,"remark":"全场八五折",
            "createdBy":3,"creationDate":"2026-05-20 10:11:12","isSelectCustomerType":true,
            "lastUpdateDate":"2026-05-21 09:00:00","lastUpdatedBy":4,"participantType":"store"})";
    }
};

TEST_F(QVPromotionActViewModelTest, MapsEveryFieldAndAnswersAnEmptySupplierName)
{
    auto full = activity(fullActivity());
    EXPECT_EQ(full->activityId(), 12);
    EXPECT_EQ(full->agentName(), "华东供应");
    EXPECT_EQ(full->agentCode(), "A9");
    EXPECT_TRUE(full->agentBind());
    EXPECT_EQ(full->code(), "P-12");
    EXPECT_EQ(full->title(), "周末特价");
    EXPECT_EQ(full->cover(), "https://img.example/c.png");
    EXPECT_EQ(full->status(), "online");
    EXPECT_EQ(full->activityType(), "special_offer");
    EXPECT_EQ(full->freeType(), "goods");
    EXPECT_EQ(full->conditionType(), "amount");
    EXPECT_EQ(full->conditionAmount(), 100);
    EXPECT_EQ(full->freeAmount(), 2);
    EXPECT_EQ(full->startDate(), date("2026-06-01 08:00:00"));
    EXPECT_EQ(full->endDate(), date("2026-06-30 22:00:00"));
    EXPECT_EQ(full->specialDiscount(), 85);
    EXPECT_EQ(full->remark(), "全场八五折");
    EXPECT_EQ(full->createdBy(), 3);
    EXPECT_EQ(full->creationDate(), date("2026-05-20 10:11:12"));
    EXPECT_TRUE(full->isSelectCustomerType());
    EXPECT_EQ(full->lastUpdateDate(), date("2026-05-21 09:00:00"));
    EXPECT_EQ(full->lastUpdatedBy(), 4);
    EXPECT_EQ(full->participantType(), "store");

    auto names = Inspecting::propertyNames(*full);
    // The 23 names come in declaration order, from activityId to participantType.
    ASSERT_EQ(names.size(), 23u);
    EXPECT_EQ(names.front(), "activityId");
    EXPECT_EQ(names.back(), "participantType");

    auto empty = QVPromotionActViewModel::create();
    EXPECT_EQ(empty->agentName(), "");
    // A bare model answers an empty supplier name, and its dictionary then holds that empty text
    // rather than leaving the key out.
    EXPECT_EQ(empty->convertToDic()["agentName"], Value("")) << "the empty text is kept once read";
}

TEST_F(QVPromotionActViewModelTest, TheCopyEqualsItsSourceAndSharesItsCommand)
{
    auto source = activity(fullActivity());
    // The copy is a different object with equal contents, but it holds the very same command
    // object.
    auto copy = source->copy();
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->convertToDic(), source->convertToDic());
    EXPECT_EQ(copy->fetchActCMD(), source->fetchActCMD());

    auto unnamed = activity(R"({"activityId":3})");
    // A missing supplier name comes through the copy as empty text.
    EXPECT_EQ(unnamed->copy()->agentName(), "");

    server->route("GET", "/api/promotion/act/12", Reply::json(R"({"data":{"code":200,"act":{"title":"改过的标题"}}})"));
    auto r = receive(copy->fetchActCMD()->execute({}));
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error);
    // The command shared with the copy updates the source, not the copy it was run from.
    EXPECT_EQ(source->title(), "改过的标题") << "the shared Command refreshes the source";
    EXPECT_EQ(copy->title(), "周末特价");
}

TEST_F(QVPromotionActViewModelTest, FetchingFillsInPlaceFromTheActivityObject)
{
    struct Case {
        const char* what;
        Reply reply;
        bool fails;
        int code;
    };
    const Case cases[] = {
        { "only some keys", Reply::json(R"({"data":{"code":200,"act":{"title":"新标题","endDate":"2026-07-01 00:00:00"}}})"), false, 0 },
        { "no act", Reply::json(R"({"data":{"code":200}})"), false, 0 },
        { "act is not an object", Reply::json(R"({"data":{"code":200,"act":[1,2]}})"), false, 0 },
        { "a server refusal", Reply::json(R"({"data":{"code":41001,"desc":"活动不存在"}})"), true, 41001 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = activity(fullActivity());
        // A snapshot of every field before the fetch, so each case can show which keys changed.
        auto before = model->convertToDic();
        server->route("GET", "/api/promotion/act/12", c.reply);
        auto r = receive(model->fetchActCMD()->execute({}));
        ASSERT_TRUE(finish(r));
        if (c.fails) {
            ASSERT_TRUE(r->error);
            EXPECT_EQ(r->error->code(), c.code);
            // A refusal gives the command an error carrying the server's code and leaves every
            // field untouched.
            EXPECT_EQ(model->convertToDic(), before);
            continue;
        }
        ASSERT_FALSE(r->error);
        EXPECT_EQ(r->completions, 1);
        ASSERT_EQ(r->values.size(), 1u);
        // A successful fetch sends the reply's data object once and then completes.
        EXPECT_EQ(r->values[0]["code"].intValue(), 200);
        auto after = model->convertToDic();
        if (std::string(c.what) == "only some keys") {
            EXPECT_EQ(model->title(), "新标题");
            EXPECT_EQ(model->endDate(), date("2026-07-01 00:00:00"));
            // The two changed keys are copied back, so the equality below proves nothing else
            // moved.
            after.set("title", before["title"]);
            after.set("endDate", before["endDate"]);
        }
        EXPECT_EQ(after, before);
    }
}

TEST_F(QVPromotionActViewModelTest, AnUnreadableDateClearsThatDate)
{
    auto model = activity(fullActivity());
    server->route("GET", "/api/promotion/act/12",
        Reply::json(R"({"data":{"code":200,"act":{"startDate":"六月一日","endDate":"2026-13-45 99:00:00"}}})"));
    auto r = receive(model->fetchActCMD()->execute({}));
    ASSERT_TRUE(finish(r));
    EXPECT_EQ(model->startDate(), std::nullopt);
    EXPECT_EQ(model->endDate(), std::nullopt);
    // A date that does not parse clears only its own field; creationDate, absent from the reply,
    // keeps its value.
    EXPECT_EQ(model->creationDate(), date("2026-05-20 10:11:12"));
}

}
