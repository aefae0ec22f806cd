#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ui;

namespace {

// Accepts digits only, at most 11 of them (a mobile number), and records what it was asked.
class MobileNumberDelegate : public TextFieldDelegate {
public:
    bool shouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& replacement) override
    {
        asked.push_back({ range, replacement });
        for (char c : replacement)
            if (c < '0' || c > '9')
                return false;
        std::string candidate = fnd::stringByReplacingUtf16Range(field.text(), range.location, range.length, replacement);
        return fnd::utf16Length(candidate) <= 11;
    }
    bool shouldClear(TextField&) override { return allowClear; }
    bool shouldReturn(TextField&) override { return allowReturn; }

    struct Ask {
        TextRange range;
        std::string replacement;
    };
    std::vector<Ask> asked;
    bool allowClear = true;
    bool allowReturn = true;
};

// Records every range it is asked about and allows all.
class RangeRecorder : public TextFieldDelegate {
public:
    bool shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& replacement) override
    {
        ranges.push_back(range);
        replacements.push_back(replacement);
        return true;
    }
    std::vector<TextRange> ranges;
    std::vector<std::string> replacements;
};

class TextFieldTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        Keyboard::shared().resetForTesting();
        field = TextField::create({ 0, 0, 200, 30 });
        observer = fnd::NotificationCenter::defaultCenter().addObserverForName(
            TextField::TextDidChangeNotification, {}, [this](const fnd::Notification& n) {
                notified.push_back(n.object.asObject().get() == static_cast<fnd::Object*>(field.get()));
            });
    }
    void TearDown() override
    {
        fnd::NotificationCenter::defaultCenter().removeObserver(observer);
        field.reset();
        Keyboard::shared().resetForTesting();
        Application::sharedApplication()->resetForTesting();
        VirtualClockFixture::TearDown();
    }

    std::shared_ptr<TextField> field;
    fnd::ObserverToken observer {};
    // One entry per change notification: whether its object was the field.
    std::vector<bool> notified;
};

}

TEST_F(TextFieldTest, MobileNumberLimitVetoesTypingAndOnlyAcceptedEditsNotify)
{
    auto delegate = std::make_shared<MobileNumberDelegate>();
    field->setDelegate(delegate);
    int changed = 0;
    field->addTarget([&](Control&) { ++changed; }, ControlEventEditingChanged);
    std::vector<std::string> texts;
    auto subscription = field->rac_textSignal().subscribeNext([&](const std::string& t) { texts.push_back(t); });

    for (char c : std::string("1380013800012"))
        field->insertText(std::string(1, c));
    field->insertText("a");
    EXPECT_EQ(field->text(), "13800138000");
    EXPECT_EQ(changed, 11);
    EXPECT_EQ(notified, std::vector<bool>(11, true));
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts.front(), "");
    EXPECT_EQ(texts[1], "1");
    EXPECT_EQ(texts.back(), "13800138000");
    // The twelfth digit was asked at the end of the text.
    ASSERT_GE(delegate->asked.size(), 12u);
    EXPECT_EQ(delegate->asked[11].range, (TextRange { 11, 0 }));

    // Deleting asks for the last character's range with an empty replacement.
    field->deleteBackward();
    EXPECT_EQ(delegate->asked.back().range, (TextRange { 10, 1 }));
    EXPECT_EQ(delegate->asked.back().replacement, "");
    EXPECT_EQ(field->text(), "1380013800");

    // Setting the text in code tells no one.
    field->setText("139");
    EXPECT_EQ(changed, 12);
    EXPECT_EQ(notified.size(), 12u);
    EXPECT_EQ(texts.size(), 13u);
    // A new subscriber starts from the current text.
    std::string first;
    field->rac_textSignal().take(1).subscribeNext([&](const std::string& t) { first = t; });
    EXPECT_EQ(first, "139");
}

