/*
 * Exercises NumberView, a stepper with minus and plus buttons around a number field, through a
 * recording delegate that logs each reported number. The fixture builds a fresh stepper for each
 * test and can place it in a visible window when a test needs focus, taps or a screenshot.
 * Teardown resets the shared keyboard and detaches the root view so nothing carries into the next
 * test. The tests cover defaults and layout, how limits and step enable the buttons, which typed
 * edits the field accepts, and that typed text becomes the number only when editing ends through
 * resigning, the accessory button or return.
 */
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/NumberView.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps every number passed to onNumberChange in order, so tests can check both how many calls
// happened and their values.
class RecordingDelegate final : public NumberViewDelegate {
public:
    void onNumberChange(std::int64_t number) override { changes.push_back(number); }
    std::vector<std::int64_t> changes;
};

class NumberViewTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        stepper = NumberView::create({ 0, 0, 110, 30 });
        delegate = std::make_shared<RecordingDelegate>();
        stepper->setDelegate(delegate);
    }
    void TearDown() override
    {
        // The keyboard is shared across tests; resetting it keeps a field left as first responder
        // from affecting the next test.
        ui::Keyboard::shared().resetForTesting();
        // Only tests that called showInWindow have a window; clearing its root view takes the
        // stepper out of the view tree.
        if (window)
            window->setRootView(nullptr);
        VirtualClockFixture::TearDown();
    }

    // Puts the stepper at (20, 40) in a white root view of a key window; the screenshot test's
    // pixel offsets depend on that origin.
    void showInWindow()
    {
        window = ui::Window::create();
        window->makeKeyAndVisible();
        auto root = ui::View::create(window->bounds());
        root->setBackgroundColor(gfx::Color::white());
        window->setRootView(root);
        stepper->setFrame({ 20, 40, 110, 30 });
        root->addSubview(stepper);
        root->layoutIfNeeded();
    }

    // Button enabled states are how these tests observe the stepper's limit logic.
    bool plusEnabled() const { return stepper->addBtn()->isEnabled(); }
    bool minusEnabled() const { return stepper->subBtn()->isEnabled(); }

    std::shared_ptr<NumberView> stepper;
    std::shared_ptr<RecordingDelegate> delegate;
    std::shared_ptr<ui::Window> window;
};

}

TEST_F(NumberViewTest, ANewStepperShowsZeroWithItsDefaultsAndTheMinusButtonOff)
{
    EXPECT_EQ(stepper->number(), 0);
    EXPECT_EQ(stepper->minNumber(), 1);
    // The default maximum is one less than the largest 32-bit signed value.
    EXPECT_EQ(stepper->maxNumber(), 2147483646);
    EXPECT_EQ(stepper->minAddNum(), 1);
    EXPECT_EQ(stepper->numtextField()->text(), "0");
    EXPECT_TRUE(plusEnabled());
    // Minus is off because 0 minus the step of 1 would fall below the minimum of 1, even though 0
    // is itself below it.
    EXPECT_FALSE(minusEnabled());
    EXPECT_TRUE(delegate->changes.empty());

    auto field = stepper->numtextField();
    EXPECT_EQ(field->keyboardType(), ui::KeyboardType::NumberPad);
    EXPECT_FALSE(field->clearsOnBeginEditing());
    EXPECT_EQ(field->textAlignment(), gfx::TextAlignment::Center);
    EXPECT_EQ(field->textColor(), C6());
    ASSERT_TRUE(field->inputAccessoryView());
    // The accessory bar is 320 wide regardless of the stepper's own width of 110.
    EXPECT_EQ(field->inputAccessoryView()->frame(), gfx::Rect(0, 0, 320, 40));
    EXPECT_EQ(stepper->layer()->borderColor(), C4());
    EXPECT_EQ(stepper->layer()->cornerRadius(), 3);

    stepper->layoutIfNeeded();
    // Within width 110, minus takes 0 to 28 and plus 82 to 110, and the field fills 29 to 81,
    // leaving one point between each button and the field.
    EXPECT_EQ(stepper->subBtn()->frame(), gfx::Rect(0, 0, 28, 30));
    EXPECT_EQ(stepper->addBtn()->frame(), gfx::Rect(82, 0, 28, 30));
    EXPECT_EQ(stepper->numtextField()->frame(), gfx::Rect(29, 0, 52, 30));
}

