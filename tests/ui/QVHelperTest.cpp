/*
 * Tests QVHelper's utilities: number and date formatting, camera and photo-library permission
 * checks with their settings alerts, the scanner opener, confirmation alerts, the refresh view and
 * fade-in, empty and reload placeholders, the waiting popup, and the parser that turns app paths
 * into a screen or a call alert. Two test classes stand in for real screens: one carries the
 * properties the path opener fills in, the other is a scanner that holds its delegate weakly. The
 * fixture resets the shared application, camera and photo library and gives each test a key window
 * with a white root controller. Teardown closes any open alert and popups and clears the scanner
 * registration before resetting again.
 */
#include "core/QVBaseViewController.h"
#include "platform/foundation/Properties.h"
#include "platform/kit/CaptureDevice.h"
#include "platform/kit/PhotoLibrary.h"
#include "platform/kit/Popup.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/QVHelper.h"
#include "ui/QVHoldLoadingView.h"
#include "ui/QVIBLabel.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"
#include "ui/UIViewController+Utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Screens the opener makes, registered here under their storyboards as the application does.
class HelperTestCouponScreen : public QVBaseViewController {
    // These three properties are what the path-opener cases read back; rows expect 0 and empty
    // text when a path sets none.
    CM_PROPERTIES(HelperTestCouponScreen, QVBaseViewController,
        (std::int64_t, actId, setActId),
        (std::int64_t, activityId, setActivityId),
        (std::string, oriType, setOriType));

public:
    static std::shared_ptr<HelperTestCouponScreen> create() { return std::shared_ptr<HelperTestCouponScreen>(new HelperTestCouponScreen); }
    // Records which storyboard identifier or class name built this instance, so cases can tell
    // screens apart although they share one class.
    std::string scene;
};
CM_DEFINE_CLASS(HelperTestCouponScreen)

// A stand-in scanner that takes its delegate by name.
class HelperTestScanner : public ui::ViewController {
    CM_PROPERTIES(HelperTestScanner, ui::ViewController,
        (accessor, std::shared_ptr<ui::ViewController>, delegateController, setDelegateController));

public:
    static std::shared_ptr<HelperTestScanner> create() { return std::shared_ptr<HelperTestScanner>(new HelperTestScanner); }
    std::shared_ptr<ui::ViewController> delegateController() const { return m_delegate.lock(); }
    void setDelegateController(std::shared_ptr<ui::ViewController> d) { m_delegate = d; }

private:
    // Held weakly, so the scanner does not keep its delegate alive; delegateController returns
    // null once the delegate is gone.
    std::weak_ptr<ui::ViewController> m_delegate;
};
CM_DEFINE_CLASS(HelperTestScanner)

namespace {

class QVHelperTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        // Application, capture device and photo library are process-wide, so each test starts them
        // from a reset state.
        ui::Application::sharedApplication()->resetForTesting();
        kit::CaptureDevice::video().resetForTesting();
        kit::PhotoLibrary::shared().resetForTesting();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        root = ui::ViewController::create();
        window->setRootViewController(root);
        root->view()->setBackgroundColor(gfx::Color::white());
    }
    void TearDown() override
    {
        // An alert a test left open is dismissed first, while the window still holds the root
        // controller that presented it.
        closeAlert();
        kit::Popup::dismissAllPopups(false);
        kit::CaptureDevice::video().resetForTesting();
        kit::PhotoLibrary::shared().resetForTesting();
        // Registering an empty factory clears any scanner a test registered, so the "no scanner
        // registered" case holds in later tests.
        fnd::ClassRegistry::shared().registerClass("ScanBarController", {});
        window->setRootViewController(nullptr);
        ui::Application::sharedApplication()->resetForTesting();
        VirtualClockFixture::TearDown();
    }

    // An alert counts as shown only when it is the top view controller; an alert that was returned
    // but never presented gives null.
    std::shared_ptr<ui::AlertController> shownAlert() const { return std::dynamic_pointer_cast<ui::AlertController>(topViewController()); }
    static std::vector<std::string> titles(const ui::AlertController& alert)
    {
        std::vector<std::string> result;
        for (auto& action : alert.actions())
            result.push_back(action->title());
        return result;
    }
    void closeAlert()
    {
        // Dismisses through the presenter without animation, then drains the main run loop so the
        // dismissal finishes before the next check.
        if (auto alert = shownAlert())
            alert->presentingViewController()->dismissViewController(false);
        dispatch::RunLoop::main().runUntilIdle();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
};

}

