/*
 * Drives the shop-review screen inside a navigation controller on a test window. SetUp routes the
 * approval-status and upload endpoints, creates the view model and waits until it has a status;
 * the tests then push the controller and feed it taps, typed text, picked photos and area choices.
 * They check the fields, the model, the requests sent and rendered screenshots. The model outlives
 * each pushed controller, which lets a test see what leaving the screen clears. Camera and photo
 * library fakes are reset in TearDown, and a last test covers the two-button confirmation popup on
 * its own.
 */
#include "account/QVShopCheckingAlertView.h"
#include "account/QVShopCheckingController.h"
#include "platform/kit/CaptureDevice.h"
#include "platform/kit/ImagePickerController.h"
#include "platform/kit/PhotoLibrary.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "tests/account/ShopScreenFixture.h"
#include "tests/ui/Screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

const char* const StatusPath = "/api/store/approveStatus";
const char* const UploadPath = "/api/store/upload";

class QVShopCheckingControllerTest : public ShopScreenFixture {
protected:
    void SetUp() override
    {
        ShopScreenFixture::SetUp();
        // The status reply is a refusal with a message, so every opened form starts in the refused
        // state that shows it.
        server->route("GET", StatusPath, Reply::json(R"({"data":{"code":200,"status":"failed","msg":"门头照片不清晰，请重新上传"}})"));
        server->route("POST", UploadPath, Reply::json(R"({"data":{"code":200}})"));
        model = QVShopCheckingViewModel::create();
        // No form is opened until the model has a status; a fatal failure in SetUp skips the test
        // body.
        ASSERT_TRUE(runUntil([&] { return model->status().has_value(); }));
        root = ui::ViewController::create();
        navigation = ui::NavigationController::create(root);
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
    }
    void TearDown() override
    {
        // Drops the form first, and resets the camera and library fakes because tests change their
        // availability and authorization.
        form.reset();
        model.reset();
        root.reset();
        navigation.reset();
        kit::CaptureDevice::video().resetForTesting();
        kit::PhotoLibrary::shared().resetForTesting();
        ShopScreenFixture::TearDown();
    }

    // Pushed as the settings screen does, with its model.
    void open()
    {
        // Built through the base controller's factory with the shared model and the 'UserCenter'
        // name, pushed without animation and laid out so its views can be checked at once.
        form = QVBaseViewController::controllerWithViewModel<QVShopCheckingController>(model, "UserCenter");
        ASSERT_TRUE(form);
        navigation->pushViewController(form, false);
        window->layoutIfNeeded();
    }

    // Calls the picker delegate directly with a flat-colour image of the given size as the
    // original image, as if the user had picked it.
    void pickPhoto(gfx::Size size)
    {
        auto picker = kit::ImagePickerController::create();
        form->didFinishPickingMediaWithInfo(*picker, { { kit::ImagePickerControllerOriginalImage, gfx::Image::withColor(gfx::Color(0.3, 0.5, 0.7), size) } });
    }

    // Taps the area field, loads the picker data, confirms its selection and waits until the
    // model's district becomes 张江镇; the final second lets the picker close.
    void chooseArea()
    {
        tapOn(form->areaTaper()->view());
        ASSERT_TRUE(loadAreaPicker(form->areaPickerView()));
        form->areaPickerView()->onDoneAction();
        ASSERT_TRUE(runUntil([&] { return model->district() == "张江镇"; }));
        advance(1);
    }

    // Returns the presented sheet, or null if something else is presented; the photo button must
    // already be enabled again.
    std::shared_ptr<ui::AlertController> openPhotoSheet()
    {
        form->takePhoto()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        EXPECT_TRUE(form->takePhoto()->isEnabled()) << "the Command completes at once";
        return std::dynamic_pointer_cast<ui::AlertController>(form->presentedViewController());
    }

    static std::vector<std::string> titles(const std::shared_ptr<ui::AlertController>& sheet)
    {
        std::vector<std::string> out;
        for (auto& action : sheet->actions())
            out.push_back(action->title());
        return out;
    }

    std::shared_ptr<QVShopCheckingViewModel> model;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<QVShopCheckingController> form;
};

}

