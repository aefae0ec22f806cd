/*
 * Checks the share sheet: the three share targets built for a link and an optional image, and the
 * sheet view that shows them in a paged collection inside a popup. The fixture runs on a virtual
 * clock, registers the sheet's nibs, points the photo library at a Pictures folder inside a
 * temporary data folder, and resets the pasteboard and application. It also records every URL
 * handed to the application's open-URL handler instead of opening it. Tests check the link copy,
 * which links may be opened, how saved images are named, the sheet's layout and rendering, and
 * that choosing or cancelling closes the sheet.
 */
#include "home/SAShareBaseActivity.h"
#include "home/SAShareTargets.h"
#include "home/SAShareView.h"
#include "home/SAShareViewCell.h"
#include "home/SAShareViewFlowLayout.h"

#include "platform/gfx/Image.h"
#include "platform/kit/Popup.h"
#include "platform/kit/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "tests/support/VirtualClockFixture.h"
#include "tests/ui/Screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SAShareSheetTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        registerShareSheetNibs();
        // The Pictures folder is only named here, not created, which
        // SaveImageMakesAMissingPicturesFolder relies on.
        pictures = fs::path(dataFolder.path()) / "Pictures";
        kit::PhotoLibrary::shared().setPicturesFolder(pictures);
        ui::Pasteboard::generalPasteboard().resetForTesting();
        ui::Application::sharedApplication()->resetForTesting();
        // The handler reports success, so the opening target sees its URL as opened.
        ui::Application::sharedApplication()->setOpenURLHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // Popups and shared singletons are reset after each test so state does not carry into the next
    // one.
    void TearDown() override
    {
        kit::Popup::dismissAllPopups(false);
        ui::Application::sharedApplication()->resetForTesting();
        ui::Pasteboard::generalPasteboard().resetForTesting();
        kit::PhotoLibrary::shared().resetForTesting();
        VirtualClockFixture::TearDown();
    }

    fnd::testing::ScopedDataFolder dataFolder;
    fs::path pictures;
    std::vector<std::string> opened;
};

TEST_F(SAShareSheetTest, CopyLinkPutsTheLinkOnThePasteboard)
{
    EXPECT_FALSE(ui::Pasteboard::generalPasteboard().string());
    // With no image there are still three targets, in the order copy, open, save.
    auto targets = SAShareTargets::targets("https://shop.example.com/act?id=7", nullptr);
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0]->title(), "复制链接");
    EXPECT_EQ(targets[0]->tag(), SAShareTargets::CopyLinkTag);
    EXPECT_EQ(targets[0]->userInfo()["link"].stringValue(), "https://shop.example.com/act?id=7");
    targets[0]->performActivity();
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "https://shop.example.com/act?id=7");
    EXPECT_TRUE(opened.empty());
    // Copying touches neither the URL handler nor the picture folder.
    EXPECT_FALSE(fs::exists(pictures));
}

TEST_F(SAShareSheetTest, OpenInBrowserHandsOnlyHttpsLinksToTheURLOpener)
{
    struct Case {
        const char* link;
        bool opens;
    };
    // Only an https link with a host and no spaces or line breaks is opened; the scheme test
    // ignores case, and plain http, other schemes and the empty string are refused.
    const Case cases[] = {
        { "https://shop.example.com/act?id=7", true },
        { "HTTPS://shop.example.com/", true },
        { "http://shop.example.com/", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https://", false },
        { "https://shop.example.com/a b", false },
        { "https://shop.example.com/\n--flag", false },
        { "", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.link);
        opened.clear();
        auto targets = SAShareTargets::targets(c.link, nullptr);
        EXPECT_EQ(targets[1]->title(), "在浏览器中打开");
        targets[1]->performActivity();
        // A refused link never reaches the handler, so the list stays empty rather than holding a
        // rejected URL.
        EXPECT_EQ(opened, c.opens ? std::vector<std::string> { c.link } : std::vector<std::string> {});
    }
}

TEST_F(SAShareSheetTest, SaveImageWritesANewPngAndNeverOverwrites)
{
    // A 4 by 3 point image at scale 2, so the saved PNG is 8 by 6 pixels, as checked below.
    auto red = gfx::Image::withColor(gfx::Color::fromHex(0xFF0000), { 4, 3 }, 2);
    auto targets = SAShareTargets::targets("https://shop.example.com/", red);
    EXPECT_EQ(targets[2]->title(), "保存图片");

    // A file, and a link to a file outside, already take the first two names.
    fs::create_directories(pictures);
    { std::ofstream(pictures / "Cratemill 1.png") << "mine"; }
    auto outside = fs::path(dataFolder.path()) / "outside.png";
    { std::ofstream(outside) << "outside"; }
    // The second name is a symbolic link to a file outside the folder; saving must take another
    // name rather than write through it, which the unchanged outside file confirms.
    fs::create_symlink(outside, pictures / "Cratemill 2.png");

    // Two saves take names 3 and 4, the first free numbers; name 5 stays absent, so exactly two
    // files are written.
    targets[2]->performActivity();
    targets[2]->performActivity();
    EXPECT_EQ(readFile(pictures / "Cratemill 1.png"), "mine");
    EXPECT_EQ(readFile(outside), "outside");
    for (auto* name : { "Cratemill 3.png", "Cratemill 4.png" }) {
        SCOPED_TRACE(name);
        auto saved = gfx::Image::fromFile((pictures / name).string());
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->pixelWidth(), 8);
        EXPECT_EQ(saved->pixelHeight(), 6);
        EXPECT_EQ(saved->colorAt(1, 1), gfx::Color::fromHex(0xFF0000));
    }
    EXPECT_FALSE(fs::exists(pictures / "Cratemill 5.png"));
    EXPECT_TRUE(opened.empty());
}

