/*
 * Exercises ScanBarController as presented through QVHelper, on a virtual clock with a
 * pushed-frame camera installed on the shared video capture device. The fixture builds a 375 × 667
 * window whose root ScanningScreen records each reported code and whether the scanner was already
 * gone at that moment. Tests push frames or failures to the camera, call the metadata callback
 * directly or tap buttons. They then advance the clock and settle background work and the main run
 * loop before checking what reached the delegate. Without a camera, or after it fails, the scanner
 * is in image mode and reads pictures from the folder the photo library is pointed at.
 */
#include "catalogue/ScanBarController.h"
#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Properties.h"
#include "platform/gfx/Image.h"
#include "platform/kit/CaptureDevice.h"
#include "platform/kit/GstCameraSource.h"
#include "platform/kit/ImagePickerController.h"
#include "platform/kit/PhotoLibrary.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/render/Renderer.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "tests/platform/kit/BarcodePicture.h"
#include "tests/support/VirtualClockFixture.h"
#include "ui/QVHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kit::CaptureDevice;
using kit::GstCameraSource;

namespace {

// Root screen that is also the scanner's delegate; it only records reports.
class ScanningScreen : public ui::ViewController, public ScanBarControllerDelegate {
public:
    static std::shared_ptr<ScanningScreen> create() { return std::shared_ptr<ScanningScreen>(new ScanningScreen); }
    void onScanBarControllerRecognizeCode(const std::string& code) override
    {
        scanned.push_back(code);
        // True when nothing is presented, meaning the scanner was dismissed before the report; the
        // tests expect true each time.
        scannerGoneWhenTold.push_back(presentedViewController() == nullptr);
    }
    std::vector<std::string> scanned;
    std::vector<bool> scannerGoneWhenTold;
};

// Binary mode keeps PNG and JPEG bytes unchanged; an empty vector gives an empty file.
void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class ScanBarControllerTest : public VirtualClockFixture {
protected:
    // Registering the class lets ClassRegistry create the scanner by name, and an authorized
    // camera makes presenting open the scanner rather than an alert. The photo library reads a
    // Pictures folder under the scoped data folder, so each test sees only the pictures it writes.
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        fnd::ClassRegistry::shared().registerClass<ScanBarController>();
        ui::Application::sharedApplication()->resetForTesting();
        CaptureDevice::video().resetForTesting();
        CaptureDevice::video().setAuthorizationStatus(kit::AuthorizationStatus::Authorized);
        pictures = fs::path(dataFolder.path()) / "Pictures";
        fs::create_directories(pictures);
        kit::PhotoLibrary::shared().setPicturesFolder(pictures);
        // The layout numbers checked by the tests derive from this 375 × 667 window.
        window = ui::Window::create({ 0, 0, 375, 667 });
        window->makeKeyAndVisible();
        screen = ScanningScreen::create();
        window->setRootViewController(screen);
    }
    // A still-shown scanner is dismissed without animation and pending work is settled while the
    // window and camera still exist. The shared device, library and application are then reset for
    // the next test.
    void TearDown() override
    {
        if (auto presented = screen->presentedViewController())
            screen->dismissViewController(false);
        settle();
        window->setRootViewController(nullptr);
        window.reset();
        camera.reset();
        CaptureDevice::video().resetForTesting();
        kit::PhotoLibrary::shared().resetForTesting();
        ui::Application::sharedApplication()->resetForTesting();
        VirtualClockFixture::TearDown();
    }

