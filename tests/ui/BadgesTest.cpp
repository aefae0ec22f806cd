/*
 * Checks the red-dot badge views and the info tile: MessageBadge's fixed look and its show, hide
 * and ring rules; the bar item that stacks a button under a badge; the tab bar helpers that make
 * one dot per item and show or hide dots by index; and QVInfoView's spinner, tap gating and
 * layout. All cases run on the virtual clock fixture. The two local helpers build a tab bar of a
 * chosen width and item count and read back which dots are visible, so the tab bar cases can
 * compare every dot's visibility in one expectation.
 */
#include "ui/MessageBadge.h"
#include "ui/QVBadgeBarItem.h"
#include "ui/QVInfoView.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIColor+colorFromHex.h"
#include "ui/UIFont+TRBK.h"
#include "ui/UITabBar+RedBadge.h"

#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TabBarItem.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using BadgesTest = VirtualClockFixture;

namespace {

// Builds a bar of the standard height holding `items` identical tabs; only the width and the count
// affect where the dots go.
std::shared_ptr<ui::TabBar> tabBar(double width, std::size_t items)
{
    auto bar = ui::TabBar::create({ 0, 0, width, ui::TabBar::Height });
    std::vector<std::shared_ptr<ui::TabBarItem>> list;
    for (std::size_t i = 0; i < items; ++i)
        list.push_back(ui::TabBarItem::create("tab"));
    bar->setItems(list);
    return bar;
}

// Reads the visibility of the first `count` dots by index. The result of badgeAtIndex is
// dereferenced without a check, so `count` must not exceed the bar's item count.
std::vector<bool> dotsShown(ui::TabBar& bar, std::size_t count)
{
    std::vector<bool> shown;
    for (std::size_t i = 0; i < count; ++i)
        shown.push_back(!badgeAtIndex(bar, i)->isHidden());
    return shown;
}

}

TEST_F(BadgesTest, AMessageBadgeIsACircleOfItsCreationHeightWithAFixedLook)
{
    // Each case pairs a creation frame with the corner radius it should give, half the frame's
    // height: 10 high gives 5, 16 high gives 8, and the empty frame gives 0.
    struct Case {
        gfx::Rect frame;
        double radius;
    };
    const Case cases[] = { { { 0, 0, 10, 10 }, 5 }, { { 3, 4, 24, 16 }, 8 }, { {}, 0 } };
    for (auto& c : cases) {
        auto badge = MessageBadge::create(c.frame);
        EXPECT_EQ(badge->layer()->cornerRadius(), c.radius);
        EXPECT_TRUE(badge->clipsToBounds());
        EXPECT_EQ(badge->backgroundColor(), colorFromHex(0xEB4646));
        EXPECT_EQ(badge->textColor(), gfx::Color::white());
        EXPECT_EQ(badge->font(), gfx::Font::boldSystemFontOfSize(9));
        EXPECT_EQ(badge->textAlignment(), gfx::TextAlignment::Center);
        EXPECT_EQ(badge->maxCount(), 99u);
        // A 40x40 frame would give radius 20 if it were recomputed; expecting the creation value
        // proves the radius is set only once.
        badge->setFrame({ 0, 0, 40, 40 });
        EXPECT_EQ(badge->layer()->cornerRadius(), c.radius) << "fixed at creation";
    }
}

TEST_F(BadgesTest, AMessageBadgeShowsWhileItHasABadgeAndRingsOnlyWhileBordered)
{
    auto badge = MessageBadge::create({ 0, 0, 10, 10 });
    // A fresh badge reports no badge but is still visible; the first setHaveBadge(false) hides it,
    // so the setter applies visibility on every call, not only when the value changes.
    EXPECT_FALSE(badge->haveBadge());
    EXPECT_FALSE(badge->isHidden()) << "not hidden until the property is set";
    badge->setHaveBadge(false);
    EXPECT_TRUE(badge->isHidden()) << "setting NO hides even though the value did not change";
    badge->setHaveBadge(true);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_TRUE(badge->haveBadge());

    // The ring is two points wide and white; turning it off sets the width back to zero.
    badge->setHaveBorder(true);
    EXPECT_EQ(badge->layer()->borderWidth(), 2.0);
    EXPECT_EQ(badge->layer()->borderColor(), gfx::Color::white());
    badge->setHaveBorder(false);
    EXPECT_EQ(badge->layer()->borderWidth(), 0.0);
    EXPECT_FALSE(badge->haveBorder());
}

