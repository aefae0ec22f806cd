#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <webp/encode.h>
#include <zlib.h>

using namespace gfx;

namespace {

// A 4 x 2 picture: left half red, right half blue, bottom-right pixel half-transparent green.
std::shared_ptr<Image> sample()
{
    auto canvas = Canvas::create({ 4, 2 }, 1);
    {
        Painter p = canvas->painter();
        p.setFillColor(Color(1, 0, 0));
        p.fillRect(Rect(0, 0, 2, 2));
        p.setFillColor(Color(0, 0, 1));
        p.fillRect(Rect(2, 0, 2, 2));
        p.setBlendMode(BlendMode::Copy);
        p.setFillColor(Color(0, 1, 0, 0.5));
        p.fillRect(Rect(3, 1, 1, 1));
    }
    return canvas->makeImage();
}

bool channelsNear(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance)
            return false;
    return true;
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void appendChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data)
{
    auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    put32(static_cast<std::uint32_t>(data.size()));
    std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(static_cast<std::uint32_t>(crc32(0, png.data() + typeAt, static_cast<uInt>(png.size() - typeAt))));
}

// A complete black-and-white PNG (one bit per pixel) of the given size: all-white rows compress
// to almost nothing, so a picture of hundreds of millions of pixels takes a few kilobytes.
std::vector<std::uint8_t> flatPng(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> png = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    std::vector<std::uint8_t> header;
    for (std::uint32_t v : { width, height })
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<std::uint8_t>(v >> shift));
    header.insert(header.end(), { 1, 0, 0, 0, 0 }); // bit depth 1, greyscale, deflate, no filter, no interlace
    appendChunk(png, "IHDR", header);

    std::vector<std::uint8_t> row(1 + (width + 7) / 8, 0xFF);
    row[0] = 0; // filter type None
    std::vector<std::uint8_t> compressed;
    z_stream z {};
    EXPECT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
    std::vector<std::uint8_t> out(1 << 16);
    for (std::uint32_t y = 0; y < height; ++y) {
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        int status;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            status = deflate(&z, flush);
            compressed.insert(compressed.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }
    deflateEnd(&z);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

}

TEST(Image, PngSizeIsCheckedBeforeAnyPixelIsDecoded)
{
    // The same picture small enough decodes, so the refusals below are about size alone.
    auto small = Image::decode(flatPng(300, 200));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelWidth(), 300);
    EXPECT_EQ(small->pixelAt(299, 199), 0xFFFFFFFFu);

    // 400 million pixels (1.6 GB as a bitmap) from about 50 KB of file.
    auto huge = flatPng(20000, 20000);
    EXPECT_LT(huge.size(), 100u * 1024);
    EXPECT_FALSE(Image::decode(huge));
    // Past the largest side a bitmap can have, however few pixels.
    EXPECT_FALSE(Image::decode(flatPng(40000, 1)));

    // A file whose first chunk is not the header is not a PNG.
    auto headless = flatPng(4, 4);
    headless[12] = 'X';
    EXPECT_FALSE(Image::decode(headless));
}

