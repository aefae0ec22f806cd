/*
 * Checks the cart's activity rows, activity detail headers, gift rows and supplier footers by
 * binding view models built from JSON and reading back their labels. Attributed texts are broken
 * into runs of text, colour style and font style, so expected texts, colours and fonts are
 * compared together. A shared helper builds cart lines with base unit 瓶 and an assist unit of 12
 * to test unit conversion. The detail-screen fixture shows an activity inside a navigation
 * controller and reads each gift row's amount, and the rendering tests sample screenshot pixels.
 */
#include "cart/CartScenes.h"
#include "cart/QVBaseShopCarActivityHeader.h"
#include "cart/QVShopCarActivityCell.h"
#include "cart/QVShopCarActivityDetailController.h"
#include "cart/QVShopCarAgentInfoFooter.h"
#include "cart/QVShopCarFreeGoodCell.h"
#include "cart/QVShopCarModels.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using fnd::Value;

namespace {

// The style number of a colour or font (-1 for none of the styles).
int colorStyle(const std::optional<gfx::Color>& color)
{
    // Tries styles 0 to 13 in turn and returns the first that matches; an absent colour never
    // enters the loop and gives -1.
    for (int n = 0; n <= 13 && color; ++n)
        if (colorFromTRBKStyle(n) == *color)
            return n;
    return -1;
}

int fontStyle(const std::optional<gfx::Font>& font)
{
    // Same scan over font styles 0 to 9.
    for (int n = 0; n <= 9 && font; ++n)
        if (fontFromTRBKStyle(n) == *font)
            return n;
    return -1;
}

// One run of an attributed text: its text, colour style and font style.
struct TextRun {
    std::string text;
    int color;
    int font;
    // A defaulted comparison, so whole vectors of runs can be compared in one expectation.
    bool operator==(const TextRun&) const = default;
};

// Printed as {"text", Cn, Fn} so a failed comparison shows the runs in the same styles the
// expectations name.
std::ostream& operator<<(std::ostream& out, const TextRun& run)
{
    return out << "{\"" << run.text << "\", C" << run.color << ", F" << run.font << "}";
}

// An absent attributed text gives no runs, which is what a case without text expects.
std::vector<TextRun> runsOf(const std::optional<gfx::AttributedString>& text)
{
    std::vector<TextRun> runs;
    if (!text)
        return runs;
    for (auto& run : text->runs())
        runs.push_back({ text->string().substr(run.start, run.length), colorStyle(run.attributes.color), fontStyle(run.attributes.font) });
    return runs;
}

// A plain label read as one run.
std::vector<TextRun> runsOf(const ui::Label& label)
{
    // A label with attributed text is read by its runs; otherwise its plain text, colour and font
    // make one run.
    if (label.attributedText())
        return runsOf(label.attributedText());
    return { { label.text(), colorStyle(label.textColor()), fontStyle(label.font()) } };
}

Value parse(const std::string& text)
{
    // A parse failure is reported with the input, and a null value is returned so the test goes
    // on.
    auto v = Value::parseJson(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : Value();
}

template<class T>
std::shared_ptr<T> model(const std::string& json)
{
    return QVBaseViewModel::initWithInfo<T>(parse(json));
}

// A line of base unit 瓶 and assist unit 箱 of 12, sold by `salesUnit`.
std::shared_ptr<QVShopCarProductViewModel> line(int amount, const std::string& salesUnit, double price, bool selected = true)
{
    // Price is per sales unit, so a line sold by 箱 counts 12 bottles per case when a condition is
    // in bottles.
    auto l = model<QVShopCarProductViewModel>(R"({"unit":"瓶","assitUnit":"箱","unitFactor":12})");
    l->setAmount(amount);
    l->setSalesUnit(salesUnit);
    l->setPrice(price);
    // Lines not selected to pay leave the totals, as the fractional shortfall case shows.
    l->setSelectToPay(selected);
    return l;
}

// Records each activity the detail button reports, so the test can check it is the bound one.
class Listener : public QVShopCarActivityCellDelegate {
public:
    void shopCarActivitydetail(const std::shared_ptr<QVShopCarActivityViewModel>& activity) override { heard.push_back(activity); }
    std::vector<std::shared_ptr<QVShopCarActivityViewModel>> heard;
};

// Colours read back from a rendering carry 8-bit rounding.
bool near(gfx::Color a, gfx::Color b)
{
    // Compares the red, green and blue channels within 0.01 each and ignores alpha.
    return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 && std::abs(a.blue - b.blue) < 0.01;
}

// Colour and font style numbers as colorStyle and fontStyle return them.
constexpr int C6s = 6, C7s = 7, C8s = 8, F2s = 2;

}

TEST(QVShopCarActivityRows, ActivityRowTellsTheRuleAndHowFarTheSelectionHasGot)
{
    struct Case {
        const char* what;
        const char* activity;
        std::vector<std::shared_ptr<QVShopCarProductViewModel>> lines;
        bool editState;
        std::vector<TextRun> runs;
        bool buttonHidden;
        const char* buttonTitle; // nullptr: not looked at
    };
    const char* moneyFixed = R"({"activityId":7,"activityType":"gift","conditionType":"money","conditionAmount":100,
        "freeGoods":[{"goodsId":1,"amount":1,"freeUnit":"瓶"}]})";
    const char* caseChoice = R"({"activityId":8,"activityType":"gift","conditionType":"unit","conditionUnit":"箱",
        "conditionAmount":10,"freeAmount":2,"freeUnit":"瓶"})";
    // Shortfalls traced: 4 x 20 = 80 leaves 20 of 100; 80.5 selected leaves 19.5; 18 bottles are
    // 1.5 cases, leaving 8.5 of 10; 2 cases against 3 whole units leave 1. A condition of 0 or
    // below gets no shortfall run, same-goods offers and edit mode hide the button, and a special
    // offer shows no text.
    const Case cases[] = {
        { "money, 80 of 100", moneyFixed, { line(4, "瓶", 20) }, false,
            { { "以下商品满100元即可获得赠品，", C8s, F2s }, { "还差20元!", C7s, F2s } }, false, "查看赠品" },
        { "money, a fractional shortfall; unselected lines do not count", moneyFixed, { line(1, "瓶", 80.5), line(1, "瓶", 50, false) }, false,
            { { "以下商品满100元即可获得赠品，", C8s, F2s }, { "还差19.5元!", C7s, F2s } }, false, "查看赠品" },
        { "money, met exactly", moneyFixed, { line(5, "瓶", 20) }, false,
            { { "以下商品已购满100元，已获得赠品", C8s, F2s } }, false, "已得赠品" },
        { "cases, 25 of 10", caseChoice, { line(25, "箱", 30) }, false,
            { { "以下商品已购满10箱，已获得赠品", C8s, F2s } }, false, "已得赠品" },
        { "cases, 18 bottles of 10 cases", caseChoice, { line(18, "瓶", 3) }, false,
            { { "以下商品满10箱即可获得赠品，", C8s, F2s }, { "还差8.5箱!", C7s, F2s } }, false, "查看赠品" },
        { "whole cases by the list", R"({"activityId":9,"activityType":"gift","conditionType":"unit","conditionUnit":"整件",
            "conditionAmount":3,"freeAmount":1,"freeUnit":"瓶"})", { line(2, "箱", 30) }, false,
            { { "以下商品满3整件即可获得赠品，", C8s, F2s }, { "还差1整件!", C7s, F2s } }, false, "查看赠品" },
        { "a condition of 0 earns nothing and has no shortfall", R"({"activityId":10,"activityType":"gift","conditionType":"money",
            "conditionAmount":0})", { line(4, "瓶", 20) }, false,
            { { "以下商品满0元即可获得赠品，", C8s, F2s } }, false, "查看赠品" },
        { "a negative condition likewise", R"({"activityId":10,"activityType":"gift","freeAmount":1,"conditionType":"money",
            "conditionAmount":-5})", {}, false,
            { { "以下商品满-5元即可获得赠品，", C8s, F2s } }, false, "查看赠品" },
        { "same goods", R"({"activityId":11,"activityType":"gift","freeType":"same","conditionType":"unit","conditionUnit":"瓶",
            "conditionAmount":10,"freeAmount":1,"freeUnit":"瓶"})", { line(3, "箱", 30) }, false,
            { { "单品每个购满10瓶即赠相同商品1瓶", C8s, F2s } }, true, nullptr },
        { "same goods by money", R"({"activityId":11,"activityType":"gift","freeType":"same","conditionType":"money",
            "conditionAmount":50,"freeAmount":2,"freeUnit":"包"})", {}, false,
            { { "单品每个购满50元即赠相同商品2包", C8s, F2s } }, true, nullptr },
        { "edit mode", moneyFixed, { line(5, "瓶", 20) }, true, { { "以下商品参加满赠活动", C8s, F2s } }, true, nullptr },
        { "a special offer has no text", R"({"activityId":12,"activityType":"special_offer"})", {}, false, {}, false, nullptr },
    };
    // One cell for every case, as the table reuses it.
    auto cell = QVShopCarActivityCell::create();
    // One cell is bound with every case in turn, so each binding must reset all it sets.
    EXPECT_EQ(cell->reuseIdentifier(), "QVShopCarActivityCell");
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto activity = model<QVShopCarActivityViewModel>(c.activity);
        activity->mutableProducts() = c.lines;
        cell->setEditState(c.editState);
        // The limit units are set before binding, since the title is built when the view model is
        // bound.
        cell->setLimitUnits({ "箱" });
        cell->bindViewModel(activity);
        EXPECT_EQ(cell->viewModel(), activity);
        EXPECT_EQ(runsOf(cell->activityTitleLabel()->attributedText()), c.runs);
        EXPECT_EQ(cell->activityDetailBtn()->isHidden(), c.buttonHidden);
        if (c.buttonTitle) {
            EXPECT_EQ(cell->activityDetailBtn()->titleForState(ui::ControlStateNormal), std::string(c.buttonTitle));
        }
    }
}

