/*
 * Tests, against the loopback server, the balance view model's day-book paging and cash-out
 * command, the balance page's rows and load-more row in a window, and the cash and coupon cells
 * alone. It also covers the cash-out form's amount rules and the form's checks, confirmation and
 * outcome. The helpers at the top build JSON: cashOut and credit make one entry, daybook makes a
 * reply of numbered cash-outs with an optional total, and replyWith wraps a given list and always
 * includes a total. QVBalanceScreenTest opens the page on a first reply and settles it.
 * QVBalanceApplyTest builds on it by opening the form from a balance of 100 and a minimum of 50.
 * Screenshots record the minimum banner, the page, the form in both channels and the confirmation.
 */
#include "orders/FinanceScenes.h"
#include "orders/QVBalanceApplyController.h"
#include "orders/QVBalanceCashCell.h"
#include "orders/QVBalanceController.h"
#include "orders/QVBalanceCouponCell.h"
#include "orders/QVBalanceViewModel.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/QVDefaultCell.h"
#include "ui/QVHelper.h"
#include "ui/QVNormalTableHezderFooterView.h"
#include "ui/QVRefreshBottomCell.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

const char* const DaybookPath = "/api/balance/daybook";
const char* const ApplyPath = "/api/balance/apply";

// A cash-out entry, a coupon credit or an entry of another kind.
std::string cashOut(int id, const char* status = "processing", int outIn = 0, double money = 100)
{
    return R"({"type":"withdrawals","money":)" + fnd::format("%@", money) + R"(,"outIn":)" + std::to_string(outIn) + R"(,"status":")" + status
        + R"(","creationDate":"2016-05-0)" + std::to_string(1 + id % 9) + R"( 10:20:30","accountType":"微信","accountNum":"wx_)"
        + std::to_string(id) + R"("})";
}

// A return_cash entry with outIn 0 and no status or account. Its day is 2 followed by id % 9, so
// id 2 gives 2016-04-22 and id 9 gives 2016-04-20.
std::string credit(int id, double money = 12.5)
{
    return R"({"type":"return_cash","money":)" + fnd::format("%@", money) + R"(,"outIn":0,"creationDate":"2016-04-2)"
        + std::to_string(id % 9) + R"( 08:00:00"})";
}

// A day-book reply: `count` cash-outs numbered from `first`; total when given.
std::string daybook(std::optional<int> total, int first, int count, double useCash = 120.5, double limit = 50)
{
    std::string entries;
    for (int i = 0; i < count; ++i)
        entries += (i ? "," : "") + cashOut(first + i);
    std::string text = R"({"data":{"code":200,"limitMoney":)" + fnd::format("%@", limit) + R"(,"useCash":)" + fnd::format("%@", useCash)
        + R"(,"dayBook":[)" + entries + "]";
    if (total)
        text += ",\"total\":" + std::to_string(*total);
    return text + "}}";
}

// Unlike daybook, this always writes the total and takes the entries as given.
std::string replyWith(const std::vector<std::string>& entries, int total, double useCash = 120.5, double limit = 50)
{
    std::string list;
    for (auto& e : entries)
        list += (list.empty() ? "" : ",") + e;
    return R"({"data":{"code":200,"limitMoney":)" + fnd::format("%@", limit) + R"(,"useCash":)" + fnd::format("%@", useCash)
        + R"(,"dayBook":[)" + list + R"(],"total":)" + std::to_string(total) + "}}";
}

class QVBalanceViewModelTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        model = QVBalanceViewModel::create();
    }
    void TearDown() override
    {
        model.reset();
        ApiFixture::TearDown();
    }

    // Account numbers of the held entries in list order; the tests use them to tell which page the
    // list begins with.
    std::vector<std::string> accounts() const
    {
        std::vector<std::string> list;
        for (auto& entry : model->balanceDetailList())
            list.push_back(entry->accountNum());
        return list;
    }

    std::shared_ptr<QVBalanceViewModel> model;
};

}

TEST_F(QVBalanceViewModelTest, EntriesMapTheirKeys)
{
    // Id 3 puts the date on day 1 + 3 % 9 = 4, hence 2016-05-04; outIn 1 and status processed are
    // passed through unchanged.
    auto entry = QVBaseViewModel::initWithInfo<QVBalanceDetailViewModel>(json(cashOut(3, "processed", 1, 88.8)));
    EXPECT_EQ(entry->type(), "withdrawals");
    EXPECT_DOUBLE_EQ(entry->money(), 88.8);
    EXPECT_EQ(entry->outIn(), 1);
    EXPECT_EQ(entry->status(), "processed");
    ASSERT_TRUE(entry->creationDate());
    EXPECT_EQ(QVHelper::dateToString(*entry->creationDate()), "2016-05-04 10:20:30");
    EXPECT_EQ(entry->accountType(), "微信");
    EXPECT_EQ(entry->accountNum(), "wx_3");
}

