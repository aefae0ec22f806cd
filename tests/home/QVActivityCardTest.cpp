/*
 * Tests the remaining-time text and colour of activity cards and the two cells that show them, on
 * the virtual clock so that countdowns are exact. forSecondsLeft maps seconds to a label and to
 * C11 or C7. The cells read an activity view model from activity(), whose end date is now plus the
 * given seconds, and the tests advance the clock and ask a cell to refresh. The layout tests
 * compare constraint constants with measured text, and the last test renders both cards and
 * samples pixels.
 */
#include "home/QVActivityRemainingTime.h"
#include "home/QVHomePageActivityCell.h"
#include "home/QVPromoteTableCell.h"

#include "platform/gfx/TextLayout.h"
#include "tests/support/VirtualClockFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace {

// Compares colours by red, green and blue within 0.01 each, ignoring alpha, so small rounding in
// the colour helpers does not fail a test.
bool sameColor(gfx::Color a, gfx::Color b)
{
    return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 && std::abs(a.blue - b.blue) < 0.01;
}

TEST(QVActivityRemainingTimeTest, TextAndColourByTimeLeft)
{
    struct Case {
        double t;
        const char* text;
        bool green;
    };
    // Green is expected only above five whole days: exactly 5 days is already red, while one
    // second more is still green.
    constexpr double Day = 86400;
    // Units round down, so 3 days 7 hours 3599.9 seconds still reads as 3 days 7 hours. Anything
    // under 300 seconds, including 299.9, gets the ending-soon text, while infinities and NaN give
    // empty text in red. In the 1e12 case that is 11574074 days plus 6400 seconds, which shows as
    // 1 hour once the minutes are dropped.
    const Case cases[] = {
        { 6 * Day, "剩6天", true },
        { 5 * Day + 1, "剩5天", true },
        { 5 * Day, "剩5天", false },
        { 90000, "剩1天1小时", false },
        { Day + 2 * 3600, "剩1天2小时", false }, // an exact boundary: two whole hours
        { 2 * Day + 23 * 3600, "剩2天23小时", false },
        { 3 * Day + 7 * 3600 + 3599.9, "剩3天7小时", false },
        { Day, "剩1天", false },
        { Day - 1, "剩23小时59分", false },
        { 3600 + 60, "剩1小时1分", false }, // an exact boundary: one whole minute
        { 7 * 3600 + 25 * 60, "剩7小时25分", false },
        { 5400, "剩1小时30分", false },
        { 3600, "剩1小时", false },
        { 3599, "剩59分钟", false },
        { 300, "剩5分钟", false },
        { 299.9, "即将结束", false },
        { 299, "即将结束", false },
        { 0, "即将结束", false },
        { -Day, "即将结束", false },
        { 1e12, "剩11574074天1小时", true }, // far, but every day counts
        { 1e300, "剩9007199254740992天", true },
        { -1e300, "即将结束", false },
        { std::numeric_limits<double>::infinity(), "", false },
        { -std::numeric_limits<double>::infinity(), "", false },
        { std::numeric_limits<double>::quiet_NaN(), "", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.t);
        auto r = QVActivityRemainingTime::forSecondsLeft(c.t);
        EXPECT_EQ(r.text, c.text);
        EXPECT_TRUE(sameColor(r.color, c.green ? C11() : C7()));
    }
    // forEndDate with no date gives empty text in red, the same as infinite or NaN seconds.
    auto none = QVActivityRemainingTime::forEndDate(std::nullopt, fnd::Date::now());
    EXPECT_EQ(none.text, "");
    EXPECT_TRUE(sameColor(none.color, C7()));
}

// Builds an activity that ends secondsLeft after the current virtual time, or has no end date when
// secondsLeft is nullopt; the title is fixed and the agent name has a default.
std::shared_ptr<QVPromotionActViewModel> activity(bool bound, std::optional<double> secondsLeft, const std::string& agent = "鲜果供应")
{
    auto act = QVPromotionActViewModel::create();
    act->setActivityId(5);
    act->setTitle(std::string("春季饮料特惠"));
    act->setAgentName(agent);
    act->setAgentBind(bound);
    if (secondsLeft)
        act->setEndDate(fnd::Date::now().dateByAddingTimeInterval(*secondsLeft));
    return act;
}