// Plus is enabled only while number + step stays at or below max, and minus only while number −
// step stays at or above min; for example 7 − 6 = 1 is allowed, but 6 − 6 = 0 is not.
TEST_F(NumberViewTest, ButtonsFollowTheLimitsAndTheStep)
{
    struct Case {
        std::int64_t number, step, min, max;
        bool plus, minus;
    };
    const Case cases[] = {
        { 5, 1, 1, 5, false, true },
        { 1, 1, 1, 5, true, false },
        { 6, 6, 1, 99, true, false }, // 6 - 6 < 1
        { 7, 6, 1, 99, true, true },
        { 94, 6, 1, 99, false, true }, // 94 + 6 > 99
        { 0, 1, 1, 2147483646, true, false },
        { std::numeric_limits<std::int64_t>::max(), 1, 1, std::numeric_limits<std::int64_t>::max(), false, true },
        { std::numeric_limits<std::int64_t>::min(), 1, std::numeric_limits<std::int64_t>::min(), 10, true, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.number);
        stepper->setMinAddNum(c.step);
        stepper->setMinNumber(c.min);
        stepper->setMaxNumber(c.max);
        // The number is set last so button states are computed with the new step and limits
        // already in place.
        stepper->setNumber(c.number);
        EXPECT_EQ(plusEnabled(), c.plus);
        EXPECT_EQ(minusEnabled(), c.minus);
    }
}

TEST_F(NumberViewTest, TappingMinusStepsDownAndTellsTheDelegateOnce)
{
    showInWindow();
    stepper->setMinNumber(1);
    stepper->setMaxNumber(5);
    stepper->setNumber(5);
    // Clears the report made by setNumber(5) so only the tap's report is counted.
    delegate->changes.clear();
    EXPECT_FALSE(stepper->addBtn()->tap()) << "a disabled plus cannot be tapped";
    EXPECT_TRUE(stepper->subBtn()->tap());
    EXPECT_EQ(stepper->number(), 4);
    EXPECT_EQ(stepper->numtextField()->text(), "4");
    EXPECT_EQ(delegate->changes, std::vector<std::int64_t>({ 4 }));
    EXPECT_TRUE(plusEnabled());

    stepper->setNumber(4);
    EXPECT_EQ(delegate->changes, std::vector<std::int64_t>({ 4 })) << "an unchanged number calls nobody";
    stepper->setNumber(9);
    EXPECT_EQ(stepper->number(), 9) << "code may set a number beyond the limits";
    EXPECT_EQ(delegate->changes, std::vector<std::int64_t>({ 4, 9 }));
}

// Each row asks whether replacing the range in text by the replacement is allowed: the result must
// be empty, or read as a number with no leading zero within [min, max]. A range is {location,
// length}, so { 9, 0 } appends after nine characters.
TEST_F(NumberViewTest, TypingRules)
{
    struct Case {
        const char* text;
        ui::TextRange range;
        const char* replacement;
        std::int64_t min, max;
        bool accepted;
    };
    const Case cases[] = {
        { "", { 0, 0 }, "0", 1, 99, false },       // no leading zero, 0 cannot be typed
        { "5", { 0, 1 }, "05", 1, 99, false },     // any text beginning with 0
        { "12", { 0, 1 }, "", 1, 99, true },       // deleting the 1 leaves 2, within the limits
        { "10", { 0, 1 }, "", 1, 99, false },      // a deletion that leaves "0" begins with 0
        { "1", { 1, 0 }, "0", 1, 99, true },       // 10
        { "10", { 2, 0 }, "0", 1, 99, false },     // 100 is above 99
        { "15", { 1, 1 }, "", 12, 99, false },     // leaves 1, below 12
        { "15", { 0, 2 }, "", 12, 99, true },      // clearing is allowed
        { "1", { 1, 0 }, "a", 1, 99, false },      // not a number
        { "1", { 1, 0 }, "5", 1, 2147483646, true },
        { "214748364", { 9, 0 }, "7", 1, 2147483646, false }, // 2147483647 is above the limit
        { "214748364", { 9, 0 }, "8", 1, 2147483646, false }, // beyond 32 bits reads as its largest value
        { "214748364", { 9, 0 }, "6", 1, 2147483646, true },
        { "", { 0, 0 }, "-3", -5, 99, true },
        { "", { 0, 0 }, "中", 1, 99, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + c.replacement);
        stepper->setMinNumber(c.min);
        stepper->setMaxNumber(c.max);
        // Text is set straight on the field so each row starts from its own text, apart from the
        // stepper's number.
        stepper->numtextField()->setText(c.text);
        EXPECT_EQ(stepper->shouldChangeCharactersInRange(*stepper->numtextField(), c.range, c.replacement), c.accepted);
    }
}