TEST_F(TextFieldTest, RangesAreInUtf16Units)
{
    auto recorder = std::make_shared<RangeRecorder>();
    field->setDelegate(recorder);
    struct Case {
        const char* start;
        TextRange selection; // where typing goes; length 0 is a caret
        const char* typed;   // nullptr: delete backward
        TextRange asked;
        const char* result;
    };
    const Case cases[] = {
        { "中文", { 2, 0 }, "字", { 2, 0 }, "中文字" },
        { "中文字", { 1, 1 }, "X", { 1, 1 }, "中X字" },
        { "a😀", { 3, 0 }, nullptr, { 1, 2 }, "a" },
        { "😀b", { 2, 0 }, "中", { 2, 0 }, "😀中b" },
        { "中😀", { 3, 0 }, "1", { 3, 0 }, "中😀1" },
        { "中文", { 1, 0 }, nullptr, { 0, 1 }, "文" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        field->setText(c.start);
        field->setSelectedRange(c.selection);
        recorder->ranges.clear();
        if (c.typed)
            field->insertText(c.typed);
        else
            field->deleteBackward();
        ASSERT_EQ(recorder->ranges.size(), 1u);
        EXPECT_EQ(recorder->ranges[0], c.asked);
        EXPECT_EQ(field->text(), c.result);
    }
    // The caret follows the edit: typing again goes after what was typed.
    field->setText("中文");
    field->setSelectedRange({ 1, 0 });
    field->insertText("😀");
    field->insertText("x");
    EXPECT_EQ(field->text(), "中😀x文");
    // Nothing to delete at the start: the delegate is not asked.
    field->setSelectedRange({ 0, 0 });
    recorder->ranges.clear();
    field->deleteBackward();
    EXPECT_TRUE(recorder->ranges.empty());
}

TEST_F(TextFieldTest, ClearAndReturnGoThroughTheDelegate)
{
    auto window = Window::create();
    window->addSubview(field);
    auto delegate = std::make_shared<MobileNumberDelegate>();
    field->setDelegate(delegate);
    field->setText("138");

    delegate->allowClear = false;
    EXPECT_FALSE(field->clear());
    EXPECT_EQ(field->text(), "138");
    delegate->allowClear = true;
    EXPECT_TRUE(field->clear());
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(notified, std::vector<bool> { true });

    int exits = 0;
    field->addTarget([&](Control&) { ++exits; }, ControlEventEditingDidEndOnExit);
    ASSERT_TRUE(field->becomeFirstResponder());
    delegate->allowReturn = false;
    EXPECT_FALSE(field->pressReturn());
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(field->isFirstResponder());
    delegate->allowReturn = true;
    field->keyPressed({ KeyPress::Key::Return });
    EXPECT_EQ(exits, 1);
    // An action on end-on-exit takes the keyboard away.
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
}

TEST_F(TextFieldTest, ClearButtonShowsByModeAndClears)
{
    auto window = Window::create();
    window->addSubview(field);
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field->setText("abc");
    EXPECT_TRUE(field->clearButton()->isHidden());
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_FALSE(field->clearButton()->isHidden());
    field->layoutIfNeeded();
    // The text stops short of the clear button.
    EXPECT_LE(field->textRectForBounds(field->bounds()).maxX(), field->clearButton()->frame().minX());
    EXPECT_TRUE(field->clearButton()->tap());
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->clearButton()->isHidden());
    EXPECT_EQ(notified.size(), 1u);
}

TEST_F(TextFieldTest, SecureEntryShowsOneDotPerCharacter)
{
    field->setText("a中😀");
    EXPECT_EQ(field->displayedText(), "a中😀");
    field->setSecureTextEntry(true);
    EXPECT_EQ(field->displayedText(), "\u2022\u2022\u2022");
    EXPECT_EQ(field->text(), "a中😀");
}

TEST_F(TextFieldTest, DisabledFieldTakesNoTypingAndCannotEdit)
{
    auto window = Window::create();
    window->addSubview(field);
    field->setEnabled(false);
    field->insertText("1");
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_TRUE(notified.empty());
}

TEST_F(TextFieldTest, TappingTheFieldBeginsEditing)
{
    auto window = Window::create();
    window->makeKeyAndVisible();
    auto root = View::create(window->bounds());
    window->setRootView(root);
    field->setFrame({ 20, 100, 200, 30 });
    root->addSubview(field);
    int began = 0;
    field->addTarget([&](Control&) { ++began; }, ControlEventEditingDidBegin);
    window->tap({ 50, 110 });
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), field);
    EXPECT_EQ(began, 1);
    // The window host types into its first responder.
    window->firstResponder()->insertText("中");
    EXPECT_EQ(field->text(), "中");
}

