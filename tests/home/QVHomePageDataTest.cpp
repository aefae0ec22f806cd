/*
 * Tests how QVHomePageViewModel turns the server's home list into table rows and how its network
 * commands update the model. mapHomeList walks homeList in order: a leading banner becomes the
 * head banner, other items become typed rows, and neighbouring rows of one type are grouped into
 * runs marked Top, Middle, Bottom or Single, which in turn set each row's height. Item factories
 * are checked field by field, including defaults for missing or negative values. The last tests
 * run the list and reminder commands against a loopback server to check the order of emissions,
 * what a failure leaves in place, and that a command holds no strong reference to its model.
 */
#include "home/QVHomePageViewModel.h"

#include "platform/foundation/StringUtils.h"
#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

using Cell = QVHomePageCellBaseViewModel;

// A bad literal is reported as a test failure naming the text, and an empty Value is returned so
// the calling test can keep running.
Value parse(const std::string& text)
{
    auto v = Value::parseJson(text);
    EXPECT_TRUE(v) << text;
    return v.value_or(Value());
}

// Builds an activity item with n cards whose activityIds run from 100, e.g. n 2 gives 100 and 101;
// n 0 gives an empty content array.
std::string activities(int n)
{
    std::string list;
    for (int i = 0; i < n; ++i)
        list += (i ? "," : "") + std::string(R"({"activityId":)") + std::to_string(100 + i) + R"(,"title":"活动)" + std::to_string(i)
            + R"(","agentName":"供应商","agentBind":true,"endDate":"2026-01-03 00:00:00"})";
    return R"({"type":"activity","content":[)" + list + "]}";
}

// `extra` is appended as one more raw content entry after the generated tiles, with a comma only
// when tiles come before it.
std::string shortcuts(int n, const std::string& extra = {})
{
    std::string list;
    for (int i = 0; i < n; ++i)
        list += (i ? "," : "") + std::string(R"({"itemId":)") + std::to_string(i + 1) + R"(,"title":"入口)" + std::to_string(i)
            + R"(","appPath":"cratemill://orders","mImage":"https://img.example/s)" + std::to_string(i) + R"(.png"})";
    if (!extra.empty())
        list += (list.empty() ? "" : ",") + extra;
    return R"({"type":"shortcut","showName":"快捷入口","content":[)" + list + "]}";
}

const char* const Banner = R"({"type":"banner","showName":"头图","content":[{"itemId":9,"title":"春季","mImage":"https://img.example/b.png","webPath":"https://shop.example/a"}]})";

// Wraps raw item strings in the homeList array that mapHomeList reads; the list-command test
// splices the same text into a server reply.
std::string list(const std::vector<std::string>& items)
{
    std::string text;
    for (auto& i : items)
        text += (text.empty() ? "" : ",") + i;
    return R"({"homeList":[)" + text + "]}";
}

// A row reduced to its cell type and run position, so whole lists compare in one EXPECT_EQ;
// operator<< lets a mismatch print readably.
struct Row {
    std::int64_t type;
    std::int64_t pos;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r) { return os << "{" << r.type << "," << r.pos << "}"; }

std::vector<Row> rows(const QVHomePageViewModel::CellList& cells)
{
    std::vector<Row> out;
    for (auto& c : cells)
        out.push_back({ c->cellType(), c->posType() });
    return out;
}