TEST_F(QVBalanceViewModelTest, DaybookPagesMergeInOrder)
{
    struct Step {
        const char* what;
        bool refresh;
        std::string reply;
        std::string query; // offset, limit and allCount sent
        std::size_t held;
        std::string first; // account of the first entry held
        std::int64_t total;
        std::int64_t offset;
    };
    // Traced: the first refresh asks for offset 0 with allCount true and holds 20 of 35. The next
    // page asks for offset 20, carries no total, and appends up to 35. A refresh replaces the
    // list. A further page of 5, where 20 were asked for, holds 25 and caps the total at 25. An
    // empty further page sets the total to the 20 held. An empty refresh sets the total to 0 but
    // keeps the 20 entries and offset 20.
    const Step steps[] = {
        { "a first page of 20 of 35", true, daybook(35, 1, 20), "0/20/true", 20, "wx_1", 35, 20 },
        { "the second page of 15", false, daybook(std::nullopt, 21, 15), "20/20/false", 35, "wx_1", 35, 35 },
        { "a refresh starts a new list", true, daybook(50, 100, 20), "0/20/true", 20, "wx_100", 50, 20 },
        { "a short further page caps the total", false, daybook(std::nullopt, 120, 5), "20/20/false", 25, "wx_100", 25, 25 },
        { "a refresh whose server says more than it has", true, daybook(60, 200, 20), "0/20/true", 20, "wx_200", 60, 20 },
        { "an empty further page keeps the list and ends the paging", false, daybook(std::nullopt, 0, 0), "20/20/false", 20, "wx_200", 20, 20 },
        { "an empty refresh changes neither list nor offset", true, daybook(0, 0, 0), "0/20/true", 20, "wx_200", 0, 20 },
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.what);
        server->route("GET", DaybookPath, Reply::json(step.reply));
        auto before = server->requestsTo(DaybookPath).size();
        // true asks for a refresh from offset 0; false asks for the next page from the current
        // offset.
        auto r = receive(model->balanceDaybookCommand()->execute(step.refresh));
        ASSERT_TRUE(finish(r));
        ASSERT_FALSE(r->error) << r->error->localizedDescription();
        ASSERT_EQ(r->values.size(), 1u);
        // The command's single value is the reply's data object, which includes its dayBook array.
        EXPECT_TRUE(r->values[0]["dayBook"].isArray()) << "the value is the reply's data object";
        auto requests = server->requestsTo(DaybookPath);
        ASSERT_EQ(requests.size(), before + 1);
        auto& params = requests.back().params;
        EXPECT_EQ(params["offset"] + "/" + params["limit"] + "/" + params["allCount"], step.query);
        EXPECT_EQ(model->balanceDetailList().size(), step.held);
        if (step.held) {
            EXPECT_EQ(accounts().front(), step.first);
        }
        EXPECT_EQ(model->total(), step.total);
        EXPECT_EQ(model->offset(), step.offset);
        // Every step's reply carries the default minimum of 50 and balance of 120.5, so both
        // values hold after each step.
        EXPECT_DOUBLE_EQ(model->limitMoney(), 50);
        EXPECT_EQ(model->balance(), Value(120.5));
    }
}

TEST_F(QVBalanceViewModelTest, AFailedLoadChangesNothingAndABalanceFollowsEveryReply)
{
    // Collects every value the balance signal sends from the moment of subscription.
    std::vector<Value> balances;
    auto subscription = model->balanceSignal().subscribeNext([&](const Value& v) { balances.push_back(v); });
    EXPECT_TRUE(model->balance().isNull()) << "nil until the first reply";

    // Balance 80, minimum 20, 20 of 30 entries.
    server->route("GET", DaybookPath, Reply::json(daybook(30, 1, 20, 80, 20)));
    ASSERT_TRUE(finish(receive(model->balanceDaybookCommand()->execute(true))));
    // A reply with code 500 fails the command; list, total and offset must stay as the first load
    // left them.
    server->route("GET", DaybookPath, Reply::json(R"({"data":{"code":500,"desc":"系统繁忙"}})"));
    auto failed = receive(model->balanceDaybookCommand()->execute(false));
    ASSERT_TRUE(finish(failed));
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(model->balanceDetailList().size(), 20u);
    EXPECT_EQ(model->total(), 30);
    EXPECT_EQ(model->offset(), 20);

    // A reply of the wrong kinds: no balance, no minimum, entries that are not objects skipped.
    server->route("GET", DaybookPath, Reply::json(R"({"data":{"code":200,"useCash":"lots","limitMoney":"x","dayBook":[1,)" + credit(1) + "]}}"));
    ASSERT_TRUE(finish(receive(model->balanceDaybookCommand()->execute(true))));
    EXPECT_TRUE(model->balance().isNull());
    EXPECT_EQ(model->limitMoney(), 0);
    EXPECT_EQ(model->balanceDetailList().size(), 1u);
    // The expected sequence: the null held at subscription, 80 from the first reply, nothing from
    // the failed load, and null from the wrongly typed reply.
    EXPECT_EQ(balances, (std::vector<Value> { Value(), Value(80), Value() }));
    subscription->dispose();
}