TEST_F(BadgesTest, ABadgeBarItemHoldsItsButtonAndAHiddenDotAndHandsItsCommandToTheButton)
{
    // The item's custom view is a 38x38 container that is the button's size.
    auto item = QVBadgeBarItem::badgeBarItem();
    auto view = item->customView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->frame(), (gfx::Rect { 0, 0, 38, 38 }));
    // The order matters: the button is the first subview so the dot, added second, draws above it.
    ASSERT_EQ(view->subviews().size(), 2u);
    EXPECT_EQ(view->subviews()[0], item->btn()) << "the button below";
    EXPECT_EQ(view->subviews()[1], item->badge()) << "the dot above";
    EXPECT_EQ(item->btn()->frame(), (gfx::Rect { 0, 0, 38, 38 }));
    // The dot's right edge is 28 + 10 = 38, flush with the container's right edge, and radius 5
    // makes the 10-point square a circle.
    EXPECT_EQ(item->badge()->frame(), (gfx::Rect { 28, 6, 10, 10 }));
    EXPECT_EQ(item->badge()->layer()->cornerRadius(), 5);
    EXPECT_TRUE(item->badge()->isHidden()) << "hidden until haveBadge is set";

    item->setHaveBadge(true);
    EXPECT_FALSE(item->badge()->isHidden());
    item->setHaveBadge(false);
    EXPECT_TRUE(item->badge()->isHidden());
    // The item forwards the ring setting to its badge.
    item->setBadgeHaveBorder(true);
    EXPECT_EQ(item->badge()->layer()->borderWidth(), 2.0);

    // The icon is set as the button's normal-state image, and iconImage reads that image back.
    auto icon = gfx::Image::withColor(gfx::Color::white(), { 20, 20 });
    item->setIconImage(icon);
    EXPECT_EQ(item->btn()->imageForState(ui::ControlStateNormal), icon);
    EXPECT_EQ(item->iconImage(), icon);

    int runs = 0;
    // The command's enabled state follows `allowed`: while it is false the button is disabled, a
    // tap returns false and the block does not run; after set(true) one tap runs it exactly once.
    auto allowed = std::make_shared<rx::Property<bool>>(false);
    // The block returns an empty signal, so each execution finishes at once.
    auto command = rx::Command<>::create(allowed->signal(), [&](const fnd::Value&) {
        ++runs;
        return rx::Signal<fnd::Value>::empty();
    });
    item->setRac_command(command);
    EXPECT_EQ(item->rac_command(), command) << "read back from the button";
    EXPECT_FALSE(item->btn()->isEnabled()) << "the button follows the Command's enabled state";
    EXPECT_FALSE(item->btn()->tap());
    allowed->set(true);
    EXPECT_TRUE(item->btn()->isEnabled());
    EXPECT_TRUE(item->btn()->tap());
    EXPECT_EQ(runs, 1);
}

TEST_F(BadgesTest, TabBarDotsSitThreeFifthsAcrossEachItemAndAreMadeOnFirstUse)
{
    // 320 wide with 4 items makes each item 80 wide; a dot's x is the item's start plus three
    // fifths of 80, that is 0+48, 80+48, 160+48 and 240+48. Every dot is 10x10 at y 9.
    auto bar = tabBar(320, 4);
    const double expectedX[] = { 48, 128, 208, 288 };
    for (std::size_t i = 0; i < 4; ++i) {
        auto dot = badgeAtIndex(*bar, i);
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->frame(), (gfx::Rect { expectedX[i], 9, 10, 10 }));
        EXPECT_EQ(dot->layer()->cornerRadius(), 5);
        EXPECT_EQ(dot->backgroundColor(), C7());
        EXPECT_TRUE(dot->clipsToBounds());
        EXPECT_TRUE(dot->isHidden());
        EXPECT_EQ(dot->superview(), bar);
    }
    // Index 4 is one past the last item, so no dot exists for it.
    EXPECT_EQ(badgeAtIndex(*bar, 4), nullptr);

    auto first = badgeAtIndex(*bar, 0);
    // Doubling the width after the dots exist returns the same dot with x still 48, not 96: dots
    // are neither made again nor moved on relayout.
    bar->setFrame({ 0, 0, 640, ui::TabBar::Height });
    EXPECT_EQ(badgeAtIndex(*bar, 0), first) << "made once";
    EXPECT_EQ(first->frame().origin.x, 48) << "not laid out again";
}

