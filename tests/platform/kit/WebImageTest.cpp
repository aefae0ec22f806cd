#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/Digest.h"
#include "platform/kit/WebImage.h"
#include "platform/net/SessionManager.h"
#include "platform/net/URLError.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using kit::WebImage;

namespace {

std::string bytesText(const std::vector<std::uint8_t>& bytes)
{
    return { bytes.begin(), bytes.end() };
}

std::string pngOf(const gfx::Color& colour, double side = 8)
{
    return bytesText(gfx::Image::withColor(colour, { side, side })->pngData());
}

std::string webpOf(std::uint8_t r, std::uint8_t g, std::uint8_t b, int width, int height)
{
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < width * height; ++i)
        rgba.insert(rgba.end(), { r, g, b, 255 });
    std::uint8_t* out = nullptr;
    auto size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
    std::string data(reinterpret_cast<const char*>(out), size);
    WebPFree(out);
    return data;
}

struct Outcome {
    int calls = 0;
    std::shared_ptr<gfx::Image> image;
    std::optional<fnd::Error> error;
    WebImage::CacheType cacheType = WebImage::CacheType::None;

    WebImage::Completion callback()
    {
        return [this](const std::shared_ptr<gfx::Image>& i, const std::optional<fnd::Error>& e, WebImage::CacheType t, const std::string&) {
            ++calls;
            image = i;
            error = e;
            cacheType = t;
        };
    }
};

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void expectColour(const std::shared_ptr<gfx::Image>& image, int r, int g, int b, int tolerance = 0)
{
    ASSERT_TRUE(image);
    auto pixel = image->pixelAt(0, 0);
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), r, tolerance);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), g, tolerance);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), b, tolerance);
}

class WebImageTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        manager.resetForTesting();
        manager.clearDisk();
    }
    void TearDown() override
    {
        manager.resetForTesting();
        dispatch::RunLoop::main().runUntil([&] { return manager.session()->tasks().empty(); }, 10);
        VirtualClockFixture::TearDown();
    }

    std::string url(const std::string& path) const { return server.baseURL() + path; }
    bool waitFor(const Outcome& outcome) { return runUntil([&] { return outcome.calls > 0; }, 30); }

    WebImage& manager = WebImage::sharedManager();
    LoopbackServer server;
    std::shared_ptr<gfx::Image> placeholder = gfx::Image::withColor(gfx::Color::gray(), { 2, 2 });
};

}

TEST_F(WebImageTest, ShowsThePlaceholderFirstThenTheImageThenServesItFromMemoryAndFromDisk)
{
    server.route("GET", "/covers/a.png", LoopbackServer::Reply::text(pngOf(gfx::Color(1, 0, 0)), "image/png"));
    auto address = url("covers/a.png");

    auto view = ui::ImageView::create(gfx::Rect { 0, 0, 40, 40 });
    Outcome first;
    manager.setImageWithURL(view, address, placeholder, first.callback());
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_EQ(manager.imageURLForView(view), address);
    ASSERT_TRUE(waitFor(first));
    EXPECT_FALSE(first.error);
    EXPECT_EQ(first.cacheType, WebImage::CacheType::None);
    EXPECT_EQ(view->image(), first.image);
    EXPECT_EQ(first.image->pixelWidth(), 8);
    expectColour(view->image(), 255, 0, 0);

    // On disk under the MD5 of the URL, never under the URL's own text.
    auto path = manager.cachePathForKey(address);
    EXPECT_EQ(std::filesystem::path(path).filename().string(), fnd::Digest::md5(address));
    EXPECT_EQ(std::filesystem::path(path).parent_path().filename().string(), "WebImageCache");
    EXPECT_TRUE(std::filesystem::exists(path));

    // A second view gets it from memory at once, without a request.
    auto reused = ui::ImageView::create(gfx::Rect { 0, 0, 40, 40 });
    Outcome fromMemory;
    manager.setImageWithURL(reused, address, placeholder, fromMemory.callback());
    EXPECT_EQ(reused->image(), first.image);
    EXPECT_EQ(fromMemory.calls, 0); // the completion comes on the loop
    ASSERT_TRUE(waitFor(fromMemory));
    EXPECT_EQ(fromMemory.cacheType, WebImage::CacheType::Memory);

    // With the memory emptied, the disk answers, still without a request.
    manager.clearMemory();
    EXPECT_EQ(manager.imageFromMemoryCacheForKey(address), nullptr);
    auto third = ui::ImageView::create(gfx::Rect { 0, 0, 40, 40 });
    Outcome fromDisk;
    manager.setImageWithURL(third, address, placeholder, fromDisk.callback());
    EXPECT_EQ(third->image(), placeholder);
    ASSERT_TRUE(waitFor(fromDisk));
    EXPECT_EQ(fromDisk.cacheType, WebImage::CacheType::Disk);
    expectColour(third->image(), 255, 0, 0);
    EXPECT_NE(manager.imageFromMemoryCacheForKey(address), nullptr);
    EXPECT_EQ(server.requestsTo("/covers/a.png").size(), 1u);
}