TEST_F(QVBalanceViewModelTest, ACashOutLowersTheBalanceOnlyWhenItSucceeds)
{
    // One entry and a balance of 100.
    server->route("GET", DaybookPath, Reply::json(daybook(1, 1, 1, 100)));
    ASSERT_TRUE(finish(receive(model->balanceDaybookCommand()->execute(true))));

    server->route("POST", ApplyPath, Reply::json(R"({"data":{"code":500,"desc":"账户异常"}})"));
    // The command takes the amount, the channel type and the account. A code 500 reply fails it,
    // uses its desc as the error text, and leaves the balance at 100.
    auto failed = receive(model->applyCommand()->execute({ 30.5, "wx", "wx_01" }));
    ASSERT_TRUE(finish(failed));
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->localizedDescription(), "账户异常");
    EXPECT_EQ(model->balance(), Value(100));

    server->route("POST", ApplyPath, Reply::json(R"({"data":{"code":200}})"));
    auto done = receive(model->applyCommand()->execute({ 30.5, "alipay", " a@b.cn " }));
    ASSERT_TRUE(finish(done));
    ASSERT_FALSE(done->error);
    // 100 less 30.5 gives 69.5, set by the successful apply.
    EXPECT_DOUBLE_EQ(model->balance().doubleValue(), 69.5);
    auto requests = server->requestsTo(ApplyPath);
    ASSERT_EQ(requests.size(), 2u);
    auto body = Value::parseJson(requests.back().body);
    ASSERT_TRUE(body) << requests.back().body;
    EXPECT_EQ((*body)["money"], Value(30.5));
    EXPECT_EQ((*body)["type"], Value("alipay"));
    // The account is sent with its surrounding spaces, untrimmed.
    EXPECT_EQ((*body)["account"], Value(" a@b.cn "));
}

namespace {

// The balance page in a navigation controller in a window, against the loopback store.
class QVBalanceScreenTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        registerFinanceScenes();
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        kit::BannerMessage::dismissAllNotifications();
        if (window) {
            kit::ProgressHUD::hideAllHUDsForView(window, false);
            window->setRootViewController(nullptr);
        }
        window.reset();
        ui::Keyboard::shared().resetForTesting();
        ui::Storyboard::removeStoryboard("UserCenter");
        ui::Application::sharedApplication()->resetForTesting();
        ApiFixture::TearDown();
    }

    // Opens the balance page with that first reply and waits for it.
    std::shared_ptr<QVBalanceController> open(const std::string& firstReply, std::shared_ptr<QVBalanceViewModel> model = nullptr)
    {
        // Routed before the page is built, because the page starts its first load once it appears
        // in the window; the button is checked as disabled while that load runs.
        server->route("GET", DaybookPath, Reply::json(firstReply));
        auto balance = QVBaseViewController::controllerWithViewModel<QVBalanceController>(model, "UserCenter");
        EXPECT_TRUE(balance);
        if (!balance)
            return nullptr;
        navigation = ui::NavigationController::create(balance);
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        // Passing no model still leaves the page with one.
        EXPECT_TRUE(balance->viewModel());
        EXPECT_FALSE(balance->applyBtn()->isEnabled()) << "disabled while the first load runs";
        settle();
        return balance;
    }

    // Lets loads end and the refresh view close.
    void settle()
    {
        // Two drains around the one-second step: the second runs the work queued by the timers
        // that step fired.
        drain();
        advance(1);
        drain();
        window->layoutIfNeeded();
    }

    // The text of each HUD on the window; the form's toasts are read this way.
    std::vector<std::string> hudTexts() const
    {
        std::vector<std::string> texts;
        for (auto& hud : kit::ProgressHUD::allHUDsForView(window))
            texts.push_back(hud->labelText());
        return texts;
    }

    std::shared_ptr<ui::AlertController> shownAlert() const
    {
        // Null when no navigation controller has been mounted yet.
        return std::dynamic_pointer_cast<ui::AlertController>(navigation ? navigation->presentedViewController() : nullptr);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
};

// Compares red, green and blue within 0.01 each and ignores alpha, so small rounding in rendered
// pixels still matches.
bool near(gfx::Color a, gfx::Color b)
{
    return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 && std::abs(a.blue - b.blue) < 0.01;
}

}

