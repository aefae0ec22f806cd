/*
 * Exercises QVShopInfoController on screen in two ways: presented over a LaunchHoldingTabBar shell
 * as the account check presents it, or pushed read-only on a navigation stack. The fixture routes
 * a user-info reply and installs the shell as root. Its helpers drive the form as a user would:
 * present it, pick an area so the county's towns are fetched, and type into each field. Tests then
 * follow the results through the view model, the server's requests, banners, HUDs and what the
 * shell is handed back. TearDown releases the form and then the shell before the base teardown
 * runs.
 */
#include "account/QVShopInfoController.h"
#include "account/QVSupplierListViewModel.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "tests/account/ShopScreenFixture.h"
#include "tests/ui/Screenshot.h"

#include <gtest/gtest.h>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

const char* const StorePath = "/api/store/info";
const char* const UserInfoPath = "/api/auth/userInfo";

class QVShopInfoControllerTest : public ShopScreenFixture {
protected:
    void SetUp() override
    {
        ShopScreenFixture::SetUp();
        // User-info reply for the refresh that follows a successful store submit.
        server->route("GET", UserInfoPath, Reply::json(R"({"data":{"code":200,"user":{"initStatus":1,"regionId":310000,"status":"normal"}}})"));
        shell = LaunchHoldingTabBar::create();
        window->setRootViewController(shell);
    }
    void TearDown() override
    {
        form.reset();
        shell.reset();
        ShopScreenFixture::TearDown();
    }

    // The form as the account check presents it: from "Setting", without a model, over the shell.
    std::shared_ptr<QVShopInfoController> present()
    {
        // Built by identifier through the router with no view model passed in, so the form
        // supplies its own, which tests reach through viewModel().
        form = std::dynamic_pointer_cast<QVShopInfoController>(QVMainRouter::initVCWithIdentifier("QVShopInfoController", "Setting"));
        EXPECT_TRUE(form);
        shell->presentViewController(form, false);
        // Lets the unanimated presentation settle before tests read the form's views.
        dispatch::RunLoop::main().runUntilIdle();
        return form;
    }

    // Area 上海市 上海市 浦东新区 through the picker; the first town follows.
    void chooseArea(std::ptrdiff_t county = 0)
    {
        // Tapping the region row opens the area picker; loadAreaPicker must succeed before a row
        // can be chosen.
        tapOn(form->regionTaper()->view());
        ASSERT_TRUE(loadAreaPicker(form->areaPickerView()));
        // Selects row county in component 2: 0 gives 浦东新区 and 1 gives 黄浦区 in the first test.
        choose(form->areaPickerView(), county, 2);
        // Done commits the area, and the town arrives later, which is why callers wait for it with
        // runUntil.
        form->areaPickerView()->onDoneAction();
    }

    void fillIn()
    {
        // Padding of spaces and tabs is typed in deliberately; the model is expected to hold the
        // values trimmed.
        type(form->shopNameTF(), "  好邻居便利店 ");
        type(form->addressTF(), "\t碧波路 1 号  ");
        type(form->contactsTF(), "王小明");
        type(form->telTF(), "021-55550199");
        type(form->recommendByTF(), " 老李");
        // Ends editing so that the typed text reaches the view model.
        form->view()->endEditing(true);
    }

    std::shared_ptr<LaunchHoldingTabBar> shell;
    std::shared_ptr<QVShopInfoController> form;
};

}

