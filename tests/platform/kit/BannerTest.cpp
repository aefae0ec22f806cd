/*
 * Tests banner notifications on a virtual clock: banners are shown in a host view, queued one at a
 * time, slide in and out over BannerMessage::AnimationDuration, and hide by themselves after a
 * duration that grows with their text. The fixture's advance() moves time, so timings are checked
 * without real waiting. The current banner and the queue are reached through static BannerMessage
 * calls, which is why teardown dismisses everything. The file also checks how RichLabel fits
 * styled text inside its insets and line limit, and where a banner lands beneath navigation bars.
 */
#include "platform/kit/BannerMessage.h"
#include "platform/kit/RichLabel.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

using kit::BannerMessage;

namespace {

// Each test runs on the virtual clock of VirtualClockFixture and gets a fresh host view the size
// of a 375 by 667 screen.
class BannerTest : public VirtualClockFixture {
protected:
    void TearDown() override
    {
        // The current banner and the queue are reached through static calls, so they outlive a
        // single test. Dismissing them here keeps one test's banners from turning up as the next
        // test's current banner.
        BannerMessage::dismissAllNotifications();
        VirtualClockFixture::TearDown();
    }

    std::shared_ptr<ui::View> host = ui::View::create({ 0, 0, 375, 667 });
};

}

TEST_F(BannerTest, SlidesInHidesByItselfAfterItsDurationAndTheNextQueuedBannerFollows)
{
    auto first = BannerMessage::showNotificationInView(host, "保存成功", std::nullopt, BannerMessage::Type::Success);
    // The first banner goes straight into the host. The second, shown while the first is up, waits
    // in the queue with no superview until the first has gone.
    auto second = BannerMessage::showNotificationInView(host, "请求异常", std::string("timed out"), BannerMessage::Type::Error);
    EXPECT_EQ(BannerMessage::currentBanner(), first);
    EXPECT_EQ(BannerMessage::queuedCount(), 1u);
    EXPECT_EQ(first->superview(), host);
    EXPECT_EQ(second->superview(), nullptr);
    // The model frame is already at its resting place at the top, at full host width. The layer's
    // presentation frame starts one banner height higher, so the slide-in is carried by the
    // animation alone.
    EXPECT_EQ(first->frame().y(), 0);
    EXPECT_EQ(first->frame().width(), 375);
    EXPECT_NEAR(first->layer()->presentation().frame().y(), -first->frame().height(), 1e-6); // starts above the top

    advance(BannerMessage::AnimationDuration);
    EXPECT_TRUE(first->isFullyShown());
    // Four characters of title and no subtitle give 1.5 + 4 × 0.05 = 1.7 seconds, by the rule the
    // next test pins down.
    EXPECT_NEAR(first->duration(), 1.7, 1e-9);
    // Just short of the duration the banner is still fully shown. Another 0.02 crosses its end by
    // 0.01 and the slide-out begins, yet the banner stays current until that animation ends.
    advance(first->duration() - 0.01);
    EXPECT_TRUE(first->isFullyShown());
    advance(0.02);
    EXPECT_FALSE(first->isFullyShown());
    EXPECT_EQ(BannerMessage::currentBanner(), first); // sliding out
    // Only when the slide-out finishes is the banner removed. Then the queued one is promoted and
    // added to the host, leaving the queue empty.
    advance(BannerMessage::AnimationDuration);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(BannerMessage::currentBanner(), second);
    EXPECT_EQ(second->superview(), host);
    EXPECT_EQ(BannerMessage::queuedCount(), 0u);

    // This is a whole cycle of the second banner: slide in, its own duration, slide out, plus 0.01
    // so the last animation has surely ended. Nothing is queued after it, so no banner is current.
    advance(BannerMessage::AnimationDuration + second->duration() + BannerMessage::AnimationDuration + 0.01);
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_EQ(BannerMessage::currentBanner(), nullptr);
}