TEST(QVShopCarActivityRows, TheBuildersGiveTheTextOfTheirKind)
{
    auto cell = QVShopCarActivityCell::create();
    auto activity = model<QVShopCarActivityViewModel>(R"({"activityId":3,"activityType":"gift","freeAmount":1,"freeUnit":"瓶",
        "conditionType":"money","conditionAmount":30})");
    activity->mutableProducts() = { line(1, "箱", 45) };
    cell->bindViewModel(activity);
    // The choice and fixed builders give the same text for one activity; the same-goods builder
    // ignores the 45 on the line and states only the rule.
    EXPECT_EQ(cell->giftChoiceString(), cell->giftFixString()) << "fixed and choice gifts read the same";
    EXPECT_EQ(runsOf(cell->giftSameString()), (std::vector<TextRun> { { "单品每个购满30元即赠相同商品1瓶", C8s, F2s } }));
}

TEST(QVShopCarActivityRows, TheDetailButtonTellsTheDelegateTheBoundActivity)
{
    auto cell = QVShopCarActivityCell::create();
    auto listener = std::make_shared<Listener>();
    cell->setDelegate(listener);
    // The bound activity is what the delegate receives, not a copy built by the cell.
    auto activity = model<QVShopCarActivityViewModel>(R"({"activityId":7,"activityType":"gift","conditionAmount":10})");
    cell->bindViewModel(activity);
    cell->activityDetailBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(listener->heard[0], activity);

    listener.reset();
    cell->activityDetailBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside); // a gone delegate hears nothing
}