// Output keeps at most two decimals (3.14159 gives "3.14"), drops trailing zeros (12 gives "12")
// and groups thousands with commas; a 64-bit integer Value is formatted the same way.
TEST_F(QVHelperTest, DecimalTexts)
{
    struct Case {
        double number;
        const char* text;
    };
    const Case cases[] = { { 12, "12" }, { 3.1, "3.1" }, { 3.14159, "3.14" }, { 1234567.891, "1,234,567.89" }, { -0.5, "-0.5" }, { 0, "0" } };
    for (auto& c : cases)
        EXPECT_EQ(QVHelper::stringDecimalNum(c.number), c.text) << c.number;
    EXPECT_EQ(QVHelper::stringDecimalNum(fnd::Value(std::int64_t(9876543210))), "9,876,543,210");
}

// The default format includes a time, so a date-only string fails unless a format is passed;
// passing one must not change the default for later calls, which the last parse checks.
TEST_F(QVHelperTest, DateTexts)
{
    // Tests run in Asia/Shanghai.
    auto date = QVHelper::stringToDate("2016-12-12 10:30:05");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->timeIntervalSince1970(), 1481509805);
    EXPECT_FALSE(QVHelper::stringToDate("2016-12-12"));
    EXPECT_FALSE(QVHelper::stringToDate(""));
    auto day = QVHelper::stringToDate("2016-12-12", std::string("yyyy-MM-dd"));
    ASSERT_TRUE(day);
    EXPECT_EQ(day->timeIntervalSince1970(), 1481472000);
    EXPECT_TRUE(QVHelper::stringToDate("2016-12-12 10:30:05")) << "the default format comes back";

    // A custom printing format applies to that call only; the following calls print with the
    // default format again.
    EXPECT_EQ(QVHelper::dateToString(*date, std::string("M月d日")), "12月12日");
    EXPECT_EQ(QVHelper::dateToString(*day), "2016-12-12 00:00:00") << "the printing format is set back";
    EXPECT_EQ(QVHelper::dateToString(*date), "2016-12-12 10:30:05");
}