TEST_F(QVShopCheckingControllerTest, ARefusedStoreShowsTheServersMessageUntilANewPhotoIsChosen)
{
    model->setShopName("好邻居便利店");
    model->setAddress("碧波路 1 号");
    open();
    EXPECT_EQ(form->title(), "商店审核");
    // The refused state shows a 30-point notice with the server message; the district row stays
    // hidden until an area is chosen.
    EXPECT_EQ(form->noticeViewConstraint()->constant(), 30);
    EXPECT_EQ(form->errorMsgLabel()->text(), "门头照片不清晰，请重新上传");
    EXPECT_EQ(form->shopNameTextField()->text(), "好邻居便利店");
    EXPECT_EQ(form->addressTextView()->text(), "碧波路 1 号");
    EXPECT_FALSE(form->msgLabel()->isHidden());
    EXPECT_TRUE(form->districtView()->isHidden());
    advance(1);
    auto refused = renderScreenshot(*window, "shop-checking-refused");
    ASSERT_TRUE(refused);

    chooseArea();
    EXPECT_EQ(form->areaTextField()->text(), "上海市 上海市 浦东新区");
    EXPECT_EQ(form->districtTextField()->text(), "张江镇");
    // Choosing an area opens the district row at height 55.
    EXPECT_EQ(form->districtHeightCons()->constant(), 55);
    pickPhoto({ 1000, 400 });
    // Picking a photo collapses the notice to 0 and hides the message, which must change the
    // rendered screenshot.
    EXPECT_EQ(form->noticeViewConstraint()->constant(), 0);
    EXPECT_TRUE(form->msgLabel()->isHidden());
    ASSERT_TRUE(model->image());
    advance(1);
    auto withPhoto = renderScreenshot(*window, "shop-checking-photo");
    ASSERT_TRUE(withPhoto);
    EXPECT_NE(withPhoto->pngData(), refused->pngData());
}

TEST_F(QVShopCheckingControllerTest, TheFieldsAndTheModelFollowEachOther)
{
    open();
    // Typing updates the model and the model's setters update the fields, with leading spaces kept
    // in the address.
    type(form->shopNameTextField(), "新店名");
    EXPECT_EQ(model->shopName(), "新店名");
    model->setShopName("服务器店名");
    EXPECT_EQ(form->shopNameTextField()->text(), "服务器店名");
    type(form->addressTextView(), "  碧波路 2 号");
    EXPECT_EQ(model->address(), "  碧波路 2 号") << "the address is not trimmed";
    model->setAddress("张衡路 3 号");
    EXPECT_EQ(form->addressTextView()->text(), "张衡路 3 号");
    // A typed newline is refused and leaves the address view without focus, while return in the
    // name field moves focus to the address.
    EXPECT_FALSE(form->shouldChangeTextInRange(*form->addressTextView(), {}, "\n"));
    EXPECT_FALSE(form->addressTextView()->isFirstResponder());
    form->shopNameTextField()->becomeFirstResponder();
    form->shouldReturn(*form->shopNameTextField());
    EXPECT_TRUE(form->addressTextView()->isFirstResponder());
}

TEST_F(QVShopCheckingControllerTest, SubmittingWithoutAPhotoShowsTheCheckAndSendsNothing)
{
    model->setShopName("好邻居便利店");
    model->setAddress("碧波路 1 号");
    open();
    form->uploadBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(bannerTitles(), std::vector<std::string> { "照片不能为空" });
    // Drains queued work before the empty check so a late upload would still be caught.
    drain();
    EXPECT_TRUE(server->requestsTo(UploadPath).empty());
}