    // Opens the scanner as the screens do and lets it appear.
    std::shared_ptr<ScanBarController> open()
    {
        // Null when presenting yields no ScanBarController, as with the denied-camera alert.
        auto scanner = std::dynamic_pointer_cast<ScanBarController>(QVHelper::presentScanBarController(screen));
        // One virtual second finishes the presentation; draining the run loop and laying out the
        // window make frames final before they are read.
        advance(1);
        dispatch::RunLoop::main().runUntilIdle();
        window->layoutIfNeeded();
        return scanner;
    }
    void installCamera()
    {
        // Tests push frames themselves and the callback ignores its string; without this camera
        // the scanner opens in image mode.
        camera = GstCameraSource::forPushedFrames([](const std::string&) { });
        camera->install(CaptureDevice::video());
    }
    void settle()
    {
        // Advances the virtual clock until no background work is pending, then runs what that work
        // posted to the main loop.
        runUntil([] { return dispatch::BackgroundWork::pending() == 0; });
        dispatch::RunLoop::main().runUntilIdle();
    }
    // The label of each progress HUD on the window, read as the notices the scanner shows.
    std::vector<std::string> toasts() const
    {
        std::vector<std::string> texts;
        for (auto& hud : kit::ProgressHUD::allHUDsForView(window))
            texts.push_back(hud->labelText());
        return texts;
    }
    // Rendered screenshots go under the test programs directory for inspection; the folder is
    // created when missing.
    static fs::path screenshotFolder()
    {
        auto folder = fs::path(CRATEMILL_TEST_PROGRAMS_DIR) / "screenshots";
        fs::create_directories(folder);
        return folder;
    }
    // Picks the named picture from the Pictures folder through the scanner's album button.
    void pick(const std::shared_ptr<ScanBarController>& scanner, const std::string& name)
    {
        ASSERT_TRUE(scanner->albumButton());
        scanner->albumButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(scanner->presentedViewController());
        ASSERT_TRUE(picker) << "the in-app picker opens";
        advance(1);
        dispatch::RunLoop::main().runUntilIdle();
        auto& photos = picker->photos();
        // Starting at one past the end means not found; the loop keeps the last photo whose file
        // name matches, and the assertion names the file if none does.
        std::size_t index = photos.size();
        for (std::size_t i = 0; i < photos.size(); ++i) {
            if (photos[i].path.filename() == name)
                index = i;
        }
        ASSERT_LT(index, photos.size()) << name;
        // The first settle runs the read, the extra second finishes the picker's dismissal, and
        // the second settle runs whatever that set off.
        picker->pickPhotoAtIndex(index);
        settle();
        advance(1);
        settle();
    }

    fnd::testing::ScopedDataFolder dataFolder;
    fs::path pictures;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ScanningScreen> screen;
    // Stays null unless installCamera ran, and those tests see the scanner in image mode.
    std::shared_ptr<GstCameraSource> camera;
};

}

// Code that knows the scanner only by name gives it its delegate by key.
TEST_F(ScanBarControllerTest, TheDelegateIsSetByKeyFromAController)
{
    // Creates the scanner by registered name, then passes the screen by key as a plain
    // ViewController; the scanner takes its delegate side, so both getters return the screen.
    auto scanner = fnd::ClassRegistry::shared().create<ScanBarController>("ScanBarController");
    ASSERT_TRUE(scanner);
    EXPECT_TRUE(fnd::setValueForKey(*scanner, "delegateController", fnd::Value(std::static_pointer_cast<ui::ViewController>(screen))));
    ASSERT_EQ(scanner->delegate(), std::static_pointer_cast<ScanBarControllerDelegate>(screen));
    EXPECT_EQ(scanner->delegateController(), screen);

    // A controller that does not take scans clears it.
    fnd::setValueForKey(*scanner, "delegateController", fnd::Value(ui::ViewController::create()));
    EXPECT_FALSE(scanner->delegate());
}