TEST_F(QVShopInfoControllerTest, PresentedByTheShellItHasItsOwnBarAndChoosingAnAreaPicksTheFirstTown)
{
    present();
    auto bar = form->ownNavigationBar();
    ASSERT_TRUE(bar);
    // Presented without a navigation controller, the form gets its own 64-point bar across the
    // 375-point width, and its content starts 10 points below the bar.
    EXPECT_EQ(bar->frame(), gfx::Rect(0, 0, 375, 64));
    EXPECT_EQ(bar->topItem()->title(), "完善商店信息");
    EXPECT_EQ(bar->topItem()->leftBarButtonItem()->systemItem(), ui::BarButtonSystemItem::Stop);
    EXPECT_EQ(form->viewTopCons()->constant(), 10 + 64);
    // The town row starts hidden with zero height until an area with towns is chosen.
    EXPECT_TRUE(form->townView()->isHidden());
    EXPECT_EQ(form->townHeightCons()->constant(), 0);
    EXPECT_EQ(form->tipsLab()->attributedText()->string(), " 温馨提示  供应商根据您的商店地址提供服务，请务必填写准确的地址!");

    chooseArea();
    auto model = form->viewModel();
    EXPECT_EQ(model->province(), "上海市");
    EXPECT_EQ(model->county(), "浦东新区");
    EXPECT_EQ(form->regionTF()->text(), "上海市 上海市 浦东新区");
    // The town arrives asynchronously from the county's town fetch, and the first town is filled
    // in.
    ASSERT_TRUE(runUntil([&] { return model->town() == "张江镇"; }));
    EXPECT_FALSE(form->townView()->isHidden());
    // Showing the row restores a height of 55 and a top gap of 1.
    EXPECT_EQ(form->townHeightCons()->constant(), 55);
    EXPECT_EQ(form->townTopCons()->constant(), 1);
    EXPECT_EQ(form->townTF()->text(), "张江镇");

    // The town picker holds the county's towns; another choice replaces the town.
    auto towns = form->districtView();
    // The town picker holds the county's two towns; choosing row 1 replaces the town.
    EXPECT_EQ(towns->pickerDatas().size(), 2u);
    tapOn(form->townTaper()->view());
    choose(towns, 1, 0);
    towns->onDoneAction();
    EXPECT_EQ(model->town(), "川沙镇");

    // A county without towns hides the row again.
    advance(1);
    chooseArea(1);
    // 黄浦区 has no towns, so the town empties and the row collapses to zero height again.
    ASSERT_TRUE(runUntil([&] { return model->town().empty(); }));
    EXPECT_EQ(model->county(), "黄浦区");
    EXPECT_TRUE(form->townView()->isHidden());
    EXPECT_EQ(form->townHeightCons()->constant(), 0);
}

TEST_F(QVShopInfoControllerTest, AFailedTownFetchClearsTheTownWithABanner)
{
    // The town fetch for the county that chooseArea() picks answers 500.
    server->route("GET", "/api/store/area/4/310115", Reply::json(R"({"msg":"服务器开小差了"})", 500));
    present();
    // A town set before the choice must be cleared by the failed fetch, not kept.
    form->viewModel()->setTown("旧镇");
    chooseArea();
    ASSERT_TRUE(runUntil([&] { return form->viewModel()->town().empty(); }));
    // Exactly one banner reports the failure.
    ASSERT_EQ(bannerTitles().size(), 1u);
    EXPECT_TRUE(form->townView()->isHidden());
}

TEST_F(QVShopInfoControllerTest, TheSubmitChecksTheRequiredFieldsThenSendsNeitherContactNorTelephone)
{
    // A successful store reply carrying one coupon, which the shell should receive.
    server->route("POST", StorePath, Reply::json(R"({"data":{"code":200,"registCoupons":[{"couponId":7}]}})"));
    present();
    fillIn();
    // The model holds trimmed values, although fillIn typed padded text.
    EXPECT_EQ(form->viewModel()->shopName(), "好邻居便利店");
    EXPECT_EQ(form->viewModel()->shopAddress(), "碧波路 1 号");

    // No area yet: the banner, nothing sent.
    form->doneBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(bannerTitles(), std::vector<std::string> { "请完善商店信息" });
    EXPECT_TRUE(server->requestsTo(StorePath).empty());
    kit::BannerMessage::dismissAllNotifications();
    advance(1);
    EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(window).empty());

    chooseArea();
    ASSERT_TRUE(runUntil([&] { return form->viewModel()->town() == "张江镇"; }));
    // Records posts of kInvitedSuccessNotification made during the submit.
    NotificationLog invited(kInvitedSuccessNotification);
    form->doneBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The button stays disabled and one HUD shows until the submit completes.
    EXPECT_FALSE(form->doneBtn()->isEnabled()) << "disabled while the submit runs";
    EXPECT_EQ(kit::ProgressHUD::allHUDsForView(window).size(), 1u);
    ASSERT_TRUE(runUntil([&] { return !shell->handedBack.empty(); }));

    auto posts = server->requestsTo(StorePath);
    ASSERT_EQ(posts.size(), 1u);
    // Seven entries: contact and telephone were typed but are not sent, and the scan of every
    // request body below confirms it.
    EXPECT_EQ(Value::parseJson(posts[0].body).value_or(Value()),
        Value::dictionary({ { "name", "好邻居便利店" }, { "address", "碧波路 1 号" }, { "province", "上海市" }, { "city", "上海市" },
            { "county", "浦东新区" }, { "district", "张江镇" }, { "recommendBy", "老李" } }));
    for (auto& request : server->requests())
        EXPECT_EQ(request.body.find("王小明"), std::string::npos);
    EXPECT_EQ(invited.notifications.size(), 1u);
    // The shell receives the reply's coupons under registCoupons.
    EXPECT_EQ(shell->handedBack, std::vector<Value> { Value::dictionary({ { "registCoupons", json(R"([{"couponId":7}])") } }) });
    EXPECT_TRUE(user->isInfoComplete());
    advance(1);
    // A second later the form has dismissed itself and the HUD has gone.
    EXPECT_FALSE(shell->presentedViewController()) << "the form closed itself";
    EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(window).empty());
}