TEST(QVShopCarActivityRows, DetailHeaderTellsTheRuleWithTheMultiple)
{
    struct Case {
        const char* what;
        const char* activity;
        double mutiple;
        const char* text;
    };
    const char* fixed = R"({"activityType":"gift","conditionType":"money","conditionAmount":100})";
    const char* choice = R"({"activityType":"gift","conditionType":"unit","conditionUnit":"箱","conditionAmount":10,"freeAmount":2,"freeUnit":"瓶"})";
    // The amounts scale by the multiple when it is above 0: 100 x 2 = 200, 10 x 2 = 20 cases and 2
    // x 2 = 4 bottles. At 0 or below the header states the rule without it, and a same-goods
    // activity reads as a choice gift: 5 x 3 = 15.
    const Case cases[] = {
        { "fixed, met twice", fixed, 2, "已购满200元，已获得以下赠品" },
        { "fixed, not met", fixed, -20, "购满100元可获得以下赠品" },
        { "fixed, earning nothing", fixed, 0, "购满100元可获得以下赠品" },
        { "choice, met twice", choice, 2, "已购满20箱，可在提交订单后选择4瓶赠品" },
        { "choice, not met", choice, -3.5, "购满10箱可选择2瓶商品" },
        { "same goods read as a choice", R"({"activityType":"gift","freeType":"same","conditionType":"money","conditionAmount":5,
            "freeAmount":1,"freeUnit":"包"})", 3, "已购满15元，可在提交订单后选择3包赠品" },
    };
    auto header = QVBaseShopCarActivityHeader::create();
    // The header is laid out once before the loop, so the frames checked after it come from its
    // own layout.
    header->layoutIfNeeded();
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        header->setMutiple(c.mutiple);
        header->bindViewModel(model<QVShopCarActivityViewModel>(c.activity));
        EXPECT_EQ(runsOf(*header->msgLabel()), (std::vector<TextRun> { { c.text, C8s, F2s } }));
        EXPECT_EQ(runsOf(*header->noticeLabel()), (std::vector<TextRun> { { "满赠", 0, F2s } }));
    }
    // The badge: 35 x 18, 9 from the left, centred; the message 10 right of it, top-aligned.
    EXPECT_EQ(header->noticeLabel()->frame(), gfx::Rect(9, 8.5, 35, 18));
    EXPECT_EQ(colorStyle(header->noticeLabel()->backgroundColor()), C8s);
    EXPECT_EQ(header->msgLabel()->frame().x(), 54);
    EXPECT_EQ(header->msgLabel()->frame().y(), 8.5);
}

