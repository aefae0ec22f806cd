/*
 * Tests controls and buttons: how a bound command drives the enabled state and taps, and how
 * per-state titles, colours and images fall back to the normal state. It also covers default title
 * colours by button type and touch tracking that sends control events. Other tests check that
 * targets can be removed by token or end with their owner, that an event signal completes when its
 * control is destroyed, and how a button places its image and title. The fixture resets the shared
 * application before the virtual clock fixture tears down.
 */
#include "platform/gfx/Image.h"
#include "platform/rx/Command.h"
#include "platform/rx/Subject.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

class ControlTest : public VirtualClockFixture {
protected:
    void TearDown() override
    {
        Application::sharedApplication()->resetForTesting();
        VirtualClockFixture::TearDown();
    }
};

// Records the touches that reach it (a disabled control passes them on).
class RecordingView : public View {
public:
    // make is reached through View, which is why View is a friend and the constructor is
    // protected.
    static std::shared_ptr<RecordingView> create(const gfx::Rect& frame) { return make<RecordingView>(frame); }
    int began = 0;
    // Counting touchesBegan shows whether a touch reached this view as the next responder.
    void touchesBegan(const TouchSet&, const Event&) override { ++began; }

protected:
    RecordingView() = default;
    friend class View;
};

// Maps a single control event bit to a short name for the event log. Combined or unlisted bits
// give "?".
std::string eventName(unsigned e)
{
    switch (e) {
    case ControlEventTouchDown:
        return "down";
    case ControlEventTouchUpInside:
        return "upInside";
    case ControlEventTouchUpOutside:
        return "upOutside";
    case ControlEventTouchCancel:
        return "cancel";
    default:
        return "?";
    }
}

}

TEST_F(ControlTest, CommandDrivesEnabledStateAndRunsOnTap)
{
    auto validity = rx::Subject<bool>::create();
    auto work = rx::Subject<fnd::Value>::create();
    int runs = 0;
    // Each run returns the `work` signal; the command counts as running until that signal
    // completes.
    auto command = rx::Command<>::create(validity->signal(), [&](const fnd::Value&) {
        ++runs;
        return work->signal();
    });
    auto button = Button::create(ButtonType::Custom, { 0, 0, 100, 44 });
    button->setCommand(command);

    // Until the enabling Signal speaks the Command is enabled.
    EXPECT_TRUE(button->isEnabled());
    validity->sendNext(false);
    EXPECT_FALSE(button->isEnabled());
    // Tapping a disabled button returns false and does not run the command.
    EXPECT_FALSE(button->tap());
    EXPECT_EQ(runs, 0);

    validity->sendNext(true);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(button->tap());
    EXPECT_EQ(runs, 1);
    // Running: the Command refuses a second execution and the button shows it.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(button->tap());
    work->sendCompleted();
    // Completing the run's signal enables the command again without running it a second time.
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(runs, 1);

    // Unbinding stops both the tap and the state following.
    button->setCommand(std::shared_ptr<rx::Command<>>());
    validity->sendNext(false);
    // Once unbound, the button no longer follows `validity`, so it stays enabled after false is
    // sent.
    EXPECT_TRUE(button->isEnabled());
    button->tap();
    EXPECT_EQ(runs, 1);
}