TEST_F(QVShopCheckingControllerTest, ASuccessfulSubmissionSendsTheReencodedPhotoAndClosesWithSubmitted)
{
    model->setShopName("好邻居便利店");
    model->setAddress("碧波路 1 号");
    open();
    chooseArea();
    pickPhoto({ 1000, 400 });
    form->uploadBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The button stays disabled while the upload is in flight.
    EXPECT_FALSE(form->uploadBtn()->isEnabled());
    // Success sets the status to 'submit', pops back to the root and shows a 提交成功 HUD.
    ASSERT_TRUE(runUntil([&] { return model->status() == std::optional<std::string>("submit"); }));
    EXPECT_EQ(navigation->topViewController(), root);
    bool toast = false;
    for (auto& hud : kit::ProgressHUD::allHUDsForView(window))
        toast = toast || hud->labelText() == "提交成功";
    EXPECT_TRUE(toast);

    auto uploads = server->requestsTo(UploadPath);
    ASSERT_EQ(uploads.size(), 1u);
    std::map<std::string, std::string> fields;
    const LoopbackServer::Part* file = nullptr;
    // Parts without a file name are form fields; the part with one is the photo.
    for (auto& part : uploads[0].parts) {
        if (part.fileName.empty())
            fields[part.name] = part.content;
        else
            file = &part;
    }
    EXPECT_EQ(fields, (std::map<std::string, std::string> { { "address", "碧波路 1 号" }, { "city", "上海市" }, { "county", "浦东新区" },
                          { "district", "张江镇" }, { "name", "好邻居便利店" }, { "province", "上海市" } }));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name, "file");
    EXPECT_EQ(file->fileName, "shopImage.jpg");
    auto sent = gfx::Image::decode(file->content.data(), file->content.size());
    ASSERT_TRUE(sent);
    // Halving the decoded size with integer division must give 500 x 200; the picked image was
    // 1000 x 400.
    EXPECT_EQ(gfx::Size(sent->size().width / 2, sent->size().height / 2), gfx::Size(500, 200)) << "500 x 200 points at scale 2";
}

TEST_F(QVShopCheckingControllerTest, LeavingTheFormClearsTheAreaAndThePhotoButKeepsNameAndAddress)
{
    model->setShopName("好邻居便利店");
    model->setAddress("碧波路 1 号");
    open();
    chooseArea();
    pickPhoto({ 300, 200 });
    navigation->popViewController(false);
    // The form is released and the main loop run until idle before the model's cleared fields are
    // checked.
    form.reset();
    advance(1);
    dispatch::RunLoop::main().runUntilIdle();
    // Leaving clears province, county, district and image on the shared model but keeps name and
    // address, and a reopened form shows the same.
    EXPECT_EQ(model->province(), "");
    EXPECT_EQ(model->county(), "");
    EXPECT_EQ(model->district(), "");
    EXPECT_FALSE(model->image());
    EXPECT_EQ(model->shopName(), "好邻居便利店");
    EXPECT_EQ(model->address(), "碧波路 1 号");

    open();
    EXPECT_EQ(form->areaTextField()->text(), "");
    EXPECT_FALSE(form->photoView()->image());
    EXPECT_EQ(form->shopNameTextField()->text(), "好邻居便利店");
}

TEST_F(QVShopCheckingControllerTest, ThePhotoSheetOffersTheCameraOnlyWhenOneExists)
{
    open();
    auto sheet = openPhotoSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->preferredStyle(), ui::AlertControllerStyle::ActionSheet);
    // Without an available camera the sheet has two actions, and index 1 is cancel.
    EXPECT_EQ(titles(sheet), (std::vector<std::string> { "从相册选择", "取消" }));
    sheet->tapAction(1, false);
    advance(1);
    EXPECT_FALSE(form->presentedViewController());

    auto& camera = kit::CaptureDevice::video();
    camera.setAvailable(true);
    camera.setAuthorizationStatus(kit::AuthorizationStatus::Authorized);
    // Frames the fake camera returns; takePicture delivers one to the form.
    camera.setFrameSource([] { return gfx::Image::withColor(gfx::Color(0.8, 0.2, 0.2), { 64, 48 }); });
    sheet = openPhotoSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(titles(sheet), (std::vector<std::string> { "拍照", "从相册选择", "取消" }));
    // With the camera available and authorized, index 0 is 拍照 and the picker opens only later, so
    // the test waits for it.
    sheet->tapAction(0, false);
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<kit::ImagePickerController>(form->presentedViewController()) != nullptr; }));
    auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(form->presentedViewController());
    EXPECT_EQ(picker->sourceType(), kit::ImagePickerSourceType::Camera);
    picker->takePicture();
    advance(1);
    EXPECT_FALSE(form->presentedViewController());
    ASSERT_TRUE(form->photoView()->image());
    // The taken picture becomes both the form's preview and the model's image.
    EXPECT_EQ(model->image(), form->photoView()->image());
}