TEST_F(TextFieldTest, LeftViewShowsByModeAndPushesTheTextRight)
{
    auto window = Window::create();
    window->addSubview(field);
    struct Case {
        TextFieldViewMode mode;
        bool shownIdle, shownEditing;
    };
    const Case cases[] = {
        { TextFieldViewMode::Never, false, false },
        { TextFieldViewMode::WhileEditing, false, true },
        { TextFieldViewMode::UnlessEditing, true, false },
        { TextFieldViewMode::Always, true, true },
    };
    auto icon = View::create({ 0, 0, 24, 20 });
    field->setLeftView(icon);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        field->setLeftViewMode(c.mode);
        for (bool editing : { false, true }) {
            ASSERT_TRUE(editing ? field->becomeFirstResponder() : field->resignFirstResponder());
            field->layoutIfNeeded();
            bool shown = editing ? c.shownEditing : c.shownIdle;
            EXPECT_EQ(icon->isHidden(), !shown) << editing;
            gfx::Rect text = field->textRectForBounds(field->bounds());
            if (shown) {
                EXPECT_EQ(icon->frame(), field->leftViewRectForBounds(field->bounds()));
                EXPECT_EQ(icon->frame().size, (gfx::Size { 24, 20 }));
                EXPECT_GE(text.minX(), icon->frame().maxX()) << editing;
            } else {
                EXPECT_LT(text.minX(), icon->frame().maxX()) << editing;
            }
        }
        ASSERT_TRUE(field->resignFirstResponder());
    }
}

TEST_F(TextFieldTest, ATapPutsTheCaretWhereItLandsAndTypingGoesThere)
{
    auto window = Window::create();
    window->makeKeyAndVisible();
    field->setFrame({ 20, 100, 200, 30 });
    window->addSubview(field);
    field->setText("联系电话");
    auto at = [&](std::size_t offset) {
        // The window point of the caret before `offset`, a little inside the line.
        field->setSelectedRange({ offset, 0 });
        gfx::Rect caret = field->caretRect();
        return field->convertPointToView({ caret.x() + 1, caret.midY() }, nullptr);
    };

    window->tap({ 215, 115 }); // beyond the text: the end
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->selectedRange().location, 4u);
    gfx::Point second = at(2);
    field->setSelectedRange({ 4, 0 });
    window->tap(second); // between 系 and 电
    EXPECT_EQ(field->selectedRange().location, 2u);
    window->firstResponder()->insertText("人");
    EXPECT_EQ(field->text(), "联系人电话");
    window->tap({ 21, 115 });
    EXPECT_EQ(field->selectedRange().location, 0u);
    field->insertText("1");
    EXPECT_EQ(field->text(), "1联系人电话");

    // A secure field counts a dot per character.
    field->setSecureTextEntry(true);
    field->setText("a中😀b");
    gfx::Point third = at(4);
    field->setSelectedRange({ 0, 0 });
    window->tap(third);
    EXPECT_EQ(field->selectedRange().location, 4u) << "after the emoji, two UTF-16 units";
}

TEST_F(TextFieldTest, ACompositionShowsAtTheCaretUntilItIsCommitted)
{
    auto window = Window::create();
    window->addSubview(field);
    field->setText("鲜果");
    std::vector<std::string> texts;
    auto subscription = field->rac_textSignal().skip(1).subscribeNext([&](const std::string& t) { texts.push_back(t); });

    field->setMarkedText("chao", 4);
    EXPECT_EQ(field->markedText(), "") << "not editing: no composition";
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->acceptsTextInput());
    double caretBefore = field->caretRect().x();
    field->setMarkedText("chao", 4);
    EXPECT_EQ(field->markedText(), "chao");
    EXPECT_EQ(field->text(), "鲜果") << "the composition is not part of the text";
    EXPECT_GT(field->caretRect().x(), caretBefore + 10) << "the caret stands after the composition";
    field->setMarkedText("chao shi", 2);
    EXPECT_LT(field->caretRect().x(), caretBefore + 30);
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(notified.empty());

    field->insertText("超市");
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(field->text(), "鲜果超市");
    EXPECT_EQ(texts, std::vector<std::string> { "鲜果超市" });
    // Given up, or left when editing ends: gone without a trace.
    field->setMarkedText("x", 1);
    field->unmarkText();
    EXPECT_EQ(field->markedText(), "");
    field->setMarkedText("y", 1);
    field->resignFirstResponder();
    EXPECT_EQ(field->markedText(), "");
    EXPECT_FALSE(field->acceptsTextInput());
    EXPECT_EQ(field->text(), "鲜果超市");
    subscription->dispose();
}