class QVActivityCardTest : public VirtualClockFixture { };

TEST_F(QVActivityCardTest, APromotionCardShowsTheActivityAndCountsDown)
{
    auto cell = QVPromoteTableCell::create();
    // Height is the 355-point card width at the 288/600 ratio plus 57 and 10: 170.4 + 67 = 237.4,
    // the height used by the other tests.
    cell->setFrame({ 0, 0, 375, (375 - 20) / 600.0 * 288 + 57 + 10 });
    cell->layoutIfNeeded();
    auto act = activity(false, 2 * 86400 + 3 * 3600 + 30);
    cell->setViewModel(act);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->viewModel(), act);
    EXPECT_EQ(cell->titleLab()->text(), "春季饮料特惠");
    EXPECT_EQ(cell->titleLab()->fontColorStyle(), 5);
    EXPECT_EQ(cell->agentLab()->text(), "鲜果供应");
    EXPECT_FALSE(cell->tagLab()->isHidden());
    // An unbound supplier shows the tag with the agent spacing at 5; a bound one hides the tag,
    // and the spacing becomes -42.
    EXPECT_EQ(cell->agentHSpacing()->constant(), 5);
    EXPECT_EQ(cell->timeLab()->text(), "剩2天3小时");
    EXPECT_TRUE(sameColor(cell->timeLab()->textColor(), C7()));
    EXPECT_TRUE(sameColor(cell->timeImgView()->tintColor(), C7()));

    // The clock runs on; the screen asks the card again.
    advance(3 * 3600);
    cell->checkActExpires();
    EXPECT_EQ(cell->timeLab()->text(), "剩2天");

    // Another activity: bound supplier, far end, no tag, title in style 6, text in green.
    auto bound = activity(true, 8 * 86400 + 100);
    cell->setViewModel(bound);
    cell->layoutIfNeeded();
    EXPECT_TRUE(cell->tagLab()->isHidden());
    EXPECT_EQ(cell->agentHSpacing()->constant(), -42);
    EXPECT_EQ(cell->titleLab()->fontColorStyle(), 6);
    EXPECT_EQ(cell->timeLab()->text(), "剩8天");
    EXPECT_TRUE(sameColor(cell->timeLab()->textColor(), C11()));
    EXPECT_TRUE(sameColor(cell->timeImgView()->tintColor(), C11()));

    // No end date: no text, red.
    cell->setViewModel(activity(true, std::nullopt));
    EXPECT_EQ(cell->timeLab()->text(), "");
    EXPECT_TRUE(sameColor(cell->timeLab()->textColor(), C7()));
}

TEST_F(QVActivityCardTest, TheSupplierNameLeavesRoomForTheTimeAndTheTag)
{
    auto cell = QVPromoteTableCell::create();
    cell->setFrame({ 0, 0, 375, 237.4 });
    cell->layoutIfNeeded();
    struct Case {
        bool bound;
        double secondsLeft;
        double margin;
    };
    // The margin is 26 with a bound supplier and 76 without, whether the time text is long or
    // short.
    const Case cases[] = { { true, 3 * 86400 + 7200, 26 }, { false, 3 * 86400 + 7200, 76 }, { true, 1000, 26 }, { false, 200, 76 } };
    for (auto& c : cases) {
        // Margin plus seconds gives each case a distinct trace label.
        SCOPED_TRACE(c.margin + c.secondsLeft);
        cell->setViewModel(activity(c.bound, c.secondsLeft));
        cell->layoutIfNeeded();
        double w = cell->footerView()->bounds().width();
        ASSERT_DOUBLE_EQ(w, 355);
        double s = gfx::TextLayout::measure(cell->timeLab()->text(), cell->timeLab()->font()).width;
        EXPECT_GT(s, 0);
        // The agent width is the footer width less the measured time text and the margin; for
        // example, a 355 footer with margin 26 leaves 329 minus the text width.
        EXPECT_DOUBLE_EQ(cell->agentWidthCons()->constant(), w - s - c.margin);
        EXPECT_DOUBLE_EQ(cell->agentLab()->frame().width(), w - s - c.margin);
    }
}

