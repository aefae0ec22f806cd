/*
 * Drives the supplier list and the invite-code screen against the loopback server. It covers the
 * list's agent fetch, empty view, rows and failure banner, and the code screen's validation, error
 * alert and successful binding, both inside a navigation stack and presented alone. Each case
 * routes replies first, then builds the screen, then pumps the main run loop or virtual time until
 * a condition holds. The invited-success notification links the two screens: a binding posts it,
 * and the list fetches again on hearing it. Screenshots are checked at single pixels for colour,
 * not compared whole.
 */
#include "account/QVRegisterCodeController.h"
#include "account/QVSupplierListCell.h"
#include "account/QVSupplierListController.h"
#include "core/QVLaunchMaskHolder.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "tests/account/RegisterScreensFixture.h"

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// Path of the agent fetch; counting requests to it shows when a reload has really begun.
const char* const Agents = "/api/store/agents";
// Two agents whose dates have different forms; each row must show its date exactly as given, after
// the title.
const char* const TwoAgents = R"({"data":{"code":200,"agents":[{"title":"沪东食品","lastUpdateDate":"2026-11-02 09:30:00"},
    {"title":"远山饮料","lastUpdateDate":"2026-12-01"}]}})";
// A successful reply with an empty agent array, which must leave the empty view showing.
const char* const NoAgents = R"({"data":{"code":200,"agents":[]}})";

// A tab bar that records the hand-back of the launch phase.
class RecordingShell : public ui::TabBarController, public QVLaunchMaskHolder {
public:
    static std::shared_ptr<RecordingShell> create() { return std::shared_ptr<RecordingShell>(new RecordingShell); }
    // Only records the value and dismisses nothing. A binding over the shell must leave exactly
    // one null entry, and a cancel must leave none.
    void hideMaskView(const fnd::Value& info) override { handBacks.push_back(info); }
    // Every value passed to hideMaskView, in call order.
    std::vector<fnd::Value> handBacks;
};

// Extends the register fixture with a way to put the supplier list on a navigation stack, plus
// readers for load completion and row text.
class QVSupplierBindingTest : public RegisterScreensFixture {
protected:
    // The supplier list pushed on a navigation controller that is the window's root.
    std::shared_ptr<QVSupplierListController> showList()
    {
        // Made from the UserCenter storyboard by identifier; the cast gives null if the scene
        // yields another type.
        auto list = std::dynamic_pointer_cast<QVSupplierListController>(QVMainRouter::initVCWithIdentifier("QVSupplierListController", "UserCenter"));
        EXPECT_TRUE(list);
        // Returning null lets the caller's ASSERT stop the test before anything dereferences the
        // list.
        if (!list)
            return nullptr;
        // A placeholder root makes the list the second controller on the stack, so it is pushed
        // and has a back item.
        navigation = ui::NavigationController::create(ui::ViewController::create());
        // An opaque bar keeps the list's content below the bar, and the top constraint and pixel
        // positions checked later rely on that.
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        navigation->pushViewController(list, false);
        // Runs the work the push queued, including the start of the first fetch, before the caller
        // inspects the list.
        dispatch::RunLoop::main().runUntilIdle();
        return list;
    }

    bool loaded(const std::shared_ptr<QVSupplierListController>& list)
    {
        // Waits up to 60 s of run loop until the fetch command has stopped and the refresh control
        // has ended. A fetch that finished while the control still spins does not count.
        bool ended = runUntil([&] { return !list->viewModel()->fetchList()->isExecuting() && !list->refreshView()->isRefreshing(); }, 60);
        // The refresh view closes in an animation; a new refresh starts only after it.
        advance(1);
        // Runs whatever the extra second of virtual time released, such as the end of the closing
        // animation.
        dispatch::RunLoop::main().runUntilIdle();
        // Only reports whether the wait ended in time; callers wrap it in ASSERT_TRUE.
        return ended;
    }