TEST_F(BadgesTest, ShowingAndHidingTabBarDots)
{
    // Each step names an action, the index it targets, and the expected visibility of all four
    // dots afterwards.
    struct Step {
        enum { Show, Hide } action;
        std::size_t index;
        std::vector<bool> shown;
    };
    // One bar through every step; its very first call makes the dots and acts on the requested one.
    const Step steps[] = {
        { Step::Show, 2, { false, false, true, false } },
        { Step::Show, 7, { false, false, true, false } }, // beyond the items: nothing
        { Step::Show, 0, { true, false, true, false } },
        { Step::Hide, 2, { true, false, false, false } },
        { Step::Hide, 9, { true, false, false, false } },
        { Step::Hide, 0, { false, false, false, false } },
    };
    auto bar = tabBar(375, 4);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        auto& step = steps[i];
        // Indexes past the item count are passed on unchanged; the steps with 7 and 9 expect no
        // dot to change.
        if (step.action == Step::Show)
            showRedBadgeAtIndex(*bar, step.index);
        else
            hideRedBadgeAtIndex(*bar, step.index);
        // Comparing all four dots makes a step that touches the wrong dot fail.
        EXPECT_EQ(dotsShown(*bar, 4), step.shown);
    }

    // A second bar whose very first helper call is a hide.
    auto fresh = tabBar(375, 4);
    hideRedBadgeAtIndex(*fresh, 1);
    std::size_t dots = 0;
    // Counts subviews with the dot geometry (y 9, 10x10) instead of calling badgeAtIndex, which
    // could make the dots by itself and hide what the hide did.
    for (auto& view : fresh->subviews())
        dots += view->frame().origin.y == 9 && view->frame().size == gfx::Size { 10, 10 };
    EXPECT_EQ(dots, 4u) << "a first hide also makes all dots";
}

TEST_F(BadgesTest, TheInfoTileShowsASpinnerAndRefusesTapsWhileItsFigureIsMissing)
{
    auto tile = QVInfoView::create({ 0, 0, 120, 90 });
    int changes = 0;
    // Counts value-changed events the tile sends.
    tile->addTarget([&](ui::Control&) { ++changes; }, ui::ControlEventValueChanged);

    // The state before any setMsg call.
    EXPECT_TRUE(tile->indicatorView()->isHidden()) << "no spinner at first";
    EXPECT_TRUE(tile->btn()->isEnabled());
    EXPECT_TRUE(tile->msgPoint()->isHidden());

    struct Step {
        const char* msg;
        bool spinner;
    };
    // An empty figure means it is still missing: the spinner shows and animates, the button is
    // disabled and a tap sends nothing. Any non-empty text, "0" included, hides the spinner and
    // lets a tap send one value change. Alternating empty and filled checks both transitions.
    const Step steps[] = { { "", true }, { "12.50", false }, { "", true }, { "0", false } };
    for (auto& step : steps) {
        SCOPED_TRACE(step.msg);
        tile->setMsg(step.msg);
        EXPECT_EQ(tile->msgLabel()->text(), step.msg);
        EXPECT_EQ(!tile->indicatorView()->isHidden(), step.spinner);
        EXPECT_EQ(tile->indicatorView()->isAnimating(), step.spinner);
        EXPECT_EQ(tile->btn()->isEnabled(), !step.spinner);
        int before = changes;
        tile->btn()->tap();
        EXPECT_EQ(changes, before + (step.spinner ? 0 : 1)) << "a tap is a value change exactly while no spinner shows";
    }

    // haveNewMsg only toggles the small dot.
    tile->setHaveNewMsg(true);
    EXPECT_FALSE(tile->msgPoint()->isHidden());
    tile->setHaveNewMsg(false);
    EXPECT_TRUE(tile->msgPoint()->isHidden());
    tile->setTitle("余额(元)");
    EXPECT_EQ(tile->titleLabel()->text(), "余额(元)");
}

