#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageProbe.h"
#include "platform/kit/CaptureDevice.h"
#include "platform/kit/ImagePickerController.h"
#include "platform/kit/PhotoLibrary.h"
#include "platform/render/Renderer.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using kit::ImagePickerController;
using kit::ImagePickerSourceType;
using kit::PhotoLibrary;

namespace {

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> photoBytes(const std::string& format, gfx::Color color, gfx::Size size = { 40, 30 })
{
    auto image = gfx::Image::withColor(color, size);
    return format == "png" ? image->pngData() : image->jpegData(0.8);
}

// A PNG whose header claims a size; nothing after it decodes.
std::vector<std::uint8_t> pngHeaderClaiming(std::uint32_t w, std::uint32_t h)
{
    std::vector<std::uint8_t> bytes = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R' };
    for (auto v : { w, h })
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(std::uint8_t(v >> shift));
    bytes.insert(bytes.end(), { 8, 6, 0, 0, 0, 0, 0, 0, 0 });
    return bytes;
}

class Recorder : public kit::ImagePickerControllerDelegate {
public:
    void didFinishPickingMediaWithInfo(ImagePickerController& picker, const kit::ImagePickerMediaInfo& info) override
    {
        auto it = info.find(kit::ImagePickerControllerOriginalImage);
        picked.push_back(it == info.end() ? nullptr : it->second);
        picker.dismissViewController(false);
    }
    void imagePickerControllerDidCancel(ImagePickerController& picker) override
    {
        ++cancels;
        picker.dismissViewController(false);
    }
    std::vector<std::shared_ptr<gfx::Image>> picked;
    int cancels = 0;
};

class ImagePickerTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        root = fs::path(dataFolder.path());
        pictures = root / "Pictures";
        fs::create_directories(pictures);
        PhotoLibrary::shared().setPicturesFolder(pictures);
        window = ui::Window::create({ 0, 0, 375, 667 });
        window->makeKeyAndVisible();
        host = ui::ViewController::create();
        window->setRootViewController(host);
        recorder = std::make_shared<Recorder>();
    }
    void TearDown() override
    {
        window->setRootViewController(nullptr);
        runUntil([] { return dispatch::BackgroundWork::pending() == 0; });
        dispatch::RunLoop::main().runUntilIdle();
        window.reset();
        kit::CaptureDevice::video().resetForTesting();
        PhotoLibrary::shared().resetForTesting();
        VirtualClockFixture::TearDown();
    }

    // A photo written `age` minutes ago.
    fs::path addPhoto(const std::string& name, int age, std::vector<std::uint8_t> bytes)
    {
        auto path = pictures / name;
        writeBytes(path, bytes);
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(age));
        return path;
    }

    std::shared_ptr<ImagePickerController> present(ImagePickerSourceType source)
    {
        auto picker = ImagePickerController::create();
        picker->setSourceType(source);
        picker->setDelegate(recorder);
        host->presentViewController(picker, false);
        window->layoutIfNeeded();
        return picker;
    }

    std::vector<std::string> names(const std::vector<PhotoLibrary::Photo>& photos)
    {
        std::vector<std::string> out;
        for (auto& p : photos)
            out.push_back(p.path.filename().string());
        return out;
    }

    fnd::testing::ScopedDataFolder dataFolder;
    fs::path root;
    fs::path pictures;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<Recorder> recorder;
};

}