TEST_F(QVBalanceScreenTest, TheDaybookShowsOneRowKindPerEntryAndLoadsMoreAtItsEnd)
{
    // A full first page of 20 (five of interest, then plain cash-outs) of 23.
    std::vector<std::string> entries { cashOut(1, "processing", 0, 100), credit(2, 12.5), cashOut(3, "processed", 1, 8.8),
        R"({"type":"adjust","money":3,"outIn":1,"creationDate":"2016-03-01 09:00:00"})", cashOut(5, "failed") };
    for (int i = 6; i <= 20; ++i)
        entries.push_back(cashOut(i));
    // A total of 23 with 20 entries leaves three to fetch, so the table adds a load-more row after
    // the 20.
    auto balance = open(replyWith(entries, 23));
    ASSERT_TRUE(balance);
    EXPECT_TRUE(balance->applyBtn()->isEnabled());
    EXPECT_EQ(balance->balanceLabel()->text(), "120.5");
    auto table = balance->balanceTable();
    ASSERT_EQ(table->numberOfRowsInSection(0), 21) << "twenty entries and the load-more row";
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 34);
    auto header = std::dynamic_pointer_cast<QVNormalTableHezderFooterView>(table->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->sectionTitle(), "最近交易记录");

    struct Row {
        const char* kind;
        double height;
        std::string time;
        std::string status;
        int statusColor;
        std::string channel;
        std::string summary;
    };
    // Row kind follows the entry type: withdrawals rows are 121 high, return_cash rows 69, and any
    // other type 44. A cash-out's sign follows outIn, so 0 gives -100 and 1 gives +8.8. Processing
    // shows 处理中 in style 7, processed shows 已处理 in style 5, and failed shows no status. A credit
    // shows + even with outIn 0. A statusColor of 0 means the colour is not checked.
    const Row rows[] = {
        { "cash", 121, "2016-05-02 10:20:30", "处理中", 7, "微信wx_1", "-100" },
        { "coupon", 69, "2016-04-22 08:00:00", "", 0, "", "+12.5" },
        { "cash", 121, "2016-05-04 10:20:30", "已处理", 5, "微信wx_3", "+8.8" },
        { "other", 44, "2016-03-01 09:00:00", "", 0, "", "+3" },
        { "cash", 121, "2016-05-06 10:20:30", "", 0, "微信wx_5", "-100" },
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        auto& row = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i);
        ui::IndexPath path { 0, std::ptrdiff_t(i) };
        // Each row is scrolled into view first so the table has a cell to return for it.
        table->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
        window->layoutIfNeeded();
        EXPECT_EQ(table->rectForRowAtIndexPath(path).height(), row.height);
        auto cell = table->cellForRowAtIndexPath(path);
        ASSERT_TRUE(cell);
        if (std::string(row.kind) == "cash") {
            auto cash = std::dynamic_pointer_cast<QVBalanceCashCell>(cell);
            ASSERT_TRUE(cash);
            EXPECT_EQ(cash->timeLable()->text(), row.time);
            EXPECT_EQ(cash->statusLabel()->text(), row.status);
            if (row.statusColor) {
                EXPECT_EQ(cash->statusLabel()->textColor(), colorFromTRBKStyle(row.statusColor));
            }
            EXPECT_EQ(cash->channelLabel()->text(), row.channel);
            EXPECT_EQ(cash->summaryLabel()->text(), row.summary);
        } else if (std::string(row.kind) == "coupon") {
            auto coupon = std::dynamic_pointer_cast<QVBalanceCouponCell>(cell);
            ASSERT_TRUE(coupon);
            EXPECT_EQ(coupon->timeLable()->text(), row.time);
            EXPECT_EQ(coupon->summaryLabel()->text(), row.summary) << "a credit is always added";
        } else {
            auto other = std::dynamic_pointer_cast<QVDefaultCell>(cell);
            ASSERT_TRUE(other);
            EXPECT_EQ(other->qvLabel()->text(), row.time);
            EXPECT_EQ(other->qvDetailLable()->text(), row.summary);
        }
    }
    // Rows 0 to 4 were reached without showing row 20, so only the first load has been sent.
    EXPECT_EQ(server->requestsTo(DaybookPath).size(), 1u) << "no next page while its row is out of view";

    // Showing the load-more row loads the next page; its three entries end the list.
    server->route("GET", DaybookPath, Reply::json(replyWith({ credit(7, 1), credit(8, 2), credit(9, 3) }, 23)));
    // Bringing row 20 on screen is what sends the next-page request, with offset 20 and allCount
    // false.
    table->scrollToRowAtIndexPath({ 0, 20 }, ui::TableViewScrollPosition::Bottom, false);
    window->layoutIfNeeded();
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 20 }).height(), 44);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVRefreshBottomCell>(table->cellForRowAtIndexPath({ 0, 20 })));
    settle();
    auto requests = server->requestsTo(DaybookPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests.back().params["offset"], "20");
    EXPECT_EQ(requests.back().params["allCount"], "false");
    // 20 plus 3 reaches the total of 23, so the load-more row is gone and row 20 holds the first
    // new credit.
    EXPECT_EQ(table->numberOfRowsInSection(0), 23) << "all entries, no load-more row";
    window->layoutIfNeeded();
    auto last = std::dynamic_pointer_cast<QVBalanceCouponCell>(table->cellForRowAtIndexPath({ 0, 20 }));
    ASSERT_TRUE(last);
    // credit(7, 1) has money 1, shown as +1.
    EXPECT_EQ(last->summaryLabel()->text(), "+1");
}

