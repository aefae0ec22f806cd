#include "platform/kit/BarActivityIndicator.h"
#include "platform/kit/CircleProgressView.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/ImageView.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <numbers>

using kit::ProgressHUD;

namespace {

class HUDTest : public VirtualClockFixture {
protected:
    std::shared_ptr<ui::View> host = ui::View::create({ 0, 0, 320, 480 });
};

}

TEST_F(HUDTest, ShowsFadingInAndHidesAfterTheDelayOnTheClockThenRemovesItselfAndCompletesOnce)
{
    auto hud = ProgressHUD::showHUDAddedTo(host, true);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->superview(), host);
    EXPECT_EQ(ProgressHUD::HUDForView(host), hud);
    EXPECT_EQ(hud->frame(), host->bounds());
    EXPECT_EQ(hud->backgroundColor(), gfx::Color::clear()); // nothing dimmed
    EXPECT_EQ(hud->alpha(), 1);
    EXPECT_NEAR(hud->layer()->presentation().opacity, 0, 1e-9);
    advance(ProgressHUD::AnimationDuration);
    EXPECT_NEAR(hud->layer()->presentation().opacity, 1, 1e-9);

    int completions = 0;
    hud->setCompletionBlock([&] { ++completions; });
    hud->hide(true, 2.0);
    advance(1.99);
    EXPECT_FALSE(hud->isHiding());
    EXPECT_EQ(hud->superview(), host);
    advance(0.02); // the delay has passed: the fade-out starts
    EXPECT_TRUE(hud->isHiding());
    EXPECT_EQ(hud->superview(), host);
    EXPECT_EQ(completions, 0);
    advance(ProgressHUD::AnimationDuration);
    EXPECT_TRUE(hud->isFinished());
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_EQ(ProgressHUD::HUDForView(host), nullptr);
    EXPECT_EQ(completions, 1);

    hud->hide(false);
    hud->hide(true, 0.5);
    advance(2);
    EXPECT_EQ(completions, 1);
}

TEST_F(HUDTest, AnImmediateHideCancelsTheDelayedOneAndAMinimumShowTimeHoldsItBack)
{
    auto hud = ProgressHUD::showHUDAddedTo(host, false);
    int completions = 0;
    hud->setCompletionBlock([&] { ++completions; });
    hud->hide(true, 5);
    hud->hide(false);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(hud->superview(), nullptr);
    advance(6);
    EXPECT_EQ(completions, 1);

    auto held = ProgressHUD::showHUDAddedTo(host, false);
    held->setMinShowTime(1.0);
    advance(0.25);
    held->hide(false);
    EXPECT_FALSE(held->isFinished());
    advance(0.7);
    EXPECT_EQ(held->superview(), host);
    advance(0.05);
    EXPECT_TRUE(held->isFinished());
    EXPECT_EQ(held->superview(), nullptr);

    // Shown again while fading out, the HUD stays.
    auto again = ProgressHUD::showHUDAddedTo(host, true);
    advance(ProgressHUD::AnimationDuration);
    again->hide(true);
    advance(ProgressHUD::AnimationDuration / 2);
    again->show(true);
    advance(ProgressHUD::AnimationDuration * 2);
    EXPECT_FALSE(again->isFinished());
    EXPECT_EQ(again->superview(), host);
    EXPECT_EQ(again->alpha(), 1);
}

TEST_F(HUDTest, HideForViewTakesTheTopmostAndHideAllTakesEvery)
{
    auto first = ProgressHUD::showHUDAddedTo(host, false);
    auto second = ProgressHUD::showHUDAddedTo(host, false);
    auto other = ui::View::create({ 0, 0, 10, 10 });
    host->addSubview(other);

    EXPECT_EQ(ProgressHUD::HUDForView(host), second);
    EXPECT_TRUE(ProgressHUD::hideHUDForView(host, true));
    EXPECT_EQ(ProgressHUD::HUDForView(host), first); // the second is fading out
    advance(ProgressHUD::AnimationDuration);
    EXPECT_EQ(second->superview(), nullptr);

    auto third = ProgressHUD::showHUDAddedTo(host, true);
    EXPECT_EQ(ProgressHUD::hideAllHUDsForView(host, false), 2u);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(third->superview(), nullptr);
    EXPECT_EQ(host->subviews(), std::vector<std::shared_ptr<ui::View>> { other });
    EXPECT_FALSE(ProgressHUD::hideHUDForView(host, true));
}