    std::vector<std::string> titles(const std::shared_ptr<QVSupplierListController>& list)
    {
        std::vector<std::string> shown;
        auto table = list->tableView();
        // cellForRowAtIndexPath gives null for rows not on screen. Those rows are left out, as are
        // cells of another class, so the result can be shorter than the row count.
        for (std::ptrdiff_t row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<QVSupplierListCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
            if (cell)
                shown.push_back(cell->titleLab()->text() + "|" + cell->dateLab()->text());
        }
        // Each entry is the title and date joined by a bar; a row titled A and dated D reads A|D.
        return shown;
    }

    // Set by showList; the binding case reads its top controller to follow the push and pop.
    std::shared_ptr<ui::NavigationController> navigation;
};

}

TEST_F(QVSupplierBindingTest, TheListShowsTheSuppliersOrTheEmptyViewAndReloadsAfterABinding)
{
    // The first fetch gets an empty list.
    server->route("GET", Agents, Reply::json(NoAgents));
    auto list = showList();
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->emptyView()->isHidden()) << "nothing loaded yet: the empty view fades in at once";
    // With the opaque bar the top constraint stays 0, so the content is not shifted by the bar's
    // height.
    EXPECT_EQ(list->topConstraint()->constant(), 0);
    ASSERT_TRUE(loaded(list));
    EXPECT_FALSE(list->emptyView()->isHidden());
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
    auto empty = shoot("supplier-list-empty");
    bool truck = false;
    // Scans a vertical line at x 187 from y 200 to 398, every 2 points, stopping at the first
    // pixel with blue above 0.8 and red below 0.5. One hit passes, so the art may sit anywhere in
    // that band.
    for (double y = 200; y < 400 && !truck; y += 2) {
        auto c = pixelAt(empty, 187, y);
        truck = c.blue > 0.8 && c.red < 0.5;
    }
    EXPECT_TRUE(truck) << "the blue truck above the title";

    // Re-routed before the notification, so the refetch it triggers returns the two agents.
    server->route("GET", Agents, Reply::json(TwoAgents));
    // The notification a successful binding posts; the list answers it with a new fetch.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kInvitedSuccessNotification);
    dispatch::RunLoop::main().runUntilIdle();
    // Two requests prove the reload has started; loaded alone could return before it does.
    ASSERT_TRUE(runUntil([&] { return server->requestsTo(Agents).size() == 2; }, 60));
    ASSERT_TRUE(loaded(list));
    EXPECT_TRUE(list->emptyView()->isHidden());
    EXPECT_EQ(titles(list), (std::vector<std::string> { "沪东食品|2026-11-02 09:30:00", "远山饮料|2026-12-01" }));
    // Rows are 68 points high and the header 15; the pixel offsets below rely on the 68.
    EXPECT_EQ(list->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 68);
    EXPECT_EQ(list->tableView()->rectForHeaderInSection(0).height(), 15);
    // Gives running transitions time to end before the screenshot.
    settle();
    auto rows = shoot("supplier-list-rows");
    // Row 0's rect in window coordinates (a null target view), which matches the screenshot's
    // pixel space.
    auto firstRow = list->tableView()->convertRectToView(list->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)), nullptr);
    EXPECT_GT(pixelAt(rows, 300, firstRow.midY()).blue, 0.99) << "a white row";
    // Two 68-point rows down from row 0's top, plus 40, lands inside where a third row would be.
    // Red below 0.97 there means no white row is drawn.
    EXPECT_LT(pixelAt(rows, 300, firstRow.minY() + 68 * 2 + 40).red, 0.97) << "no third row";

    // A failed load keeps the rows, hides the empty view and shows the failure banner.
    server->route("GET", Agents, Reply::json(R"({"data":{"code":500,"desc":"服务器繁忙"}})"));
    // A refresh started by hand makes the third request, which now answers code 500.
    list->refreshView()->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return server->requestsTo(Agents).size() == 3; }, 60));
    ASSERT_TRUE(loaded(list));
    auto banner = kit::BannerMessage::currentBanner();
    ASSERT_TRUE(banner);
    // The banner's text is the reply's desc field, and the banner has the error type.
    EXPECT_EQ(banner->title(), "服务器繁忙");
    EXPECT_EQ(banner->type(), kit::BannerMessage::Type::Error);
    EXPECT_EQ(titles(list).size(), 2u);
    EXPECT_TRUE(list->emptyView()->isHidden());
}