// Authorized and Restricted answer at once without error, Denied answers at once with an error,
// and NotDetermined asks the user and answers later, with an error only if refused; every answer
// arrives on the main thread, once.
TEST_F(QVHelperTest, CameraPermission)
{
    struct Case {
        kit::AuthorizationStatus status;
        bool userGrants;
        bool error;
        bool answeredAtOnce;
    };
    const Case cases[] = {
        { kit::AuthorizationStatus::Authorized, false, false, true },
        { kit::AuthorizationStatus::Restricted, false, false, true },
        { kit::AuthorizationStatus::Denied, true, true, true },
        { kit::AuthorizationStatus::NotDetermined, true, false, false },
        { kit::AuthorizationStatus::NotDetermined, false, true, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        kit::CaptureDevice::video().setAuthorizationStatus(c.status);
        kit::CaptureDevice::video().setUserGrantsAccess(c.userGrants);
        int calls = 0;
        std::optional<fnd::Error> seen;
        QVHelper::requestAccessCamera([&](const std::optional<fnd::Error>& error) {
            ++calls;
            seen = error;
            EXPECT_TRUE(dispatch::RunLoop::main().isMainThread());
        });
        // Checks whether the answer came synchronously, before the run loop has had a chance to
        // run.
        EXPECT_EQ(calls, c.answeredAtOnce ? 1 : 0);
        EXPECT_TRUE(runUntil([&] { return calls > 0; }));
        // After the run loop has delivered any delayed answer, the count is checked again so
        // nothing answers twice.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen.has_value(), c.error);
        if (seen) {
            // Every refusal carries the same domain, code 8888 and the message the settings alert
            // also shows.
            EXPECT_EQ(seen->domain(), "Cratemill");
            EXPECT_EQ(seen->code(), 8888);
            EXPECT_EQ(seen->localizedDescription(), "请在APP设置中允许“Cratemill”访问您的相机。");
        }
    }
    // The last row refused access, so the device keeps Denied, which isDeniedCameraAuthorized
    // reports.
    EXPECT_EQ(kit::CaptureDevice::video().authorizationStatus(), kit::AuthorizationStatus::Denied) << "the answer is kept";
    EXPECT_TRUE(QVHelper::isDeniedCameraAuthorized());
}

TEST_F(QVHelperTest, ARefusedCameraShowsTheSettingsAlert)
{
    kit::CaptureDevice::video().setAuthorizationStatus(kit::AuthorizationStatus::Denied);
    bool ran = false;
    // With access Denied the block does not run; the settings alert is presented on root instead.
    QVHelper::accessCameraSuccess([&] { ran = true; }, root);
    EXPECT_FALSE(ran);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "无法访问相机");
    EXPECT_EQ(alert->message(), "请在APP设置中允许“Cratemill”访问您的相机。");
    // Cancel comes first with Cancel style, then the confirm action with Default style.
    EXPECT_EQ(titles(*alert), std::vector<std::string>({ "取消", "确定" }));
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Cancel);
    EXPECT_EQ(alert->actions()[1]->style(), ui::AlertActionStyle::Default);
    // Lets the presentation animation finish before the screenshot is taken.
    advance(0.5);
    renderScreenshot(*window, "QVHelper-settingsAlert");
    std::vector<std::string> opened;
    ui::Application::sharedApplication()->setOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Taps the confirm action without animation; the run loop is then drained so any queued open
    // request would reach the handler.
    EXPECT_TRUE(alert->tapAction(1, false));
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(opened.empty()) << "the desktop has no settings page to open";

    kit::CaptureDevice::video().setAuthorizationStatus(kit::AuthorizationStatus::Authorized);
    // Once authorized, the block runs at once and no alert is shown.
    QVHelper::accessCameraSuccess([&] { ran = true; }, root);
    EXPECT_TRUE(ran);
}

// The scanner is created from its registered class name, so without a registration nothing is
// presented; once registered with its property table, the helper presents it on the caller and
// sets delegateController to that caller.
TEST_F(QVHelperTest, TheScannerOpensByNameWithTheControllerAsItsDelegate)
{
    kit::CaptureDevice::video().setAuthorizationStatus(kit::AuthorizationStatus::Authorized);
    EXPECT_FALSE(QVHelper::presentScanBarController(root)) << "no scanner registered: nothing opens";
    EXPECT_FALSE(root->presentedViewController());

    fnd::ClassRegistry::shared().registerClass("ScanBarController", [] { return std::shared_ptr<fnd::Object>(HelperTestScanner::create()); },
        &HelperTestScanner::propertyTable);
    auto scanner = std::dynamic_pointer_cast<HelperTestScanner>(QVHelper::presentScanBarController(root));
    ASSERT_TRUE(scanner);
    EXPECT_EQ(root->presentedViewController(), scanner);
    EXPECT_EQ(scanner->delegateController(), root);
    // Dismissed and drained so the next presentation starts with nothing presented.
    root->dismissViewController(false);
    dispatch::RunLoop::main().runUntilIdle();

    // Asked first: the scanner opens once the user agrees.
    kit::CaptureDevice::video().setAuthorizationStatus(kit::AuthorizationStatus::NotDetermined);
    kit::CaptureDevice::video().setUserGrantsAccess(true);
    // With NotDetermined the call returns before the user answers; the scanner is presented only
    // from the permission callback.
    QVHelper::presentScanBarController(root);
    EXPECT_TRUE(runUntil([&] { return root->presentedViewController() != nullptr; }));
    root->dismissViewController(false);
    dispatch::RunLoop::main().runUntilIdle();

    kit::CaptureDevice::video().setAuthorizationStatus(kit::AuthorizationStatus::Denied);
    // Denied returns null and shows the camera alert instead.
    EXPECT_FALSE(QVHelper::presentScanBarController(root));
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->title(), "无法访问相机");
}

