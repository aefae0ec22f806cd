/*
 * Exercises gesture recognizers attached to views in a window, with touches driven through the
 * window's tap, touchDown, touchMove and touchUp helpers and timing driven by the virtual clock.
 * TouchLog records the raw touch callbacks a view receives, so a test can tell whether a
 * recognizer took the touch away ("cancelled") or left it with the view. Recognizers are attached
 * to a TouchLog root that fills the window. Teardown releases the views and resets the shared
 * Application so touch state does not carry into the next test.
 */
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// Records "began", "moved", "ended" and "cancelled" in arrival order; tests compare this list to
// see what the view received.
class TouchLog : public View {
public:
    // The constructor is protected and View is a friend, so instances are built through
    // View::make.
    static std::shared_ptr<TouchLog> create(const gfx::Rect& frame) { return make<TouchLog>(frame); }
    std::vector<std::string> log;
    void touchesBegan(const TouchSet&, const Event&) override { log.push_back("began"); }
    void touchesMoved(const TouchSet&, const Event&) override { log.push_back("moved"); }
    void touchesEnded(const TouchSet&, const Event&) override { log.push_back("ended"); }
    void touchesCancelled(const TouchSet&, const Event&) override { log.push_back("cancelled"); }

protected:
    TouchLog() = default;
    friend class View;
};

// A delegate that declines every touch, used to show that a recognizer refused by its delegate
// never fires.
class RefuseTouches : public GestureRecognizerDelegate {
public:
    bool shouldReceiveTouch(GestureRecognizer&, const Touch&) override { return false; }
};

class GestureTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        window = Window::create();
        window->makeKeyAndVisible();
        // The root covers the window's bounds, so any point a test taps inside the window reaches
        // it.
        root = TouchLog::create(window->bounds());
        window->setRootView(root);
    }
    void TearDown() override
    {
        root.reset();
        window.reset();
        Application::sharedApplication()->resetForTesting();
        VirtualClockFixture::TearDown();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<TouchLog> root;
};

}

TEST_F(GestureTest, TapRecognizesAndTakesTheTouchFromTheView)
{
    std::vector<GestureRecognizerState> states;
    auto tap = TapGestureRecognizer::create([&](GestureRecognizer& g) { states.push_back(g.state()); });
    root->addGestureRecognizer(tap);
    EXPECT_EQ(tap->view(), root);

    // The tap is reported once as Recognized; the view saw the touch begin and was then cancelled,
    // because the recognizer claimed it. Afterwards the recognizer is back in Possible, ready for
    // the next touch.
    window->tap({ 50, 50 });
    EXPECT_EQ(states, std::vector<GestureRecognizerState> { GestureRecognizerState::Recognized });
    EXPECT_EQ(root->log, (std::vector<std::string> { "began", "cancelled" }));
    EXPECT_EQ(tap->state(), GestureRecognizerState::Possible);

    // A touch that wanders more than 10 points is not a tap; the view keeps it.
    root->log.clear();
    // Moving from y 50 to y 75 is 25 points, past the 10-point limit, so the tap fails and the
    // state list stays at one entry.
    auto touch = window->touchDown({ 50, 50 });
    window->touchMove(touch, { 50, 75 });
    window->touchUp(touch, { 50, 75 });
    EXPECT_EQ(states.size(), 1u);
    EXPECT_EQ(root->log, (std::vector<std::string> { "began", "moved", "ended" }));

    // Without cancelsTouchesInView the view sees the whole touch too.
    root->log.clear();
    // With cancelsTouchesInView off, recognizing still fires (states grows to 2), but the view
    // receives "ended" instead of "cancelled".
    tap->setCancelsTouchesInView(false);
    window->tap({ 50, 50 });
    EXPECT_EQ(states.size(), 2u);
    EXPECT_EQ(root->log, (std::vector<std::string> { "began", "ended" }));
}