// On the 375-point width, the title and frame centre at 187.5 and the hint sits 15 points below
// the frame. The free height splits 1 : 1.6 above and below the frame: a 250-point frame leaves
// 417, so 160.4 above and 256.6 below.
TEST_F(ScanBarControllerTest, TheInterfaceIsMadeInCodeWithAWindowAndAnEndlessScanLine)
{
    installCamera();
    auto scanner = open();
    ASSERT_TRUE(scanner);
    EXPECT_EQ(screen->presentedViewController(), scanner);
    EXPECT_FALSE(scanner->isImageMode());

    EXPECT_EQ(scanner->titleLabel()->text(), "扫描条码");
    EXPECT_EQ(scanner->titleLabel()->frame().y(), 60);
    EXPECT_NEAR(scanner->titleLabel()->frame().midX(), 187.5, 0.5);
    EXPECT_EQ(scanner->hintLabel()->text(), "将条码放入框内自动扫描");
    auto frame = scanner->scanFrameView();
    ASSERT_TRUE(frame && frame->image());
    EXPECT_EQ(frame->frame().size, frame->image()->size()) << "the frame at its natural size";
    EXPECT_NEAR(scanner->hintLabel()->frame().y(), frame->frame().maxY() + 15, 0.01);
    EXPECT_NEAR(frame->frame().midX(), 187.5, 0.5);
    double above = frame->frame().y();
    double below = 667 - frame->frame().maxY();
    EXPECT_NEAR(below, 1.6 * above, 0.01) << "the space below the frame is 1.6 times the space above";

    auto bar = scanner->bottomBar();
    // The bar is 58 points high at y = 667 − 58 = 609; with a camera but no torch, only cancel is
    // shown.
    EXPECT_EQ(bar->frame(), gfx::Rect(0, 667 - 58, 375, 58));
    EXPECT_EQ(scanner->cancelButton()->currentTitle(), std::optional<std::string>("取消"));
    EXPECT_EQ(scanner->cancelButton()->frame().x(), 187.5) << "cancel is the right half";
    EXPECT_EQ(scanner->cancelButton()->currentTitleColor(), gfx::Color::fromHex(0x9B9B9B));
    EXPECT_FALSE(scanner->lightButton()) << "no torch on this camera";
    EXPECT_FALSE(scanner->albumButton());

    // The darkening leaves the window out: an even-odd mask of the window and the whole view.
    auto shape = std::dynamic_pointer_cast<ui::ShapeLayer>(scanner->maskView()->layer()->mask());
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->fillRule(), gfx::FillRule::EvenOdd);
    EXPECT_EQ(scanner->windowRect(), frame->frame().inset({ 5, 5, 5, 5 }));

    // The camera's picture lies under everything.
    ASSERT_FALSE(scanner->view()->layer()->sublayers().empty());
    EXPECT_EQ(scanner->view()->layer()->sublayers().front(), scanner->previewLayer());
    EXPECT_TRUE(camera->isRunning());

    // The scan line runs down the frame every two seconds, without end.
    auto line = scanner->scanLineLayer();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->superlayer(), frame->layer());
    auto animation = line->animationForKey("scanLine");
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->keyPath(), "position.y");
    EXPECT_EQ(animation->duration(), 2);
    std::vector<double> ys;
    // Samples at 0, 0.5 … 2.5 seconds; sample 4 falls at 2 seconds, one full period, so it equals
    // sample 0, and every sample stays 10 points inside the frame's top and bottom.
    for (int step = 0; step < 6; ++step) {
        ys.push_back(line->presentation().position.y);
        advance(0.5);
    }
    for (double y : ys) {
        EXPECT_GE(y, 10 - 0.01);
        EXPECT_LE(y, frame->bounds().height() - 10 + 0.01);
    }
    EXPECT_LT(ys[0], ys[1]);
    EXPECT_LT(ys[1], ys[2]);
    EXPECT_NEAR(ys[0], ys[4], 0.01) << "after two seconds it starts again";
    advance(3600);
    EXPECT_TRUE(line->animationForKey("scanLine")) << "still running an hour later";

    // Once the scanner goes, the scan line stops and leaves the frame.
    scanner->onCancelBtnClicked();
    advance(1);
    settle();
    scanner.reset();
    EXPECT_TRUE(frame->layer()->sublayers().empty());
    EXPECT_TRUE(line->animationKeys().empty());
}