TEST_F(QVHelperTest, PhotoLibraryNotice)
{
    // Only Denied produces the notice; these three statuses return false and show nothing.
    for (auto status : { kit::AuthorizationStatus::NotDetermined, kit::AuthorizationStatus::Authorized, kit::AuthorizationStatus::Restricted }) {
        kit::PhotoLibrary::shared().setAuthorizationStatus(status);
        EXPECT_FALSE(QVHelper::checkPhotoAuthThenShowNoticeInController(root));
        EXPECT_FALSE(shownAlert());
    }
    kit::PhotoLibrary::shared().setAuthorizationStatus(kit::AuthorizationStatus::Denied);
    EXPECT_TRUE(QVHelper::checkPhotoAuthThenShowNoticeInController(root));
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "无法访问相册");
    EXPECT_EQ(alert->message(), "请在APP设置中允许“Cratemill”访问您的照片。");
    EXPECT_EQ(titles(*alert), std::vector<std::string>({ "取消", "确定" }));
    // Unlike the camera alert, the first action here has Default style.
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Default);
    std::vector<std::string> opened;
    ui::Application::sharedApplication()->setOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Taps the first action; as with the camera alert, no URL reaches the handler.
    EXPECT_TRUE(alert->tapAction(0, false));
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(opened.empty());
}

// The OK action is listed before cancel and both use Default style; an empty cancel title leaves
// the cancel action out, and a missing title is accepted.
TEST_F(QVHelperTest, TheConfirmationAlertKeepsOkFirstAndLeavesOutAnEmptyCancel)
{
    int ok = 0, cancel = 0;
    QVHelper::alertManagerWithTitle(std::string("提示"), std::string("确认删除该地址？"), "删除", std::string("取消"), [&] { ++ok; },
        [&] { ++cancel; }, root);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(titles(*alert), std::vector<std::string>({ "删除", "取消" }));
    for (auto& action : alert->actions())
        EXPECT_EQ(action->style(), ui::AlertActionStyle::Default);
    advance(0.5);
    renderScreenshot(*window, "QVHelper-confirmation");
    // Tapping index 1 runs only the cancel block, once the run loop has drained.
    EXPECT_TRUE(alert->tapAction(1, false));
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(ok, 0);

    QVHelper::alertManagerWithTitle(std::nullopt, std::string("已提交"), "好的", std::string(), [&] { ++ok; }, {}, root);
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(titles(*shownAlert()), std::vector<std::string>({ "好的" }));
    // removeAlert dismisses whichever alert is on top, without needing the controller.
    QVHelper::removeAlert();
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(shownAlert()) << "removeAlert closes the alert on top";
}