TEST_F(WebImageTest, DecodesPngJpegAndWebp)
{
    struct Case {
        std::string path;
        std::string body;
        std::string contentType;
        int width;
        int r, g, b, tolerance;
    };
    const Case cases[] = {
        { "/p.png", pngOf(gfx::Color(0, 0, 1), 5), "image/png", 5, 0, 0, 255, 0 },
        { "/j.jpg", bytesText(gfx::Image::withColor(gfx::Color(0, 1, 0), { 16, 16 })->jpegData(0.95)), "image/jpeg", 16, 0, 255, 0, 8 },
        { "/w.webp", webpOf(200, 100, 50, 7, 3), "image/webp", 7, 200, 100, 50, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server.route("GET", c.path, LoopbackServer::Reply::text(c.body, c.contentType));
        auto view = ui::ImageView::create(gfx::Rect { 0, 0, 20, 20 });
        Outcome outcome;
        manager.setImageWithURL(view, url(c.path.substr(1)), placeholder, outcome.callback());
        ASSERT_TRUE(waitFor(outcome));
        ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
        EXPECT_EQ(view->image()->pixelWidth(), c.width);
        expectColour(view->image(), c.r, c.g, c.b, c.tolerance);
    }
}

TEST_F(WebImageTest, AReusedViewNeverReceivesTheImageOfItsEarlierURL)
{
    auto gate = server.hold("GET", "/slow.png", LoopbackServer::Reply::text(pngOf(gfx::Color(1, 0, 0)), "image/png"));
    server.route("GET", "/fast.png", LoopbackServer::Reply::text(pngOf(gfx::Color(0, 0, 1)), "image/png"));

    auto cell = ui::ImageView::create(gfx::Rect { 0, 0, 40, 40 });
    Outcome slow;
    manager.setImageWithURL(cell, url("slow.png"), placeholder, slow.callback());
    dispatch::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(gate->waitForArrival());

    Outcome fast;
    manager.setImageWithURL(cell, url("fast.png"), placeholder, fast.callback());
    EXPECT_EQ(cell->image(), placeholder);
    ASSERT_TRUE(waitFor(fast));
    gate->release();
    ASSERT_TRUE(runUntil([&] { return manager.session()->tasks().empty(); }, 30));
    dispatch::RunLoop::main().runUntilIdle();

    EXPECT_EQ(slow.calls, 0);
    EXPECT_EQ(manager.imageURLForView(cell), url("fast.png"));
    expectColour(cell->image(), 0, 0, 255);
    EXPECT_EQ(manager.imageFromCacheForKey(url("slow.png")), nullptr);

    // Reset to nothing while loading: the placeholder stays.
    auto second = server.hold("GET", "/slow2.png", LoopbackServer::Reply::text(pngOf(gfx::Color(1, 0, 0)), "image/png"));
    Outcome abandoned;
    manager.setImageWithURL(cell, url("slow2.png"), placeholder, abandoned.callback());
    dispatch::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(second->waitForArrival());
    manager.cancelCurrentImageLoad(cell);
    second->release();
    ASSERT_TRUE(runUntil([&] { return manager.session()->tasks().empty(); }, 30));
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(abandoned.calls, 0);
    EXPECT_EQ(cell->image(), placeholder);
    EXPECT_EQ(manager.imageURLForView(cell), std::nullopt);
}

TEST_F(WebImageTest, FailuresKeepThePlaceholderAndCacheNothing)
{
    server.route("GET", "/junk.png", LoopbackServer::Reply::text("<html>not an image</html>", "text/html"));
    struct Case {
        std::string address;
        std::string domain;
        std::int64_t code;
    };
    const Case cases[] = {
        { url("missing.png"), net::URLError::Domain, net::URLError::BadServerResponse },
        { url("junk.png"), WebImage::ErrorDomain, WebImage::UndecodableImage },
        { "file:///etc/passwd", WebImage::ErrorDomain, WebImage::InvalidURL },
        { "", WebImage::ErrorDomain, WebImage::InvalidURL },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto view = ui::ImageView::create(gfx::Rect { 0, 0, 40, 40 });
        Outcome outcome;
        manager.setImageWithURL(view, c.address, placeholder, outcome.callback());
        ASSERT_TRUE(waitFor(outcome));
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.image, nullptr);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain(), c.domain);
        EXPECT_EQ(outcome.error->code(), c.code);
        EXPECT_EQ(view->image(), placeholder);
        EXPECT_FALSE(std::filesystem::exists(manager.cachePathForKey(c.address)));
    }
    EXPECT_EQ(server.requestsTo("/missing.png").size(), 1u);
}