TEST(Image, DecodesPngJpegAndWebPByTheirFirstBytes)
{
    auto image = sample();
    ASSERT_TRUE(image);

    auto png = Image::decode(image->pngData(), 2.0);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixelWidth(), 4);
    EXPECT_EQ(png->size(), (Size { 2, 1 }));
    EXPECT_EQ(png->pixelAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(png->pixelAt(3, 0), 0xFF0000FFu);
    EXPECT_TRUE(channelsNear(png->pixelAt(3, 1), 0x8000FF00u, 1)) << std::hex << png->pixelAt(3, 1);

    // A larger flat picture so that lossy coding keeps the colours.
    auto flat = Image::withColor(Color::fromHex(0x3366CC), { 16, 16 });
    auto jpegBytes = flat->jpegData(0.9);
    ASSERT_GT(jpegBytes.size(), 3u);
    EXPECT_EQ(jpegBytes[0], 0xFF);
    EXPECT_EQ(jpegBytes[1], 0xD8);
    auto jpeg = Image::decode(jpegBytes);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->pixelWidth(), 16);
    EXPECT_TRUE(channelsNear(jpeg->pixelAt(8, 8), 0xFF3366CCu, 4)) << std::hex << jpeg->pixelAt(8, 8);
    // Quality decides the size of a detailed picture.
    auto stripes = Canvas::create({ 32, 32 }, 1);
    {
        Painter p = stripes->painter();
        for (int i = 0; i < 32; i += 2) {
            p.setFillColor(Color::fromHex(0x010203u * static_cast<unsigned>(i * 7)));
            p.fillRect(Rect(i, 0, 1, 32));
            p.fillRect(Rect(0, i, 32, 0.5));
        }
    }
    EXPECT_LT(stripes->makeImage()->jpegData(0.1).size(), stripes->makeImage()->jpegData(1.0).size());

    // WebP made by the library's own encoder, with straight alpha.
    std::vector<std::uint8_t> rgba = { 255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 255, 255, 255, 0 };
    std::uint8_t* out = nullptr;
    std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), 2, 2, 8, &out);
    ASSERT_GT(size, 0u);
    std::vector<std::uint8_t> webpBytes(out, out + size);
    WebPFree(out);
    auto webp = Image::decode(webpBytes);
    ASSERT_TRUE(webp);
    EXPECT_EQ(webp->pixelAt(0, 0), 0xFFFF0000u);
    EXPECT_TRUE(channelsNear(webp->pixelAt(1, 0), 0x8000FF00u, 1)) << std::hex << webp->pixelAt(1, 0);
    EXPECT_EQ(webp->pixelAt(0, 1), 0xFF0000FFu);
    EXPECT_EQ(webp->pixelAt(1, 1) >> 24, 0u);

    // Unknown and damaged data give no image.
    EXPECT_FALSE(Image::decode(std::vector<std::uint8_t> { 'G', 'I', 'F', '8', '9', 'a' }));
    EXPECT_FALSE(Image::decode(std::vector<std::uint8_t>(jpegBytes.begin(), jpegBytes.begin() + 20)));
    auto brokenPng = image->pngData();
    brokenPng.resize(brokenPng.size() / 2);
    EXPECT_FALSE(Image::decode(brokenPng));
    EXPECT_FALSE(Image::decode(std::vector<std::uint8_t>(webpBytes.begin(), webpBytes.begin() + 16)));
}

class NamedImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::path(std::getenv("CRATEMILL_HOME")) / "resources";
        std::filesystem::create_directories(m_dir / "images");
        setenv("CRATEMILL_RESOURCES", m_dir.c_str(), 1);
        Image::purgeNamedCache();
    }
    void TearDown() override
    {
        unsetenv("CRATEMILL_RESOURCES");
        Image::purgeNamedCache();
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path m_dir;
};

TEST_F(NamedImages, PrefersTheDoubleScaleFileAndReportsItsScale)
{
    writeFile(m_dir / "images" / "icon@2x.png", Image::withColor(Color(1, 0, 0), { 20, 10 })->pngData());
    writeFile(m_dir / "images" / "icon.png", Image::withColor(Color(0, 0, 1), { 10, 5 })->pngData());
    writeFile(m_dir / "images" / "plain.png", Image::withColor(Color(0, 1, 0), { 3, 3 })->pngData());

    auto icon = Image::named("icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size(), (Size { 10, 5 }));
    EXPECT_EQ(icon->pixelAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(Image::named("icon"), icon) << "loaded once and reused";
    EXPECT_EQ(Image::named("icon.png"), Image::named("icon.png"));

    auto plain = Image::named("plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->scale(), 1);

    EXPECT_EQ(Image::named("missing"), nullptr);
    EXPECT_EQ(Image::named(""), nullptr);
    writeFile(m_dir / "secret.png", Image::withColor(Color(0, 1, 0), { 3, 3 })->pngData());
    EXPECT_EQ(Image::named("../secret"), nullptr) << "names stay inside the images folder";
    EXPECT_EQ(Image::named((m_dir / "secret").string()), nullptr);
}

TEST_F(NamedImages, ImagesComeFromTheMainBundlesResourcesFolder)
{
    // A resources folder named by the environment.
    setenv("CRATEMILL_RESOURCES", CRATEMILL_SOURCE_DIR "/tests/platform/gfx/resources", 1);
    auto swatch = Image::named("gfxTestSwatch");
    ASSERT_TRUE(swatch);
    EXPECT_EQ(swatch->scale(), 2);
    EXPECT_EQ(swatch->size(), (Size { 2, 2 }));

    // Without one, the application's own resources next to the program.
    unsetenv("CRATEMILL_RESOURCES");
    EXPECT_FALSE(Image::named("gfxTestSwatch"));
    auto shipped = Image::named("navigationBackBtn");
    ASSERT_TRUE(shipped);
    EXPECT_EQ(shipped->scale(), 2);
    EXPECT_EQ(shipped->size(), (Size { 13, 21 }));
}

TEST(Image, FileNameGivesTheScale)
{
    auto dir = std::filesystem::path(std::getenv("CRATEMILL_HOME"));
    auto bytes = Image::withColor(Color::black(), { 6, 6 })->pngData();
    for (auto [name, scale] : { std::pair { "a@3x.png", 3.0 }, { "b@2x.png", 2.0 }, { "c.png", 1.0 } }) {
        writeFile(dir / name, bytes);
        auto image = Image::fromFile((dir / name).string());
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->scale(), scale) << name;
        EXPECT_EQ(image->size().width, 6 / scale) << name;
    }
    EXPECT_FALSE(Image::fromFile((dir / "none.png").string()));
}

TEST(Image, CropScaleTintAndAlphaMakeNewPixels)
{
    auto image = sample();

    auto crop = image->cropped(Rect(1, 0, 2, 2));
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->pixelWidth(), 2);
    EXPECT_EQ(crop->pixelAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(crop->pixelAt(1, 0), 0xFF0000FFu);
    auto clipped = image->cropped(Rect(3, 1, 10, 10), 2);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->pixelWidth(), 1) << "clipped to the bitmap";
    EXPECT_EQ(clipped->scale(), 2);
    EXPECT_FALSE(image->cropped(Rect(10, 10, 2, 2)));

    auto big = image->scaledTo({ 8, 4 }, 2);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->pixelWidth(), 16);
    EXPECT_EQ(big->pixelHeight(), 8);
    EXPECT_EQ(big->pixelAt(1, 1), 0xFFFF0000u);
    EXPECT_EQ(big->pixelAt(14, 1), 0xFF0000FFu);

    auto tinted = image->tinted(Color(0, 0, 0));
    EXPECT_EQ(tinted->pixelAt(0, 0), 0xFF000000u);
    EXPECT_EQ(tinted->pixelAt(3, 0), 0xFF000000u);
    EXPECT_TRUE(channelsNear(tinted->pixelAt(3, 1), 0x80000000u, 1)) << "keeps the shape's alpha";
    auto shape = Image::withColor(Color::clear(), { 2, 1 });
    EXPECT_EQ(shape->tinted(Color(1, 0, 0))->pixelAt(0, 0), 0u) << "transparent stays transparent";

    auto faded = image->withAlpha(0.5);
    EXPECT_TRUE(channelsNear(faded->pixelAt(0, 0), 0x80FF0000u, 1)) << std::hex << faded->pixelAt(0, 0);
    EXPECT_EQ(image->pixelAt(0, 0), 0xFFFF0000u) << "the original is unchanged";

    auto dot = Image::withColor(Color(0, 1, 0, 0.3));
    EXPECT_EQ(dot->size(), (Size { 1, 1 }));
    EXPECT_EQ(dot->scale(), 1);
    EXPECT_TRUE(channelsNear(dot->pixelAt(0, 0), Color(0, 1, 0, 0.3).toARGB32(), 1));
}

