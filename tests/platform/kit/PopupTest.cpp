/*
 * Tests popups shown over a window on a virtual clock: their layout over a dimming background,
 * show and dismiss animations, what taps on the background or the content do, and the list of
 * currently shown popups. A helper wires counters into the show and dismiss completions, so each
 * test can tell when an animation has finished by advancing the clock. The last test uses the
 * shared keyboard manager and text fields with no popup, to check that ending editing on an
 * outside tap still lets the tap reach the view hit. Teardown dismisses every popup without
 * animation and resets the keyboard singletons.
 */
#include "platform/kit/KeyboardManager.h"
#include "platform/kit/Popup.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

using kit::Popup;

namespace {

class PopupTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        window = ui::Window::create({ 0, 0, 375, 667 });
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Dismissing without animation removes popups at once, so none is still attached or still
        // animating when the next test starts.
        Popup::dismissAllPopups(false);
        kit::KeyboardManager::sharedManager().resetForTesting();
        ui::Keyboard::shared().resetForTesting();
        VirtualClockFixture::TearDown();
    }

    // The completions are set before show() so the first show is counted; show() returning false
    // would mean the popup was already up.
    std::shared_ptr<Popup> showCounting(const std::shared_ptr<Popup>& popup)
    {
        popup->setDidFinishShowingCompletion([this] { ++shown; });
        popup->setDidFinishDismissingCompletion([this] { ++dismissed; });
        EXPECT_TRUE(popup->show());
        return popup;
    }

    std::shared_ptr<ui::Window> window;
    int shown = 0;
    int dismissed = 0;
};

}