TEST_F(BannerTest, DurationGrowsWithTheTextWithinItsBounds)
{
    struct Case {
        std::string title;
        std::optional<std::string> subtitle;
        double expected;
    };
    // The cases fix the rule: 1.5 seconds plus 0.05 for each character of title and subtitle
    // together, counted by character rather than by UTF-8 byte. The single CJK character adds
    // 0.05, not 0.15. The result is capped at 3.0, so 200 characters give 3.0 instead of 11.5.
    const Case cases[] = {
        { "", std::nullopt, 1.5 },
        { "好", std::nullopt, 1.55 },
        { "ab", std::string("cd"), 1.7 },
        { std::string(200, 'x'), std::nullopt, 3.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(BannerMessage::automaticDuration(c.title, c.subtitle), c.expected, 1e-9) << c.title;
}

TEST_F(BannerTest, KindsHaveTheirColoursSubtitlesSitBelowTitlesAndATapSendsTheBannerAway)
{
    std::vector<gfx::Color> colours;
    // Each kind must get a colour that no earlier kind has, so all four colours differ.
    for (auto type : { BannerMessage::Type::Message, BannerMessage::Type::Warning, BannerMessage::Type::Error, BannerMessage::Type::Success }) {
        auto colour = BannerMessage::colorForType(type);
        EXPECT_EQ(std::count(colours.begin(), colours.end(), colour), 0);
        colours.push_back(colour);
    }
    // Only which channel dominates is checked, not exact values: error leans red and success leans
    // green.
    EXPECT_GT(colours[2].red, colours[2].green); // error: red
    EXPECT_GT(colours[3].green, colours[3].red); // success: green

    auto window = ui::Window::create({ 0, 0, 375, 667 });
    window->makeKeyAndVisible();
    // The banner is shown in a window rather than a bare view, with an extra offset of 64 points.
    auto banner = BannerMessage::showNotificationInView(window, "请求异常", std::string("The request timed out."),
        BannerMessage::Type::Error, 10, 64);
    EXPECT_EQ(banner->backgroundColor(), colours[2]);
    // Inside a window the banner starts 20 points down for the status bar, then 64 more for the
    // offset asked for, giving y = 84.
    EXPECT_EQ(banner->frame().y(), 20 + 64) << "below the status bar, and the offset asked for";
    // A subtitle unhides the subtitle label. That label is laid out wholly under the title and
    // inside the banner's own height.
    EXPECT_FALSE(banner->subtitleLabel()->isHidden());
    EXPECT_GE(banner->subtitleLabel()->frame().y(), banner->titleLabel()->frame().y() + banner->titleLabel()->frame().height());
    EXPECT_LE(banner->subtitleLabel()->frame().y() + banner->subtitleLabel()->frame().height(), banner->frame().height());

    advance(BannerMessage::AnimationDuration);
    // The banner's top is at 84, so a tap at y 90 lands on it. Once the banner is fully shown, the
    // tap starts the slide-out, and one more animation takes it off the window with nothing left
    // current.
    window->tap({ 100, 90 });
    advance(BannerMessage::AnimationDuration);
    EXPECT_EQ(banner->superview(), nullptr);
    EXPECT_EQ(BannerMessage::currentBanner(), nullptr);
}

TEST_F(BannerTest, ARichLabelFitsItsStyledRunsInsideItsInsetsAndLineLimit)
{
    auto label = kit::RichLabel::create();
    // With no text the label asks for no room at all, whatever width it is offered.
    EXPECT_EQ(label->sizeThatFits({ 200, 0 }), gfx::Size(0, 0));

    gfx::TextAttributes bold;
    bold.font = gfx::Font::boldSystemFontOfSize(12);
    bold.color = gfx::Color::white();
    gfx::TextAttributes small;
    small.font = gfx::Font::systemFontOfSize(10);
    small.color = gfx::Color::fromHex(0xFFE000);
    gfx::AttributedString text("满100减20 ", bold);
    text.append("限时", small);
    label->setAttributedText(text);
    // The insets read as top, left, bottom, right: the fitted size below adds 6 + 6 to the width
    // and 2 + 2 to the height.
    label->setTextInsets({ 2, 6, 2, 6 });
    label->setCornerRadius(4);
    label->setBackgroundColor(gfx::Color::fromHex(0xEB4646));
    EXPECT_EQ(label->text(), "满100减20 限时");
    EXPECT_EQ(label->cornerRadius(), 4);

    // A zero size means no limit. The inner label, measured against a width of 1000, stands for
    // the same unwrapped text.
    auto fitted = label->sizeThatFits({ 0, 0 });
    auto bare = label->label()->sizeThatFits({ 1000, 0 });
    EXPECT_EQ(fitted, gfx::Size(bare.width + 12, bare.height + 4));
    label->setFrame({ 0, 0, fitted.width, fitted.height });
    label->layoutIfNeeded();
    // Laid out at exactly its fitted size, the inner label sits at the left and top insets with
    // its own natural size.
    EXPECT_EQ(label->label()->frame(), gfx::Rect(6, 2, bare.width, bare.height));

    // Narrow: the text wraps onto more lines, until the line limit cuts it.
    label->setText(std::string(12, 'W') + " " + std::string(12, 'W') + " " + std::string(12, 'W'));
    // Zero lines means no line limit. At a width of 80 the three long words are expected to wrap
    // onto more than two lines, so the height exceeds two line heights plus the 4 points of
    // vertical insets.
    label->setNumberOfLines(0);
    double oneLine = label->label()->font().lineHeight();
    auto wrapped = label->sizeThatFits({ 80, 0 });
    EXPECT_LE(wrapped.width, 80);
    EXPECT_GT(wrapped.height, 2 * oneLine + 4);
    // A limit of two lines cuts the height back to two line heights plus insets, with one point
    // allowed for rounding.
    label->setNumberOfLines(2);
    auto limited = label->sizeThatFits({ 80, 0 });
    EXPECT_LT(limited.height, wrapped.height);
    EXPECT_LE(limited.height, 2 * oneLine + 4 + 1);
}

TEST_F(BannerTest, ABannerStandsBelowTheBarsOverItsView)
{
    auto window = ui::Window::create({ 0, 0, 375, 667 });
    window->makeKeyAndVisible();
    auto screen = ui::ViewController::create();
    auto navigation = ui::NavigationController::create(screen);
    window->setRootViewController(navigation);
    window->layoutIfNeeded();
    // The controller's view starts at the very top of the window, under the bar; the assertion
    // guards that premise.
    ASSERT_EQ(screen->view()->frame().y(), 0) << "the screen lies under the translucent bar";
    auto banner = BannerMessage::showNotificationInView(screen->view(), "请选择", std::nullopt, BannerMessage::Type::Warning);
    advance(BannerMessage::AnimationDuration);
    // The banner still lands just below the bar, not at the top of the view it was shown in.
    EXPECT_EQ(banner->frame().y(), ui::NavigationBar::Height);
    BannerMessage::dismissAllNotifications();

    // A view that holds a bar of its own at its top, presented over the window.
    auto page = ui::ViewController::create();
    // This page's bar is a plain subview at its top, not a navigation controller's bar. Presenting
    // without animation puts the page over the window at once.
    auto bar = ui::NavigationBar::create({ 0, 0, 375, ui::NavigationBar::Height });
    page->view()->addSubview(bar);
    navigation->presentViewController(page, false);
    window->layoutIfNeeded();
    banner = BannerMessage::showNotificationInView(page->view(), "加载失败", std::nullopt, BannerMessage::Type::Error);
    advance(BannerMessage::AnimationDuration);
    // A bar among the view's own subviews pushes the banner down by the same bar height.
    EXPECT_EQ(banner->frame().y(), ui::NavigationBar::Height);
    BannerMessage::dismissAllNotifications();
    // Releasing the root controller takes the window's hierarchy down before the next test.
    window->setRootViewController(nullptr);
}