TEST_F(HUDTest, ModesPutTheirContentOnACentredBezel)
{
    auto hud = ProgressHUD::create(host);
    host->addSubview(hud);
    hud->setLabelText("加载中");
    hud->show(false);
    hud->layoutIfNeeded();
    EXPECT_TRUE(hud->indicator()->isAnimating());
    EXPECT_TRUE(hud->indicator()->isDescendantOfView(hud->bezelView().get()));
    auto bezel = hud->bezelView()->frame();
    EXPECT_NEAR(bezel.x() + bezel.width() / 2, 160, 1e-6);
    EXPECT_NEAR(bezel.y() + bezel.height() / 2, 240, 1e-6);
    // The label sits below the spinner, inside the bezel.
    EXPECT_GE(hud->label()->frame().y(), hud->indicator()->frame().y() + hud->indicator()->frame().height());
    EXPECT_LE(hud->label()->frame().y() + hud->label()->frame().height(), bezel.height());

    auto icon = ui::ImageView::create(gfx::Rect { 0, 0, 37, 37 });
    hud->setCustomView(icon);
    hud->setMode(ProgressHUD::Mode::CustomView);
    hud->layoutIfNeeded();
    EXPECT_FALSE(hud->indicator()->isAnimating());
    EXPECT_EQ(icon->superview(), hud->bezelView());
    EXPECT_EQ(icon->frame().size, gfx::Size(37, 37));

    hud->setMode(ProgressHUD::Mode::Text);
    hud->layoutIfNeeded();
    EXPECT_EQ(icon->superview(), nullptr);
    EXPECT_TRUE(hud->indicator()->isHidden());
    EXPECT_NEAR(hud->label()->frame().y(), 20, 1e-6); // the text alone, at the bezel's margin

    hud->setDimBackground(true);
    EXPECT_GT(hud->backgroundColor().alpha, 0);
}

namespace {

double presented(const std::shared_ptr<ui::View>& view, const char* keyPath)
{
    auto value = view->layer()->presentation().valueForKeyPath(keyPath);
    return value ? std::get<double>(*value) : -1;
}

}

TEST_F(HUDTest, TheCircleSpinnerTurnsOncePerPeriodOnTheClockUntilStopped)
{
    auto spinner = kit::CircleProgressView::create({ 0, 0, 60, 60 });
    spinner->setRadius(30);
    spinner->setLineWidth(3);
    spinner->setColor(gfx::Color::fromHex(0xFF6600));
    spinner->setPeriod(2.0);
    EXPECT_EQ(spinner->sizeThatFits({}), gfx::Size(63, 63));
    EXPECT_FALSE(spinner->isAnimating());

    spinner->startAnimating();
    advance(0.5);
    EXPECT_NEAR(presented(spinner, "transform.rotation.z"), std::numbers::pi / 2, 1e-6);
    advance(2.0);
    EXPECT_NEAR(presented(spinner, "transform.rotation.z"), std::numbers::pi / 2, 1e-6); // a whole turn later

    spinner->setHidesWhenStopped(true);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->layer()->animationKeys().empty());
    EXPECT_NEAR(presented(spinner, "transform.rotation.z"), 0, 1e-9);
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
}

TEST_F(HUDTest, TheBarIndicatorScalesItsBarsInSequenceInItsTintColour)
{
    auto indicator = kit::BarActivityIndicator::create({ 0, 0, 50, 30 });
    indicator->setTintColor(gfx::Color::fromHex(0x2A82E4));
    indicator->layoutIfNeeded();
    ASSERT_EQ(indicator->bars().size(), 5u);
    EXPECT_TRUE(indicator->isHidden());
    double barWidth = 30.0 / 9;
    for (std::size_t i = 0; i < 5; ++i) {
        auto frame = indicator->bars()[i]->frame();
        EXPECT_NEAR(frame.x(), 10 + 2 * barWidth * static_cast<double>(i), 1e-9);
        EXPECT_NEAR(frame.width(), barWidth, 1e-9);
        EXPECT_EQ(frame.height(), 30);
        EXPECT_EQ(indicator->bars()[i]->backgroundColor(), gfx::Color::fromHex(0x2A82E4));
    }

    indicator->startAnimating();
    EXPECT_FALSE(indicator->isHidden());
    advance(kit::BarActivityIndicator::PassDuration / 2);
    // The first bar is at its smallest; each later one started a little later and is taller.
    EXPECT_NEAR(presented(indicator->bars()[0], "transform.scale.y"), kit::BarActivityIndicator::SmallestScale, 1e-6);
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_GT(presented(indicator->bars()[i], "transform.scale.y"), presented(indicator->bars()[i - 1], "transform.scale.y"));
    advance(kit::BarActivityIndicator::PassDuration / 2);
    EXPECT_NEAR(presented(indicator->bars()[0], "transform.scale.y"), 1, 1e-6); // grown back, and on again

    indicator->stopAnimating();
    EXPECT_TRUE(indicator->isHidden());
    for (const auto& bar : indicator->bars())
        EXPECT_NEAR(presented(bar, "transform.scale.y"), 1, 1e-9);
}