TEST_F(ImagePickerTest, ThePicturesFolderComesFromTheUserDirsFileElseHome)
{
    PhotoLibrary::shared().setPicturesFolder(std::nullopt);
    fnd::testing::ScopedEnvironment home("HOME", (root / "home").string());
    fnd::testing::ScopedEnvironment config("XDG_CONFIG_HOME", (root / "config").string());
    fs::create_directories(root / "config");
    struct Case {
        const char* file;
        fs::path expected;
    };
    const Case cases[] = {
        { nullptr, root / "home" / "Pictures" },
        { "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", root / "home" / "Pictures" },
        { "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", root / "home" / "Bilder" },
        { "XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos" },
        { "XDG_PICTURES_DIR=\"relative/ignored\"\n", root / "home" / "Pictures" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        fs::remove(root / "config" / "user-dirs.dirs");
        if (c.file)
            std::ofstream(root / "config" / "user-dirs.dirs") << c.file;
        EXPECT_EQ(PhotoLibrary::shared().picturesFolder(), c.expected);
    }
    PhotoLibrary::shared().setPicturesFolder(root / "given");
    EXPECT_EQ(PhotoLibrary::shared().picturesFolder(), root / "given");
}

TEST_F(ImagePickerTest, OnlyPhotosDirectlyInTheFolderNewestFirstAndLinksOnlyWhenTheyStayInside)
{
    addPhoto("old.png", 30, photoBytes("png", gfx::Color(255 / 255.0, 0 / 255.0, 0 / 255.0)));
    addPhoto("new.JPG", 1, photoBytes("jpg", gfx::Color(0 / 255.0, 255 / 255.0, 0 / 255.0)));
    addPhoto("middle.jpeg", 10, photoBytes("jpg", gfx::Color(0 / 255.0, 0 / 255.0, 255 / 255.0)));
    addPhoto("notes.txt", 0, { 'h', 'i' });
    fs::create_directories(pictures / "album.png");
    fs::create_directories(pictures / "sub");
    writeBytes(pictures / "sub" / "deep.png", photoBytes("png", gfx::Color::white()));
    writeBytes(root / "secret.png", photoBytes("png", gfx::Color::black()));
    fs::create_symlink(root / "secret.png", pictures / "outside.png");
    fs::create_symlink(pictures / "old.png", pictures / "alias.png");
    fs::create_symlink(root / "missing.png", pictures / "dangling.png");

    auto photos = PhotoLibrary::shared().photos();
    EXPECT_EQ(names(photos), (std::vector<std::string> { "new.JPG", "middle.jpeg", "alias.png", "old.png" }));
    EXPECT_TRUE(PhotoLibrary::photosInFolder(root / "nowhere").empty());
}

TEST_F(ImagePickerTest, LargeFilesAndPicturesAreRefusedBeforeDecoding)
{
    auto fine = addPhoto("fine.png", 3, photoBytes("png", gfx::Color(9 / 255.0, 9 / 255.0, 9 / 255.0)));
    auto huge = addPhoto("huge.png", 2, pngHeaderClaiming(8000, 7000));
    auto big = pictures / "big.jpg";
    writeBytes(big, photoBytes("jpg", gfx::Color::white()));
    fs::resize_file(big, PhotoLibrary::MaxFileBytes + 1);
    // The newest, on the clock the others' ages count on (not the file system's own stamp).
    fs::last_write_time(big, fs::file_time_type::clock::now());
    auto damaged = addPhoto("damaged.webp", 1, { 'R', 'I', 'F', 'F', 1, 2, 3 });

    auto probe = pngHeaderClaiming(8000, 7000);
    auto size = gfx::probeImage(probe.data(), probe.size());
    ASSERT_TRUE(size);
    EXPECT_EQ(size->pixels(), 56'000'000);

    for (auto& photo : PhotoLibrary::shared().photos()) {
        SCOPED_TRACE(photo.path.filename().string());
        bool shouldRefuse = photo.path != fine;
        EXPECT_EQ(PhotoLibrary::isRefused(photo), shouldRefuse);
        EXPECT_EQ(PhotoLibrary::loadOriginal(photo) != nullptr, !shouldRefuse);
    }
    auto photos = PhotoLibrary::shared().photos();
    auto original = PhotoLibrary::loadOriginal(photos.back());
    ASSERT_TRUE(original);
    EXPECT_EQ(original->pixelWidth(), 40);
}

TEST_F(ImagePickerTest, ThumbnailsFitTheirSizeWhateverTheFormat)
{
    auto jpeg = gfx::Image::withColor(gfx::Color(200 / 255.0, 10 / 255.0, 10 / 255.0), { 1600, 1200 })->jpegData(0.9);
    auto png = gfx::Image::withColor(gfx::Color(10 / 255.0, 200 / 255.0, 10 / 255.0), { 300, 900 })->pngData();
    for (auto* bytes : { &jpeg, &png }) {
        auto thumb = gfx::decodeFitting(bytes->data(), bytes->size(), 200);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(std::max(thumb->pixelWidth(), thumb->pixelHeight()), 200);
    }
    auto thumb = gfx::decodeFitting(jpeg.data(), jpeg.size(), 200);
    EXPECT_EQ(thumb->pixelWidth(), 200);
    EXPECT_EQ(thumb->pixelHeight(), 150);
    EXPECT_NEAR(thumb->colorAt(100, 75).red, 200.0 / 255, 0.05);
}

TEST_F(ImagePickerTest, TheLibraryDecodesThumbnailsOffTheMainThreadForVisibleCellsOnly)
{
    for (int i = 0; i < 80; ++i)
        addPhoto("p" + std::to_string(i) + ".png", i + 1, photoBytes("png", gfx::Color(0.3 + 0.7 * (i % 8) / 8.0, 0.2 + 0.8 * (i / 8) / 10.0, 0.6)));
    addPhoto("huge.png", 0, pngHeaderClaiming(9000, 9000));

    auto picker = present(ImagePickerSourceType::PhotoLibrary);
    ASSERT_EQ(picker->photos().size(), 81u);
    EXPECT_EQ(picker->photos().front().path.filename(), "huge.png");
    auto visible = picker->collectionView()->indexPathsForVisibleItems().size();
    EXPECT_GT(visible, 20u);
    EXPECT_LT(visible, 40u);
    EXPECT_EQ(picker->thumbnailAtIndex(1), nullptr) << "nothing is decoded on the main thread while laying out";
    EXPECT_EQ(picker->pendingThumbnailCount(), visible);

    ASSERT_TRUE(runUntil([&] { return picker->pendingThumbnailCount() == 0; }));
    EXPECT_TRUE(picker->isRefusedAtIndex(0));
    std::size_t decoded = 0;
    for (std::size_t i = 0; i < picker->photos().size(); ++i)
        decoded += picker->thumbnailAtIndex(i) != nullptr;
    EXPECT_EQ(decoded, visible - 1);
    EXPECT_EQ(picker->thumbnailAtIndex(80), nullptr) << "far below the screen";

    // Scrolled to the end: the cells that come into view get theirs.
    auto grid = picker->collectionView();
    grid->setContentOffset({ 0, grid->contentSize().height - grid->bounds().height() });
    window->layoutIfNeeded();
    EXPECT_GT(picker->pendingThumbnailCount(), 0u);
    ASSERT_TRUE(runUntil([&] { return picker->pendingThumbnailCount() == 0; }));
    EXPECT_TRUE(picker->thumbnailAtIndex(80));
    grid->setContentOffset({ 0, 0 });
    window->layoutIfNeeded();
    EXPECT_EQ(picker->pendingThumbnailCount(), 0u) << "the first screen's thumbnails are kept";

    if (const char* dir = std::getenv("CRATEMILL_SCREENSHOT_DIR")) {
        window->layoutIfNeeded();
        render::renderToImage(*window)->writePNG(std::string(dir) + "/image-picker.png");
    }

    // The refused photo only explains itself.
    picker->pickPhotoAtIndex(0);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(picker->presentedViewController());
    ASSERT_TRUE(alert);
    alert->tapAction(0, false);
    EXPECT_TRUE(recorder->picked.empty());

    picker->pickPhotoAtIndex(2);
    ASSERT_TRUE(runUntil([&] { return !recorder->picked.empty(); }));
    ASSERT_TRUE(recorder->picked[0]);
    EXPECT_EQ(recorder->picked[0]->pixelWidth(), 40);
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST_F(ImagePickerTest, CancelTellsTheDelegateAndAnEmptyFolderSaysSo)
{
    auto picker = present(ImagePickerSourceType::PhotoLibrary);
    EXPECT_TRUE(picker->photos().empty());
    EXPECT_FALSE(picker->emptyLabel()->isHidden());
    EXPECT_EQ(picker->navigationBar()->topItem()->title(), "照片");
    picker->navigationBar()->topItem()->rightBarButtonItem()->tap();
    EXPECT_EQ(recorder->cancels, 1);
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST_F(ImagePickerTest, TheCameraShowsLiveFramesOnlyWhileOnScreenAndTheShutterTakesOne)
{
    auto& camera = kit::CaptureDevice::video();
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    camera.setAvailable(true);
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    int frame = 0;
    std::vector<std::shared_ptr<gfx::Image>> frames = { gfx::Image::withColor(gfx::Color(255 / 255.0, 0 / 255.0, 0 / 255.0), { 64, 48 }),
        gfx::Image::withColor(gfx::Color(0 / 255.0, 0 / 255.0, 255 / 255.0), { 64, 48 }) };
    camera.setFrameSource([&] { return frames[std::size_t(frame)]; });
    std::vector<bool> runs;
    camera.setRunningHandler([&](bool start) { runs.push_back(start); });

    auto picker = present(ImagePickerSourceType::Camera);
    EXPECT_EQ(picker->navigationBar()->topItem()->title(), "拍照");
    EXPECT_TRUE(picker->isCapturing());
    EXPECT_EQ(runs, std::vector<bool> { true }) << "the camera starts as the live view shows";
    EXPECT_EQ(picker->previewView()->image(), frames[0]);
    frame = 1;
    advance(ImagePickerController::FrameInterval * 1.5);
    EXPECT_EQ(picker->previewView()->image(), frames[1]);
    if (const char* dir = std::getenv("CRATEMILL_SCREENSHOT_DIR")) {
        window->layoutIfNeeded();
        render::renderToImage(*window)->writePNG(std::string(dir) + "/image-picker-camera.png");
    }

    picker->shutterButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_EQ(recorder->picked.size(), 1u);
    EXPECT_EQ(recorder->picked[0], frames[1]);
    EXPECT_FALSE(picker->isCapturing()) << "the camera stops once the picker is gone";
    EXPECT_EQ(runs, (std::vector<bool> { true, false }));

    // No frame: the shutter takes nothing.
    camera.setFrameSource({});
    auto second = present(ImagePickerSourceType::Camera);
    second->takePicture();
    EXPECT_EQ(recorder->picked.size(), 1u);
    second.reset();
    host->dismissViewController(false);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(runs, (std::vector<bool> { true, false, true, false })) << "every start is matched by a stop";
}