TEST_F(QVBalanceScreenTest, TheButtonWarnsBelowTheMinimumAndOpensTheFormFromIt)
{
    // A balance of 49.99 against a minimum of 50.
    auto balance = open(replyWith({ credit(1) }, 1, 49.99, 50));
    ASSERT_TRUE(balance);
    // Below the minimum, the tap shows a warning banner and pushes nothing.
    balance->applyBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto banner = kit::BannerMessage::currentBanner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title(), "满50才可提现");
    EXPECT_EQ(banner->type(), kit::BannerMessage::Type::Warning);
    advance(0.5);
    window->layoutIfNeeded();
    renderScreenshot(*window, "balance-minimum-banner");
    EXPECT_EQ(navigation->topViewController(), balance);
    kit::BannerMessage::dismissAllNotifications();

    // Pull down: the minimum and the balance are now equal.
    server->route("GET", DaybookPath, Reply::json(replyWith({ credit(1) }, 1, 50, 50)));
    balance->refreshView()->beginRefreshing();
    EXPECT_FALSE(balance->applyBtn()->isEnabled()) << "disabled while the pull-down runs";
    settle();
    // A balance equal to the minimum passes, so this tap pushes the form.
    EXPECT_TRUE(balance->applyBtn()->isEnabled());
    balance->applyBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Waits out the push transition before the top controller is read.
    advance(ui::ViewController::TransitionDuration + 0.05);
    auto apply = std::dynamic_pointer_cast<QVBalanceApplyController>(navigation->topViewController());
    ASSERT_TRUE(apply);
    EXPECT_EQ(apply->viewModel(), balance->viewModel()) << "the form shares the page's model";
    EXPECT_FALSE(kit::BannerMessage::currentBanner());
}