TEST(QVShopCarActivityRows, GiftRowsShowTheirQuantityUnlessTheGiftIsChosen)
{
    struct Case {
        const char* what;
        std::int64_t type;
        double multiple;
        bool hidden;
        const char* amount;
    };
    // A fixed gift shows its amount times a positive multiple (3 x 2 = 6), and its own amount of 3
    // otherwise; a choice gift hides the amount. The last case checks a row reused after a choice
    // shows it again.
    const Case cases[] = {
        { "fixed, met twice", QVShopCarActivityViewModel::FixedGifts, 2, false, "x6瓶" },
        { "fixed, not met: the amount per multiple", QVShopCarActivityViewModel::FixedGifts, -40, false, "x3瓶" },
        { "fixed, earning nothing", QVShopCarActivityViewModel::FixedGifts, 0, false, "x3瓶" },
        { "choice", QVShopCarActivityViewModel::ChoiceGift, 2, true, nullptr },
        { "choice after fixed on a reused row", QVShopCarActivityViewModel::FixedGifts, 1, false, "x3瓶" },
    };
    auto cell = QVShopCarFreeGoodCell::create();
    EXPECT_EQ(cell->reuseIdentifier(), "QVShopCarFreeGoodCell");
    auto good = model<QVShopCarfreeGood>(R"({"goodsId":5,"title":"矿泉水 550ml","amount":3,"freeUnit":"瓶","thumb":""})");
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        cell->setType(c.type);
        cell->setMultiple(c.multiple);
        cell->bindViewModel(good);
        EXPECT_EQ(cell->productTitle()->text(), "[赠品]矿泉水 550ml");
        EXPECT_EQ(cell->amountLabel()->isHidden(), c.hidden);
        if (c.amount) {
            EXPECT_EQ(cell->amountLabel()->text(), c.amount);
        }
        // The good's thumb is empty, so the image seen is the placeholder.
        EXPECT_TRUE(cell->productImageView()->image()) << "the placeholder stands in for a missing picture";
    }
}

