/*
 * Tests alert managers, the shared manager stack and toast notices against a UI layer driven by a
 * virtual clock. Each test gets a key window whose root view controller is the fixture's root,
 * presents something, then advances the clock by a transition or animation duration before
 * checking which controller is on top. AlertViewManager wraps an AlertController and becomes the
 * delegate of every action added to it; a tap runs the handler, dismisses the alert and empties
 * the manager. Toasts are progress HUDs added to the application window, and each hides about one
 * second after it starts. TearDown resets the shared keyboard and clears the root so that state
 * does not carry into the next test.
 */
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"
#include "ui/AlertViewManager.h"
#include "ui/AlertViewManagerStack.h"
#include "ui/Toast.h"
#include "ui/UIApplication+KeyboardView.h"
#include "ui/UIViewController+Utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ui::AlertActionStyle;

namespace {

class AlertsTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        // The window is made key and visible before the root is set, so topViewController() starts
        // at root in every test.
        window = ui::Window::create();
        window->makeKeyAndVisible();
        root = ui::ViewController::create();
        window->setRootViewController(root);
    }
    void TearDown() override
    {
        // The keyboard is a shared object, and a field left as first responder would otherwise
        // keep it visible in later tests.
        ui::Keyboard::shared().resetForTesting();
        window->setRootViewController(nullptr);
        window.reset();
        VirtualClockFixture::TearDown();
    }

    // Yields null when the top controller is not an AlertController, so an ASSERT on it also fails
    // if the presentation has not finished yet.
    std::shared_ptr<ui::AlertController> shownAlert() const
    {
        return std::dynamic_pointer_cast<ui::AlertController>(topViewController());
    }

    // Titles come back in the order of alert.actions(), which the tests use to check that button
    // order is kept.
    static std::vector<std::string> titles(const ui::AlertController& alert)
    {
        std::vector<std::string> result;
        for (auto& action : alert.actions())
            result.push_back(action->title());
        return result;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
};

}

TEST_F(AlertsTest, CreationKeepsOnlyRealTitlesAndKnownStyles)
{
    // Both an empty string and nullopt give an action whose title() is empty, while a real title
    // is kept as given.
    EXPECT_FALSE(AlertAction::actionWithTitle(std::string(), AlertActionStyle::Default)->title());
    EXPECT_FALSE(AlertAction::actionWithTitle(std::nullopt, AlertActionStyle::Default)->title());
    EXPECT_EQ(AlertAction::actionWithTitle(std::string("确定"), AlertActionStyle::Destructive)->title(), "确定");

    // Only styles 0 and 1 are accepted: 2 and -1 give no manager, 0 gives an action sheet and 1
    // gives an alert.
    EXPECT_EQ(AlertViewManager::alertManagerWithTitle("t", "m", 2), nullptr);
    EXPECT_EQ(AlertViewManager::alertManagerWithTitle("t", "m", -1), nullptr);
    auto sheet = AlertViewManager::alertManagerWithTitle("选择", std::nullopt, 0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->style(), 0);
    EXPECT_EQ(sheet->alertController()->preferredStyle(), ui::AlertControllerStyle::ActionSheet);
    auto alert = AlertViewManager::alertManagerWithTitle("客服热线", "400-820-8820", 1);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertController()->preferredStyle(), ui::AlertControllerStyle::Alert);
    EXPECT_EQ(alert->alertController()->title(), "客服热线");
    EXPECT_EQ(alert->alertController()->message(), "400-820-8820");
}

TEST_F(AlertsTest, ButtonsKeepTheirOrderAndATapRunsTheHandlerWithTheTappedActionThenCloses)
{
    std::vector<std::string> events;
    std::shared_ptr<AlertAction> received;
    std::weak_ptr<AlertAction> confirm;
    std::weak_ptr<AlertViewManager> weakManager;
    {
        // The manager lives only in this block, so after it closes only the presented alert can be
        // keeping it alive.
        auto manager = AlertViewManager::alertManagerWithTitle("提示", "确定删除吗？", AlertViewManager::StyleAlert);
        auto cancelAction = AlertAction::actionWithTitle(std::string("取消"), AlertActionStyle::Cancel,
            [&](const std::shared_ptr<AlertAction>&) { events.push_back("cancel"); });
        auto confirmAction = AlertAction::actionWithTitle(std::string("确定"), AlertActionStyle::Default,
            [&](const std::shared_ptr<AlertAction>& a) {
                received = a;
                events.push_back("confirm");
            });
        manager->addAction(cancelAction);
        manager->addAction(confirmAction);
        // addAction makes the manager the action's delegate; this is how a tap later reaches the
        // manager.
        EXPECT_EQ(confirmAction->delegate(), manager);
        confirm = confirmAction;
        weakManager = manager;
        // true means the presentation was accepted; the alert becomes top only once a
        // TransitionDuration has passed.
        ASSERT_TRUE(manager->showInController(topViewController()));
        // The caller lets the manager go.
    }
    advance(ui::ViewController::TransitionDuration);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(titles(*alert), (std::vector<std::string> { "取消", "确定" }));
    EXPECT_EQ(alert->actions()[0]->style(), AlertActionStyle::Cancel);
    EXPECT_EQ(alert->actions()[1]->style(), AlertActionStyle::Default);

    // Index 1 is "确定", the second action added, so only the confirm handler may run.
    ASSERT_TRUE(alert->tapAction(1));
    advance(ui::ViewController::TransitionDuration);
    EXPECT_EQ(events, (std::vector<std::string> { "confirm" }));
    ASSERT_TRUE(received);
    // The handler receives the very AlertAction object that was tapped, not a copy.
    EXPECT_EQ(received, confirm.lock());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(topViewController(), root);
    // The test drops its own strong references so that the expiry checks below see only what the
    // UI still holds.
    received.reset();
    alert.reset();
    // Nothing keeps the actions or the manager once the alert has gone.
    EXPECT_TRUE(confirm.expired());
    EXPECT_TRUE(weakManager.expired());
}