TEST_F(QVHelperTest, TheStandardRefreshViewAndTheFadeIn)
{
    auto scroll = ui::ScrollView::create({ 0, 0, 375, 667 });
    scroll->setContentSize({ 375, 1000 });
    root->view()->addSubview(scroll);
    int handled = 0;
    auto refresh = QVHelper::createBuleCarRefreshView(scroll, 320, [&](const std::shared_ptr<QVRefreshView>&) { ++handled; });
    EXPECT_EQ(refresh->width(), 320);
    EXPECT_EQ(refresh->backgroundColor(), gfx::Color(236 / 255.0, 236 / 255.0, 236 / 255.0));
    ASSERT_TRUE(refresh->imageView());
    EXPECT_EQ(refresh->imageView()->image(), gfx::Image::named("Pull_Loading"));
    ASSERT_EQ(refresh->imageView()->animationImages().size(), 4u);
    EXPECT_EQ(refresh->imageView()->animationImages()[3], gfx::Image::named("Pull_Loading_03"));
    EXPECT_EQ(refresh->imageView()->animationDuration(), 0.3);
    EXPECT_EQ(refresh->refreshViewHeight(), 66) << "a 36-point truck";
    // beginRefreshing calls the handler synchronously, once.
    refresh->beginRefreshing();
    EXPECT_EQ(handled, 1);

    auto view = ui::View::create({ 0, 0, 10, 10 });
    view->setHidden(true);
    // The view is unhidden and its model alpha set to 1 at once, while the presentation layer
    // fades from 0; it is partway at 0.2 s and finished by 0.41 s.
    QVHelper::animateShowingView(view);
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(view->alpha(), 1);
    EXPECT_EQ(view->layer()->presentation().opacity, 0);
    advance(0.2);
    EXPECT_GT(view->layer()->presentation().opacity, 0.1);
    EXPECT_LT(view->layer()->presentation().opacity, 0.9);
    advance(0.21);
    EXPECT_EQ(view->layer()->presentation().opacity, 1);
}

TEST_F(QVHelperTest, EmptyAndReloadViews)
{
    auto empty = ui::View::create({ 0, 0, 375, 300 });
    root->view()->addSubview(empty);
    // Picture and label are added in that order and centred on the host: in a 300-high view the
    // picture's bottom sits 12 above the middle (150 − 12 − 36 = 102 for a 36-high image) and the
    // label's top 12 below it.
    QVHelper::createEmptyView(empty, "Pull_Loading", "暂无订单");
    empty->layoutIfNeeded();
    ASSERT_EQ(empty->subviews().size(), 2u);
    auto picture = empty->subviews()[0];
    auto title = std::dynamic_pointer_cast<QVIBLabel>(empty->subviews()[1]);
    ASSERT_TRUE(title);
    // x = (375 − 60) / 2 = 157.5 centres the 60-wide picture.
    EXPECT_EQ(picture->frame(), gfx::Rect((375 - 60) / 2.0, 150 - 12 - 36, 60, 36));
    EXPECT_EQ(title->frame().minY(), 150 + 12);
    EXPECT_EQ(title->frame().midX(), 187.5);
    EXPECT_EQ(title->textColor(), C5());
    EXPECT_EQ(title->font(), F5());
    EXPECT_EQ(title->text(), "暂无订单");

    auto failed = ui::View::create({ 0, 320, 375, 300 });
    root->view()->addSubview(failed);
    // The label is centred, the image sits 20 above it and the returned button 20 below it.
    auto button = QVHelper::createReloadViewOnSuperView(failed, "Pull_Loading", "加载失败");
    ASSERT_TRUE(button);
    failed->layoutIfNeeded();
    // Order differs from the empty view: here the label is the first subview and the image the
    // second.
    auto label = failed->subviews()[0];
    auto image = failed->subviews()[1];
    EXPECT_EQ(label->center(), gfx::Point(187.5, 150));
    EXPECT_EQ(image->frame().maxY(), label->frame().minY() - 20);
    EXPECT_EQ(button->frame().minY(), label->frame().maxY() + 20);
    EXPECT_EQ(button->frame().midX(), 187.5);
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), "   重新加载   ");
    EXPECT_EQ(button->buttonType(), ui::ButtonType::System);
    EXPECT_EQ(button->layer()->borderWidth(), 0.5);
    EXPECT_EQ(button->layer()->borderColor(), C5());
    EXPECT_EQ(button->layer()->cornerRadius(), 3);
    EXPECT_EQ(button->backgroundColor(), C2());
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), C5());
    auto shot = renderScreenshot(*window, "QVHelper-emptyAndReload");
    ASSERT_TRUE(shot);
    // The button's frame is relative to the host, so 320 is added to y; the sample is 3 points
    // inside its left edge to hit the C2 background, not the title.
    EXPECT_TRUE(pixelAt(shot, button->frame().minX() + 3, 320 + button->frame().midY()).isClose(C2(), 0.03));
}

