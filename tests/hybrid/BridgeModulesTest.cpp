/*
 * Checks the native modules that script code calls: the app manager's constants and user-info
 * promise, the navigation manager's pop and push, the coupon popup manager and the message badge
 * view manager. Script-facing behaviour is tested through a bridge loaded from a tiny bundle
 * written to the data folder, with script text evaluated and its result awaited on the fixture's
 * run loop. Navigation and popup behaviour is tested by calling the modules directly against the
 * fixture's window, home screen and navigation controller, advancing the clock so transitions
 * finish.
 */
#include "hybrid/QVMsgListController.h"
#include "hybrid/RCTMessageBadgeManager.h"
#include "hybrid/RNAppManager.h"
#include "hybrid/RNCouponPopupManager.h"
#include "hybrid/RNNavigationManager.h"
#include "platform/script/Bridge.h"
#include "tests/hybrid/HybridFixture.h"
#include "ui/MessageBadge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class BridgeModulesTest : public HybridFixture {
protected:
    // A bridge on a bundle that does nothing, to call the modules from script text.
    std::shared_ptr<script::Bridge> startBridge()
    {
        auto path = std::filesystem::path(dataFolder->path()) / "empty.jsbundle";
        std::ofstream(path) << "var ready = true;";
        auto bridge = script::Bridge::create("file://" + path.string());
        bridge->start();
        EXPECT_TRUE(runUntil([&] { return bridge->isLoaded(); }));
        return bridge;
    }

    // Evaluates script and waits for its completion callback; a script error comes back as a
    // string starting with "error: " so it shows up in value comparisons, and a timeout yields a
    // null value.
    fnd::Value eval(const std::shared_ptr<script::Bridge>& bridge, const std::string& code)
    {
        std::optional<fnd::Value> value;
        bridge->evaluate(code, [&](std::variant<fnd::Value, script::ScriptError> o) {
            value = std::holds_alternative<fnd::Value>(o) ? std::get<fnd::Value>(o) : fnd::Value("error: " + std::get<script::ScriptError>(o).message);
        });
        EXPECT_TRUE(runUntil([&] { return value.has_value(); }));
        return value.value_or(fnd::Value());
    }
};

TEST_F(BridgeModulesTest, ConstantsAndUserInfo)
{
    auto bridge = startBridge();
    // HOST is the service host with a trailing slash added.
    auto host = eval(bridge, "NativeModules.RNAppManager.HOST").stringValue();
    EXPECT_EQ(host, global->serviceHost() + "/");
    EXPECT_EQ(eval(bridge, "NativeModules.RNAppManager.loginName"), fnd::Value(""));

    // A user name without a password rejects.
    global->setUserName("13800000000");
    // The promise settles later, so its outcome is stored in a script variable and read back by
    // polling.
    eval(bridge, "var outcome = null; NativeModules.RNAppManager.getUserInfo().then(v => outcome = v, e => outcome = {code: e.code, message: e.message, domain: e.domain, nativeCode: e.nativeCode});");
    fnd::Value outcome;
    ASSERT_TRUE(runUntil([&] { return (outcome = eval(bridge, "outcome")).isDictionary(); }));
    // The rejection code reaches script as a string, while nativeCode keeps the number.
    EXPECT_EQ(outcome["code"], fnd::Value("-10002"));
    EXPECT_EQ(outcome["message"], fnd::Value("没有找到用户名或密码"));
    EXPECT_EQ(outcome["domain"], fnd::Value("kQVServerDomain"));
    EXPECT_EQ(outcome["nativeCode"], fnd::Value(-10002));

    signIn("13800000000", "s3cret");
    eval(bridge, "outcome = null; NativeModules.RNAppManager.getUserInfo().then(v => outcome = v);");
    ASSERT_TRUE(runUntil([&] { return (outcome = eval(bridge, "outcome")).isDictionary(); }));
    EXPECT_EQ(outcome, fnd::Value::dictionary({ { "loginName", "13800000000" }, { "loginPass", "s3cret" } }));
    // Constants are computed when a bridge sets the module up.
    auto next = startBridge();
    EXPECT_EQ(eval(next, "NativeModules.RNAppManager.loginPass"), fnd::Value("s3cret"));
    // changePageViewTitle gives script nothing back, not even a promise.
    EXPECT_EQ(eval(next, "typeof NativeModules.RNAppManager.changePageViewTitle('x')"), fnd::Value("undefined"));
    next->invalidate();
    bridge->invalidate();
}

