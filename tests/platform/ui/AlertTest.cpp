/*
 * Tests AlertController presented from a window's root view controller on a virtual clock. The
 * fixture makes a key window with a fresh root controller and detaches that controller on
 * teardown. Each test presents an alert and advances the clock by
 * ViewController::TransitionDuration to cover presentation and dismissal. The checks cover when
 * action handlers run, how cancel and destructive actions are ordered, and whether a real touch on
 * a button view takes the same path as tapAction.
 */
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

class AlertTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        window = Window::create();
        window->makeKeyAndVisible();
        root = ViewController::create();
        window->setRootViewController(root);
    }
    void TearDown() override
    {
        window->setRootViewController(nullptr);
        window.reset();
        VirtualClockFixture::TearDown();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root;
};

}

TEST_F(AlertTest, HandlerRunsAfterDismissalWithTheTappedAction)
{
    std::vector<std::string> events;
    auto alert = AlertController::create("请求超时", "", AlertControllerStyle::Alert);
    std::shared_ptr<AlertAction> received;
    auto retry = AlertAction::create("重试", AlertActionStyle::Default, [&](const std::shared_ptr<AlertAction>& a) {
        received = a;
        // Records whether the alert is still presented when the handler runs; the ordering check
        // further down depends on this string.
        events.push_back(root->presentedViewController() ? "handler while shown" : "handler after dismissal");
    });
    alert->addAction(retry);
    ASSERT_TRUE(root->presentViewController(alert, true));
    advance(ViewController::TransitionDuration);
    EXPECT_EQ(alert->title(), "请求超时");
    EXPECT_TRUE(alert->messageLabel()->isHidden());
    EXPECT_EQ(alert->view()->superview(), window);
    // The screen below stays shown.
    EXPECT_TRUE(root->isAppearing());

    EXPECT_TRUE(alert->tapAction(0));
    // The tap only starts the dismissal; the handler is held back until the transition finishes.
    EXPECT_TRUE(events.empty());
    advance(ViewController::TransitionDuration);
    // Exactly one entry, and it was written after dismissal, so the handler ran once with the
    // alert already gone.
    EXPECT_EQ(events, (std::vector<std::string> { "handler after dismissal" }));
    EXPECT_EQ(received, retry);
    EXPECT_EQ(alert->view()->superview(), nullptr);
    // A second tap does nothing.
    EXPECT_FALSE(alert->tapAction(0));
    advance(1);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(AlertTest, CancelPlacementAndTouches)
{
    int cancelled = 0, confirmed = 0;
    auto alert = AlertController::create("Title", "Message", AlertControllerStyle::Alert);
    // The generic lambda parameter receives the tapped action, which these counters ignore.
    EXPECT_TRUE(alert->addAction(AlertAction::create("取消", AlertActionStyle::Cancel, [&](auto&) { ++cancelled; })));
    EXPECT_TRUE(alert->addAction(AlertAction::create("确定", AlertActionStyle::Default, [&](auto&) { ++confirmed; })));
    // Only one cancel action.
    EXPECT_FALSE(alert->addAction(AlertAction::create("Again", AlertActionStyle::Cancel)));
    ASSERT_EQ(alert->actions().size(), 2u);
    // In the alert style with two buttons, the cancel action is displayed first; the sheet below
    // places it last instead.
    EXPECT_EQ(alert->actionsInDisplayOrder()[0]->title(), "取消");

    auto sheet = AlertController::create("Sheet", "", AlertControllerStyle::ActionSheet);
    sheet->addAction(AlertAction::create("Cancel", AlertActionStyle::Cancel));
    sheet->addAction(AlertAction::create("One", AlertActionStyle::Default));
    sheet->addAction(AlertAction::create("Delete", AlertActionStyle::Destructive));
    std::vector<std::string> order;
    for (auto& a : sheet->actionsInDisplayOrder())
        order.push_back(a->title());
    // In the action sheet, default and destructive actions keep the order they were added in, and
    // the cancel action moves to the end.
    EXPECT_EQ(order, (std::vector<std::string> { "One", "Delete", "Cancel" }));

    // A touch on the cancel button (shown first) runs its handler after the dismissal.
    root->presentViewController(alert, false);
    EXPECT_EQ(alert->messageLabel()->text(), "Message");
    auto button = alert->buttonViews().at(0);
    // Converting to a null view gives window coordinates, so the tap below lands on the centre of
    // the first displayed button.
    auto frame = button->convertRectToView(button->bounds(), nullptr);
    window->tap({ frame.x() + frame.width() / 2, frame.y() + frame.height() / 2 });
    advance(ViewController::TransitionDuration);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}