TEST_F(ControlTest, PerStateValuesFallBackToNormal)
{
    auto button = Button::create(ButtonType::Custom, { 0, 0, 100, 44 });
    button->setTitle("N");
    button->setTitle("H", ControlStateHighlighted);
    button->setTitle("S", ControlStateSelected);
    button->setTitleColor(gfx::Color(1, 0, 0), ControlStateNormal);
    button->setTitleColor(gfx::Color(0, 0, 1), ControlStateDisabled);

    struct Case {
        bool highlighted, selected, enabled;
        const char* title;
        gfx::Color color;
    };
    const gfx::Color red(1, 0, 0), blue(0, 0, 1);
    // Only normal, highlighted, selected and disabled values are set, so each row shows which
    // value a state combination picks up. Selected and disabled together show "N" in red, the
    // normal values, not the disabled blue.
    const Case cases[] = {
        { false, false, true, "N", red },
        { true, false, true, "H", red },
        { false, true, true, "S", red },
        // Combinations not set fall back to normal, not to one of their parts.
        { true, true, true, "N", red },
        { false, false, false, "N", blue },
        { false, true, false, "N", red },
    };
    for (const auto& c : cases) {
        // Enabled, selected and highlighted are each set on every pass, so no state is carried
        // over from the previous case.
        button->setEnabled(c.enabled);
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        SCOPED_TRACE(std::string(c.title) + " h" + std::to_string(c.highlighted) + " s" + std::to_string(c.selected)
            + " e" + std::to_string(c.enabled));
        EXPECT_EQ(button->currentTitle().value_or(""), c.title);
        EXPECT_EQ(button->titleLabel()->text(), c.title);
        EXPECT_EQ(button->titleLabel()->textColor(), c.color);
    }

    // Images and attributed titles follow the same rule; an attributed title wins over a plain one.
    auto plus = gfx::Image::withColor(gfx::Color::black(), { 20, 20 });
    auto grey = gfx::Image::withColor(gfx::Color::gray(), { 4, 4 });
    button->setEnabled(true);
    button->setSelected(false);
    button->setHighlighted(false);
    button->setImage(plus);
    button->setBackgroundImage(grey, ControlStateDisabled);
    button->setAttributedTitle(gfx::AttributedString("rich"), ControlStateSelected);
    EXPECT_EQ(button->imageView()->image(), plus);
    // A background image is set only for the disabled state, and the normal state has none.
    EXPECT_EQ(button->currentBackgroundImage(), nullptr);
    button->setEnabled(false);
    EXPECT_EQ(button->imageView()->image(), plus);
    EXPECT_EQ(button->currentBackgroundImage(), grey);
    button->setEnabled(true);
    button->setSelected(true);
    // Only the selected state has an attributed title, and it is shown in place of the plain "S".
    EXPECT_EQ(button->titleLabel()->text(), "rich");
    button->setSelected(false);
    EXPECT_EQ(button->titleLabel()->text(), "N");
    // Removing a state's value shows the normal one again.
    button->setHighlighted(true);
    // Passing nullopt clears the highlighted title, so the highlighted button falls back to "N".
    button->setTitle(std::nullopt, ControlStateHighlighted);
    EXPECT_EQ(button->titleLabel()->text(), "N");
}

TEST_F(ControlTest, TypeDefaultsForTitleColour)
{
    auto custom = Button::create(ButtonType::Custom);
    auto system = Button::create(ButtonType::System);
    EXPECT_EQ(custom->currentTitleColor(), gfx::Color::white());
    // A system button's title colour follows its tint colour while enabled; once disabled it takes
    // another colour.
    EXPECT_EQ(system->currentTitleColor(), system->tintColor());
    system->setEnabled(false);
    EXPECT_NE(system->currentTitleColor(), system->tintColor());
}

TEST_F(ControlTest, TouchesHighlightAndEndInsideOrOutside)
{
    auto window = Window::create();
    window->makeKeyAndVisible();
    auto root = RecordingView::create(window->bounds());
    window->setRootView(root);
    auto button = Button::create(ButtonType::Custom, { 100, 100, 100, 44 });
    root->addSubview(button);
    std::vector<std::string> events;
    // One target per event records that event's name, so the log shows which events were sent and
    // in what order.
    for (unsigned e : { ControlEventTouchDown, ControlEventTouchUpInside, ControlEventTouchUpOutside, ControlEventTouchCancel })
        button->addTarget([&events, e](Control&) { events.push_back(eventName(e)); }, e);

    auto touch = window->touchDown({ 150, 120 });
    EXPECT_TRUE(button->isHighlighted());
    // Within 70 points of the edge the finger still counts as on the button.
    window->touchMove(touch, { 260, 120 });
    EXPECT_TRUE(button->isHighlighted());
    window->touchMove(touch, { 290, 120 });
    EXPECT_FALSE(button->isHighlighted());
    window->touchUp(touch, { 290, 120 });
    EXPECT_EQ(events, (std::vector<std::string> { "down", "upOutside" }));

    events.clear();
    touch = window->touchDown({ 150, 120 });
    window->touchMove(touch, { 290, 120 });
    // Coming back inside before lifting turns an outside drag into a touch up inside.
    window->touchMove(touch, { 160, 130 });
    window->touchUp(touch, { 160, 130 });
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(events, (std::vector<std::string> { "down", "upInside" }));

    events.clear();
    touch = window->touchDown({ 150, 120 });
    window->touchCancel(touch);
    EXPECT_EQ(events, (std::vector<std::string> { "down", "cancel" }));

    // A disabled control hands touches to its next responder and sends nothing.
    events.clear();
    button->setEnabled(false);
    window->tap({ 150, 120 });
    EXPECT_TRUE(events.empty());
    // The root counts one began touch: the earlier touches all went to the enabled button.
    EXPECT_EQ(root->began, 1);
}