// Wherever an input drops its composition itself, it asks its window to have the input method
// drop its own too; when the input method ends it (a commit, an empty composition), or there is
// nothing to drop, nothing is asked.
TEST_F(TextFieldTest, DroppingACompositionAsksTheWindowToResetTheInputMethod)
{
    auto window = Window::create();
    window->makeKeyAndVisible();
    field->setFrame({ 20, 100, 200, 30 });
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    window->addSubview(field);
    auto notes = TextView::create({ 20, 200, 200, 80 });
    window->addSubview(notes);
    std::vector<const Responder*> resets;
    window->setInputMethodResetHandler([&](const Responder& responder) { resets.push_back(&responder); });
    // Where each input's text starts, in the window.
    const gfx::Point fieldStart { 20.5, 115 };
    const gfx::Point notesStart { 25, 212 };

    struct Way {
        const char* name;
        std::shared_ptr<View> input;
        std::function<void()> drop;
        bool resets;
    };
    auto setText = [](const std::shared_ptr<View>& input, const std::string& text) {
        if (auto f = std::dynamic_pointer_cast<TextField>(input))
            f->setText(text);
        else
            std::static_pointer_cast<TextView>(input)->setText(text);
    };
    const std::vector<Way> ways {
        { "a tap in the field", field, [&] { window->tap(fieldStart); }, true },
        { "the clear button", field, [&] {
             field->layoutIfNeeded();
             EXPECT_TRUE(field->clearButton()->tap());
         },
            true },
        { "text set in code", field, [&] { field->setText("可乐"); }, true },
        { "a selection set in code", field, [&] { field->setSelectedRange({ 0, 0 }); }, true },
        { "a caret key", field, [&] { field->keyPressed(KeyPress { KeyPress::Key::Home }); }, true },
        { "the field turned secret", field, [&] { field->setSecureTextEntry(true); }, true },
        { "a number pad asked for", field, [&] { field->setKeyboardType(KeyboardType::NumberPad); }, true },
        { "a commit", field, [&] { field->insertText("可乐"); }, false },
        { "the input method ending it", field, [&] { field->unmarkText(); }, false },
        { "a tap in the text view", notes, [&] { window->tap(notesStart); }, true },
        { "the view's text set in code", notes, [&] { notes->setText("可乐"); }, true },
        { "the view's selection set in code", notes, [&] { notes->setSelectedRange({ 0, 0 }); }, true },
        { "a commit in the view", notes, [&] { notes->insertText("可乐"); }, false },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        field->setSecureTextEntry(false);
        field->setKeyboardType(KeyboardType::Default);
        ASSERT_TRUE(way.input->becomeFirstResponder());
        setText(way.input, "牛奶");
        resets.clear();
        way.input->setMarkedText("kele", 4);
        ASSERT_EQ(way.input->markedText(), "kele");
        way.drop();
        EXPECT_EQ(way.input->markedText(), "");
        EXPECT_EQ(resets, way.resets ? std::vector<const Responder*> { way.input.get() } : std::vector<const Responder*> {});

        // With nothing composed the same asks nothing.
        setText(way.input, "牛奶");
        resets.clear();
        way.drop();
        EXPECT_TRUE(resets.empty());
    }
}