TEST_F(QVBalanceScreenTest, AFailedLoadKeepsTheListAndFreesTheButton)
{
    auto balance = open(replyWith({ credit(1), credit(2) }, 2));
    ASSERT_TRUE(balance);
    server->route("GET", DaybookPath, Reply::json(R"({"data":{"code":500,"desc":"系统繁忙"}})"));
    // The pull-down fails with code 500: the button comes back, refreshing stops, both rows stay,
    // and no HUD appears.
    balance->refreshView()->beginRefreshing();
    EXPECT_FALSE(balance->applyBtn()->isEnabled());
    settle();
    EXPECT_TRUE(balance->applyBtn()->isEnabled());
    EXPECT_FALSE(balance->refreshView()->isRefreshing());
    EXPECT_EQ(balance->balanceTable()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(hudTexts().empty()) << "a failed load shows nothing";
}

TEST_F(QVBalanceScreenTest, TheBalancePageRenders)
{
    // A full page ending with a processing cash-out and a coupon credit, then the load-more row.
    std::vector<std::string> entries;
    // Seventeen processed cash-outs, two more cash-outs and a credit make 20 entries against a
    // total of 40, so row 20 is the load-more row.
    for (int i = 1; i <= 17; ++i)
        entries.push_back(cashOut(i, "processed", 0, 10 * i));
    entries.push_back(cashOut(18, "processed", 0, 35));
    entries.push_back(cashOut(19, "processing", 0, 200));
    entries.push_back(credit(20, 12.5));
    auto balance = open(replyWith(entries, 40, 1234.5, 50));
    ASSERT_TRUE(balance);
    // 1234.5 is shown with a thousands separator.
    EXPECT_EQ(balance->balanceLabel()->text(), "1,234.5");
    // Held while the screenshot is taken, so the load-more row keeps its place.
    auto gate = server->hold("GET", DaybookPath, Reply::json(replyWith({}, 20)));
    auto table = balance->balanceTable();
    table->scrollToRowAtIndexPath({ 0, 20 }, ui::TableViewScrollPosition::Bottom, false);
    window->layoutIfNeeded();
    // The held request's arrival shows that showing row 20 sent the next-page load.
    ASSERT_TRUE(gate->waitForArrival());
    EXPECT_TRUE(std::dynamic_pointer_cast<QVRefreshBottomCell>(table->cellForRowAtIndexPath({ 0, 20 })));
    // Row 18 holds cashOut(19, "processing").
    auto processing = std::dynamic_pointer_cast<QVBalanceCashCell>(table->cellForRowAtIndexPath({ 0, 18 }));
    ASSERT_TRUE(processing);
    EXPECT_EQ(processing->statusLabel()->text(), "处理中");
    auto image = renderScreenshot(*window, "balance-page");
    ASSERT_TRUE(image);
    // One point near the top of the image and one near the bottom are compared with C7.
    EXPECT_TRUE(near(pixelAt(image, 10, 64 + 10), C7())) << "the balance panel";
    EXPECT_TRUE(near(pixelAt(image, 10, 667 - 10), C7())) << "the cash-out button";
    // Releasing the held reply and settling lets that load end before teardown.
    gate->release();
    settle();
}

TEST(QVBalanceCells, AReusedCashRowShowsNoStateForAnUnknownOne)
{
    auto cell = QVBalanceCashCell::create();
    EXPECT_EQ(cell->reuseIdentifier(), "QVBalanceCashCell");
    auto entry = [](const std::string& text) {
        // Parses each entry, binding a null Value when the text does not parse.
        return QVBaseViewModel::initWithInfo<QVBalanceDetailViewModel>(Value::parseJson(text).value_or(Value()));
    };
    // One cell is rebound in turn, so each check also shows that nothing carries over from the
    // previous entry.
    cell->bindViewModel(entry(cashOut(1, "processing")));
    EXPECT_EQ(cell->statusLabel()->text(), "处理中");
    EXPECT_EQ(cell->statusLabel()->textColor(), C7());
    cell->bindViewModel(entry(cashOut(2, "processed", 1, 0.5)));
    EXPECT_EQ(cell->statusLabel()->text(), "已处理");
    EXPECT_EQ(cell->statusLabel()->textColor(), C5());
    EXPECT_EQ(cell->summaryLabel()->text(), "+0.5");
    // An unknown status clears the label rather than keeping 已处理 from the last binding.
    cell->bindViewModel(entry(cashOut(3, "rejected")));
    EXPECT_EQ(cell->statusLabel()->text(), "");
    // No date, status or account; with outIn absent, the amount is shown as -1.
    cell->bindViewModel(entry(R"({"type":"withdrawals","money":1})"));
    EXPECT_EQ(cell->timeLable()->text(), "") << "no date, no time";
    EXPECT_EQ(cell->channelLabel()->text(), "");
    EXPECT_EQ(cell->summaryLabel()->text(), "-1");

    auto coupon = QVBalanceCouponCell::create();
    EXPECT_EQ(coupon->reuseIdentifier(), "QVBalanceCouponCell");
    // A credit with outIn 0 is still shown as +10.
    coupon->bindViewModel(entry(R"({"type":"return_cash","money":10,"outIn":0,"creationDate":"2016-04-20 08:00:00"})"));
    EXPECT_EQ(coupon->timeLable()->text(), "2016-04-20 08:00:00");
    EXPECT_EQ(coupon->summaryLabel()->text(), "+10");
}

TEST(QVBalanceApplyRules, TheAmountFieldTakesPlainDecimalsWithinTheBalance)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // Balance 100.
    const Case cases[] = {
        { "", true },
        { "0", true },
        { "0.", true },
        { "0.5", true },
        { "12.34", true },
        { "100", true },
        { "100.00", true },
        { ".5", true },
        { "5.", true },
        { "00", false },
        { "05", false },
        { "00.5", false },
        { "1.234", false },
        { "-1", false },
        { "-0", false },
        { "-", false },
        { ".", false },
        { "100.01", false },
        { "1000", false },
        { "1.2.3", false },
        { "1..", false },
        // Texts that are not plain decimals.
        { " 1", false },
        { "1 ", false },
        { "1e2", false },
        { "1E1", false },
        { "inf", false },
        { "nan", false },
        { "0x1A", false },
        { "1,000", false },
        { "+5", false },
        { "１２", false },
        { "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
          "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
          "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999",
            false },
    };
    // The cases trace these rules. An empty text and partial decimals such as 0., .5 and 5. are
    // accepted. Refused are a leading zero before another digit, a third decimal, any sign, a lone
    // point, a second point, a value above 100, any character other than ASCII digits and one
    // point, and the very long string.
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QVBalanceApplyController::acceptsAmount(c.text, 100), c.accepted);
    }
    // 0.5 is above a balance of 0.4; 0.4 equals it and passes.
    EXPECT_FALSE(QVBalanceApplyController::acceptsAmount("0.5", 0.4)) << "above a small balance";
    EXPECT_TRUE(QVBalanceApplyController::acceptsAmount("0.4", 0.4));

    auto huge = std::string(400, '9');
    // Four hundred nines lie beyond a double's range, so scanAmount gives no result.
    EXPECT_FALSE(QVBalanceApplyController::scanAmount(huge)) << "an amount that does not fit a double is no amount";
    // scanAmount takes a sign that acceptsAmount refuses, and reports it in negative alongside the
    // value.
    auto half = QVBalanceApplyController::scanAmount("-0.5");
    ASSERT_TRUE(half);
    EXPECT_TRUE(half->negative);
    EXPECT_DOUBLE_EQ(half->value, -0.5);
}

namespace {

// The cash-out form, opened from the balance page with a balance of 100 and a minimum of 50.
class QVBalanceApplyTest : public QVBalanceScreenTest {
protected:
    void SetUp() override
    {
        QVBalanceScreenTest::SetUp();
        // Balance 100 and minimum 50, so the tap below opens the form; the push transition is
        // waited out before the top controller is read.
        balance = open(replyWith({ credit(1) }, 1, 100, 50));
        ASSERT_TRUE(balance);
        balance->applyBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        advance(ui::ViewController::TransitionDuration + 0.05);
        apply = std::dynamic_pointer_cast<QVBalanceApplyController>(navigation->topViewController());
        ASSERT_TRUE(apply);
        window->layoutIfNeeded();
    }