TEST_F(NumberViewTest, TypingChangesTheNumberOnlyWhenEditingEnds)
{
    showInWindow();
    stepper->setMinNumber(12);
    stepper->setMaxNumber(99);
    stepper->setNumber(15);
    delegate->changes.clear();
    auto field = stepper->numtextField();
    // While the field is editing, both buttons are off, so taps cannot change the number mid-edit.
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_FALSE(plusEnabled());
    EXPECT_FALSE(minusEnabled());
    // Typed through the field: a refused deletion, then clearing the field.
    field->setSelectedRange({ 2, 0 });
    field->deleteBackward();
    EXPECT_EQ(field->text(), "15");
    field->setSelectedRange({ 0, 2 });
    field->deleteBackward();
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(stepper->number(), 15);
    // Ending with an empty field keeps the old number, reports nothing and shows 15 again.
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(field->text(), "15") << "an empty field shows the number again";
    EXPECT_TRUE(delegate->changes.empty());
    EXPECT_TRUE(plusEnabled());
    EXPECT_TRUE(minusEnabled());

    // Code may set 3 below the minimum of 12; the minimum is lowered afterwards so a typed 7 is
    // within range.
    stepper->setNumber(3);
    delegate->changes.clear();
    stepper->setMinNumber(1);
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setSelectedRange({ 0, 1 });
    field->insertText("7");
    EXPECT_EQ(field->text(), "7");
    EXPECT_EQ(stepper->number(), 3);
    // The "完成" bar button ends the edit.
    auto bar = field->inputAccessoryView();
    ASSERT_EQ(bar->subviews().size(), 1u);
    auto done = std::dynamic_pointer_cast<ui::Button>(bar->subviews().front());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->titleForState(ui::ControlStateNormal), "完成");
    // A TouchUpInside on the accessory button resigns the field, and only then is the typed 7
    // committed and reported once.
    done->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(stepper->number(), 7);
    EXPECT_EQ(delegate->changes, std::vector<std::int64_t>({ 7 }));
}

TEST_F(NumberViewTest, ReturnEndsEditing)
{
    showInWindow();
    auto field = stepper->numtextField();
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setSelectedRange({ 0, 1 });
    field->insertText("8");
    // shouldReturn answers true and also ends the edit, which commits the typed 8.
    EXPECT_TRUE(stepper->shouldReturn(*field));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(stepper->number(), 8);
}

TEST_F(NumberViewTest, RendersTheBoxWithBothButtonsAndTheNumber)
{
    showInWindow();
    stepper->setMaxNumber(10);
    stepper->setNumber(3);
    auto image = renderScreenshot(*window, "NumberView");
    ASSERT_TRUE(image);
    // The field's light grey between the buttons, white button areas with a dark mark.
    EXPECT_TRUE(pixelAt(image, 20 + 40, 40 + 4).isClose(C2(), 0.03));
    EXPECT_TRUE(pixelAt(image, 20 + 3, 40 + 15).isClose(gfx::Color::white(), 0.03));
    bool minusMark = false, plusMark = false;
    // Scans each 28-point button at mid-height in half-point steps; any pixel with red below 0.6
    // counts as the dark minus or plus mark.
    for (double x = 0; x < 28; x += 0.5) {
        minusMark |= pixelAt(image, 20 + x, 40 + 15).red < 0.6;
        plusMark |= pixelAt(image, 20 + 82 + x, 40 + 15).red < 0.6;
    }
    EXPECT_TRUE(minusMark);
    EXPECT_TRUE(plusMark);
}