TEST_F(QVShopCheckingControllerTest, ACancelledLibraryPickerKeepsTheEarlierPhoto)
{
    // Writes one 80 x 60 JPEG into the folder the fake library reads, so the library picker lists
    // exactly one photo.
    auto folder = std::filesystem::path(dataFolder->path()) / "Pictures";
    std::filesystem::create_directories(folder);
    auto bytes = gfx::Image::withColor(gfx::Color(0.1, 0.6, 0.3), { 80, 60 })->jpegData(0.9);
    std::ofstream(folder / "door.jpg", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    kit::PhotoLibrary::shared().setPicturesFolder(folder);
    open();
    pickPhoto({ 200, 100 });
    auto earlier = model->image();

    auto sheet = openPhotoSheet();
    ASSERT_TRUE(sheet);
    sheet->tapAction(0, false); // 从相册选择
    advance(1);
    auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(form->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), kit::ImagePickerSourceType::PhotoLibrary);
    EXPECT_EQ(picker->photos().size(), 1u);
    // Cancelling keeps the earlier 200 x 100 image on the model.
    picker->cancel();
    advance(1);
    EXPECT_FALSE(form->presentedViewController());
    EXPECT_EQ(model->image(), earlier);

    // Picked from the library this time.
    sheet = openPhotoSheet();
    sheet->tapAction(0, false);
    advance(1);
    picker = std::dynamic_pointer_cast<kit::ImagePickerController>(form->presentedViewController());
    ASSERT_TRUE(picker);
    picker->pickPhotoAtIndex(0);
    ASSERT_TRUE(runUntil([&] { return model->image() != earlier; }));
    // The library pick replaces it with the 80-pixel-wide file.
    EXPECT_EQ(model->image()->pixelWidth(), 80);

    // A denied library shows its notice and no picker.
    advance(1);
    // With the library denied, the same action presents no picker.
    kit::PhotoLibrary::shared().setAuthorizationStatus(kit::AuthorizationStatus::Denied);
    sheet = openPhotoSheet();
    sheet->tapAction(0, false);
    advance(1);
    EXPECT_FALSE(std::dynamic_pointer_cast<kit::ImagePickerController>(form->presentedViewController()));
}

TEST_F(QVShopCheckingControllerTest, TheTwoButtonPopupClosesBeforeCallingItsBlock)
{
    int done = 0, cancelled = 0;
    bool closedFirst = false;
    auto alert = QVShopCheckingAlertView::initWithFrame({ 0, 0, 290, 180 }, "确定提交审核吗？", "提交", "再看看",
        [&] {
            ++done;
            // True when the done block runs after the popup is already gone or being dismissed.
            closedFirst = kit::Popup::shownPopups().empty() || kit::Popup::shownPopups().front()->isBeingDismissed();
        },
        [&] { ++cancelled; });
    alert->show();
    advance(1);
    alert->layoutIfNeeded();
    EXPECT_EQ(alert->titleLabel()->frame().x(), 38);
    EXPECT_EQ(alert->titleLabel()->frame().y(), 45);
    // Buttons are 120 x 38 with 15-point side insets and 18 points above the bottom: cancel at x
    // 15, done at 290 - 15 - 120 = 155, both at y 180 - 18 - 38 = 124.
    EXPECT_EQ(alert->cancelBtn()->frame(), gfx::Rect(15, 180 - 18 - 38, 120, 38));
    EXPECT_EQ(alert->doneBtn()->frame(), gfx::Rect(290 - 15 - 120, 180 - 18 - 38, 120, 38));
    EXPECT_EQ(alert->cancelBtn()->titleForState(ui::ControlStateNormal), "再看看");
    auto popups = kit::Popup::shownPopups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->showType(), kit::Popup::ShowType::BounceIn);
    renderScreenshot(*window, "shop-checking-alert");

    alert->doneBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(closedFirst);
    advance(1);
    EXPECT_TRUE(kit::Popup::shownPopups().empty());

    alert->show();
    advance(1);
    // A tap near the window's corner, away from both buttons, closes the popup without calling
    // either block.
    window->tap({ 10, 10 });
    advance(1);
    EXPECT_TRUE(kit::Popup::shownPopups().empty());
    EXPECT_EQ(cancelled, 0) << "the background closes without a block";
    alert->show();
    advance(1);
    alert->cancelBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(cancelled, 1);
}
