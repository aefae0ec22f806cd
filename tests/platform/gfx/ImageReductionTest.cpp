#include "platform/gfx/Image.h"
#include "platform/gfx/ImageProbe.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>

namespace {

// Pixels from a function of (x, y) giving straight opaque 0xRRGGBB.
std::shared_ptr<gfx::Image> imageOf(int w, int h, std::uint32_t (*colour)(int, int))
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    auto* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = 0xff000000u | colour(x, y);
    cairo_surface_mark_dirty(surface);
    return gfx::Image::adoptSurface(surface, 1.0);
}

double distance(gfx::Color a, gfx::Color b)
{
    return std::fabs(a.red - b.red) + std::fabs(a.green - b.green) + std::fabs(a.blue - b.blue) + std::fabs(a.alpha - b.alpha);
}

}

TEST(ImageReductionTest, LargeReductionsAverageEveryPixelAndKeepTheLayout)
{
    struct Case {
        int w, h, tw, th;
    };
    // Whole factors, uneven ones with a partial last block, and a reduction under two on one side.
    const Case cases[] = { { 400, 200, 100, 50 }, { 403, 301, 50, 37 }, { 4032, 3024, 1000, 750 }, { 300, 300, 200, 40 } };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // One-pixel black and white checks average to mid grey everywhere.
        auto checks = imageOf(c.w, c.h, [](int x, int y) -> std::uint32_t { return (x + y) % 2 ? 0xffffff : 0x000000; });
        auto small = checks->scaledTo({ double(c.tw), double(c.th) }, 1);
        ASSERT_TRUE(small);
        EXPECT_EQ(small->pixelWidth(), c.tw);
        EXPECT_EQ(small->pixelHeight(), c.th);
        for (auto [x, y] : { std::pair { 1, 1 }, std::pair { c.tw / 2, c.th / 2 }, std::pair { c.tw - 2, c.th - 2 } })
            EXPECT_LT(distance(small->colorAt(x, y), gfx::Color::fromWhite(0.5)), 0.08) << x << "," << y;

        // Left half red, right half blue: each side keeps its colour.
        auto halves = imageOf(c.w, c.h, [](int, int) -> std::uint32_t { return 0; });
        cairo_surface_t* s = halves->surface();
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, c.w / 2.0, c.h);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_rectangle(cr, c.w / 2.0, 0, c.w / 2.0, c.h);
        cairo_fill(cr);
        cairo_destroy(cr);
        auto reduced = halves->scaledTo({ double(c.tw), double(c.th) }, 1);
        EXPECT_LT(distance(reduced->colorAt(2, c.th / 2), gfx::Color(1, 0, 0)), 0.05);
        EXPECT_LT(distance(reduced->colorAt(c.tw - 3, c.th / 2), gfx::Color(0, 0, 1)), 0.05);
    }
}

TEST(ImageReductionTest, ProbesReadTheSizeWithoutDecodingAndRefuseOtherBytes)
{
    auto image = gfx::Image::withColor(gfx::Color(0.2, 0.4, 0.6), { 64, 48 });
    auto png = image->pngData();
    auto jpeg = image->jpegData(0.8);
    auto pngSize = gfx::probeImage(png.data(), png.size());
    auto jpegSize = gfx::probeImage(jpeg.data(), jpeg.size());
    ASSERT_TRUE(pngSize && jpegSize);
    EXPECT_EQ(pngSize->format, gfx::ImageFormat::PNG);
    EXPECT_EQ(jpegSize->format, gfx::ImageFormat::JPEG);
    EXPECT_EQ(std::pair(jpegSize->width, jpegSize->height), std::pair(64, 48));
    const std::uint8_t text[] = "GIF89a not a photo";
    EXPECT_FALSE(gfx::probeImage(text, sizeof text));
    EXPECT_FALSE(gfx::probeImage(jpeg.data(), 2));
    EXPECT_FALSE(gfx::decodeFitting(text, sizeof text, 100));
}