TEST(QVShopCarActivityRows, SupplierFooterShowsTheSubtotalAndTheDeliveryCondition)
{
    struct Case {
        const char* what;
        const char* agent;
        std::vector<std::shared_ptr<QVShopCarProductViewModel>> lines;
        const char* subtotal;
        // Empty: the condition is hidden. Neighbouring parts of one style read as one run.
        std::vector<TextRun> runs;
    };
    // Subtotals count selected lines only: 2 x 12.5 + 25 = 50 meets 50, while 49.99 does not. Unit
    // conditions count cases, so 24 bottles are 2 of 2.5 and 30 bottles are 2.5. A met condition
    // reads as one run; an unmet one has its amount in C7. Without a numeric condition both labels
    // are hidden, and 3.333 shows to two decimals.
    const Case cases[] = {
        { "nothing selected, money 50", R"({"kind":"money","needAmount":50})", { line(2, "瓶", 30, false) }, "小计:￥0",
            { { "订单满", C6s, F2s }, { "50元", C7s, F2s }, { "才能下单哦！", C6s, F2s } } },
        { "exactly 50", R"({"kind":"money","needAmount":50})", { line(2, "瓶", 12.5), line(1, "箱", 25) }, "小计:￥50",
            { { "订单满50元才能下单哦！", C6s, F2s } } },
        { "49.99 of 50", R"({"kind":"money","needAmount":50})", { line(1, "瓶", 49.99) }, "小计:￥49.99",
            { { "订单满", C6s, F2s }, { "50元", C7s, F2s }, { "才能下单哦！", C6s, F2s } } },
        { "3 cases of 2", R"({"kind":"unit","needAmount":2})", { line(3, "箱", 60) }, "小计:￥180",
            { { "订单商品数量满2才能下单哦！", C6s, F2s } } },
        { "2 cases of 2.5", R"({"kind":"unit","needAmount":2.5})", { line(24, "瓶", 2) }, "小计:￥48",
            { { "订单商品数量满", C6s, F2s }, { "2.5", C7s, F2s }, { "才能下单哦！", C6s, F2s } } },
        { "2.5 cases of 2.5", R"({"kind":"unit","needAmount":2.5})", { line(30, "瓶", 2) }, "小计:￥60",
            { { "订单商品数量满2.5才能下单哦！", C6s, F2s } } },
        { "no condition", R"({"kind":"money"})", { line(1, "瓶", 3.333) }, "小计:￥3.33", {} },
        { "a condition that is not a number", R"({"kind":"money","needAmount":"50"})", { line(1, "瓶", 3) }, "小计:￥3", {} },
    };
    auto footer = QVShopCarAgentInfoFooter::initWithReuseIdentifier();
    EXPECT_EQ(footer->reuseIdentifier(), "QVShopCarAgentInfoFooter");
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto agent = model<QVShopCarAgentViewModel>(c.agent);
        // The footer reads its lines through the supplier's activities, so the lines go into one
        // empty activity.
        auto activity = model<QVShopCarActivityViewModel>("{}");
        activity->mutableProducts() = c.lines;
        agent->mutableActivities() = { activity };
        footer->bindViewModel(agent, { "箱" });
        EXPECT_EQ(runsOf(*footer->priceLabel()), (std::vector<TextRun> { { c.subtotal, C7s, F2s } }));
        EXPECT_EQ(footer->limitLabel()->isHidden(), c.runs.empty());
        EXPECT_EQ(footer->limitNoticeLabel()->isHidden(), c.runs.empty());
        if (!c.runs.empty()) {
            EXPECT_EQ(runsOf(footer->limitLabel()->attributedText()), c.runs);
        }
    }
    EXPECT_EQ(runsOf(*footer->limitNoticeLabel()), (std::vector<TextRun> { { "配送条件", 0, F2s } }));
    EXPECT_EQ(colorStyle(footer->limitNoticeLabel()->backgroundColor()), C7s);

    // A condition kind other than money or unit keeps the label shown but leaves its text empty.
    auto other = model<QVShopCarAgentViewModel>(R"({"kind":"weight","needAmount":5})");
    footer->bindViewModel(other, {});
    EXPECT_FALSE(footer->limitLabel()->isHidden());
    EXPECT_EQ(footer->limitLabel()->text(), "") << "another kind of condition has no text";
}