// What a field's keyboard can type enters, committed or pasted (on a pad without the white space
// a paste brings around it); nothing else does. An input method composes only where the
// keyboard takes one, and never in a secret entry.
TEST_F(TextFieldTest, AFieldTakesOnlyWhatItsKeyboardCanType)
{
    auto window = Window::create();
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    struct Case {
        KeyboardType kind;
        const char* text;
        const char* enters;
        bool composes;
    };
    const Case cases[] = {
        { KeyboardType::Default, "可乐3", "可乐3", true },
        { KeyboardType::Default, " 可乐 ", " 可乐 ", true },
        { KeyboardType::NumberPad, "0123456789", "0123456789", false },
        { KeyboardType::NumberPad, "3你", "", false },
        { KeyboardType::NumberPad, "1.5", "", false },
        { KeyboardType::NumberPad, "-1", "", false },
        { KeyboardType::NumberPad, "１２", "", false },
        { KeyboardType::NumberPad, " 12\n", "12", false },
        { KeyboardType::NumberPad, " \t ", "", false },
        { KeyboardType::DecimalPad, "12.50", "12.50", false },
        { KeyboardType::DecimalPad, "12,5", "", false },
        { KeyboardType::DecimalPad, "1e3", "", false },
        { KeyboardType::PhonePad, "+8613912345678", "+8613912345678", false },
        { KeyboardType::PhonePad, "*#,;", "*#,;", false },
        { KeyboardType::PhonePad, "13912345678你", "", false },
        { KeyboardType::PhonePad, "139 1234", "", false },
        { KeyboardType::PhonePad, "139-1234", "", false },
        { KeyboardType::PhonePad, " \t13800000000  ", "13800000000", false },
        { KeyboardType::EmailAddress, "shop@example.com", "shop@example.com", false },
        { KeyboardType::EmailAddress, "王@例子.cn", "王@例子.cn", false },
        { KeyboardType::ASCIICapable, "abc", "abc", false },
        { KeyboardType::NumbersAndPunctuation, "3你", "3你", true },
        { KeyboardType::URL, "https://例子.cn", "https://例子.cn", true },
        { KeyboardType::NamePhonePad, "王 138", "王 138", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " on keyboard " + std::to_string(int(c.kind)));
        field->setKeyboardType(c.kind);
        EXPECT_EQ(field->allowsInputMethod(), c.composes);
        field->setText("");
        field->insertText(c.text);
        EXPECT_EQ(field->text(), c.enters) << "committed";
        field->setText("");
        field->replaceCharactersInRange({ 0, 0 }, c.text);
        EXPECT_EQ(field->text(), c.enters) << "pasted";
        field->setMarkedText("ni", 2);
        EXPECT_EQ(field->markedText(), c.composes ? "ni" : "");
        field->unmarkText();
    }
    // What does not enter leaves the text as it was, a selection included; deleting is always
    // possible.
    field->setKeyboardType(KeyboardType::NumberPad);
    field->setText("123");
    field->setSelectedRange({ 0, 3 });
    field->insertText("你");
    field->insertText("  ");
    EXPECT_EQ(field->text(), "123");
    field->setSelectedRange({ 3, 0 });
    field->deleteBackward();
    EXPECT_EQ(field->text(), "12");

    field->setKeyboardType(KeyboardType::Default);
    field->setSecureTextEntry(true);
    EXPECT_FALSE(field->allowsInputMethod());
    field->setMarkedText("mi ma", 5);
    EXPECT_EQ(field->markedText(), "");
    field->insertText("demo1234");
    EXPECT_EQ(field->text(), "12demo1234");
}

TEST_F(TextFieldTest, ReturnMovesOnOrEndsEditingAsTheReturnKeySays)
{
    auto window = Window::create();
    window->makeKeyAndVisible();
    auto root = View::create(window->bounds());
    window->setRootView(root);
    auto make = [&](double y, ReturnKeyType type) {
        auto f = TextField::create({ 20, y, 200, 30 });
        f->setReturnKeyType(type);
        root->addSubview(f);
        return f;
    };
    // Added out of order: the order is the reading order on the screen.
    auto third = make(300, ReturnKeyType::Next);
    auto first = make(100, ReturnKeyType::Next);
    auto hidden = make(150, ReturnKeyType::Next);
    hidden->setHidden(true);
    auto second = make(200, ReturnKeyType::Default);
    auto address = ui::TextView::create({ 20, 400, 200, 60 });
    root->addSubview(address);
    auto last = make(500, ReturnKeyType::Done);

    ASSERT_TRUE(first->becomeFirstResponder());
    first->keyPressed({ KeyPress::Key::Return });
    EXPECT_TRUE(second->isFirstResponder()) << "the hidden field is passed over";
    second->keyPressed({ KeyPress::Key::Return });
    EXPECT_TRUE(second->isFirstResponder()) << "a plain return key leaves it to the delegate";
    second->keyPressed({ KeyPress::Key::Tab });
    EXPECT_TRUE(third->isFirstResponder());
    third->keyPressed({ KeyPress::Key::Return });
    EXPECT_TRUE(address->isFirstResponder());
    address->keyPressed({ KeyPress::Key::Tab });
    EXPECT_TRUE(last->isFirstResponder());
    last->keyPressed({ KeyPress::Key::Return });
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_FALSE(Keyboard::shared().isVisible());

    // A delegate that moves the focus itself has the last word; the last Next ends editing.
    class ToLast : public TextFieldDelegate {
    public:
        std::shared_ptr<TextField> target;
        bool shouldReturn(TextField&) override { return target->becomeFirstResponder(); }
    };
    auto toLast = std::make_shared<ToLast>();
    toLast->target = last;
    first->setDelegate(toLast);
    ASSERT_TRUE(first->becomeFirstResponder());
    first->pressReturn();
    EXPECT_TRUE(last->isFirstResponder());
    last->setReturnKeyType(ReturnKeyType::Next);
    last->pressReturn();
    EXPECT_EQ(window->firstResponder(), nullptr);
}