TEST(Image, ResizableImagesDrawTheirCapsUnstretched)
{
    // 3 x 3 points: a red frame one point wide around a blue centre.
    auto canvas = Canvas::create({ 3, 3 }, 1);
    {
        Painter p = canvas->painter();
        p.setFillColor(Color(1, 0, 0));
        p.fillRect(Rect(0, 0, 3, 3));
        p.setFillColor(Color(0, 0, 1));
        p.fillRect(Rect(1, 1, 1, 1));
    }
    auto frame = canvas->makeImage()->resizableImage({ 1, 1, 1, 1 });
    EXPECT_TRUE(frame->isResizable());
    for (auto mode : { ImageResizingMode::Tile, ImageResizingMode::Stretch }) {
        auto target = Canvas::create({ 20, 10 }, 2);
        {
            Painter p = target->painter();
            p.drawImage(*frame->resizableImage({ 1, 1, 1, 1 }, mode), Rect(0, 0, 20, 10));
        }
        EXPECT_EQ(target->pixelAt(0, 0), 0xFFFF0000u);
        EXPECT_EQ(target->pixelAt(1, 10), 0xFFFF0000u) << "left cap stays 1 point (2 pixels) wide";
        EXPECT_EQ(target->pixelAt(2, 10), 0xFF0000FFu);
        EXPECT_EQ(target->pixelAt(37, 10), 0xFF0000FFu);
        EXPECT_EQ(target->pixelAt(38, 10), 0xFFFF0000u);
        EXPECT_EQ(target->pixelAt(20, 19), 0xFFFF0000u) << "bottom cap";
        EXPECT_EQ(target->pixelAt(20, 17), 0xFF0000FFu);
    }
    // Without caps the whole picture stretches: the frame becomes 10 points wide.
    auto target = Canvas::create({ 30, 30 }, 1);
    {
        Painter p = target->painter();
        p.drawImage(*canvas->makeImage(), Rect(0, 0, 30, 30));
    }
    EXPECT_EQ(target->pixelAt(3, 15), 0xFFFF0000u);
    EXPECT_GT(target->colorAt(15, 15).blue, 0.9);
    EXPECT_LT(target->colorAt(15, 15).red, 0.1);
}