namespace {

// Each test binds an activity into the detail screen of the cart scenes on a fresh window;
// TearDown detaches the root before removing the scenes.
class QVShopCarActivityDetailTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        registerCartScenes();
        window = ui::Window::create();
    }

    void TearDown() override
    {
        window->setRootViewController(nullptr);
        window.reset();
        ui::Storyboard::removeStoryboard("ShopCar");
        VirtualClockFixture::TearDown();
    }

    // The detail screen of the activity, shown in a navigation controller.
    std::shared_ptr<QVShopCarActivityDetailController> show(const std::shared_ptr<QVShopCarActivityViewModel>& activity)
    {
        auto detail = QVBaseViewController::controllerWithViewModel<QVShopCarActivityDetailController>(activity, "ShopCar");
        EXPECT_TRUE(detail);
        if (!detail)
            return nullptr;
        // The limit units are set before the screen is shown, since its header reads them when it
        // is first laid out.
        detail->setLimitUnits({ "箱" });
        auto navigation = ui::NavigationController::create(detail);
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        return detail;
    }

    std::vector<std::string> amounts(ui::TableView& table)
    {
        std::vector<std::string> texts;
        // Hidden amounts are recorded as "(hidden)" so a missing quantity is told apart from an
        // empty text.
        for (std::ptrdiff_t row = 0; row < table.numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<QVShopCarFreeGoodCell>(table.cellForRowAtIndexPath({ 0, row }));
            EXPECT_TRUE(cell);
            if (cell)
                texts.push_back(cell->amountLabel()->isHidden() ? "(hidden)" : cell->amountLabel()->text());
        }
        return texts;
    }

    std::shared_ptr<ui::Window> window;
};

// A fixed gift list of two goods with their own amounts, earned per 200 spent.
const char* const FixedGifts = R"({"activityId":21,"activityType":"gift","activityTitle":"满200送饮料","conditionType":"money",
    "conditionAmount":200,"freeGoods":[{"goodsId":1,"title":"冰红茶 500ml","amount":2,"freeUnit":"瓶"},
    {"goodsId":2,"title":"纸巾 10包装","amount":1,"freeUnit":"提"}]})";
// A choice of three juices: every 10 cases earn 2 bottles to choose.
const char* const ChoiceGift = R"({"activityId":22,"activityType":"gift","activityTitle":"满10箱任选","conditionType":"unit",
    "conditionUnit":"箱","conditionAmount":10,"freeAmount":2,"freeUnit":"瓶","freeGoods":[{"goodsId":3,"title":"橙汁 1L","amount":1},
    {"goodsId":4,"title":"苹果汁 1L","amount":1},{"goodsId":5,"title":"葡萄汁 1L","amount":1}]})";

}

TEST_F(QVShopCarActivityDetailTest, FixedGiftsMetTwiceListEachGiftWithTwiceItsAmount)
{
    auto activity = model<QVShopCarActivityViewModel>(FixedGifts);
    // 10 cases at 45 make 450, two whole multiples of 200, so each gift amount doubles: 2 bottles
    // become 4 and 1 pack 2.
    activity->mutableProducts() = { line(10, "箱", 45) }; // 450 of 200: twice
    auto detail = show(activity);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->tmpGiftCount(), 2);
    EXPECT_EQ(detail->topConstraint()->constant(), 0);
    auto table = detail->makeOrderTableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 0 }).height(), 100);
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 35);
    auto header = std::dynamic_pointer_cast<QVBaseShopCarActivityHeader>(table->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->msgLabel()->text(), "已购满400元，已获得以下赠品");
    EXPECT_EQ(amounts(*table), (std::vector<std::string> { "x4瓶", "x2提" }));
    auto cell = std::dynamic_pointer_cast<QVShopCarFreeGoodCell>(table->cellForRowAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->productTitle()->text(), "[赠品]纸巾 10包装");

    // The screen keeps its multiple when the cart changes meanwhile.
    activity->products()[0]->setAmount(1);
    table->reloadData();
    window->layoutIfNeeded();
    EXPECT_EQ(detail->tmpGiftCount(), 2);
    EXPECT_EQ(amounts(*table), (std::vector<std::string> { "x4瓶", "x2提" }));

    auto image = renderScreenshot(*window, "cart-activity-detail-fixed");
    ASSERT_TRUE(image);
    // The cream header under the bar and a white gift row below it.
    EXPECT_TRUE(near(pixelAt(image, 370, 64 + 3), C9()));
    EXPECT_TRUE(near(pixelAt(image, 370, 64 + 35 + 50), C0()));
}

