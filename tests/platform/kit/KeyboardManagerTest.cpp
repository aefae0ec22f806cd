/*
 * Tests the shared keyboard manager against a real window hierarchy on a virtual clock. Each test
 * taps or focuses text inputs, then checks where the root view or an enclosing scroll view ended
 * up relative to the keyboard's frame. The fixture sets the manager up before any window exists
 * and resets the manager, keyboard and application singletons afterwards, so no state carries over
 * between tests. Positions are compared in window coordinates, and the keyboard's top edge is the
 * reference for every lift.
 */
#include "platform/kit/KeyboardManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

namespace {

// A window whose root controller's view holds the inputs, the keyboard manager as start-up
// sets it: no toolbar, editing ends on a tap outside.
class KeyboardManagerTest : public VirtualClockFixture {
protected:
    // Order matters: the manager is reset and configured before the window is created, so the
    // window is built under the same settings it would get at start-up.
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        manager().resetForTesting();
        // Set before any window exists, as at start-up.
        manager().setEnableAutoToolbar(false);
        manager().setShouldResignOnTouchOutside(true);
        window = ui::Window::create({ 0, 0, 375, 667 });
        controller = ui::ViewController::create();
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        view = controller->view();
    }
    // Resets the shared singletons before the window is released so that a keyboard or responder
    // left over from one test cannot move views or take taps in the next.
    void TearDown() override
    {
        manager().resetForTesting();
        ui::Keyboard::shared().resetForTesting();
        window->setRootViewController(nullptr);
        ui::Application::sharedApplication()->resetForTesting();
        VirtualClockFixture::TearDown();
    }

    static kit::KeyboardManager& manager() { return kit::KeyboardManager::sharedManager(); }
    // Adds a 300×40 text field at x 20 and the given y to the given view and returns it, so each
    // test lays out inputs just by their vertical position.
    std::shared_ptr<ui::TextField> field(ui::View& in, double y)
    {
        auto f = ui::TextField::create({ 20, y, 300, 40 });
        in.addSubview(f);
        return f;
    }
    // Passing nullptr converts into window coordinates, so a lifted view's offset is included and
    // results compare directly with the keyboard frame.
    static gfx::Rect inWindow(const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); }
    // The keyboard's top edge in window coordinates; in these tests it is 451, which leaves 216
    // points of keyboard in a 667-point window.
    static double keyboardTop() { return ui::Keyboard::shared().frame().minY(); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> controller;
    std::shared_ptr<ui::View> view;
};

}

TEST_F(KeyboardManagerTest, AnInputUnderTheKeyboardIsLiftedAboveItAndPutBackWhenItGoes)
{
    auto top = field(*view, 100);
    auto low = field(*view, 560);
    auto address = ui::TextView::create({ 20, 480, 300, 60 });
    view->addSubview(address);

    // The tap at y 580 falls inside the low field (560 to 600), so the tap alone begins editing
    // and brings up the keyboard.
    window->tap({ 100, 580 });
    ASSERT_TRUE(low->isFirstResponder());
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_DOUBLE_EQ(inWindow(*low).maxY(), keyboardTop() - kit::KeyboardManager::DefaultKeyboardDistance);
    // Worked value: the field's bottom is 600, plus the 10-point keyboard distance, minus the
    // keyboard top of 451, so the view moves up 159.
    EXPECT_DOUBLE_EQ(view->frame().minY(), -(600 + 10 - 451.0));

    // To an input higher up: the view comes down as far as that one allows.
    ASSERT_TRUE(address->becomeFirstResponder());
    // The text view's bottom is 540, so the view now only needs to rise 99 to put it 10 above the
    // keyboard, less than the 159 the low field needed.
    EXPECT_DOUBLE_EQ(inWindow(*address).maxY(), keyboardTop() - 10);
    ASSERT_TRUE(top->becomeFirstResponder());
    // The field at y 100 to 140 is already clear of the keyboard, so the view returns fully to 0.
    EXPECT_DOUBLE_EQ(view->frame().minY(), 0);

    ASSERT_TRUE(low->becomeFirstResponder());
    EXPECT_LT(view->frame().minY(), 0);
    low->resignFirstResponder();
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    // Ending editing hides the keyboard and puts the view back in the same step.
    EXPECT_DOUBLE_EQ(view->frame().minY(), 0);

    // Switched off, nothing moves.
    manager().setEnabled(false);
    ASSERT_TRUE(low->becomeFirstResponder());
    EXPECT_DOUBLE_EQ(view->frame().minY(), 0);
}