    void TearDown() override
    {
        apply.reset();
        balance.reset();
        QVBalanceScreenTest::TearDown();
    }

    // Becomes first responder, then inserts one character at a time, so each key passes through
    // the field's checks as a typed key would; fill() instead sets whole texts.
    void type(const std::shared_ptr<ui::TextField>& field, const std::string& text)
    {
        field->becomeFirstResponder();
        for (char c : text)
            field->insertText(std::string(1, c));
    }

    void fill(const std::string& money, const std::string& account)
    {
        apply->moneyField()->setText(money);
        apply->applyChannelField()->setText(account);
    }

    std::vector<std::string> toasts() { return hudTexts(); }

    std::shared_ptr<QVBalanceController> balance;
    std::shared_ptr<QVBalanceApplyController> apply;
};

}

TEST_F(QVBalanceApplyTest, TheFormShowsTheBalanceAndGuardsEveryKeystroke)
{
    // The money placeholder is built from the balance of 100 and the minimum of 50; the first
    // channel, index 0, is selected by default.
    EXPECT_EQ(apply->moneyField()->placeholder(), std::optional<std::string>("余额100元(满50可提现)"));
    EXPECT_EQ(apply->applyChannelField()->placeholder(), std::optional<std::string>("请输入您的微信号"));
    ASSERT_EQ(apply->segmentTag()->btns().size(), 2u);
    EXPECT_EQ(apply->segmentTag()->btns()[0]->titleForState(ui::ControlStateNormal), std::optional<std::string>("微信"));
    EXPECT_EQ(apply->segmentTag()->btns()[1]->titleForState(ui::ControlStateNormal), std::optional<std::string>("支付宝"));
    EXPECT_EQ(apply->segmentTag()->value(), 0);

    // Typed one key at a time: the refused keys leave the text as it was.
    struct Typing {
        const char* keys;
        const char* text;
    };
    const Typing typings[] = {
        { "0", "0" },
        { "00.5", "0.5" },
        { "12.345", "12.34" },
        { "1000", "100" },
        { "100.01", "100.0" },
        { "1.2.3", "1.23" },
        { "-5", "5" },
        { "1e2", "12" },
    };
    // Traced: in 00.5 the second 0 is refused and .5 follows, giving 0.5. In 12.345 the third
    // decimal is refused. In 1000 the last 0 would give 1000, above 100. In 100.01 the final 1
    // would exceed 100. In 1.2.3 the second point is refused, in -5 the sign, and in 1e2 the e.
    for (auto& t : typings) {
        SCOPED_TRACE(t.keys);
        apply->moneyField()->setText("");
        type(apply->moneyField(), t.keys);
        EXPECT_EQ(apply->moneyField()->text(), t.text);
    }
    // Deleting everything is always possible; the account field takes anything.
    apply->moneyField()->setText("12");
    // Two deletions from 12 leave an empty text, which the rules accept.
    apply->moneyField()->becomeFirstResponder();
    apply->moneyField()->deleteBackward();
    apply->moneyField()->deleteBackward();
    EXPECT_EQ(apply->moneyField()->text(), "");
    // The account field has no such guard, so spaces and letters stay.
    type(apply->applyChannelField(), "a 1e2");
    EXPECT_EQ(apply->applyChannelField()->text(), "a 1e2");
}

TEST_F(QVBalanceApplyTest, SwitchingTheChannelChangesOnlyThePlaceholder)
{
    apply->applyChannelField()->setText("my_account");
    // The second button selects the other channel; the typed account is kept and only the
    // placeholder changes, and tapping the first button switches it back.
    apply->segmentTag()->btns()[1]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(apply->segmentTag()->value(), 1);
    EXPECT_EQ(apply->applyChannelField()->placeholder(), std::optional<std::string>("请输入您的支付宝账号"));
    EXPECT_EQ(apply->applyChannelField()->text(), "my_account");
    window->layoutIfNeeded();
    renderScreenshot(*window, "balance-apply-alipay");
    apply->segmentTag()->btns()[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(apply->applyChannelField()->placeholder(), std::optional<std::string>("请输入您的微信号"));
    apply->moneyField()->setText("88");
    window->layoutIfNeeded();
    renderScreenshot(*window, "balance-apply-wechat");
}

TEST_F(QVBalanceApplyTest, TheChecksRunInOrderAndEachFailureOnlyToasts)
{
    struct Case {
        const char* money;
        const char* account;
        const char* toast;
    };
    // The order of checks: an empty amount comes first. An amount below 50 is reported before a
    // missing account, as the case of 30 with no account shows. At 50 the minimum is met, so the
    // missing account is what gets reported.
    const Case cases[] = {
        { "", "wx_1", "请输入提现金额" },
        { "30", "", "提现金额不能小于50" },
        { "49.99", "wx_1", "提现金额不能小于50" },
        { "50", "", "请输入转账账号" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.toast);
        fill(c.money, c.account);
        apply->applyBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        EXPECT_EQ(toasts(), std::vector<std::string> { c.toast });
        EXPECT_FALSE(shownAlert());
        // Two seconds let the toast go, so the next case sees only its own.
        advance(2);
    }
    // No failing check sends a request.
    EXPECT_TRUE(server->requestsTo(ApplyPath).empty());
}

TEST_F(QVBalanceApplyTest, CancellingTheConfirmationSendsNothing)
{
    fill("50", "wx_1");
    apply->applyBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "确认信息");
    // The message joins the amount with the channel name and the account, each on its own line.
    EXPECT_EQ(alert->message(), "提现金额：50\n微信账号：wx_1");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "确定");
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Default);
    EXPECT_EQ(alert->actions()[1]->title(), "取消");
    EXPECT_EQ(alert->actions()[1]->style(), ui::AlertActionStyle::Cancel);
    advance(0.5);
    renderScreenshot(*window, "balance-apply-confirmation");
    // Action 1 is the cancel: the alert closes, nothing is sent, and the form stays on top.
    ASSERT_TRUE(alert->tapAction(1, false));
    drain();
    EXPECT_FALSE(shownAlert());
    EXPECT_TRUE(server->requestsTo(ApplyPath).empty());
    EXPECT_EQ(navigation->topViewController(), apply);
}