TEST_F(QVShopCarActivityDetailTest, AChoiceGiftNotYetMetListsItsGiftsWithoutQuantities)
{
    auto activity = model<QVShopCarActivityViewModel>(ChoiceGift);
    activity->mutableProducts() = { line(6, "箱", 30) };
    auto detail = show(activity);
    ASSERT_TRUE(detail);
    // 6 cases of 10 give a multiple of -4, the shortfall in cases, which the header reads as not
    // met and which hides the choice gifts' amounts.
    EXPECT_EQ(detail->tmpGiftCount(), -4);
    auto table = detail->makeOrderTableView();
    auto header = std::dynamic_pointer_cast<QVBaseShopCarActivityHeader>(table->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->msgLabel()->text(), "购满10箱可选择2瓶商品");
    EXPECT_EQ(amounts(*table), (std::vector<std::string> { "(hidden)", "(hidden)", "(hidden)" }));
    renderScreenshot(*window, "cart-activity-detail-choice-not-met");

    // Met twice (25 cases), opened again.
    activity->products()[0]->setAmount(25);
    detail = show(activity);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->tmpGiftCount(), 2);
    header = std::dynamic_pointer_cast<QVBaseShopCarActivityHeader>(detail->makeOrderTableView()->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->msgLabel()->text(), "已购满20箱，可在提交订单后选择4瓶赠品");
    auto image = renderScreenshot(*window, "cart-activity-detail-choice");
    ASSERT_TRUE(image);
    EXPECT_TRUE(near(pixelAt(image, 370, 64 + 3), C9()));
}

TEST_F(QVShopCarActivityDetailTest, ActivityRowsAndFootersRender)
{
    // A cart-like column: an activity row not met, one met, and two supplier footers.
    auto root = ui::View::create({ 0, 0, 375, 667 });
    root->setBackgroundColor(C2());
    window->addSubview(root);
    double y = 20;
    // Each row is placed at the running y and then moves y down by its height plus a 10-point gap.
    auto addRow = [&](const char* json, std::vector<std::shared_ptr<QVShopCarProductViewModel>> lines, bool edit, double height) {
        auto cell = QVShopCarActivityCell::create();
        cell->setFrame({ 0, y, 375, height });
        auto activity = model<QVShopCarActivityViewModel>(json);
        activity->mutableProducts() = std::move(lines);
        cell->setEditState(edit);
        cell->setLimitUnits({ "箱" });
        cell->bindViewModel(activity);
        root->addSubview(cell);
        y += height + 10;
        return cell;
    };
    // 3 cases at 45 make 135 of 200, so this row shows the shortfall and its button.
    auto notMet = addRow(FixedGifts, { line(3, "箱", 45) }, false, 65);
    addRow(ChoiceGift, { line(25, "箱", 30) }, false, 65);
    addRow(R"({"activityId":11,"activityType":"gift","freeType":"same","conditionType":"unit","conditionUnit":"瓶",
        "conditionAmount":10,"freeAmount":1,"freeUnit":"瓶"})", {}, false, 40);
    addRow(FixedGifts, {}, true, 40);
    // Each footer is 56 high with a 10-point gap, the same 66 y moves by.
    for (auto json : { R"({"kind":"money","needAmount":500})", R"({"kind":"unit","needAmount":2})" }) {
        auto footer = QVShopCarAgentInfoFooter::initWithReuseIdentifier();
        footer->setFrame({ 0, y, 375, 56 });
        auto agent = model<QVShopCarAgentViewModel>(json);
        auto activity = model<QVShopCarActivityViewModel>("{}");
        activity->mutableProducts() = { line(3, "箱", 60) };
        agent->mutableActivities() = { activity };
        footer->bindViewModel(agent, { "箱" });
        root->addSubview(footer);
        y += 66;
    }
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    auto title = notMet->activityTitleLabel();
    // The title is wider than 200 and ends left of the detail button, so the two do not overlap.
    EXPECT_GT(title->frame().width(), 200);
    EXPECT_LT(title->frame().maxX(), notMet->activityDetailBtn()->frame().x());
    auto image = renderScreenshot(*window, "cart-activity-rows");
    ASSERT_TRUE(image);
    EXPECT_TRUE(near(pixelAt(image, 5, 30), C0()));
}