TEST_F(KeyboardManagerTest, AScrollViewScrollsTheInputIntoViewWithRoomForTheKeyboard)
{
    // The scroll view fills the root view and its content is taller than the window, so the
    // manager can scroll it instead of moving the root view.
    auto scroll = ui::ScrollView::create(view->bounds());
    scroll->setContentSize({ 375, 1000 });
    scroll->setContentInset({ 64, 0, 0, 0 });
    view->addSubview(scroll);
    auto low = field(*scroll, 600);
    auto high = field(*scroll, 70);

    ASSERT_TRUE(low->becomeFirstResponder());
    // The bottom inset grows by exactly the keyboard's height, 667 minus 451 = 216, while the top
    // inset of 64 is left untouched.
    EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, 667 - 451.0) << "what the keyboard covers can still be scrolled to";
    EXPECT_DOUBLE_EQ(scroll->contentInset().top, 64);
    EXPECT_DOUBLE_EQ(inWindow(*low).maxY(), keyboardTop() - 10);
    EXPECT_DOUBLE_EQ(view->frame().minY(), 0) << "the scroll view did it alone";

    // Up to an input scrolled away under the top inset.
    ASSERT_TRUE(high->becomeFirstResponder());
    // The high field sits at content y 70, so it is brought to window y 64, directly under the top
    // inset rather than behind it.
    EXPECT_DOUBLE_EQ(inWindow(*high).minY(), 64);

    high->resignFirstResponder();
    EXPECT_DOUBLE_EQ(scroll->contentInset().bottom, 0);
    // With the bottom inset back to 0, the offset must also fall within the smaller scrollable
    // range instead of staying past its end.
    EXPECT_LE(scroll->contentOffset().y, scroll->maximumContentOffset().y);
}

TEST_F(KeyboardManagerTest, ATapOutsideEndsEditingButNotOnInputsControlsOrTheKeyboard)
{
    auto name = field(*view, 100);
    auto phone = field(*view, 200);
    auto low = field(*view, 520);
    int pressed = 0;
    // Two buttons: one at y 300 in open space, one at y 590 that lies under the keyboard once it
    // is up; both bump the same counter.
    for (double y : { 300.0, 590.0 }) {
        auto button = ui::Button::create(ui::ButtonType::Custom, { 20, y, 300, 44 });
        button->addTarget([&](ui::Control&) { ++pressed; }, ui::ControlEventTouchUpInside);
        view->addSubview(button);
    }

    window->tap({ 100, 120 });
    ASSERT_TRUE(name->isFirstResponder());
    window->tap({ 100, 220 });
    EXPECT_TRUE(phone->isFirstResponder()) << "a tap on another field moves editing there";
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    // The tap hits the button at 300 to 344; it fires but does not count as a tap outside, so
    // editing stays on the phone field.
    window->tap({ 100, 320 });
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(phone->isFirstResponder()) << "a control's tap is its own";
    // The point y 600 is inside the keyboard's frame, so the keyboard takes the tap and the button
    // at 590 beneath it never fires.
    window->tap({ 100, 600 });
    EXPECT_TRUE(phone->isFirstResponder()) << "a tap on the keyboard";
    EXPECT_EQ(pressed, 1) << "a button under the keys is not reached";

    // A field the keys cover still takes a tap, comes above them and gets what is typed.
    window->tap({ 100, 540 });
    ASSERT_TRUE(low->isFirstResponder());
    EXPECT_LE(inWindow(*low).maxY(), keyboardTop() - 10);
    window->firstResponder()->insertText("13800000000");
    EXPECT_EQ(low->text(), "13800000000");
    EXPECT_EQ(phone->text(), "");
    // The root view has been lifted for the low field, so the phone field's window position is its
    // layout y plus the view's current negative minY.
    window->tap({ 100, 220 + view->frame().minY() });
    ASSERT_TRUE(phone->isFirstResponder());

    // The point y 420 hits no input, control or keyboard, so with resign-on-outside enabled the
    // tap ends editing and hides the keyboard.
    window->tap({ 100, 420 });
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());

    // Once the setting is off, the same outside tap at y 420 leaves the field editing.
    manager().setShouldResignOnTouchOutside(false);
    window->tap({ 100, 120 });
    window->tap({ 100, 420 });
    EXPECT_TRUE(name->isFirstResponder());
}