TEST_F(QVSupplierBindingTest, AFailedFirstLoadLeavesTheEmptyViewHidden)
{
    server->route("GET", Agents, Reply::json(R"({"data":{"code":500,"desc":"服务器繁忙"}})"));
    auto list = showList();
    ASSERT_TRUE(list);
    // Waits for the one request first; loaded then waits for the command and the refresh control
    // to end.
    ASSERT_TRUE(runUntil([&] { return server->requestsTo(Agents).size() == 1; }, 60));
    ASSERT_TRUE(loaded(list));
    // The empty view shows before any load, yet this failed first load leaves it hidden, and no
    // rows appear.
    EXPECT_TRUE(list->emptyView()->isHidden());
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(QVSupplierBindingTest, BindingFromTheListReturnsToItWithABannerAndTheNewSupplier)
{
    server->route("GET", Agents, Reply::json(NoAgents));
    // AB12 binds. BAD fails with code 40020 and a desc the alert must show.
    server->route("POST", "/api/store/invited/AB12", Reply::json(R"({"data":{"code":200}})"));
    server->route("POST", "/api/store/invited/BAD", Reply::json(R"({"data":{"code":40020,"desc":"邀请码无效"}})"));
    auto list = showList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(loaded(list));
    // The list's right bar button pushes the code screen onto the same stack.
    list->navigationItem()->rightBarButtonItem()->tap();
    settle();
    auto code = std::dynamic_pointer_cast<QVRegisterCodeController>(navigation->topViewController());
    ASSERT_TRUE(code);
    // Inside a navigation stack the code screen has no bar of its own.
    EXPECT_FALSE(code->navigationBar()) << "the stack's back button serves";
    auto stacked = shoot("invite-code-in-stack");
    // The code field in window coordinates; a pixel 5 points in from its right edge must be white.
    auto field = code->codeTF()->convertRectToView(code->codeTF()->bounds(), nullptr);
    EXPECT_GT(pixelAt(stacked, field.maxX() - 5, field.midY()).blue, 0.99) << "the white code row under the bar";

    EXPECT_FALSE(code->nextBtn()->isEnabled());
    // The button stays disabled until the field holds a non-blank character; spaces and a tab do
    // not count.
    type(code->codeTF(), "  \t");
    EXPECT_FALSE(code->nextBtn()->isEnabled()) << "blanks are no code";
    // Cleared first because type inserts after the text already there.
    code->codeTF()->setText("");
    // The alert text is routed only for /invited/BAD, so the spaces around the code must not reach
    // the request path.
    type(code->codeTF(), " BAD ");
    EXPECT_TRUE(code->nextBtn()->isEnabled());
    tap(code->nextBtn());
    // Checked at once, before the request has been answered.
    EXPECT_TRUE(kit::ProgressHUD::HUDForView(window)) << "the HUD covers the window";
    auto alert = waitForAlert(code);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "邀请码无效");
    EXPECT_FALSE(kit::ProgressHUD::HUDForView(window));
    // After the failure the HUD is gone and the field keeps exactly what was typed, spaces
    // included.
    EXPECT_EQ(code->codeTF()->text(), " BAD ");
    // Tapping the first action closes the alert; settle lets the dismissal end.
    alert->tapAction(0);
    settle();

    // Counting starts here, so only the successful binding can post the notification counted
    // below.
    NotificationLog bound(kInvitedSuccessNotification);
    // The list's refetch after the binding returns two agents.
    server->route("GET", Agents, Reply::json(TwoAgents));
    code->codeTF()->setText("");
    type(code->codeTF(), "AB12");
    // Return in the field submits the code just as the next button does.
    code->codeTF()->pressReturn();
    // Success pops back to the list.
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == list; }, 60));
    EXPECT_EQ(bound.notifications.size(), 1u);
    auto banner = kit::BannerMessage::currentBanner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title(), "完成绑定");
    EXPECT_EQ(banner->type(), kit::BannerMessage::Type::Success);
    // The rows come from the refetch the notification triggered, after the pop.
    ASSERT_TRUE(runUntil([&] { return titles(list).size() == 2; }, 60));
    EXPECT_TRUE(list->emptyView()->isHidden());
}