TEST_F(QVShopInfoControllerTest, AReplyWithoutCouponsHandsTheShellAnEmptyListAndAFailureKeepsTheForm)
{
    // The first submit fails with a 500 that carries a msg.
    server->route("POST", StorePath, Reply::json(R"({"msg":"地址有误","code":500})", 500));
    present();
    fillIn();
    chooseArea();
    ASSERT_TRUE(runUntil([&] { return !form->viewModel()->town().empty(); }));
    form->doneBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The button enables again when the failed submit ends; the form stays presented and the shell
    // gets nothing.
    ASSERT_TRUE(runUntil([&] { return form->doneBtn()->isEnabled(); }));
    EXPECT_EQ(bannerTitles().size(), 1u);
    EXPECT_TRUE(shell->handedBack.empty());
    EXPECT_EQ(shell->presentedViewController(), form);
    advance(1);
    EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(window).empty());

    server->route("POST", StorePath, Reply::json(R"({"data":{"code":200}})"));
    form->doneBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(runUntil([&] { return !shell->handedBack.empty(); }));
    // A reply with no coupons still hands the shell a registCoupons entry, as an empty array.
    EXPECT_EQ(shell->handedBack, std::vector<Value> { Value::dictionary({ { "registCoupons", Value::array() } }) });
}

TEST_F(QVShopInfoControllerTest, ClosingTheFormSignsOutAndShowsTheLogin)
{
    // Credentials are stored so that closing has a signed-in user to sign out.
    global->setUserName("13900000000");
    global->updatePassword("secret");
    present();
    // The Stop item on the form's own bar closes it; the router then switches to the login root
    // and one logout request goes out.
    form->ownNavigationBar()->topItem()->leftBarButtonItem()->tap();
    ASSERT_TRUE(runUntil([&] { return router->currentRootIndex() == QVMainRouter::RootLoginRegister; }));
    EXPECT_TRUE(runUntil([&] { return server->requestsTo("/api/auth/logout").size() == 1; }));
}

TEST_F(QVShopInfoControllerTest, ReturnKeysAndTheAddressNewlineRule)
{
    present();
    type(form->shopNameTF(), "店");
    // Return in the name field moves focus to the address view.
    form->shopNameTF()->delegate()->shouldReturn(*form->shopNameTF());
    EXPECT_TRUE(form->addressTF()->isFirstResponder());
    // A lone newline in the address is refused and ends editing, while pasted text that contains
    // newlines is accepted.
    EXPECT_FALSE(form->shouldChangeTextInRange(*form->addressTF(), {}, "\n"));
    EXPECT_FALSE(form->addressTF()->isFirstResponder()) << "Return closes the keyboard";
    EXPECT_TRUE(form->shouldChangeTextInRange(*form->addressTF(), {}, "一行\n两行"));
    type(form->recommendByTF(), "人");
    // Return in the recommender field ends editing.
    form->shouldReturn(*form->recommendByTF());
    EXPECT_FALSE(form->recommendByTF()->isFirstResponder());
}