// Row types in the cases are 1 for banner, 2 for shortcut and 3 for activity. Banners at the very
// start become the head banner and no row, while a banner anywhere later is an ordinary row. Each
// activity card is its own row and cards from adjacent activity items join one run; a shortcut
// item is one row. Items of unknown type, including a banner spelled with a capital letter, are
// dropped without breaking a run, so two grids with only such items between them still form Top,
// Bottom. An empty activity item adds no row.
TEST(QVHomePageDataTest, TheWalkPlacesEveryRowInItsRun)
{
    struct Case {
        const char* name;
        std::vector<std::string> items;
        bool headBanner;
        std::vector<Row> rows;
    };
    const std::string bannerNamed = R"({"type":"banner","showName":"second","content":[]})";
    const Case cases[] = {
        { "empty", {}, false, {} },
        { "banner, banner, shortcut", { Banner, bannerNamed, shortcuts(4) }, true, { { 2, Cell::Single } } },
        { "shortcut, banner", { shortcuts(4), Banner }, false, { { 2, Cell::Single }, { 1, Cell::Single } } },
        { "three activities, shortcut", { activities(3), shortcuts(2) }, false,
            { { 3, Cell::Top }, { 3, Cell::Middle }, { 3, Cell::Bottom }, { 2, Cell::Single } } },
        { "two activity items form one run", { Banner, activities(1), activities(2) }, true,
            { { 3, Cell::Top }, { 3, Cell::Middle }, { 3, Cell::Bottom } } },
        { "two grids in a row, unknown types skipped", { shortcuts(1), R"({"type":"Banner"})", R"({"type":"video","content":[{}]})", shortcuts(5) },
            false, { { 2, Cell::Top }, { 2, Cell::Bottom } } },
        { "empty activity adds nothing", { activities(0), shortcuts(1), activities(1) }, false, { { 2, Cell::Single }, { 3, Cell::Single } } },
        { "a banner after a row is a row", { shortcuts(1), Banner, Banner, activities(1) }, false,
            { { 2, Cell::Single }, { 1, Cell::Top }, { 1, Cell::Bottom }, { 3, Cell::Single } } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mapped = QVHomePageViewModel::mapHomeList(parse(list(c.items)));
        EXPECT_EQ(bool(mapped.headBanner), c.headBanner);
        EXPECT_EQ(rows(mapped.list), c.rows);
    }
    // The later of two leading banners is the head banner.
    auto mapped = QVHomePageViewModel::mapHomeList(parse(list({ Banner, bannerNamed, shortcuts(4) })));
    ASSERT_TRUE(mapped.headBanner);
    EXPECT_EQ(mapped.headBanner->showName(), "second");
}

// Heights for a 375-wide screen. An activity card is (375 − 20) × 288 / 600 + 57 = 227.4 plus a
// position offset: 20 for Top and Single, 10 for Middle and Bottom. A grid of four tiles is 90
// high and one of five is 159. A banner row with a positive scale is 375 × scale (0.5 gives
// 187.5); one with only a positive height uses it (120); one with neither, including scale −1 and
// height 0, falls back to headerFooterBannerHeight().
TEST(QVHomePageDataTest, HeightsFollowTheScreenWidthAndThePlaceInTheRun)
{
    auto mapped = QVHomePageViewModel::mapHomeList(parse(list({ shortcuts(4), shortcuts(5), activities(3),
        R"({"type":"banner","scale":0.5,"content":[]})", R"({"type":"banner","content":[]})", R"({"type":"banner","height":120,"content":[]})",
        R"({"type":"banner","scale":-1,"height":0,"content":[]})", activities(1) })));
    ASSERT_EQ(mapped.list.size(), 10u);
    const double card = (375.0 - 20) * 288 / 600 + 57;
    const double expected[] = { 90, 159, card + 20, card + 10, card + 10, 187.5, 205.078125, 120, 205.078125, card + 20 };
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_DOUBLE_EQ(mapped.list[i]->cellHeight(), expected[i]) << "row " << i << " " << mapped.list[i]->description();
    // description() gives the class name, the height formatted as fnd::format prints it with %@,
    // and the position name.
    EXPECT_EQ(mapped.list[2]->description(), "QVHomePageCellActivityViewModel cellHeight=" + fnd::format("%@", card + 20) + " PosType=Top");

    // The activity height is worked out on the first read and kept.
    auto activity = std::dynamic_pointer_cast<QVHomePageCellActivityViewModel>(mapped.list[3]);
    ASSERT_TRUE(activity);
    activity->setPosType(Cell::Top);
    EXPECT_DOUBLE_EQ(activity->cellHeight(), card + 10);
    auto fresh = QVHomePageCellActivityViewModel::create();
    EXPECT_DOUBLE_EQ(fresh->posOffset(), 10);
    fresh->setPosType(Cell::Single);
    EXPECT_DOUBLE_EQ(fresh->cellHeight(), card + 20);

    // A grid whose content changes follows the new count; the same array keeps the height.
    auto grid = std::dynamic_pointer_cast<QVHomePageCellShortcutViewModel>(mapped.list[1]);
    ASSERT_TRUE(grid);
    auto content = grid->content();
    grid->setCellHeight(3);
    grid->setContent(content);
    EXPECT_DOUBLE_EQ(grid->cellHeight(), 3);
    content.pop_back();
    grid->setContent(content);
    EXPECT_DOUBLE_EQ(grid->cellHeight(), 90);
    EXPECT_DOUBLE_EQ(QVHomePageCellShortcutViewModel::create()->cellHeight(), 90);

    // The base row has type 0, a height equal to the smallest positive double rather than zero,
    // and an unknown position value such as 7 is named by the empty string.
    auto base = QVHomePageCellBaseViewModel::create();
    EXPECT_EQ(base->cellType(), 0);
    EXPECT_EQ(base->cellHeight(), std::numeric_limits<double>::min());
    base->setPosType(7);
    EXPECT_EQ(base->stringPosType(), "");
}

// autoScrolling is 5 when the key is absent, 0 and 3 are kept as given, and a negative value
// becomes 0, the value that stops the header's timer in the banner tests.
TEST(QVHomePageDataTest, BannerItemsAndTheirInterval)
{
    struct Case {
        const char* item;
        std::uint32_t autoScrolling;
    };
    const Case cases[] = {
        { R"({"type":"banner","content":[]})", 5 },
        { R"({"type":"banner","autoScrolling":0,"content":[]})", 0 },
        { R"({"type":"banner","autoScrolling":3,"content":[]})", 3 },
        { R"({"type":"banner","autoScrolling":-4,"content":[]})", 0 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(QVHomePageViewModel::createCellBannerData(parse(c.item))->autoScrolling(), c.autoScrolling);
    }
    // A banner item takes its image address from mImage; a missing appPath stays std::nullopt
    // rather than an empty string.
    auto banner = QVHomePageViewModel::createCellBannerData(parse(Banner));
    EXPECT_EQ(banner->showName(), "头图");
    ASSERT_EQ(banner->content().size(), 1u);
    auto item = banner->content()[0];
    EXPECT_EQ(item->itemId(), 9);
    EXPECT_EQ(item->title(), "春季");
    EXPECT_EQ(item->webPath(), "https://shop.example/a");
    EXPECT_EQ(item->appPath(), std::nullopt);
    EXPECT_EQ(item->imageUrl(), "https://img.example/b.png");
}

// The placeholder depends on appPath alone. Matching ignores case (the upper-case orders path
// still maps) and accepts longer paths: orders/all matches orders, and both message paths give
// ActItemIcon. A missing or empty path, an unmatched one such as coupon/5, a bare scheme or a web
// address falls back to FavoriteIcon.
TEST(QVHomePageDataTest, ShortcutTilesTakeTheirFieldsAndAPlaceholderByAppPath)
{
    struct Case {
        const char* appPath;
        const char* placeholder;
    };
    const Case cases[] = {
        { nullptr, "FavoriteIcon" },
        { "", "FavoriteIcon" },
        { "cratemill://favorites", "FavoriteIcon" },
        { "CRATEMILL://ORDERS/all", "OrderItemIcon" },
        { "cratemill://mycoupons", "CouponItemIcon" },
        { "cratemill://support/4008001234", "SupportIcon" },
        { "cratemill://balance", "BalanceItemIcon" },
        { "cratemill://message/activity", "ActItemIcon" },
        { "cratemill://message/normal", "ActItemIcon" },
        { "cratemill://coupon/5", "FavoriteIcon" },
        { "cratemill://", "FavoriteIcon" },
        { "https://shop.example/orders", "FavoriteIcon" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.appPath ? c.appPath : "(none)");
        std::string entry = R"({"itemId":7,"title":"订单","webPath":"https://w.example","badgeCount":4,"mImage":"https://img.example/o.png")";
        // For the nullptr case the appPath key is left out entirely rather than written as null.
        if (c.appPath)
            entry += std::string(R"(,"appPath":")") + c.appPath + "\"";
        entry += "}";
        auto grid = QVHomePageViewModel::createCellShortcutData(parse(R"({"type":"shortcut","showName":"g","content":[)" + entry + "]}"));
        ASSERT_EQ(grid->content().size(), 1u);
        auto tile = grid->content()[0];
        EXPECT_EQ(tile->iconPlaceholder(), c.placeholder);
        // One fill sets the inherited item fields too.
        EXPECT_EQ(tile->itemId(), 7);
        EXPECT_EQ(tile->title(), "订单");
        EXPECT_EQ(tile->webPath(), "https://w.example");
        EXPECT_EQ(tile->imageUrl(), "https://img.example/o.png");
        EXPECT_EQ(tile->badgeCount(), 4u);
        EXPECT_EQ(tile->appPath(), c.appPath ? std::optional<std::string>(c.appPath) : std::nullopt);
    }
}

class QVHomePageViewModelTest : public ApiFixture { };

// The subscriptions are made before order.clear(), so whatever they recorded on subscribing is
// discarded and only the load's own emissions count.
TEST_F(QVHomePageViewModelTest, ALoadSetsTheHeadBannerThenTheRowsAndAFailureKeepsThem)
{
    auto model = QVHomePageViewModel::create();
    std::vector<std::string> order;
    auto a = model->headBannerDataSignal().subscribeNext([&](const auto&) { order.push_back("head"); });
    auto b = model->homePageListSignal().subscribeNext([&](const auto&) { order.push_back("list"); });
    order.clear();
    // list() returns text starting with "{", so substr(1) drops that brace and splices the
    // homeList key into the data object after code 200.
    const std::string body = R"({"data":{"code":200,)" + list({ Banner, shortcuts(2), activities(2) }).substr(1) + "}";
    server->route("GET", "/api/promotion/home/list", Reply::json(body));
    auto r = receive(model->fetchHomeListCMD()->execute());
    ASSERT_TRUE(finish(r));
    EXPECT_FALSE(r->error);
    EXPECT_EQ(order, (std::vector<std::string> { "head", "list" }));
    ASSERT_EQ(r->values.size(), 1u);
    EXPECT_EQ(r->values[0]["homeList"].count(), 3u);
    auto head = model->headBannerData();
    ASSERT_TRUE(head);
    EXPECT_EQ(rows(model->homePageList()), (std::vector<Row> { { 2, Cell::Single }, { 3, Cell::Top }, { 3, Cell::Bottom } }));
    auto card = std::dynamic_pointer_cast<QVHomePageCellActivityViewModel>(model->homePageList()[1]);
    ASSERT_TRUE(card && card->content());
    EXPECT_EQ(card->content()->activityId(), 100);
    EXPECT_EQ(card->content()->agentName(), "供应商");

    // A code-500 reply fails the command with the server's desc as its message and leaves the head
    // banner (the same object) and the three rows of the last success in place.
    server->route("GET", "/api/promotion/home/list", Reply::json(R"({"data":{"code":500,"desc":"系统繁忙"}})"));
    auto failed = receive(model->fetchHomeListCMD()->execute());
    ASSERT_TRUE(finish(failed));
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->localizedDescription(), "系统繁忙");
    EXPECT_EQ(model->headBannerData(), head);
    EXPECT_EQ(model->homePageList().size(), 3u);

    // A successful reply with an empty list, by contrast, clears both the head banner and the
    // rows.
    server->route("GET", "/api/promotion/home/list", Reply::json(R"({"data":{"code":200,"homeList":[]}})"));
    ASSERT_TRUE(finish(receive(model->fetchHomeListCMD()->execute())));
    EXPECT_FALSE(model->headBannerData());
    EXPECT_TRUE(model->homePageList().empty());
    a->dispose();
    b->dispose();
}

// The count comes from newMesNum: a negative number becomes 0, a numeric string is parsed (12), a
// failure keeps the last value, and a success without the key resets it to 0. The cases run in
// order on one model, so the failure case relies on the 12 set just before it.
TEST_F(QVHomePageViewModelTest, TheReminderCountIsNeverNegative)
{
    struct Case {
        const char* body;
        std::uint32_t count;
    };
    const Case cases[] = {
        { R"({"data":{"code":200,"newMesNum":3}})", 3 },
        { R"({"data":{"code":200,"newMesNum":-2}})", 0 },
        { R"({"data":{"code":200,"newMesNum":"12"}})", 12 },
        { R"({"data":{"code":500,"desc":"x"}})", 12 }, // a failure keeps the last count
        { R"({"data":{"code":200}})", 0 },
    };
    auto model = QVHomePageViewModel::create();
    // Each call to fetchActRemindCMD returns the same command object.
    EXPECT_EQ(model->fetchActRemindCMD(), model->fetchActRemindCMD());
    for (auto& c : cases) {
        SCOPED_TRACE(c.body);
        server->route("GET", "/api/push/activity/remind", Reply::json(c.body));
        ASSERT_TRUE(finish(receive(model->fetchActRemindCMD()->execute())));
        EXPECT_EQ(model->actBadgeCount(), c.count);
    }
}

// The command is taken and the model released first; the weak pointer expiring shows the command
// held no strong reference, and executing it afterwards still completes without an error.
TEST_F(QVHomePageViewModelTest, TheCommandsDoNotKeepTheModelAlive)
{
    auto model = QVHomePageViewModel::create();
    auto command = model->fetchHomeListCMD();
    std::weak_ptr<QVHomePageViewModel> weak = model;
    model.reset();
    EXPECT_TRUE(weak.expired());
    server->route("GET", "/api/promotion/home/list", Reply::json(R"({"data":{"code":200,"homeList":[]}})"));
    auto r = receive(command->execute());
    ASSERT_TRUE(finish(r));
    EXPECT_FALSE(r->error);
}

}
