/*
 * Exercises the view and layer animation system against a virtual clock that the fixture advances.
 * Block animations set model values at once, while the layer's presentation interpolates them over
 * time. The tests trace half-way values for each timing curve and for a spring, the order of
 * completions when animations are replaced, removed or empty, and delays. They also cover key-path
 * animations with repeat and autoreverse, and two clock-driven users: image-frame playback and the
 * activity spinner. idle runs the main run loop without moving time, and that is where deferred
 * false completions are delivered.
 */
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace ui;
using gfx::Rect;

namespace {

class AnimationTest : public VirtualClockFixture {
protected:
    // Drains pending run-loop work without advancing the clock, so completions queued for a later
    // pass run with no animation progress.
    void idle() { dispatch::RunLoop::main().runUntilIdle(); }
};

}

TEST_F(AnimationTest, ModelChangesAtOncePresentationFollowsTheClock)
{
    auto view = View::create({ 0, 0, 100, 100 });
    std::vector<bool> completions;
    View::animate(1.0, 0, AnimationOptions::CurveLinear, [&] {
        view->setFrame({ 100, 0, 200, 100 });
        view->setAlpha(0);
    }, [&](bool finished) { completions.push_back(finished); });

    // The model already holds the target values; only the presentation still shows the starting
    // frame.
    EXPECT_EQ(view->frame(), Rect(100, 0, 200, 100));
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->layer()->presentation().frame(), Rect(0, 0, 100, 100));

    advance(0.5);
    auto half = view->layer()->presentation();
    // At 0.5 s of a 1 s linear animation: x goes from 0 to 100, so 50; width from 100 to 200, so
    // 150; opacity from 1 to 0, so 0.5.
    EXPECT_NEAR(half.frame().x(), 50, 1e-6);
    EXPECT_NEAR(half.frame().width(), 150, 1e-6);
    EXPECT_NEAR(half.opacity, 0.5, 1e-6);
    EXPECT_TRUE(completions.empty());

    advance(0.5);
    EXPECT_EQ(completions, std::vector<bool> { true });
    EXPECT_FALSE(view->layer()->hasAnimations());
    EXPECT_EQ(view->layer()->presentation().frame(), view->frame());
    advance(2);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(AnimationTest, CurvesShapeTheHalfWayValue)
{
    struct Case {
        AnimationOptions curve;
        double low, high;
    };
    const Case cases[] = {
        { AnimationOptions::CurveLinear, 49.99, 50.01 },
        { AnimationOptions::CurveEaseInOut, 49.99, 50.01 }, // symmetric
        { AnimationOptions::CurveEaseIn, 0, 40 },
        { AnimationOptions::CurveEaseOut, 60, 100 },
    };
    for (auto& c : cases) {
        auto view = View::create({ 0, 0, 10, 10 });
        View::animate(1.0, 0, c.curve, [&] { view->setCenter({ 105, 5 }); });
        advance(0.5);
        // The centre starts at x 5, so subtracting 5 gives the distance covered out of 100.
        double x = view->layer()->presentation().position.x - 5;
        EXPECT_GT(x, c.low);
        EXPECT_LT(x, c.high);
        // Another second finishes this case's animation before the next case builds its view.
        advance(1);
    }

    // A spring with little damping overshoots before it settles on the target.
    auto view = View::create({ 0, 0, 10, 10 });
    View::animateWithSpring(1.0, 0, 0.3, 0, AnimationOptions::None, [&] { view->setCenter({ 105, 5 }); });
    double furthest = 0;
    // Samples every 0.02 s across the full second and keeps the largest x seen.
    for (int i = 0; i < 50; ++i) {
        advance(0.02);
        furthest = std::max(furthest, view->layer()->presentation().position.x);
    }
    EXPECT_GT(furthest, 105);
    advance(0.1);
    // Exact equality: by 1.1 s the spring has settled on the model value.
    EXPECT_EQ(view->layer()->presentation().position.x, 105);
}