// One frame holds an EAN-13 and a Code 128 code and yields a single report of either one. The
// report comes after the dismissal, with the camera already stopped and the preview layer removed.
TEST_F(ScanBarControllerTest, TheCameraReportsOneCodeOnceTheScannerHasGone)
{
    installCamera();
    auto scanner = open();
    ASSERT_TRUE(scanner && scanner->capture());

    // Two codes in view: one report, of the first.
    auto picture = barcodePicture(640, 480,
        { { ZXing::BarcodeFormat::EAN13, "6901234567892", { 20, 20, 600, 200 } },
            { ZXing::BarcodeFormat::Code128, "CM-2026-0042", { 20, 260, 600, 200 } } });
    ASSERT_TRUE(camera->pushFrame(*picture));
    ASSERT_TRUE(runUntil([&] { return !screen->scanned.empty(); }));
    ASSERT_EQ(screen->scanned.size(), 1u);
    EXPECT_TRUE(screen->scanned[0] == "6901234567892" || screen->scanned[0] == "CM-2026-0042") << screen->scanned[0];
    EXPECT_EQ(screen->scannerGoneWhenTold, std::vector<bool>({ true })) << "told after the dismissal";
    EXPECT_FALSE(camera->isRunning()) << "the camera stopped before the dismissal";
    EXPECT_FALSE(scanner->previewLayer()->superlayer()) << "the preview goes when the scanner has gone";

    // A code shown after the dismissal reaches nobody.
    EXPECT_FALSE(camera->pushFrame(*barcodePicture(ZXing::BarcodeFormat::EAN8, "96385074")));
    scanner->didOutputMetadataObjects({ { kit::MachineReadableCodeTypeEAN8, "96385074" } });
    advance(1);
    settle();
    EXPECT_EQ(screen->scanned.size(), 1u);
}

// An empty callback changes nothing; then only the first object of the first non-empty callback
// counts, delivered once the dismissal finishes a virtual second later.
TEST_F(ScanBarControllerTest, OnlyTheFirstObjectOfTheFirstCallbackIsReported)
{
    installCamera();
    auto scanner = open();
    scanner->didOutputMetadataObjects({});
    EXPECT_EQ(screen->presentedViewController(), scanner) << "no objects, nothing happens";
    scanner->didOutputMetadataObjects({ { kit::MachineReadableCodeTypeEAN13, "6901234567892" }, { kit::MachineReadableCodeTypeEAN8, "96385074" } });
    scanner->didOutputMetadataObjects({ { kit::MachineReadableCodeTypeEAN8, "96385074" } });
    EXPECT_TRUE(screen->scanned.empty()) << "not before the scanner has gone";
    advance(1);
    settle();
    EXPECT_EQ(screen->scanned, std::vector<std::string>({ "6901234567892" }));
}

// A torch handler makes the light button appear in the bar's left half, 187.5 × 58. Each tap flips
// its selection, title and image and calls the handler, giving true, false, true for three taps.
TEST_F(ScanBarControllerTest, CancelClosesWithoutTellingAndWithoutTouchingTheTorch)
{
    installCamera();
    std::vector<bool> torch;
    CaptureDevice::video().setTorchHandler([&](bool on) {
        torch.push_back(on);
        return true;
    });
    auto scanner = open();
    auto light = scanner->lightButton();
    ASSERT_TRUE(light) << "this camera has a torch";
    EXPECT_EQ(light->frame(), gfx::Rect(0, 0, 187.5, 58));
    EXPECT_EQ(light->currentTitle(), std::optional<std::string>("开灯"));
    light->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(light->isSelected());
    EXPECT_EQ(light->currentTitle(), std::optional<std::string>("关灯"));
    EXPECT_EQ(light->currentImage(), gfx::Image::named("closeLight"));
    light->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(light->currentTitle(), std::optional<std::string>("开灯"));
    light->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(torch, std::vector<bool>({ true, false, true }));

    // Cancel stops the camera and drops the capture at once, before the dismissal completes; no
    // code is reported and the torch is not set again, so there are still three calls.
    scanner->cancelButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(camera->isRunning()) << "stopped at once";
    EXPECT_FALSE(scanner->capture());
    advance(1);
    settle();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_TRUE(screen->scanned.empty());
    EXPECT_EQ(torch.size(), 3u) << "the cancel sets no torch mode";
    EXPECT_FALSE(scanner->previewLayer()->superlayer());

    // The code after the dismissal is dropped.
    EXPECT_FALSE(camera->pushFrame(*barcodePicture(ZXing::BarcodeFormat::EAN13, "6901234567892")));
    settle();
    EXPECT_TRUE(screen->scanned.empty());
}