TEST_F(QVSupplierBindingTest, OnItsOwnTheScreenHasItsBarAndItsCrossSignsOut)
{
    // A signed-in session, so the cancel has a session to end and a password to clear.
    signIn("13700000000", "secret1");
    server->route("POST", "/api/auth/logout", Reply::json(R"({"data":{"code":200}})"));
    auto shell = RecordingShell::create();
    window->setRootViewController(shell);
    auto code = std::dynamic_pointer_cast<QVRegisterCodeController>(QVMainRouter::initVCWithIdentifier("QVRegisterCodeController", "LoginRegister"));
    ASSERT_TRUE(code);
    // Presented over the shell instead of pushed, so the code screen shows its own bar.
    ASSERT_TRUE(shell->presentViewController(code, false));
    dispatch::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(code->navigationBar());
    EXPECT_EQ(code->navigationBar()->topItem()->title(), "绑定供应商");
    EXPECT_EQ(code->navigationBar()->frame().height(), 64);
    // The bar is 64 points high, and the content's top constraint is 20 plus 64, so 84.
    EXPECT_EQ(code->viewTopCons()->constant(), 20 + 64) << "the content moves under the bar";
    auto alone = shoot("invite-code-alone");
    auto button = code->nextBtn()->convertRectToView(code->nextBtn()->bounds(), nullptr);
    // A pixel 10 points inside the button's left edge; red above 0.9 and green above 0.6 are read
    // as the faded state.
    auto disabled = pixelAt(alone, button.minX() + 10, button.midY());
    EXPECT_GT(disabled.red, 0.9);
    EXPECT_GT(disabled.green, 0.6) << "the bind button is faded while the code is empty";

    // A typed code shows that the cancel ignores whatever is in the field.
    type(code->codeTF(), "AB12");
    // The left item of the screen's own bar is the cross.
    code->navigationBar()->topItem()->leftBarButtonItem()->tap();
    settle();
    EXPECT_EQ(router->currentRootIndex(), QVMainRouter::RootLoginRegister) << "cancelling signs out";
    // Signing out clears the stored password.
    EXPECT_EQ(global->password(), std::nullopt);
    // Cancelling goes to login without handing the launch back to the shell.
    EXPECT_TRUE(shell->handBacks.empty());
    // Lets the logout request and its follow-up work finish before teardown.
    drain();
}

TEST_F(QVSupplierBindingTest, ABindingOverTheShellHandsTheLaunchBackAndCloses)
{
    server->route("POST", "/api/store/invited/AB12", Reply::json(R"({"data":{"code":200}})"));
    auto shell = RecordingShell::create();
    window->setRootViewController(shell);
    auto code = std::dynamic_pointer_cast<QVRegisterCodeController>(QVMainRouter::initVCWithIdentifier("QVRegisterCodeController", "LoginRegister"));
    ASSERT_TRUE(code);
    ASSERT_TRUE(shell->presentViewController(code, false));
    dispatch::RunLoop::main().runUntilIdle();
    // Created before the tap so the notification the binding posts is counted.
    NotificationLog bound(kInvitedSuccessNotification);
    type(code->codeTF(), "AB12");
    tap(code->nextBtn());
    // Waits until the code screen is no longer presented over the shell.
    ASSERT_TRUE(runUntil([&] { return !shell->presentedViewController(); }, 60));
    EXPECT_EQ(bound.notifications.size(), 1u);
    ASSERT_EQ(shell->handBacks.size(), 1u);
    // The single hand-back carries a null value.
    EXPECT_TRUE(shell->handBacks[0].isNull());
}