TEST_F(QVHelperTest, TheWaitingPopup)
{
    // The popup is returned unshown; its content panel holds the frame animation and, below it, a
    // label at most 250 wide.
    auto popup = QVHelper::createHoldingPopupView("正在提交订单，请稍候", std::nullopt, 0);
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->isShowing()) << "returned without being shown";
    auto panel = popup->contentView();
    ASSERT_EQ(panel->subviews().size(), 2u);
    auto frames = std::dynamic_pointer_cast<QVHoldLoadingView>(panel->subviews()[0]);
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->animationImages().size(), 3u);
    EXPECT_EQ(frames->animationDuration(), 0.3);
    auto label = std::dynamic_pointer_cast<ui::Label>(panel->subviews()[1]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->font(), gfx::Font::systemFontOfSize(15));
    EXPECT_EQ(label->textColor(), gfx::Color::white());
    EXPECT_LE(label->frame().width(), 250);
    EXPECT_GE(label->frame().minY(), frames->frame().maxY());
    // show returns true, and removeAllPopupView takes down every popup, this one included.
    EXPECT_TRUE(popup->show());
    advance(1);
    renderScreenshot(*window, "QVHelper-waitingPopup");
    QVHelper::removeAllPopupView();
    EXPECT_FALSE(popup->isShowing());

    auto bare = QVHelper::createHoldingPopupView("", std::nullopt, 100);
    // An empty message leaves only the frame animation in the panel.
    EXPECT_EQ(bare->contentView()->subviews().size(), 1u);
}

namespace {

// Each scene factory stamps the identifier into scene, so one test class can stand for every
// storyboard screen.
void registerScene(const std::string& storyboard, const std::string& identifier)
{
    ui::Storyboard::registerScene(storyboard, identifier, [identifier] {
        auto screen = HelperTestCouponScreen::create();
        screen->scene = identifier;
        return screen;
    });
}

}