TEST_F(SAShareSheetTest, SaveImageMakesAMissingPicturesFolder)
{
    ASSERT_FALSE(fs::exists(pictures));
    // saveImage returns the path it wrote, creating the missing folder and starting at number 1.
    auto path = SAShareTargets::saveImage(*gfx::Image::withColor(gfx::Color::white(), { 2, 2 }));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, pictures / "Cratemill 1.png");
    EXPECT_TRUE(fs::is_regular_file(*path));
}

TEST_F(SAShareSheetTest, TheSheetShowsTheTargetsAndChoosingOneRunsItAndClosesTheSheet)
{
    auto window = ui::Window::create({ 0, 0, 375, 667 });
    window->makeKeyAndVisible();

    // The nib registered in SetUp builds the sheet at the 375-point screen width.
    auto sheet = SAShareView::newFromNib();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->frame().width(), 375);
    EXPECT_EQ(SAShareView::getCellSize(), gfx::Size(SAShareViewCell::Width, SAShareViewCell::Height));
    auto collection = sheet->collectionView();
    ASSERT_TRUE(collection);
    // The sheet itself serves as the collection's data source.
    EXPECT_EQ(collection->dataSource().get(), static_cast<ui::CollectionViewDataSource*>(sheet.get()));
    auto layout = std::dynamic_pointer_cast<SAShareViewFlowLayout>(collection->collectionViewLayout());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->topOffset(), 10);
    EXPECT_EQ(layout->itemGapH(), 29);
    EXPECT_EQ(layout->itemGapV(), 10);
    EXPECT_EQ(layout->itemSize(), SAShareView::getCellSize());

    sheet->loadShareObjects(SAShareTargets::targets("https://shop.example.com/act?id=7", gfx::Image::withColor(gfx::Color::white(), { 2, 2 })));
    auto popup = kit::Popup::create(sheet, kit::Popup::ShowType::SlideInFromBottom, kit::Popup::DismissType::SlideOutToBottom);
    popup->setLayout(kit::Popup::Layout::Bottom);
    ASSERT_TRUE(popup->show());
    // The virtual clock is moved past the show animation so the sheet is in place before layout.
    advance(kit::Popup::ShowDuration + 0.1);
    window->layoutIfNeeded();

    auto cells = collection->visibleCells();
    ASSERT_EQ(cells.size(), 3u);
    std::vector<std::string> titles;
    for (std::ptrdiff_t i = 0; i < 3; ++i) {
        auto cell = std::dynamic_pointer_cast<SAShareViewCell>(collection->cellForItemAtIndexPath(ui::IndexPath::forItem(i, 0)));
        ASSERT_TRUE(cell);
        titles.push_back(cell->titleLab()->text());
        EXPECT_TRUE(cell->imageView()->image());
        // Each cell shows the thumbnail of the target at the same index, so cells follow the order
        // of shareObjects().
        EXPECT_EQ(cell->imageView()->image(), sheet->shareObjects()[std::size_t(i)]->thumbImage());
    }
    EXPECT_EQ(titles, (std::vector<std::string> { "复制链接", "在浏览器中打开", "保存图片" }));

    auto shot = renderScreenshot(*window, "share-sheet");
    ASSERT_TRUE(shot);
    // The dimmed screen above, the white cancel strip at the bottom.
    EXPECT_NE(pixelAt(shot, 187, 100), pixelAt(shot, 187, 650));
    EXPECT_EQ(pixelAt(shot, 10, 650), gfx::Color::white());

    // Choosing "在浏览器中打开" opens the link and closes the sheet.
    collection->selectItemAtIndexPath(ui::IndexPath::forItem(1, 0), false, ui::CollectionViewScrollPosition::None);
    // The delegate call runs the chosen target, clears the selection and starts dismissing the
    // popup, which has gone once the dismiss animation has run.
    sheet->didSelectItemAtIndexPath(*collection, ui::IndexPath::forItem(1, 0));
    EXPECT_EQ(opened, std::vector<std::string> { "https://shop.example.com/act?id=7" });
    EXPECT_TRUE(collection->indexPathsForSelectedItems().empty());
    advance(kit::Popup::DismissDuration + 0.1);
    EXPECT_TRUE(kit::Popup::shownPopups().empty());
}

TEST_F(SAShareSheetTest, TheCancelControlClosesTheSheetWithoutRunningATarget)
{
    auto window = ui::Window::create({ 0, 0, 375, 667 });
    window->makeKeyAndVisible();
    auto sheet = SAShareView::newFromNib();
    int runs = 0;
    // The handler adds the tag it is given, so a count of 5 shows one run with the target's tag.
    auto target = SAShareBaseActivity::initWithActionHandler([&](std::int32_t tag) { runs += tag; });
    target->setTag(5);
    sheet->loadShareObjects({ target });
    EXPECT_EQ(sheet->collectionView()->numberOfItemsInSection(0), 1);
    auto popup = kit::Popup::create(sheet);
    ASSERT_TRUE(popup->show());
    advance(kit::Popup::ShowDuration + 0.1);
    // Cancelling closes the sheet without running the target; the later direct call shows the
    // handler was still live and simply not called.
    sheet->onCancelAction();
    advance(kit::Popup::DismissDuration + 0.1);
    EXPECT_TRUE(kit::Popup::shownPopups().empty());
    EXPECT_EQ(runs, 0);
    target->performActivity();
    EXPECT_EQ(runs, 5);
}

}