TEST_F(ControlTest, TargetsAreRemovedByTokenOrWithTheirOwner)
{
    auto control = Control::create({ 0, 0, 10, 10 });
    int plain = 0, owned = 0;
    auto token = control->addTarget([&](Control&) { ++plain; }, ControlEventValueChanged);
    auto owner = std::make_shared<int>(0);
    // This target is tied to `owner` and listens for two events, so each of the two sends below
    // runs it once.
    control->addTarget(owner, [&](Control&) { ++owned; }, ControlEventValueChanged | ControlEventTouchUpInside);

    control->sendActionsForControlEvents(ControlEventValueChanged);
    control->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(owned, 2);

    control->removeTarget(token);
    // Dropping the last reference to the owner removes its target; no explicit removal is made.
    owner.reset();
    control->sendActionsForControlEvents(ControlEventValueChanged | ControlEventTouchUpInside);
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(owned, 2);
    // With both targets gone, no control events are registered at all.
    EXPECT_EQ(control->allControlEvents(), 0u);
}

TEST_F(ControlTest, EventSignalSendsTheControlAndCompletesWithIt)
{
    auto control = Control::create({ 0, 0, 10, 10 });
    std::vector<Control*> sent;
    bool completed = false;
    auto subscription = control->signalForControlEvents(ControlEventValueChanged)
                            .subscribeNext([&](const std::shared_ptr<Control>& c) { sent.push_back(c.get()); }, [&] { completed = true; });
    control->sendActionsForControlEvents(ControlEventValueChanged);
    // TouchDown is not among the subscribed events, so only the ValueChanged send reaches the
    // subscriber.
    control->sendActionsForControlEvents(ControlEventTouchDown);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], control.get());
    control.reset();
    // The signal completes when the control is destroyed.
    EXPECT_TRUE(completed);
}

TEST_F(ControlTest, ButtonPlacesImageLeftOfTitle)
{
    auto button = Button::create(ButtonType::Custom, { 0, 0, 200, 50 });
    button->setTitle("OK");
    button->setImage(gfx::Image::withColor(gfx::Color::black(), { 20, 20 }));
    button->layoutIfNeeded();
    // The title's fitting size gives its natural width, which the checks below build on.
    gfx::Rect image = button->imageView()->frame(), title = button->titleLabel()->frame();
    gfx::Size titleSize = button->titleLabel()->sizeThatFits({});
    EXPECT_EQ(image.size, (gfx::Size { 20, 20 }));
    EXPECT_DOUBLE_EQ(image.maxX(), title.minX());
    // The image and title are placed as one group, centred on the button's middle x of 100.
    EXPECT_DOUBLE_EQ((image.minX() + title.maxX()) / 2, 100);
    EXPECT_DOUBLE_EQ(image.midY(), 25);
    // The fitting width is the image plus the title. The height is the larger of the two, because
    // they sit side by side.
    EXPECT_EQ(button->sizeThatFits({}), (gfx::Size { 20 + titleSize.width, std::max(20.0, titleSize.height) }));

    // Left alignment starts at the content inset; an image inset moves only the image.
    button->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Left);
    button->setContentEdgeInsets({ 0, 10, 0, 0 });
    button->setImageEdgeInsets({ 0, 4, 0, 0 });
    button->layoutIfNeeded();
    // The left content inset of 10 plus the left image inset of 4 puts the image at 14.
    EXPECT_DOUBLE_EQ(button->imageView()->frame().x(), 14);
    // The image inset moves only the image, so the title starts at 10 + 20 = 30.
    EXPECT_DOUBLE_EQ(button->titleLabel()->frame().x(), 30);
    // The image inset does not count in the fitting size: 10 + 20 plus the title width.
    EXPECT_DOUBLE_EQ(button->sizeThatFits({}).width, 30 + titleSize.width);

    // Centred, insets that swap the two put the title first.
    button->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Center);
    button->setContentEdgeInsets({});
    button->setTitleEdgeInsets({ 0, -20, 0, 20 });
    // The title moves 20 points left and the image moves right by the title's width, so the two
    // change places.
    button->setImageEdgeInsets({ 0, titleSize.width, 0, -titleSize.width });
    button->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(button->titleLabel()->frame().maxX(), button->imageView()->frame().minX());
}

TEST_F(ControlTest, TapNeedsAVisibleEnabledControl)
{
    auto parent = View::create({ 0, 0, 100, 100 });
    auto button = Button::create(ButtonType::Custom, { 0, 0, 10, 10 });
    parent->addSubview(button);
    int taps = 0;
    button->addTarget([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    parent->setHidden(true);
    // Hiding the parent is enough to refuse a tap on the button.
    EXPECT_FALSE(button->tap());
    parent->setHidden(false);
    // A fully transparent button refuses taps as well.
    button->setAlpha(0);
    EXPECT_FALSE(button->tap());
    button->setAlpha(1);
    EXPECT_TRUE(button->tap());
    EXPECT_EQ(taps, 1);
    // A successful tap sends touch up inside and leaves the button unhighlighted.
    EXPECT_FALSE(button->isHighlighted());
}