// A pushed failure turns the open scanner to image mode: the capture goes, an album button
// replaces the light button, and the scanner stays shown.
TEST_F(ScanBarControllerTest, ACameraThatCannotBeOpenedTurnsTheScannerToPictures)
{
    installCamera();
    CaptureDevice::video().setTorchHandler([](bool) { return true; });
    auto scanner = open();
    ASSERT_TRUE(scanner->lightButton());
    camera->pushFailure("cannot open the camera");
    ASSERT_TRUE(runUntil([&] { return scanner->isImageMode(); }));
    EXPECT_FALSE(scanner->capture());
    EXPECT_FALSE(scanner->lightButton()) << "no torch in image mode";
    ASSERT_TRUE(scanner->albumButton());
    EXPECT_EQ(scanner->albumButton()->currentTitle(), std::optional<std::string>("从相册选择"));
    EXPECT_EQ(screen->presentedViewController(), scanner) << "the scanner stays";
}

// With access denied, presenting returns null and shows a camera-access alert on the screen
// instead.
TEST_F(ScanBarControllerTest, ADeniedCameraOpensNoScanner)
{
    CaptureDevice::video().setAuthorizationStatus(kit::AuthorizationStatus::Denied);
    EXPECT_FALSE(QVHelper::presentScanBarController(screen));
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "无法访问相机");
    EXPECT_EQ(alert->message(), "请在APP设置中允许“Cratemill”访问您的相机。");
}