TEST_F(AlertsTest, TwoAlertsStackOnTopAndCloseTopFirst)
{
    std::vector<std::string> tapped;
    auto makeAlert = [&](const std::string& title) {
        auto manager = AlertViewManager::alertManagerWithTitle(title, std::nullopt, AlertViewManager::StyleAlert);
        manager->addAction(AlertAction::actionWithTitle(std::string("好"), AlertActionStyle::Default,
            [&tapped, title](const std::shared_ptr<AlertAction>&) { tapped.push_back(title); }));
        return manager;
    };
    auto first = makeAlert("first");
    auto second = makeAlert("second");
    ASSERT_TRUE(first->showInController(topViewController()));
    advance(ui::ViewController::TransitionDuration);
    EXPECT_EQ(topViewController(), first->alertController());
    // Since first's alert is on top, second is presented from it, which gives the nesting checked
    // below.
    ASSERT_TRUE(second->showInController(topViewController()));
    advance(ui::ViewController::TransitionDuration);
    auto secondAlert = second->alertController();
    auto firstAlert = first->alertController();
    EXPECT_EQ(topViewController(), secondAlert);
    EXPECT_EQ(secondAlert->presentingViewController(), firstAlert);

    ASSERT_TRUE(secondAlert->tapAction(0));
    advance(ui::ViewController::TransitionDuration);
    EXPECT_EQ(tapped, (std::vector<std::string> { "second" }));
    // After its button acts, the manager drops both its controller and its actions.
    EXPECT_EQ(second->alertController(), nullptr);
    EXPECT_TRUE(second->actions().empty());
    // The first alert is still shown and is on top again.
    EXPECT_EQ(topViewController(), firstAlert);
    EXPECT_EQ(firstAlert->presentingViewController(), root);

    ASSERT_TRUE(firstAlert->tapAction(0));
    advance(ui::ViewController::TransitionDuration);
    EXPECT_EQ(tapped, (std::vector<std::string> { "second", "first" }));
    EXPECT_EQ(topViewController(), root);
}

TEST_F(AlertsTest, AHandlerThatShowsTheNextAlertKeepsItShown)
{
    auto next = AlertViewManager::alertManagerWithTitle("请求超时", std::nullopt, AlertViewManager::StyleAlert);
    next->addAction(AlertAction::actionWithTitle(std::string("重试"), AlertActionStyle::Default));
    auto manager = AlertViewManager::alertManagerWithTitle("失败", std::nullopt, AlertViewManager::StyleAlert);
    manager->addAction(AlertAction::actionWithTitle(std::string("确定"), AlertActionStyle::Default,
        [&](const std::shared_ptr<AlertAction>&) { EXPECT_TRUE(next->showInController(topViewController())); }));
    ASSERT_TRUE(manager->showInController(root));
    advance(ui::ViewController::TransitionDuration);
    ASSERT_TRUE(manager->alertController()->tapAction(0));
    // Three durations leave time for the first alert's dismissal and the next alert's presentation
    // to both finish.
    advance(ui::ViewController::TransitionDuration * 3);
    EXPECT_EQ(topViewController(), next->alertController());
    // The next alert ends up presented directly by root, not stacked on the alert that was closed.
    EXPECT_EQ(root->presentedViewController(), next->alertController());
}