// The me page's tiles are 80 points high: a figure and its title never overlap.
TEST_F(BadgesTest, TheInfoTileFigureStandsOnItsTitle)
{
    // Title and figure are set before layout so both labels have a size when their frames are
    // read.
    auto tile = QVInfoView::create({ 0, 0, 187, 80 });
    tile->setTitle("我的余额");
    tile->setMsg("115.5");
    tile->layoutIfNeeded();
    auto figure = tile->msgLabel()->frame();
    auto title = tile->titleLabel()->frame();
    EXPECT_GT(figure.size.height, 0);
    EXPECT_GE(figure.origin.y, 0);
    // The figure's bottom must not pass the title's top.
    EXPECT_LE(figure.origin.y + figure.size.height, title.origin.y) << "the figure " << figure.origin.y << "+" << figure.size.height
                                                                    << " reaches into the title at " << title.origin.y;
    // The title's bottom sits 15 points above the tile's bottom: 65 here, 75 for the 90-high tile
    // below.
    EXPECT_DOUBLE_EQ(title.origin.y + title.size.height, 80 - 15);
}

TEST_F(BadgesTest, TheInfoTileLaysOutItsFigureTitleDotAndButton)
{
    auto tile = QVInfoView::create({ 0, 0, 120, 90 });
    tile->setTitle("优惠券");
    // An empty figure keeps the spinner shown so its frame can be checked against the figure's.
    tile->setMsg("");
    tile->setHaveNewMsg(true);
    tile->layoutIfNeeded();

    auto figure = tile->msgLabel()->frame();
    auto title = tile->titleLabel()->frame();
    auto dot = tile->msgPoint()->frame();
    EXPECT_EQ(tile->msgLabel()->textColor(), C7());
    EXPECT_EQ(tile->msgLabel()->font(), F8());
    EXPECT_EQ(tile->titleLabel()->textColor(), C6());
    EXPECT_EQ(tile->titleLabel()->font(), F2());
    // Figure and title are centred horizontally on 60, half of the 120-point width.
    EXPECT_DOUBLE_EQ(figure.origin.x + figure.size.width / 2, 60);
    EXPECT_DOUBLE_EQ(title.origin.y + title.size.height, 75);
    EXPECT_DOUBLE_EQ(title.origin.x + title.size.width / 2, 60);
    EXPECT_EQ(dot.size, (gfx::Size { 8, 8 }));
    // The 8x8 dot sits 9 points right of the title's right edge; its top plus half its height, 4,
    // equals the title's vertical middle.
    EXPECT_DOUBLE_EQ(dot.origin.x, title.origin.x + title.size.width + 9);
    EXPECT_DOUBLE_EQ(dot.origin.y + 4, title.origin.y + title.size.height / 2);
    EXPECT_EQ(tile->msgPoint()->layer()->cornerRadius(), 4);
    EXPECT_EQ(tile->msgPoint()->backgroundColor(), C7());
    auto spinner = tile->indicatorView()->frame();
    // The spinner is centred on the figure in both directions.
    EXPECT_DOUBLE_EQ(spinner.origin.x + spinner.size.width / 2, figure.origin.x + figure.size.width / 2);
    EXPECT_DOUBLE_EQ(spinner.origin.y + spinner.size.height / 2, figure.origin.y + figure.size.height / 2);
    // The button covers the whole tile, so a tap anywhere on it counts.
    EXPECT_EQ(tile->btn()->frame(), tile->bounds());
}