TEST_F(GestureTest, RecognizersThatMayNotSeeTheTouchStayQuiet)
{
    int taps = 0;
    auto tap = TapGestureRecognizer::create([&](GestureRecognizer&) { ++taps; });
    root->addGestureRecognizer(tap);
    auto button = Button::create(ButtonType::Custom, { 100, 100, 80, 40 });
    root->addSubview(button);
    int pressed = 0;
    button->addTarget([&](Control&) { ++pressed; }, ControlEventTouchUpInside);

    // A control keeps single taps from a recognizer on its superview.
    window->tap({ 120, 120 });
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(taps, 0);

    // A disabled recognizer ignores touches, even at (10, 10), which lies outside the button.
    tap->setEnabled(false);
    window->tap({ 10, 10 });
    EXPECT_EQ(taps, 0);
    tap->setEnabled(true);
    auto refuse = std::make_shared<RefuseTouches>();
    // The delegate's refusal counts, then clearing it with an empty pointer lets the next tap
    // through, so taps becomes 1.
    tap->setDelegate(refuse);
    window->tap({ 10, 10 });
    EXPECT_EQ(taps, 0);
    tap->setDelegate({});
    window->tap({ 10, 10 });
    EXPECT_EQ(taps, 1);

    // Removing the recognizer also clears its view, and taps on the old view no longer reach it.
    root->removeGestureRecognizer(tap);
    EXPECT_EQ(tap->view(), nullptr);
    window->tap({ 10, 10 });
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureTest, DoubleTapNeedsTheSecondTap)
{
    int taps = 0;
    auto tap = TapGestureRecognizer::create([&](GestureRecognizer&) { ++taps; });
    // touchDown is given 1 and then 2 for the two presses; nothing fires after the first release,
    // only after the second.
    tap->setNumberOfTapsRequired(2);
    root->addGestureRecognizer(tap);
    auto first = window->touchDown({ 30, 30 }, 1);
    window->touchUp(first, { 30, 30 });
    EXPECT_EQ(taps, 0);
    auto second = window->touchDown({ 30, 30 }, 2);
    window->touchUp(second, { 30, 30 });
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureTest, PanReportsTranslationAndVelocity)
{
    struct Step {
        GestureRecognizerState state;
        gfx::Point translation;
        gfx::Point velocity;
    };
    std::vector<Step> steps;
    auto pan = PanGestureRecognizer::create();
    pan->addTarget([&](GestureRecognizer& g) {
        auto& p = static_cast<PanGestureRecognizer&>(g);
        steps.push_back({ p.state(), p.translationInView(), p.velocityInView() });
    });
    auto child = TouchLog::create({ 0, 0, 300, 300 });
    root->addSubview(child);
    child->addGestureRecognizer(pan);

    // Trace: at 105 the touch has moved 5 points, too little to begin, so nothing is reported. At
    // 130 the translation is 30: Began. At (150, 110) it is (50, 10), and the step of (20, 10)
    // over 0.1 s gives velocity (200, 100): Changed. The release gives Ended.
    auto touch = window->touchDown({ 100, 100 });
    advance(0.1);
    window->touchMove(touch, { 105, 100 });
    EXPECT_TRUE(steps.empty());
    advance(0.1);
    window->touchMove(touch, { 130, 100 });
    advance(0.1);
    window->touchMove(touch, { 150, 110 });
    advance(0.1);
    window->touchUp(touch, { 150, 110 });

    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].state, GestureRecognizerState::Began);
    EXPECT_EQ(steps[0].translation, (gfx::Point { 30, 0 }));
    EXPECT_EQ(steps[1].state, GestureRecognizerState::Changed);
    EXPECT_EQ(steps[1].translation, (gfx::Point { 50, 10 }));
    EXPECT_NEAR(steps[1].velocity.x, 200, 1e-6);
    EXPECT_NEAR(steps[1].velocity.y, 100, 1e-6);
    EXPECT_EQ(steps[2].state, GestureRecognizerState::Ended);
    // The view lost the touch once the pan began.
    EXPECT_EQ(child->log, (std::vector<std::string> { "began", "moved", "cancelled" }));

    // setTranslation re-bases what follows.
    steps.clear();
    // Adds a second target that resets translation when the pan begins. Moving 20 points begins
    // the pan, the reset makes that point zero, and the move to 125 then reads (0, 5).
    pan->addTarget([](GestureRecognizer& g) {
        if (g.state() == GestureRecognizerState::Began)
            static_cast<PanGestureRecognizer&>(g).setTranslation({ 0, 0 });
    });
    touch = window->touchDown({ 100, 100 });
    window->touchMove(touch, { 100, 120 });
    window->touchMove(touch, { 100, 125 });
    window->touchUp(touch, { 100, 125 });
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].translation, (gfx::Point { 0, 5 }));
}

TEST_F(GestureTest, AWinningRecognizerFailsTheOthers)
{
    int taps = 0, pans = 0;
    auto tap = TapGestureRecognizer::create([&](GestureRecognizer&) { ++taps; });
    auto pan = PanGestureRecognizer::create([&](GestureRecognizer&) { ++pans; });
    root->addGestureRecognizer(tap);
    root->addGestureRecognizer(pan);
    // The touch goes out 8 points and comes back, so it never reaches the 10 points a pan needs.
    // The tap therefore recognizes and the pan never fires.
    auto touch = window->touchDown({ 100, 100 });
    window->touchMove(touch, { 108, 100 });
    window->touchMove(touch, { 100, 100 });
    window->touchUp(touch, { 100, 100 });
    // Never moved 10 points: a tap, not a pan.
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(pans, 0);
}

TEST_F(GestureTest, GestureSignalAndSimulatedGestures)
{
    auto tap = TapGestureRecognizer::create();
    std::vector<GestureRecognizer*> sent;
    bool completed = false;
    // The subscription receives the recognizer each time it recognizes, and its completion block
    // is recorded separately.
    auto subscription = tap->rac_gestureSignal().subscribeNext(
        [&](const std::shared_ptr<GestureRecognizer>& g) { sent.push_back(g.get()); }, [&] { completed = true; });
    // Not attached: nothing to recognise.
    EXPECT_FALSE(tap->simulateTap());
    root->addGestureRecognizer(tap);
    // simulateTap needs the recognizer to be attached to a view; once it is, the signal sends the
    // recognizer once.
    EXPECT_TRUE(tap->simulateTap());
    EXPECT_EQ(sent, std::vector<GestureRecognizer*> { tap.get() });

    std::vector<gfx::Point> translations;
    auto pan = PanGestureRecognizer::create([&](GestureRecognizer& g) {
        translations.push_back(static_cast<PanGestureRecognizer&>(g).translationInView());
    });
    root->addGestureRecognizer(pan);
    // Simulating a pan through (0, 10) and (0, 30) over 0.5 s reports three translations, the last
    // repeating (0, 30) at the end of the gesture.
    EXPECT_TRUE(pan->simulatePan({ { 0, 10 }, { 0, 30 } }, 0.5));
    EXPECT_EQ(translations, (std::vector<gfx::Point> { { 0, 10 }, { 0, 30 }, { 0, 30 } }));

    // Once the recognizer is removed and the test's own reference is dropped, the signal's
    // completion block has run.
    root->removeGestureRecognizer(tap);
    tap.reset();
    EXPECT_TRUE(completed);
}