TEST_F(BridgeModulesTest, PopOnAStackOfTwoDismisses)
{
    auto presented = ui::NavigationController::create(ui::ViewController::create());
    home->presentViewController(presented, false);
    presented->pushViewController(ui::ViewController::create(), false);
    ASSERT_EQ(presented->viewControllers().size(), 2u);
    // On a presented navigation controller holding exactly two screens, pop dismisses the whole
    // presentation instead of popping.
    RNNavigationManager().pop({});
    advance(1);
    EXPECT_EQ(presented->viewControllers().size(), 2u) << "two screens: not popped";
    EXPECT_FALSE(home->presentedViewController()) << "dismissed instead";

    push(ui::ViewController::create());
    push(ui::ViewController::create());
    ASSERT_EQ(navigation->viewControllers().size(), 3u);
    // On the fixture's navigation stack of three, pop removes only the top screen.
    RNNavigationManager().pop({});
    advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(BridgeModulesTest, PushFromAPresentedScreenWithoutNavigationPresents)
{
    auto modal = ui::ViewController::create();
    home->presentViewController(modal, false);
    // topViewController descends into the presented screen.
    EXPECT_EQ(RNNavigationManager::topViewController(), modal);
    // The route names a controller under its "iOS" key; the modal has no navigation controller, so
    // the new screen is presented from it.
    RNNavigationManager().push(fnd::Value::dictionary({ { "iOS", fnd::Value::dictionary({ { "controller", "QVMsgListController" } }) } }));
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMsgListController>(modal->presentedViewController()));

    // Without a route, or with one that builds nothing, nothing happens.
    RNNavigationManager().push({});
    RNNavigationManager().push(fnd::Value::dictionary({ { "iOS", fnd::Value::dictionary({ { "controller", "NoSuchController" } }) } }));
    advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    modal->dismissViewController(false);
    home->dismissViewController(false);
    advance(1);
    // Once the modal and the home presentation are dismissed, the same push lands on the
    // navigation stack.
    RNNavigationManager().push(fnd::Value::dictionary({ { "iOS", fnd::Value::dictionary({ { "controller", "QVMsgListController" } }) } }));
    advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "pushed on the top screen's navigation controller";
}

TEST_F(BridgeModulesTest, CouponPopupAndBadge)
{
    // An empty coupon list shows no popup; a list with one coupon shows one.
    RNCouponPopupManager().popupWithArgs(fnd::Value::array());
    EXPECT_TRUE(kit::Popup::shownPopups().empty());
    RNCouponPopupManager().popupWithArgs(fnd::Value::array({ fnd::Value::dictionary({ { "minus", 5 }, { "full", 50 }, { "couponName", "券" } }) }));
    EXPECT_EQ(kit::Popup::shownPopups().size(), 1u);

    auto manager = std::make_shared<RCTMessageBadgeManager>();
    EXPECT_EQ(manager->moduleName(), "MessageBadge");
    auto badge = std::dynamic_pointer_cast<MessageBadge>(manager->view());
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), "sdsd");
    // setProperty reports whether it knows the property name, so the unknown "colour" returns
    // false and changes nothing.
    EXPECT_TRUE(manager->setProperty(*badge, "haveBadge", true));
    EXPECT_TRUE(manager->setProperty(*badge, "maxCount", 9));
    EXPECT_TRUE(manager->setProperty(*badge, "haveBorder", true));
    EXPECT_FALSE(manager->setProperty(*badge, "colour", "red"));
    EXPECT_TRUE(badge->haveBadge());
    EXPECT_EQ(badge->maxCount(), 9u);
    EXPECT_TRUE(badge->haveBorder());
    manager->setProperty(*badge, "haveBadge", false);
    EXPECT_FALSE(badge->haveBadge());
}

}