TEST_F(QVBalanceApplyTest, ASuccessLowersTheBalancePopsAndReloadsTheDaybook)
{
    std::vector<Value> figures; // what the me page's figure would follow
    // The first value received is the balance at subscription; the second is checked below.
    auto subscription = balance->viewModel()->balanceSignal().subscribeNext([&](const Value& v) { figures.push_back(v); });

    apply->segmentTag()->btns()[1]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    fill("60.5", " pay@example.cn ");
    apply->applyBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "提现金额：60.5\n支付宝账号： pay@example.cn ");

    // The POST is held so that the HUD can be checked while it is in flight; the day-book route
    // serves the reload that follows.
    auto gate = server->hold("POST", ApplyPath, Reply::json(R"({"data":{"code":200}})"));
    server->route("GET", DaybookPath, Reply::json(replyWith({ cashOut(9, "processing", 0, 60.5), credit(1) }, 2, 39.5, 50)));
    auto loadsBefore = server->requestsTo(DaybookPath).size();
    ASSERT_TRUE(alert->tapAction(0, false));
    ASSERT_TRUE(gate->waitForArrival());
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(kit::ProgressHUD::HUDForView(apply->view())) << "a HUD covers the form while it is sent";
    gate->release();
    drain();
    EXPECT_EQ(toasts(), std::vector<std::string> { "申请成功" });
    auto body = Value::parseJson(server->requestsTo(ApplyPath).back().body);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["money"], Value(60.5));
    EXPECT_EQ((*body)["type"], Value("alipay"));
    EXPECT_EQ((*body)["account"], Value(" pay@example.cn ")) << "sent as typed";
    ASSERT_GE(figures.size(), 2u);
    // 100 less 60.5 is 39.5.
    EXPECT_EQ(figures[1], Value(39.5)) << "lowered at once by the amount";

    // After the pop transition, the page has reloaded from offset 0 with the new entry and
    // balance.
    advance(ui::ViewController::TransitionDuration + 0.05);
    settle();
    EXPECT_EQ(navigation->topViewController(), balance);
    EXPECT_FALSE(kit::ProgressHUD::HUDForView(apply->view()));
    EXPECT_EQ(server->requestsTo(DaybookPath).size(), loadsBefore + 1) << "the page reloads its day-book";
    EXPECT_EQ(server->requestsTo(DaybookPath).back().params["offset"], "0");
    EXPECT_EQ(balance->balanceLabel()->text(), "39.5");
    EXPECT_EQ(balance->balanceTable()->numberOfRowsInSection(0), 2);
    subscription->dispose();
}

TEST_F(QVBalanceApplyTest, AFailureToastsItsDescriptionAndKeepsTheForm)
{
    fill("55", "wx_2");
    apply->applyBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The failing reply is routed after the confirmation is shown and before it is accepted, since
    // the request only goes out on that tap.
    server->route("POST", ApplyPath, Reply::json(R"({"data":{"code":500,"desc":"提现次数已达上限"}})"));
    ASSERT_TRUE(shownAlert());
    ASSERT_TRUE(shownAlert()->tapAction(0, false));
    drain();
    EXPECT_EQ(toasts(), std::vector<std::string> { "提现次数已达上限" });
    EXPECT_EQ(navigation->topViewController(), apply);
    EXPECT_EQ(apply->moneyField()->text(), "55");
    // The balance stays at 100, and the form's HUD has been removed.
    EXPECT_EQ(balance->viewModel()->balance(), Value(100));
    EXPECT_FALSE(kit::ProgressHUD::HUDForView(apply->view()));
}
