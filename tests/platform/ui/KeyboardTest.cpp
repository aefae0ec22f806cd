/*
 * Tests the shared keyboard model: how text fields and text views becoming or resigning first
 * responder show, hide or reshape the keyboard, and which notifications it posts with which frames
 * and animation values. It also covers how an input accessory view is hosted and receives touches,
 * and how text view edits pass through a delegate. The fixture observes the four show and hide
 * notifications on the default center, copies each one's user info into posted and its name into
 * log, and removes those observers in teardown. It resets the shared Keyboard, and in teardown the
 * shared Application, so each test starts with the keyboard hidden.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// One received notification: its name, the begin and end frames, the animation duration and the
// curve value, read from the user info.
struct Posted {
    std::string name;
    gfx::Rect begin;
    gfx::Rect end;
    double duration;
    std::int64_t curve;
};

// Logs "<name> began" and "<name> ended"; setting allowBegin to false makes the field refuse to
// start editing.
class EditingLog : public TextFieldDelegate {
public:
    explicit EditingLog(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) { }
    bool shouldBeginEditing(TextField&) override { return allowBegin; }
    void didBeginEditing(TextField&) override { m_log.push_back(m_name + " began"); }
    void didEndEditing(TextField&) override { m_log.push_back(m_name + " ended"); }
    bool allowBegin = true;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Refuses line breaks (an address box), records changes.
class NoNewlines : public TextViewDelegate {
public:
    // Only an insertion that is exactly "\n" is refused, so any other text, including empty text
    // from a deletion, goes through.
    bool shouldChangeTextInRange(TextView&, TextRange, const std::string& text) override { return text != "\n"; }
    void didChange(TextView&) override { ++changes; }
    int changes = 0;
};

class KeyboardTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        // Reset before any field is created, so a keyboard left up by an earlier test cannot
        // affect this one's notifications.
        Keyboard::shared().resetForTesting();
        window = Window::create();
        a = TextField::create({ 0, 0, 100, 30 });
        b = TextField::create({ 0, 40, 100, 30 });
        window->addSubview(a);
        window->addSubview(b);
        auto& center = fnd::NotificationCenter::defaultCenter();
        for (const char* name : { Keyboard::WillShowNotification, Keyboard::DidShowNotification, Keyboard::WillHideNotification,
                 Keyboard::DidHideNotification })
            tokens.push_back(center.addObserverForName(name, {}, [this](const fnd::Notification& n) {
                const auto& info = n.userInfo;
                // rectFromValue turns the boxed frames from the user info back into rects.
                posted.push_back({ n.name, Keyboard::rectFromValue(info[Keyboard::FrameBeginUserInfoKey]),
                    Keyboard::rectFromValue(info[Keyboard::FrameEndUserInfoKey]),
                    info[Keyboard::AnimationDurationUserInfoKey].doubleValue(),
                    info[Keyboard::AnimationCurveUserInfoKey].integerValue() });
                log.push_back(n.name);
            }));
    }
    void TearDown() override
    {
        for (auto t : tokens)
            fnd::NotificationCenter::defaultCenter().removeObserver(t);
        a.reset();
        b.reset();
        window.reset();
        Keyboard::shared().resetForTesting();
        Application::sharedApplication()->resetForTesting();
        VirtualClockFixture::TearDown();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<TextField> a, b;
    std::vector<fnd::ObserverToken> tokens;
    std::vector<Posted> posted;
    std::vector<std::string> log;
};

}

TEST_F(KeyboardTest, ShowsAndHidesWithFramesAtTheBottomOfTheScreen)
{
    auto& keyboard = Keyboard::shared();
    ASSERT_TRUE(a->becomeFirstResponder());
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].name, "UIKeyboardWillShowNotification");
    EXPECT_EQ(posted[1].name, "UIKeyboardDidShowNotification");
    // Both notifications carry the same frames: the 216-high keyboard starts just below the bottom
    // edge at y 667 and ends at 667 - 216 = 451.
    for (auto& p : posted) {
        EXPECT_EQ(p.begin, (gfx::Rect { 0, 667, 375, 216 }));
        EXPECT_EQ(p.end, (gfx::Rect { 0, 451, 375, 216 }));
        EXPECT_DOUBLE_EQ(p.duration, 0.25);
        EXPECT_EQ(p.curve, 7);
    }
    EXPECT_TRUE(keyboard.isVisible());
    EXPECT_EQ(keyboard.frame(), (gfx::Rect { 0, 451, 375, 216 }));
    EXPECT_EQ(keyboard.input(), a);

    posted.clear();
    ASSERT_TRUE(a->resignFirstResponder());
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].name, "UIKeyboardWillHideNotification");
    EXPECT_EQ(posted[1].name, "UIKeyboardDidHideNotification");
    EXPECT_EQ(posted[0].begin, (gfx::Rect { 0, 451, 375, 216 }));
    EXPECT_EQ(posted[0].end, (gfx::Rect { 0, 667, 375, 216 }));
    EXPECT_FALSE(keyboard.isVisible());
    // Resigning again posts nothing.
    a->resignFirstResponder();
    EXPECT_EQ(posted.size(), 2u);
}

TEST_F(KeyboardTest, AccessoryViewAddsItsHeightAndSpansTheScreen)
{
    auto bar = View::create({ 0, 0, 320, 40 });
    auto done = View::create({ 270, 0, 50, 40 });
    done->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
    bar->addSubview(done);
    a->setInputAccessoryView(bar);
    ASSERT_TRUE(a->becomeFirstResponder());
    // The 40-high bar adds to the 216 keys, giving 256, so the top is at 667 - 256 = 411; the bar
    // is stretched from 320 to the full 375 width.
    EXPECT_EQ(Keyboard::shared().frame(), (gfx::Rect { 0, 411, 375, 256 }));
    EXPECT_EQ(bar->superview(), Keyboard::shared().hostView());
    EXPECT_EQ(bar->frame(), (gfx::Rect { 0, 0, 375, 40 }));
    // Kept at the bar's right end.
    EXPECT_EQ(done->frame(), (gfx::Rect { 325, 0, 50, 40 }));

    // Moving to a field without the bar changes the height: shown again with the new frame.
    posted.clear();
    ASSERT_TRUE(b->becomeFirstResponder());
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].name, "UIKeyboardWillShowNotification");
    // Switching to a field without the bar changes the height, so Will/DidShow are posted again,
    // going from the 411 frame to the plain 451 one, and the bar is taken off the host.
    EXPECT_EQ(posted[0].begin, (gfx::Rect { 0, 411, 375, 256 }));
    EXPECT_EQ(posted[0].end, (gfx::Rect { 0, 451, 375, 216 }));
    EXPECT_EQ(bar->superview(), nullptr);
}

TEST_F(KeyboardTest, TouchesOverTheKeyboardGoToItsAccessoryView)
{
    auto bar = View::create({ 0, 0, 375, 40 });
    auto done = Button::create(ButtonType::Custom);
    done->setFrame({ 300, 0, 75, 40 });
    int dones = 0;
    done->addTarget([&](Control&) {
        ++dones;
        a->resignFirstResponder();
    },
        ControlEventTouchUpInside);
    bar->addSubview(done);
    a->setInputAccessoryView(bar);
    // A window view under the keyboard's area.
    auto under = Button::create(ButtonType::Custom);
    under->setFrame({ 0, 400, 375, 267 });
    int unders = 0;
    under->addTarget([&](Control&) { ++unders; }, ControlEventTouchUpInside);
    window->addSubview(under);
    window->makeKeyAndVisible();

    ASSERT_TRUE(a->becomeFirstResponder());
    ASSERT_EQ(Keyboard::shared().frame(), (gfx::Rect { 0, 411, 375, 256 }));
    // The key area takes touches and does nothing with them; the window's view is not reached.
    EXPECT_EQ(window->tap({ 100, 600 }), Keyboard::shared().hostView());
    EXPECT_EQ(unders, 0);
    EXPECT_TRUE(a->isFirstResponder());
    // Points are in the keyboard's space: a drag from the button to its own right edge stays inside.
    auto touch = window->touchDown({ 310, 420 });
    ASSERT_EQ(touch->view(), done);
    // (310, 420) in the window is (310, 9) from the keyboard's top, and the button starts at x
    // 300, giving (10, 9). The move to (370, 440) gives (70, 29), still inside the 75-wide button,
    // so releasing counts as a press inside, whose handler resigns a.
    EXPECT_EQ(touch->locationInView(done), (gfx::Point { 10, 9 }));
    window->touchMove(touch, { 370, 440 });
    EXPECT_EQ(touch->locationInView(done), (gfx::Point { 70, 29 }));
    window->touchUp(touch, { 370, 440 });
    EXPECT_EQ(dones, 1);
    EXPECT_FALSE(Keyboard::shared().isVisible());
    // With the keyboard gone, the same point reaches the window's view again.
    EXPECT_EQ(window->tap({ 100, 600 }), under);
    EXPECT_EQ(unders, 1);
}

TEST_F(KeyboardTest, SwitchingFieldsKeepsTheKeyboardUp)
{
    std::vector<std::string> events;
    auto logA = std::make_shared<EditingLog>(events, "a");
    auto logB = std::make_shared<EditingLog>(events, "b");
    a->setDelegate(logA);
    b->setDelegate(logB);
    ASSERT_TRUE(a->becomeFirstResponder());
    posted.clear();
    ASSERT_TRUE(b->becomeFirstResponder());
    // Moving focus between fields keeps the keyboard up, so nothing is posted, while the delegates
    // still see a end before b begins.
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(events, (std::vector<std::string> { "a began", "a ended", "b began" }));
    EXPECT_FALSE(a->isEditing());
    EXPECT_TRUE(b->isEditing());
    EXPECT_EQ(Keyboard::shared().input(), b);

    // A field that refuses to begin leaves the keyboard with the current one.
    logA->allowBegin = false;
    // A refused begin leaves b as first responder, and nothing is posted.
    EXPECT_FALSE(a->becomeFirstResponder());
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(b->isFirstResponder());

    // Ending editing on the window hides it once.
    window->endEditing(true);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].name, "UIKeyboardWillHideNotification");
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(KeyboardTest, RemovingTheEditingFieldHidesTheKeyboard)
{
    std::vector<std::string> events;
    auto logA = std::make_shared<EditingLog>(events, "a");
    a->setDelegate(logA);
    ASSERT_TRUE(a->becomeFirstResponder());
    posted.clear();
    a->removeFromSuperview();
    // log was never cleared, unlike posted, so it holds the earlier show pair followed by the hide
    // pair that removing the field caused.
    EXPECT_EQ(log, (std::vector<std::string> { "UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification",
                       "UIKeyboardWillHideNotification", "UIKeyboardDidHideNotification" }));
    EXPECT_EQ(events, (std::vector<std::string> { "a began", "a ended" }));
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(KeyboardTest, TextViewEditsWithTheKeyboardAndItsDelegate)
{
    auto view = TextView::create({ 0, 100, 200, 80 });
    window->addSubview(view);
    auto delegate = std::make_shared<NoNewlines>();
    view->setDelegate(delegate);
    int notified = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserverForName(TextView::TextDidChangeNotification, view,
        [&](const fnd::Notification&) { ++notified; });

    ASSERT_TRUE(a->becomeFirstResponder());
    posted.clear();
    // Switching from a field to a text view keeps the keyboard up as well.
    ASSERT_TRUE(view->becomeFirstResponder());
    EXPECT_TRUE(posted.empty());
    view->insertText("北京");
    view->keyPressed({ KeyPress::Key::Return });
    view->insertText("路");
    view->deleteBackward();
    // The return key's "\n" is refused by the delegate, and deleteBackward removes the
    // one-character insertion. That leaves the first insertion; the second insertion and the
    // deletion also count, so changes and notifications both reach 3.
    EXPECT_EQ(view->text(), "北京");
    EXPECT_EQ(delegate->changes, 3);
    EXPECT_EQ(notified, 3);
    // setText replaces the text without posting TextDidChangeNotification.
    view->setText("code");
    EXPECT_EQ(notified, 3);

    // Not editable: it cannot take the keyboard and ignores typing.
    view->setEditable(false);
    // Turning editing off resigns the view, which takes the keyboard down, and later typing leaves
    // the text unchanged.
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    view->insertText("x");
    EXPECT_EQ(view->text(), "code");
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
}