// The host picks the screen, and the first path segment, if any, fills actId for coupons,
// activityId for activities or oriType for orders, which default to "all". A non-numeric segment
// gives 0, leading digits after a space are still read (" 7x" gives 7), and a repeated scheme
// prefix still resolves. Hosts that need a segment yield nothing without one, and a capitalised
// scheme, another scheme or a capitalised host also yield nothing.
TEST_F(QVHelperTest, TheAppPathOpener)
{
    registerScene("PromoteSales", "QVGetCouponController");
    registerScene("Search", "QVExtendSearchController");
    registerScene("UserCenter", "QVOrderListContainer");
    registerScene("UserCenter", "QVCouponController");
    registerScene("Product", "QVFavoritesGoodsesController");
    registerScene("UserCenter", "QVBalanceController");
    fnd::ClassRegistry::shared().registerClass("QVActivityMsgListController", [] {
        auto screen = HelperTestCouponScreen::create();
        screen->scene = "QVActivityMsgListController";
        return std::shared_ptr<fnd::Object>(screen);
    });

    struct Case {
        const char* path;
        const char* scene; // null: no screen
        std::int64_t actId, activityId;
        const char* oriType;
    };
    const Case cases[] = {
        { "cratemill://coupon/12", "QVGetCouponController", 12, 0, "" },
        { "cratemill://coupon/abc", "QVGetCouponController", 0, 0, "" },
        { "cratemill://coupon/ 7x/9", "QVGetCouponController", 7, 0, "" },
        { "cratemill://activity/305", "QVExtendSearchController", 0, 305, "" },
        { "cratemill://orders", "QVOrderListContainer", 0, 0, "all" },
        { "cratemill://orders/waitCheck", "QVOrderListContainer", 0, 0, "waitCheck" },
        { "cratemill://mycoupons/x", "QVCouponController", 0, 0, "" },
        { "cratemill://favorites", "QVFavoritesGoodsesController", 0, 0, "" },
        { "cratemill://balance", "QVBalanceController", 0, 0, "" },
        { "cratemill://message/activity", "QVActivityMsgListController", 0, 0, "" },
        { "cratemill://cratemill://balance", "QVBalanceController", 0, 0, "" },
        { "cratemill://coupon", nullptr, 0, 0, "" },
        { "cratemill://activity", nullptr, 0, 0, "" },
        { "cratemill://support", nullptr, 0, 0, "" },
        { "cratemill://message", nullptr, 0, 0, "" },
        { "cratemill://message/normal", nullptr, 0, 0, "" },
        { "cratemill://modifyStoreName", nullptr, 0, 0, "" },
        { "Cratemill://balance", nullptr, 0, 0, "" },
        { "http://cratemill/balance", nullptr, 0, 0, "" },
        { "cratemill://Balance", nullptr, 0, 0, "" },
        { "", nullptr, 0, 0, "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto page = QVHelper::createOpenPageWithAppPath(c.path);
        // No path case produces an alert; a page with neither controller nor alert tests false.
        EXPECT_FALSE(page.alert);
        if (!c.scene) {
            EXPECT_FALSE(page);
            continue;
        }
        auto screen = std::dynamic_pointer_cast<HelperTestCouponScreen>(page.controller);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->scene, c.scene);
        EXPECT_EQ(screen->actId(), c.actId);
        EXPECT_EQ(screen->activityId(), c.activityId);
        EXPECT_EQ(screen->oriType(), c.oriType);
        // The opener leaves hidesBottomBarWhenPushed false; whoever pushes the screen sets it.
        EXPECT_FALSE(screen->hidesBottomBarWhenPushed()) << "the caller decides";
    }

    // A support path with a number yields an unpresented alert holding that number, whose call
    // action opens a telephone URL built from it.
    auto support = QVHelper::createOpenPageWithAppPath("cratemill://support/4005550199");
    ASSERT_TRUE(support.alert);
    EXPECT_FALSE(support.controller);
    EXPECT_EQ(support.alert->title(), "客服热线");
    EXPECT_EQ(support.alert->message(), "4005550199");
    ASSERT_EQ(support.alert->actions().size(), 2u);
    EXPECT_EQ(support.alert->actions()[0]->title(), "呼叫");
    EXPECT_EQ(support.alert->actions()[0]->style(), ui::AlertActionStyle::Destructive);
    EXPECT_EQ(support.alert->actions()[1]->title(), "取消");
    EXPECT_EQ(support.alert->actions()[1]->style(), ui::AlertActionStyle::Cancel);
    EXPECT_FALSE(shownAlert()) << "returned, not shown";
    ASSERT_TRUE(support.alert->showInController(root));
    advance(0.5);
    renderScreenshot(*window, "QVHelper-supportAlert");
    std::vector<std::string> opened;
    ui::Application::sharedApplication()->setOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(shownAlert()->tapAction(0, false));
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(opened, std::vector<std::string>({ "tel://4005550199" }));

    // Storyboard scenes and class registrations are global, so they are removed here for later
    // tests.
    for (auto storyboard : { "PromoteSales", "Search", "UserCenter", "Product" })
        ui::Storyboard::removeStoryboard(storyboard);
    fnd::ClassRegistry::shared().registerClass("QVActivityMsgListController", {});
}