TEST_F(AnimationTest, ReplacedAndRemovedAnimationsFinishFalseExactlyOnce)
{
    auto view = View::create({ 0, 0, 10, 10 });
    std::vector<std::string> log;
    View::animate(1.0, [&] { view->setAlpha(0); }, [&](bool f) { log.push_back(std::string("first:") + (f ? "yes" : "no")); });
    advance(0.25);
    // Started at 0.25 s, part-way through the first animation, which this call replaces.
    View::animate(1.0, 0, AnimationOptions::BeginFromCurrentState | AnimationOptions::CurveLinear, [&] { view->setAlpha(1); },
        [&](bool f) { log.push_back(std::string("second:") + (f ? "yes" : "no")); });
    // The second starts where the first was shown, not from its target.
    double shown = view->layer()->presentation().opacity;
    EXPECT_GT(shown, 0.5);
    EXPECT_LT(shown, 1);
    // The replaced animation's false completion is not called inside animate; it arrives on a
    // run-loop pass.
    idle();
    EXPECT_EQ(log, std::vector<std::string> { "first:no" });
    // The second animation runs its full second from the captured opacity and then completes with
    // true.
    advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string> { "first:no", "second:yes" }));

    // Changing two properties and the same property twice in one block: one completion, true.
    int calls = 0;
    bool result = false;
    View::animate(0.5, [&] {
        view->setCenter({ 50, 50 });
        view->setFrame({ 0, 0, 20, 20 });
        view->setAlpha(0.2);
    }, [&](bool f) { ++calls, result = f; });
    advance(0.6);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);

    // removeAllAnimations ends everything now, reporting false on a later loop pass.
    calls = 0;
    View::animate(1.0, [&] { view->setAlpha(1); }, [&](bool f) { ++calls, result = f; });
    // Removal snaps the presentation to the model value 1 and defers the false completion until
    // the loop runs.
    view->layer()->removeAllAnimations();
    EXPECT_EQ(calls, 0);
    idle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result);
    EXPECT_EQ(view->layer()->presentation().opacity, 1);
    advance(2);
    EXPECT_EQ(calls, 1);

    // A block that changes nothing still completes, once.
    calls = 0;
    // An empty block adds no animation, yet its completion is still queued and reports true.
    View::animate(1.0, [] {}, [&](bool f) { ++calls, result = f; });
    idle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
}

TEST_F(AnimationTest, DelayedAnimationHoldsItsStartValue)
{
    auto view = View::create({ 0, 0, 10, 10 });
    bool done = false;
    View::animate(1.0, 0.5, AnimationOptions::CurveLinear, [&] { view->setAlpha(0); }, [&](bool) { done = true; });
    advance(0.25);
    // During the 0.5 s delay the presentation holds the start value 1.
    EXPECT_EQ(view->layer()->presentation().opacity, 1);
    advance(0.75); // half-way through the animation proper
    EXPECT_NEAR(view->layer()->presentation().opacity, 0.5, 1e-6);
    // Now at 1.4 s, and the animation ends at 1.5 s, so done is still false; another 0.2 s reaches
    // 1.6 s.
    advance(0.4);
    EXPECT_FALSE(done);
    advance(0.2);
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, KeyPathAnimationsRepeatReverseAndStop)
{
    auto layer = Layer::create();
    layer->setFrame({ 0, 0, 10, 10 });

    auto move = BasicAnimation::animationWithKeyPath("position.y");
    move->setFromValue(10.0);
    move->setToValue(90.0);
    move->setDuration(2);
    // An infinite repeat count keeps the animation running until it is removed.
    move->setRepeatCount(HUGE_VALF);
    move->setTimingFunction(TimingFunction(TimingFunction::Name::Linear));
    int stops = 0;
    bool finished = true;
    move->setCompletion([&](bool f) { ++stops, finished = f; });
    layer->addAnimation(move, "scan");
    // The 50 checked at 1 s shows that this change does not reach the running animation.
    move->setToValue(0.0); // the layer keeps its own copy

    advance(1);
    // At 1 s of a 2 s linear pass from 10 to 90 the value is 50.
    EXPECT_NEAR(layer->presentation().position.y, 50, 1e-6);
    for (int i = 0; i < 100; ++i)
        advance(0.7);
    EXPECT_NE(layer->animationForKey("scan"), nullptr);
    EXPECT_EQ(stops, 0);
    // 71 s: half-way through a pass.
    EXPECT_NEAR(layer->presentation().position.y, 50, 1e-4);
    // 5 is the centre y of the 10-point frame set above.
    EXPECT_EQ(layer->position().y, 5); // the model is untouched

    layer->removeAnimationForKey("scan");
    idle();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(finished);
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string> {});

    // Autoreversing, twice: back at the start at 2 s, done at 4 s.
    auto pulse = BasicAnimation::animationWithKeyPath("opacity");
    pulse->setFromValue(1.0);
    pulse->setToValue(0.0);
    pulse->setDuration(1);
    pulse->setAutoreverses(true);
    pulse->setRepeatCount(2);
    pulse->setTimingFunction(TimingFunction(TimingFunction::Name::Linear));
    pulse->setCompletion([&](bool f) { ++stops, finished = f; });
    layer->addAnimation(pulse, "pulse");
    // At 1.5 s the reversing pass is half-way back, so 0.5; at 2.5 s the second forward pass is
    // half-way, 0.5 again.
    advance(1.5);
    EXPECT_NEAR(layer->presentation().opacity, 0.5, 1e-6);
    advance(1.0);
    EXPECT_NEAR(layer->presentation().opacity, 0.5, 1e-6);
    advance(1.6);
    // stops counts both animations: one false completion from "scan" and one true completion from
    // "pulse".
    EXPECT_EQ(stops, 2);
    EXPECT_TRUE(finished);

    // A rotation about z.
    auto turn = BasicAnimation::animationWithKeyPath("transform.rotation.z");
    turn->setToValue(std::numbers::pi);
    turn->setDuration(1);
    turn->setTimingFunction(TimingFunction(TimingFunction::Name::Linear));
    layer->addAnimation(turn, "");
    advance(0.5);
    auto shown = layer->presentation().transform;
    // Half-way through a linear turn to π the angle is π/2, so a = cos = 0 and b = sin = 1.
    EXPECT_NEAR(shown.a, 0, 1e-6);
    EXPECT_NEAR(shown.b, 1, 1e-6);
}