TEST_F(WebImageTest, TheMemoryCacheDropsTheLeastRecentlyUsedImagesFirstByBytes)
{
    auto image = [](double side) { return gfx::Image::withColor(gfx::Color::black(), { side, side }); };
    manager.setMaxMemoryCost(1000); // 10 x 10 pixels cost 400 bytes
    manager.storeImage(image(10), nullptr, "a");
    manager.storeImage(image(10), nullptr, "b");
    EXPECT_EQ(manager.memoryCost(), 800u);
    EXPECT_TRUE(manager.imageFromMemoryCacheForKey("a")); // a is now the most recent
    manager.storeImage(image(10), nullptr, "c");
    EXPECT_TRUE(manager.imageFromMemoryCacheForKey("a"));
    EXPECT_FALSE(manager.imageFromMemoryCacheForKey("b"));
    EXPECT_TRUE(manager.imageFromMemoryCacheForKey("c"));
    EXPECT_EQ(manager.memoryCost(), 800u);

    manager.storeImage(image(20), nullptr, "too-big"); // 1600 bytes never fit
    EXPECT_FALSE(manager.imageFromMemoryCacheForKey("too-big"));
    EXPECT_EQ(manager.memoryCost(), 800u);
    manager.setMaxMemoryCost(64u << 20);
}

TEST_F(WebImageTest, TheDiskCacheNeverWritesOrReadsThroughALink)
{
    namespace fs = std::filesystem;
    const std::string address = "https://images.example/covers/b.png";
    const std::string path = manager.cachePathForKey(address);
    const std::string elsewhere = fnd::DataDirectory::path() + "/elsewhere";
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    fs::create_directories(manager.diskCacheDirectory());
    std::ofstream(elsewhere + "/partial-target") << "theirs 1";
    std::ofstream(elsewhere + "/final-target") << "theirs 2";
    fs::create_symlink(elsewhere + "/partial-target", path + ".partial");
    fs::create_symlink(elsewhere + "/final-target", path);

    auto png = gfx::Image::withColor(gfx::Color(0, 0, 1), { 4, 4 })->pngData();
    manager.storeImage(gfx::Image::decode(png), &png, address);

    EXPECT_EQ(fileText(elsewhere + "/partial-target"), "theirs 1");
    EXPECT_EQ(fileText(elsewhere + "/final-target"), "theirs 2");
    EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".partial")));
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(fileText(path), bytesText(png));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A link in the cached file's place is not read as the image either.
    std::ofstream(elsewhere + "/image.png", std::ios::binary) << bytesText(png);
    fs::remove(path);
    fs::create_symlink(elsewhere + "/image.png", path);
    manager.clearMemory();
    EXPECT_FALSE(manager.imageFromDiskCacheForKey(address));
    fs::remove_all(elsewhere);
}

TEST_F(WebImageTest, LoadsOfAManagerThatIsGoneNeverComplete)
{
    server.route("GET", "/covers/a.png", LoopbackServer::Reply::text(pngOf(gfx::Color(1, 0, 0)), "image/png"));
    std::vector<std::shared_ptr<ui::ImageView>> views;
    for (int i = 0; i < 3; ++i)
        views.push_back(ui::ImageView::create(gfx::Rect { 0, 0, 40, 40 }));
    Outcome outcome;
    {
        WebImage own;
        own.storeImage(gfx::Image::withColor(gfx::Color(0, 1, 0), { 4, 4 }), nullptr, "in-memory");
        own.setImageWithURL(views[0], "in-memory", placeholder, outcome.callback()); // completes on the loop
        own.setImageWithURL(views[1], "not a web address", placeholder, outcome.callback()); // fails on the loop
        own.setImageWithURL(views[2], url("covers/a.png"), placeholder, outcome.callback()); // reads the disk on the loop
    }
    dispatch::RunLoop::main().runUntilIdle();
    advance(1);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(views[2]->image(), placeholder);
    EXPECT_TRUE(server.requestsTo("/covers/a.png").empty());
}