TEST_F(AlertsTest, RefusedPresentationShowsNothing)
{
    auto offscreen = ui::ViewController::create();
    auto manager = AlertViewManager::alertManagerWithTitle("t", "m", AlertViewManager::StyleAlert);
    manager->addAction(AlertAction::actionWithTitle(std::string("好"), AlertActionStyle::Default));
    // A controller that is not in the window is refused, and so is a null controller.
    EXPECT_FALSE(manager->showInController(offscreen));
    EXPECT_FALSE(manager->showInController(nullptr));
    // One second gives any stray presentation time to appear before the check.
    advance(1);
    EXPECT_EQ(topViewController(), root);
    // Tried again where it can show: one button, not one per attempt.
    ASSERT_TRUE(manager->showInController(root));
    advance(ui::ViewController::TransitionDuration);
    EXPECT_EQ(topViewController(), manager->alertController());
    // The two refused attempts added no extra copies of the button.
    EXPECT_EQ(manager->alertController()->actions().size(), 1u);
}

TEST_F(AlertsTest, TheStackHoldsEachManagerOnceUntilItsButtonActs)
{
    // The stack is shared by the whole process, so the test ends by removing what it added.
    auto& stack = *AlertViewManagerStack::shareStack();
    auto a = AlertViewManager::alertManagerWithTitle("a", std::nullopt, 1);
    auto b = AlertViewManager::alertManagerWithTitle("b", std::nullopt, 0);
    auto action = AlertAction::actionWithTitle(std::string("好"), AlertActionStyle::Default);
    b->addAction(action);
    stack.addManager(a);
    stack.addManager(b);
    // Adding a manager that is already on the stack leaves the count and the order unchanged.
    stack.addManager(a);
    ASSERT_EQ(stack.alertViewManagers().size(), 2u);
    EXPECT_EQ(stack.alertViewManagers()[0], a);
    EXPECT_EQ(stack.alertViewManagers()[1], b);
    // A button of b: b leaves the stack and drops its actions.
    action->onActionTriger();
    ASSERT_EQ(stack.alertViewManagers().size(), 1u);
    EXPECT_EQ(stack.alertViewManagers()[0], a);
    EXPECT_TRUE(b->actions().empty());
    stack.removeManager(a);
    EXPECT_TRUE(stack.alertViewManagers().empty());
}

TEST_F(AlertsTest, TwoQuickNoticesEachHideOneSecondAfterTheirOwnStart)
{
    Toast::show("保存成功");
    advance(0.5);
    Toast::error("网络错误");
    // The HUDs come back in the order they were shown: the first toast starts at t=0 and the
    // second at t=0.5.
    auto huds = kit::ProgressHUD::allHUDsForView(window);
    ASSERT_EQ(huds.size(), 2u);
    auto first = huds[0], second = huds[1];
    EXPECT_EQ(first->labelText(), "保存成功");
    EXPECT_EQ(second->labelText(), "网络错误");
    for (auto& hud : huds) {
        EXPECT_EQ(hud->mode(), kit::ProgressHUD::Mode::CustomView);
        EXPECT_TRUE(std::dynamic_pointer_cast<ui::ImageView>(hud->customView()));
        EXPECT_TRUE(hud->isShowing());
    }

    advance(0.49); // 0.99 s after the first
    // Hiding starts between 0.99 s and 1.01 s after each toast starts.
    EXPECT_FALSE(first->isHiding());
    advance(0.02);
    EXPECT_TRUE(first->isHiding());
    EXPECT_FALSE(second->isHiding());
    // One AnimationDuration after hiding begins, the HUD has been removed from its superview.
    advance(kit::ProgressHUD::AnimationDuration);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->superview(), window);
    // 0.49 + 0.02 + AnimationDuration + (0.5 − AnimationDuration) = 1.01 s since the second toast
    // was shown.
    advance(0.5 - kit::ProgressHUD::AnimationDuration); // 1.01 s after the second
    EXPECT_TRUE(second->isHiding());
    advance(kit::ProgressHUD::AnimationDuration);
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(window).empty());
}

TEST_F(AlertsTest, NoticesGoToTheApplicationWindowWithOrWithoutTheKeyboard)
{
    // With no first responder there is no keyboard view, so notices go to the application window.
    EXPECT_EQ(keyboardView(), nullptr);
    EXPECT_EQ(Toast::toastSuperView(), window);

    auto field = ui::TextField::create({ 20, 100, 200, 30 });
    root->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    // Once the field is first responder, keyboardView() reports the shared keyboard's host view.
    EXPECT_EQ(keyboardView(), ui::Keyboard::shared().hostView());
    // The keyboard's host is in no window here, so notices stay in the application window.
    EXPECT_EQ(Toast::toastSuperView(), window);
    Toast::show("已复制");
    EXPECT_EQ(kit::ProgressHUD::allHUDsForView(window).size(), 1u);

    // Resigning hides the keyboard, and keyboardView() goes back to null.
    field->resignFirstResponder();
    EXPECT_EQ(keyboardView(), nullptr);
}