TEST_F(AnimationTest, ImageViewPlaysFramesOnTheClock)
{
    std::vector<std::shared_ptr<gfx::Image>> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(gfx::Image::withColor(gfx::Color(i / 2.0, 0, 0)));
    auto view = ImageView::create(Rect(0, 0, 10, 10));
    view->setAnimationImages(frames);
    // 0.3 s over three frames gives 0.1 s per frame; a repeat count of 2 ends playback after 0.6
    // s.
    view->setAnimationDuration(0.3);
    view->setAnimationRepeatCount(2);
    view->startAnimating();
    EXPECT_TRUE(view->isAnimating());
    EXPECT_EQ(view->layer()->contents(), frames[0]);
    advance(0.1);
    EXPECT_EQ(view->layer()->contents(), frames[1]);
    advance(0.1);
    EXPECT_EQ(view->layer()->contents(), frames[2]);
    advance(0.1);
    EXPECT_EQ(view->layer()->contents(), frames[0]);
    advance(0.3);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->layer()->contents(), nullptr); // back to the (absent) still image

    auto still = gfx::Image::withColor(gfx::Color::white());
    view->setImage(still);
    // A repeat count of 0 keeps playback going until stopAnimating, as the check after 10 s shows.
    view->setAnimationRepeatCount(0);
    view->startAnimating();
    advance(10);
    EXPECT_TRUE(view->isAnimating());
    view->stopAnimating();
    // Stopping brings back the still image set before playback started.
    EXPECT_EQ(view->layer()->contents(), still);
}

TEST_F(AnimationTest, SpinnerHidesWhenStoppedAndTurnsWhileAnimating)
{
    auto spinner = ActivityIndicatorView::create(ActivityIndicatorView::Style::WhiteLarge);
    EXPECT_EQ(spinner->bounds().size, gfx::Size(37, 37));
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    advance(0.25);
    auto t = spinner->layer()->presentation().transform;
    // atan2 of b and a gives the rotation angle, which is a quarter turn at 0.25 s.
    EXPECT_NEAR(std::atan2(t.b, t.a), std::numbers::pi / 2, 1e-6);
    advance(30);
    EXPECT_TRUE(spinner->isAnimating());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->layer()->hasAnimations());

    spinner->setHidesWhenStopped(false);
    // Turning off hide-when-stopped makes the stopped spinner visible at once.
    EXPECT_FALSE(spinner->isHidden());
}