// No camera is installed here, so every scanner opened starts in image mode with only an album
// button.
TEST_F(ScanBarControllerTest, WithoutACameraAPictureFromTheLibraryIsRead)
{
    // The codes of goods, drawn by ZXing's writer and stored as the user's pictures.
    writeBytes(pictures / "ean13.png", barcodePicture(ZXing::BarcodeFormat::EAN13, "6901234567892")->pngData());
    writeBytes(pictures / "ean8.jpg", barcodePicture(ZXing::BarcodeFormat::EAN8, "96385074")->jpegData(0.95));
    writeBytes(pictures / "code128.png", barcodePicture(ZXing::BarcodeFormat::Code128, "CM-2026-0042")->pngData());
    // A plain colour picture holds no code; the cut-off PNG signature followed by junk cannot be
    // decoded.
    writeBytes(pictures / "shelf.png", gfx::Image::withColor(gfx::Color::fromHex(0xE8E0D0), { 400, 240 })->pngData());
    writeBytes(pictures / "broken.png", { 0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8 });
    {
        // An empty file grown to 31 × 1024 × 1024 = 32,505,856 zero bytes, expected to give the
        // same notice as the broken picture.
        std::ofstream(pictures / "huge.jpg") << "";
        fs::resize_file(pictures / "huge.jpg", 31u * 1024 * 1024);
    }
    struct Case {
        const char* file;
        std::string code;
        std::string toast;
    };
    // A readable code is reported after dismissal with no notice; a picture without a code, or one
    // that cannot be read, leaves the scanner shown with exactly one notice.
    const Case cases[] = {
        { "ean13.png", "6901234567892", "" },
        { "ean8.jpg", "96385074", "" },
        { "code128.png", "CM-2026-0042", "" },
        { "shelf.png", "", "未识别到条码" },
        { "broken.png", "", "无法读取图片" },
        { "huge.jpg", "", "无法读取图片" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Reports are cleared so each case sees only its own, and a fresh scanner opens per case
        // because a recognised code dismisses it.
        screen->scanned.clear();
        screen->scannerGoneWhenTold.clear();
        auto scanner = open();
        ASSERT_TRUE(scanner);
        EXPECT_TRUE(scanner->isImageMode());
        EXPECT_FALSE(scanner->capture());
        EXPECT_FALSE(scanner->lightButton());
        ASSERT_TRUE(scanner->albumButton());
        EXPECT_EQ(scanner->albumButton()->currentTitle(), std::optional<std::string>("从相册选择"));
        EXPECT_EQ(scanner->albumButton()->frame().x(), 0) << "the left half of the bar";

        pick(scanner, c.file);
        // The picker closes, the picture is read, then the scanner closes or tells why not.
        ASSERT_TRUE(runUntil([&] { return !screen->scanned.empty() || !toasts().empty(); }));
        auto huds = toasts();
        if (!c.code.empty()) {
            EXPECT_EQ(screen->scanned, std::vector<std::string>({ c.code }));
            EXPECT_EQ(screen->scannerGoneWhenTold, std::vector<bool>({ true }));
            EXPECT_FALSE(screen->presentedViewController());
            EXPECT_TRUE(huds.empty());
        } else {
            EXPECT_TRUE(screen->scanned.empty());
            EXPECT_EQ(screen->presentedViewController(), scanner) << "the scanner stays";
            EXPECT_FALSE(scanner->presentedViewController()) << "the picker has closed";
            EXPECT_EQ(huds, std::vector<std::string>({ c.toast }));
            // Two seconds let the notice go; cancelling afterwards must still report nothing.
            advance(2);
            scanner->onCancelBtnClicked();
            advance(1);
            settle();
            EXPECT_TRUE(screen->scanned.empty());
        }
    }
}

// Renders the window in image mode and then with the camera, sampling pixels inside the window,
// where the picture keeps its colour, and outside it, where the screen is darkened.
TEST_F(ScanBarControllerTest, TheScannerRendersWithItsWindowUndarkened)
{
    // Image mode, with a picture without a code in the window.
    writeBytes(pictures / "shelf.png", gfx::Image::withColor(gfx::Color::fromHex(0xF0E6C8), { 400, 240 })->pngData());
    auto scanner = open();
    ASSERT_TRUE(scanner);
    pick(scanner, "shelf.png");
    ASSERT_TRUE(runUntil([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts(), std::vector<std::string>({ "未识别到条码" }));
    advance(2); // the notice has gone
    settle();
    ASSERT_EQ(screen->presentedViewController(), scanner);
    auto path = screenshotFolder() / "ScanBarController-imageMode.png";
    ASSERT_TRUE(render::renderToPNG(*window, path.string()));
    auto image = render::renderToImage(*window);
    ASSERT_TRUE(image);
    auto window_ = scanner->windowRect();
    // Point coordinates are doubled because the rendering is sampled at twice the point
    // resolution.
    auto at = [&](double x, double y) { return image->colorAt(int(x * 2), int(y * 2)); };
    auto inside = at(window_.midX(), window_.midY());
    EXPECT_NEAR(inside.red, 0xF0 / 255.0, 0.02) << "the picture shows undarkened in the window";
    EXPECT_NEAR(inside.green, 0xE6 / 255.0, 0.02);
    EXPECT_NEAR(inside.blue, 0xC8 / 255.0, 0.02);
    EXPECT_LT(at(20, 300).red, 0.05) << "outside the window the screen is dark";
    scanner->onCancelBtnClicked();
    advance(1);
    settle();

    // The camera's picture: bright in the window, darkened around it.
    installCamera();
    CaptureDevice::video().setTorchHandler([](bool) { return true; });
    scanner = open();
    // The preview must show this frame's contents before rendering.
    ASSERT_TRUE(camera->pushFrame(*gfx::Image::withColor(gfx::Color::fromHex(0xC0D0E0), { 640, 480 })));
    ASSERT_TRUE(runUntil([&] { return scanner->previewLayer()->contents() != nullptr; }));
    advance(0.7);
    path = screenshotFolder() / "ScanBarController-camera.png";
    ASSERT_TRUE(render::renderToPNG(*window, path.string()));
    image = render::renderToImage(*window);
    window_ = scanner->windowRect();
    inside = at(window_.midX(), window_.y() + 3);
    EXPECT_NEAR(inside.blue, 0xE0 / 255.0, 0.02) << "the window is not darkened";
    auto outside = at(20, 300);
    // A fifth of 0xE0 / 255 ≈ 0.878 is about 0.176, the blue expected outside the window, within
    // 0.03.
    EXPECT_NEAR(outside.blue, 0.2 * 0xE0 / 255.0, 0.03) << "around it the mask darkens to a fifth";
}