TEST_F(QVShopInfoControllerTest, ScreenshotEditableWithATown)
{
    present();
    fillIn();
    chooseArea();
    ASSERT_TRUE(runUntil([&] { return form->viewModel()->town() == "张江镇"; }));
    advance(1);
    auto image = renderScreenshot(*window, "shop-info-editable");
    ASSERT_TRUE(image);
    EXPECT_FALSE(form->townView()->isHidden());
    // The pixels at y 30 and y 300 must differ, so the capture is not a blank window.
    EXPECT_NE(pixelAt(image, 30, 30), pixelAt(image, 30, 300));

    // The town picker over the form, holding the county's towns.
    tapOn(form->townTaper()->view());
    advance(1);
    // Tapping the town row shows exactly one popup, whose content is the single-column town
    // picker.
    ASSERT_EQ(kit::Popup::shownPopups().size(), 1u);
    EXPECT_EQ(kit::Popup::shownPopups()[0]->contentView(), form->districtView());
    EXPECT_EQ(form->districtView()->pickerView()->numberOfComponents(), 1);
    auto towns = renderScreenshot(*window, "town-picker");
    ASSERT_TRUE(towns);
    // The picker capture must differ from the plain form.
    EXPECT_NE(towns->pngData(), image->pngData());
}

TEST_F(QVShopInfoControllerTest, ReadOnlyLoadsTheStoredDetailsAndAFailedLoadOffersToLeave)
{
    // The store reply is held, so the loading HUD can be checked before the details arrive.
    auto stored = server->hold("GET", StorePath, Reply::json(
        R"({"data":{"code":200,"store":{"title":"好邻居便利店","address":"碧波路 1 号","province":"上海市","city":"上海市","county":"浦东新区"}}})"));
    auto model = QVShopInfoViewModel::create();
    // Type 1 makes the form read-only: no bar of its own under a navigation controller, a hidden
    // done button, disabled fields and areaCons at 0.
    model->setType(1);
    auto root = ui::ViewController::create();
    auto navigation = ui::NavigationController::create(root);
    window->setRootViewController(navigation);
    form = QVBaseViewController::controllerWithViewModel<QVShopInfoController>(model, "Setting");
    ASSERT_TRUE(form);
    navigation->pushViewController(form, true);
    // Advances past the push transition so the form's view is in the window.
    advance(ui::ViewController::TransitionDuration + 0.05);
    // The details load from viewDidLoad, before the view is in the window; the HUD shows over
    // the window once it is.
    ASSERT_TRUE(form->view()->window());
    EXPECT_TRUE(kit::ProgressHUD::HUDForView(window)) << "the loading HUD shows while the details load";
    stored->release();
    EXPECT_FALSE(form->ownNavigationBar());
    EXPECT_EQ(form->viewTopCons()->constant(), 15);
    EXPECT_EQ(form->areaCons()->constant(), 0);
    EXPECT_TRUE(form->doneBtn()->isHidden());
    EXPECT_FALSE(form->shopNameTF()->isEnabled());
    EXPECT_FALSE(form->addressTF()->isEditable());
    ASSERT_TRUE(runUntil([&] { return form->shopNameTF()->text() == "好邻居便利店"; }));
    advance(1);
    EXPECT_FALSE(kit::ProgressHUD::HUDForView(window)) << "and goes when they are in";
    EXPECT_EQ(form->regionTF()->text(), "上海市 上海市 浦东新区");
    EXPECT_EQ(form->addressTF()->text(), "碧波路 1 号");
    advance(1);
    auto image = renderScreenshot(*window, "shop-info-read-only");
    ASSERT_TRUE(image);

    // A failed load: "获取商店信息失败", whose button leaves the screen.
    server->route("GET", StorePath, Reply::json(R"({"msg":"没有商店"})", 500));
    auto second = QVBaseViewController::controllerWithViewModel<QVShopInfoController>(model, "Setting");
    navigation->popViewController(false);
    navigation->pushViewController(second, false);
    ASSERT_TRUE(runUntil([&] { return navigation->presentedViewController() || second->presentedViewController(); }));
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(second->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "获取商店信息失败");
    ASSERT_EQ(alert->actions().size(), 1u);
    // The alert's only action pops the form, leaving root on top.
    alert->tapAction(0);
    advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
}