TEST_F(QVActivityCardTest, ASecondBindOfTheSameModelOnlyRefreshesTheTime)
{
    auto cell = QVHomePageActivityCell::create();
    auto row = QVHomePageCellActivityViewModel::create();
    row->setContent(activity(false, 3 * 3600));
    row->setPosType(QVHomePageCellBaseViewModel::Middle);
    cell->setFrame({ 0, 0, 375, row->cellHeight() });
    cell->bindViewModel(row);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->timeLab()->text(), "剩3小时");
    EXPECT_EQ(cell->centerTopSpace()->constant(), 0) << "a middle card sits close to the one above";
    EXPECT_DOUBLE_EQ(cell->centerView()->frame().width(), 355);
    // The centre view's height is its 355 width at the 288/600 ratio plus 57, which is 170.4 + 57
    // = 227.4, and it ends 10 above the cell's bottom.
    EXPECT_DOUBLE_EQ(cell->centerHeightCons()->constant(), 355.0 * 288 / 600 + 57);
    EXPECT_DOUBLE_EQ(cell->centerView()->frame().maxY(), row->cellHeight() - 10);

    // The model is changed in place and the same object is bound again. Only the time updates,
    // from 3 hours to 1 hour 59 minutes after 61 minutes, while the title and tag keep their
    // first-bind values.
    row->content()->setTitle(std::string("改过的标题"));
    row->content()->setAgentBind(true);
    advance(61 * 60);
    cell->bindViewModel(row);
    EXPECT_EQ(cell->timeLab()->text(), "剩1小时59分");
    EXPECT_EQ(cell->titleLab()->text(), "春季饮料特惠");
    EXPECT_FALSE(cell->tagLab()->isHidden());

    auto top = QVHomePageCellActivityViewModel::create();
    top->setContent(activity(true, 400));
    top->setPosType(QVHomePageCellBaseViewModel::Single);
    // Binding a different model redraws everything: a Single card gets a top space of 10, and 400
    // seconds reads as 6 minutes.
    cell->bindViewModel(top);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->centerTopSpace()->constant(), 10);
    EXPECT_DOUBLE_EQ(cell->centerView()->frame().y(), 10);
    EXPECT_EQ(cell->timeLab()->text(), "剩6分钟");
    EXPECT_EQ(cell->titleLab()->text(), "春季饮料特惠");
    EXPECT_TRUE(cell->tagLab()->isHidden());
}

TEST_F(QVActivityCardTest, CardsRender)
{
    auto container = ui::View::create(gfx::Rect { 0, 0, 375, 500 });
    container->setBackgroundColor(C3());
    auto unbound = QVPromoteTableCell::create();
    unbound->setFrame({ 0, 0, 375, 237.4 });
    unbound->setViewModel(activity(false, 2 * 86400 + 5 * 3600, "城东副食品批发部"));
    auto bound = QVHomePageActivityCell::create();
    auto row = QVHomePageCellActivityViewModel::create();
    row->setContent(activity(true, 7 * 86400));
    row->setPosType(QVHomePageCellBaseViewModel::Single);
    bound->setFrame({ 0, 240, 375, row->cellHeight() });
    bound->bindViewModel(row);
    container->addSubview(unbound);
    container->addSubview(bound);
    container->layoutIfNeeded();
    // The unbound promotion card sits at the top and the bound home card starts at y 240 in the
    // rendered image.
    auto image = renderScreenshot(*container, "activity-cards");
    ASSERT_TRUE(image);
    // The cover placeholder fills the card's top; the footer is white.
    EXPECT_FALSE(sameColor(pixelAt(image, 187, 80), C3()));
    EXPECT_TRUE(sameColor(pixelAt(image, 187, 237.4 - 3), C0()));
}

}