TEST_F(PopupTest, BouncesInCentredOverADimAndATapOnTheDimClosesIt)
{
    auto content = ui::View::create({ 0, 0, 200, 100 });
    auto popup = showCounting(Popup::create(content));
    EXPECT_EQ(popup->superview(), window);
    EXPECT_EQ(popup->frame(), window->bounds());
    EXPECT_EQ(popup->backgroundView()->backgroundColor(), gfx::Color::fromWhite(0, Popup::BackgroundAlpha));
    // Centred: x = (375 - 200) / 2 = 87.5 and y = (667 - 100) / 2 = 283.5. The model frame is
    // final at once, and only the presentation animates.
    EXPECT_EQ(content->frame(), gfx::Rect(87.5, 283.5, 200, 100));
    EXPECT_LT(content->layer()->presentation().transform.a, 1); // still small at the start
    EXPECT_EQ(Popup::shownPopups(), std::vector<std::shared_ptr<Popup>> { popup });

    advance(Popup::ShowDuration / 2);
    EXPECT_EQ(shown, 0);
    advance(Popup::ShowDuration);
    EXPECT_EQ(shown, 1);

    // The point (180, 330) lies inside the content's frame, 87.5 to 287.5 across and 283.5 to
    // 383.5 down, so it is not a background tap.
    window->tap({ 180, 330 }); // on the content: stays
    advance(1);
    EXPECT_TRUE(popup->isShowing());

    window->tap({ 20, 20 }); // on the dim
    EXPECT_TRUE(popup->isBeingDismissed());
    // While dismissing, the popup stays attached until the dismiss animation ends.
    EXPECT_EQ(popup->superview(), window);
    advance(Popup::DismissDuration);
    EXPECT_EQ(popup->superview(), nullptr);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(Popup::shownPopups().empty());
    // A second tap on the same spot after removal reaches no popup, so the dismiss count stays 1.
    window->tap({ 20, 20 });
    advance(1);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(PopupTest, SlidesUpFromTheBottomEdgeAndBackDownWhenItsContentAsksToClose)
{
    auto content = ui::View::create({ 0, 0, 375, 260 });
    auto button = ui::View::create({ 10, 10, 40, 40 });
    content->addSubview(button);
    auto popup = showCounting(Popup::create(content, Popup::ShowType::SlideInFromBottom, Popup::DismissType::SlideOutToBottom));

    // Docked to the bottom: 667 - 260 = 407. The presentation starts at the window's bottom edge
    // and moves up to that.
    EXPECT_EQ(content->frame(), gfx::Rect(0, 407, 375, 260));
    EXPECT_NEAR(content->layer()->presentation().frame().y(), 667, 1e-6);
    advance(Popup::ShowDuration / 2);
    double halfway = content->layer()->presentation().frame().y();
    EXPECT_GT(halfway, 407);
    EXPECT_LT(halfway, 667);
    advance(Popup::ShowDuration);
    EXPECT_NEAR(content->layer()->presentation().frame().y(), 407, 1e-6);
    EXPECT_EQ(shown, 1);

    // Passing a view nested inside the content is enough to find and dismiss the popup that holds
    // it.
    Popup::dismissPopupForView(button, true);
    EXPECT_EQ(content->frame().y(), 667); // the model is already below the edge
    advance(Popup::DismissDuration);
    EXPECT_EQ(popup->superview(), nullptr);
    EXPECT_EQ(dismissed, 1);

    // Shown again, it slides up once more from below.
    EXPECT_TRUE(popup->show());
    advance(Popup::ShowDuration);
    EXPECT_EQ(content->frame(), gfx::Rect(0, 407, 375, 260));
    EXPECT_EQ(shown, 2);
}

TEST_F(PopupTest, BackgroundTapsCanBeTurnedOffAndDismissAllClosesEveryPopupAtOnce)
{
    // The trailing false keeps taps on the dim from dismissing this popup, as the tap at (5, 5)
    // below shows.
    auto first = showCounting(Popup::create(ui::View::create({ 0, 0, 100, 100 }), Popup::ShowType::FadeIn, Popup::DismissType::FadeOut,
        false));
    // This one has no show or dismiss animation, also ignores dim taps, and the trailing true
    // makes a tap on its content dismiss it.
    auto second = showCounting(Popup::create(ui::View::create({ 0, 0, 100, 100 }), Popup::ShowType::None, Popup::DismissType::None, false,
        true));
    advance(Popup::ShowDuration);
    EXPECT_EQ(shown, 2);

    window->tap({ 5, 5 });
    advance(1);
    EXPECT_TRUE(first->isShowing());
    EXPECT_TRUE(second->isShowing());
    EXPECT_FALSE(first->show()); // already up

    // Without animation both completions fire inside the call, so the count reaches 2 with no
    // clock advance.
    Popup::dismissAllPopups(false);
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->superview(), nullptr);

    // Content taps close the popup that asks for them.
    second->show();
    advance(0.01);
    // The point (187, 333) is inside the centred 100×100 content, and with DismissType None the
    // popup is gone straight away.
    window->tap({ 187, 333 });
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_EQ(dismissed, 3);
}

TEST_F(PopupTest, WithResignOnTouchOutsideATapBesideTheEditedFieldEndsEditingAndStillReachesItsView)
{
    auto& keyboard = kit::KeyboardManager::sharedManager();
    keyboard.resetForTesting();
    keyboard.setEnableAutoToolbar(false);
    // With the toolbar off, the manager adds nothing to the window that could take the taps below.
    EXPECT_FALSE(keyboard.enableAutoToolbar());

    auto field = ui::TextField::create({ 20, 100, 200, 30 });
    auto other = ui::TextField::create({ 20, 200, 200, 30 });
    auto area = ui::View::create({ 0, 300, 375, 300 });
    window->addSubview(field);
    window->addSubview(other);
    window->addSubview(area);

    // Off: a tap outside leaves the field editing.
    ASSERT_TRUE(field->becomeFirstResponder());
    window->tap({ 100, 400 });
    EXPECT_TRUE(field->isFirstResponder());

    keyboard.setShouldResignOnTouchOutside(true); // watches the key window
    window->tap({ 100, 110 }); // inside the field
    EXPECT_TRUE(field->isFirstResponder());
    // tap returns the view that was hit; the area still receives the tap even though the same tap
    // ends editing.
    EXPECT_EQ(window->tap({ 100, 400 }), area); // outside: the tap still lands, and editing ends
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), nullptr);

    // A tap on another field moves editing there rather than ending it.
    ASSERT_TRUE(field->becomeFirstResponder());
    window->tap({ 100, 210 });
    EXPECT_TRUE(other->isFirstResponder());
}
