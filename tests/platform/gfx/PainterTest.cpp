/*
 * Tests for the painting layer: each test makes a Canvas with a size in points and a scale in
 * pixels per point, draws through a Painter from canvas->painter(), then reads packed ARGB pixels
 * back with pixelAt. Each Painter lives in its own block, so it is destroyed before the pixels are
 * checked. Exact pixel values pin down clips, save/restore state, dashes, blend modes, transforms,
 * PNG round trips and canvases over caller-owned memory.
 */
#include "platform/foundation/Check.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gfx;

namespace {

// Top byte of a packed ARGB pixel: 0xFFFF0000 gives 255, and a cleared pixel (0) gives 0.
std::uint32_t alphaOf(std::uint32_t argb) { return argb >> 24; }

}

TEST(Painter, ClipsToRoundedRectsEllipsesAndEvenOddHoles)
{
    // At scale 2 the canvas is 200x200 pixels and the corner radius of 20 points is 40 pixels, so
    // pixel (1,1) lies outside the arc centred at (40,40), while (20,20), about 28 pixels from
    // that centre, lies inside.
    auto canvas = Canvas::create({ 100, 100 }, 2);
    {
        Painter p = canvas->painter();
        p.save();
        p.clip(Path::roundedRect(Rect(0, 0, 100, 100), 20));
        p.setFillColor(Color(1, 0, 0));
        p.fillRect(Rect(0, 0, 100, 100));
        p.restore();
    }
    EXPECT_EQ(canvas->pixelAt(1, 1), 0u) << "corner outside the rounding";
    EXPECT_EQ(canvas->pixelAt(198, 198), 0u);
    EXPECT_EQ(canvas->pixelAt(100, 1), 0xFFFF0000u) << "edge between the corners";
    EXPECT_EQ(canvas->pixelAt(20, 20), 0xFFFF0000u);

    auto oval = Canvas::create({ 100, 50 }, 1);
    {
        Painter p = oval->painter();
        // Pixel (10,5) is outside the ellipse: ((10-50)/50)² + ((5-25)/25)² = 0.64 + 0.64 = 1.28 >
        // 1. Pixel (2,25), with its centre at 2.5, gives ((2.5-50)/50)² = 0.9025 < 1, so it is
        // inside.
        p.clipToEllipse(Rect(0, 0, 100, 50));
        p.setFillColor(Color(0, 0, 1));
        p.fillRect(Rect(0, 0, 100, 50));
    }
    EXPECT_EQ(oval->pixelAt(50, 25), 0xFF0000FFu);
    EXPECT_EQ(oval->pixelAt(2, 25), 0xFF0000FFu) << "ellipse reaches its left edge";
    EXPECT_EQ(oval->pixelAt(10, 5), 0u);
    EXPECT_EQ(oval->pixelAt(90, 45), 0u);

    auto ring = Canvas::create({ 60, 60 }, 1);
    {
        Painter p = ring->painter();
        Path path = Path::rect(Rect(0, 0, 60, 60));
        path.addRect(Rect(20, 20, 20, 20));
        // The inner square is crossed twice: even-odd makes that a hole, while non-zero counts
        // winding 2 and fills it. No colour is set, so the fill is opaque black.
        p.fill(path, FillRule::EvenOdd);
    }
    EXPECT_EQ(ring->pixelAt(30, 30), 0u) << "even-odd hole";
    EXPECT_EQ(ring->pixelAt(10, 30), 0xFF000000u);
    auto solid = Canvas::create({ 60, 60 }, 1);
    {
        Painter p = solid->painter();
        Path path = Path::rect(Rect(0, 0, 60, 60));
        path.addRect(Rect(20, 20, 20, 20));
        p.fill(path);
    }
    EXPECT_EQ(solid->pixelAt(30, 30), 0xFF000000u) << "non-zero fills the same-direction inner square";
}

TEST(Painter, DashedLinesLeaveGapsAndFollowThePhase)
{
    // The vertical dashed line: 5 on, 2 off, 2 wide, down the middle of a 2 x 40 view.
    auto draw = [](double phase) {
        // The canvas is 2 pixels wide and the 2-wide stroke is centred on x = 1, so it covers both
        // columns whole and each row is either fully inked or untouched.
        auto canvas = Canvas::create({ 2, 40 }, 1);
        Painter p = canvas->painter();
        p.setStrokeColor(Color::fromHex(0xF56121));
        p.setLineWidth(2);
        p.setLineDash({ 5, 2 }, phase);
        p.stroke(Path::line({ 1, 0 }, { 1, 40 }));
        return canvas;
    };
    auto line = draw(0);
    std::string pattern;
    // A period of 7 pixels: rows 0-4 ink, 5-6 gap, 7-11 ink, 12-13 gap. '?' marks any partial
    // alpha at a dash end.
    for (int y = 0; y < 14; ++y)
        pattern += alphaOf(line->pixelAt(0, y)) == 255 ? '#' : alphaOf(line->pixelAt(0, y)) == 0 ? '.' : '?';
    EXPECT_EQ(pattern, "#####..#####..");
    EXPECT_EQ(line->pixelAt(1, 2), Color::fromHex(0xF56121).toARGB32());
    // A phase of 5 skips the first dash, so rows 0-1 fall in the gap and ink resumes at row 2.
    auto shifted = draw(5);
    EXPECT_EQ(alphaOf(shifted->pixelAt(0, 0)), 0u) << "phase 5 starts in the gap";
    EXPECT_EQ(alphaOf(shifted->pixelAt(0, 2)), 255u);

    // Row 5 is a gap in draw(0), so ink there can only come from the second, undashed stroke.
    auto solid = draw(0);
    {
        Painter p = solid->painter();
        p.setLineWidth(2);
        p.setLineDash({});
        p.stroke(Path::line({ 1, 0 }, { 1, 40 }));
    }
    EXPECT_EQ(alphaOf(solid->pixelAt(0, 5)), 255u) << "an empty pattern draws solid";
}

TEST(Painter, BlendModesAndGlobalAlpha)
{
    auto canvas = Canvas::create({ 10, 10 }, 1);
    {
        Painter p = canvas->painter();
        p.setFillColor(Color(1, 1, 0));
        p.fillRect(Rect(0, 0, 10, 10));
        // Multiply works per channel: (1,1,0) × (0,1,1) = (0,1,0), pure green.
        p.setBlendMode(BlendMode::Multiply);
        p.setFillColor(Color(0, 1, 1));
        p.fillRect(Rect(0, 0, 5, 10));
        p.setBlendMode(BlendMode::Normal);
        // Half-alpha blue over opaque yellow mixes each channel half and half: red 0.5·0 + 0.5·1 =
        // 0.5, green 0.5, blue 0.5·1 + 0.5·0 = 0.5, which is grey. The 1.5/255 tolerance allows
        // for 8-bit rounding.
        p.setAlpha(0.5);
        p.setFillColor(Color(0, 0, 1));
        p.fillRect(Rect(5, 0, 5, 10));
    }
    EXPECT_EQ(canvas->pixelAt(2, 5), 0xFF00FF00u) << "yellow times cyan is green";
    Color mixed = canvas->colorAt(7, 5);
    EXPECT_TRUE(mixed.isClose(Color(0.5, 0.5, 0.5), 1.5 / 255)) << std::hex << canvas->pixelAt(7, 5);

    // Alpha and blend mode belong to the saved state.
    auto restored = Canvas::create({ 4, 4 }, 1);
    {
        Painter p = restored->painter();
        p.save();
        p.setAlpha(0.2);
        p.setFillColor(Color(1, 0, 0));
        // Restore drops both the alpha of 0.2 and the red fill, so the fill that follows is opaque
        // default black.
        p.restore();
        EXPECT_EQ(p.alpha(), 1.0);
        p.fillRect(Rect(0, 0, 4, 4));
    }
    EXPECT_EQ(restored->pixelAt(1, 1), 0xFF000000u) << "fill colour restored to black, alpha to 1";
}

TEST(Painter, ImageMaskClipAndTransforms)
{
    // A mask: left half opaque, right half transparent.
    auto maskCanvas = Canvas::create({ 2, 1 }, 1);
    {
        Painter p = maskCanvas->painter();
        // Only the left pixel of the 2x1 mask gets the default black, so the mask's alpha is 255
        // on the left and 0 on the right.
        p.fillRect(Rect(0, 0, 1, 1));
    }
    auto mask = maskCanvas->makeImage();

    auto canvas = Canvas::create({ 40, 40 }, 1);
    {
        Painter p = canvas->painter();
        p.save();
        // The mask is stretched over 40x20 points, so its left pixel governs x < 20 and its right
        // pixel x ≥ 20. Nothing passes below y = 20.
        p.clipToMask(*mask, Rect(0, 0, 40, 20));
        p.setFillColor(Color(0, 0, 1));
        p.fillRect(Rect(0, 0, 40, 40));
        p.restore();
        // Outside the mask clip again.
        p.setFillColor(Color(0, 1, 0));
        p.fillRect(Rect(0, 30, 40, 10));
    }
    EXPECT_EQ(canvas->pixelAt(5, 10), 0xFF0000FFu);
    EXPECT_EQ(canvas->pixelAt(35, 10), 0u) << "transparent part of the mask";
    EXPECT_EQ(canvas->pixelAt(5, 25), 0u) << "outside the mask's rectangle";
    EXPECT_EQ(canvas->pixelAt(35, 35), 0xFF00FF00u) << "restore ends the mask";

    // A flip as a concatenated transform: what is drawn at the top lands at the bottom.
    auto flipped = Canvas::create({ 10, 10 }, 2);
    {
        Painter p = flipped->painter();
        // In points the transform maps y to 10 - y. The device scale of 2 then takes point (0,0)
        // to pixel (0,20), and the rectangle at y 0-2 lands on pixel rows 16-19.
        p.concat(AffineTransform::translation(0, 10).scaled(1, -1));
        EXPECT_EQ(p.transform().apply(Point { 0, 0 }), (Point { 0, 20 })) << "points to device pixels";
        p.fillRect(Rect(0, 0, 10, 2));
    }
    EXPECT_EQ(flipped->pixelAt(5, 19), 0xFF000000u);
    EXPECT_EQ(flipped->pixelAt(5, 1), 0u);

    // Images drawn with alpha, scaled into a rectangle.
    auto dot = Image::withColor(Color(1, 0, 0), { 1, 1 });
    auto target = Canvas::create({ 10, 10 }, 1);
    {
        Painter p = target->painter();
        // A 1x1 red image is stretched over the 6x6 rectangle at half opacity. At scale 1 the
        // inked bounds equal that rectangle exactly.
        p.drawImage(*dot, Rect(2, 2, 6, 6), 0.5);
    }
    EXPECT_EQ(target->pixelAt(0, 0), 0u);
    EXPECT_TRUE(target->colorAt(5, 5).isClose(Color(1, 0, 0, 0.5), 1.5 / 255));
    EXPECT_EQ(target->inkedPixelBounds(), Rect(2, 2, 6, 6));
}

TEST(Canvas, ExportsPngThatDecodesToTheSamePixels)
{
    // 3.5 x 2 points at scale 2 gives 7 x 4 pixels.
    auto canvas = Canvas::create({ 3.5, 2 }, 2);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->pixelWidth(), 7);
    EXPECT_EQ(canvas->pixelHeight(), 4);
    canvas->clear(Color(0, 0.5, 1, 1));
    {
        Painter p = canvas->painter();
        // A 1-point square is 2x2 pixels, so pixels (0,0) and (1,1) are cleared and (2,2) keeps
        // the blue fill.
        p.clearRect(Rect(0, 0, 1, 1));
    }
    // Decoding at the canvas's scale gives the size back in points.
    auto image = Image::decode(canvas->pngData(), canvas->scale());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size { 3.5, 2 }));
    EXPECT_EQ(image->pixelAt(0, 0), 0u);
    EXPECT_EQ(image->pixelAt(1, 1), 0u);
    EXPECT_EQ(image->pixelAt(2, 2), canvas->pixelAt(2, 2));
    // Reads outside the canvas give 0.
    EXPECT_EQ(canvas->pixelAt(-1, 0), 0u);
    // Too large a size makes create return null.
    EXPECT_FALSE(Canvas::create({ 1e9, 1 }, 2)) << "refused, not allocated";
}

// Canvases small and large (a window's worth and more lives in memory mapped for it alone) start
// clear, keep what is drawn where it is drawn, and copy out the same pixels.
TEST(Canvas, EverySizeStartsClearAndKeepsWhatIsDrawn)
{
    for (Size size : { Size { 20, 10 }, Size { 375, 667 }, Size { 1000, 1000 } }) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        auto canvas = Canvas::create(size, 2);
        ASSERT_TRUE(canvas);
        const int w = canvas->pixelWidth(), h = canvas->pixelHeight();
        EXPECT_EQ(w, int(size.width * 2));
        EXPECT_EQ(h, int(size.height * 2));
        EXPECT_TRUE(canvas->inkedPixelBounds().isNull()) << "clear at first";
        {
            Painter p = canvas->painter();
            p.setFillColor(Color(0, 0, 1));
            // The last 5 points are the last 10 pixels on each axis, so pixel w-11 falls just
            // outside the square.
            p.fillRect(Rect(size.width - 5, size.height - 5, 5, 5));
        }
        EXPECT_EQ(canvas->pixelAt(w - 1, h - 1), 0xFF0000FFu) << "the last row and column";
        EXPECT_EQ(canvas->pixelAt(w - 11, h - 11), 0u);
        EXPECT_EQ(canvas->inkedPixelBounds(), Rect(w - 10, h - 10, 10, 10));
        auto image = canvas->makeImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelAt(w - 1, h - 1), 0xFF0000FFu);
        // Clearing after makeImage leaves the image's pixels as they were.
        canvas->clear(Color(1, 0, 0));
        EXPECT_EQ(canvas->pixelAt(0, 0), 0xFFFF0000u);
        EXPECT_EQ(image->pixelAt(0, 0), 0u) << "the image is a copy";
    }
}

// A canvas over someone else's pixels draws into them, row by row at their stride.
TEST(Canvas, DrawsIntoPixelsItIsGiven)
{
    // A stride of 32 bytes holds 8 pixels per row for a width of 6. Every slot starts at a marker
    // value, so untouched padding can be detected.
    const int width = 6, height = 4, stride = 8 * 4;
    std::vector<std::uint32_t> pixels(std::size_t(stride / 4 * height), 0x12345678u);
    // At scale 2, 6x4 pixels make a 3x2-point canvas.
    auto canvas = Canvas::createOverPixels(reinterpret_cast<unsigned char*>(pixels.data()), width, height, stride, 2);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->size(), (Size { 3, 2 }));
    canvas->clear(Color::black());
    {
        Painter p = canvas->painter();
        p.setFillColor(Color(0, 1, 0));
        p.fillRect(Rect(1, 1, 1, 1));
    }
    // Cairo needs a flush before its surface memory is read directly.
    cairo_surface_flush(canvas->surface());
    EXPECT_EQ(pixels[0], 0xFF000000u);
    // Index row × 8 + column: row 2, column 2.
    EXPECT_EQ(pixels[std::size_t(2 * 8 + 2)], 0xFF00FF00u) << "point (1, 1) is pixel (2, 2)";
    EXPECT_EQ(pixels[std::size_t(3 * 8 + 3)], 0xFF00FF00u);
    // Index 7 is row 0, column 7, beyond the width of 6, so even clear() leaves it unchanged.
    EXPECT_EQ(pixels[std::size_t(7)], 0x12345678u) << "past the width, the row's padding is left alone";
    EXPECT_EQ(canvas->pixelAt(2, 2), 0xFF00FF00u);

    EXPECT_FALSE(Canvas::createOverPixels(nullptr, width, height, stride));
    // 4 × 6 - 4 = 20 bytes per row, fewer than the 24 bytes that 6 pixels need.
    EXPECT_FALSE(Canvas::createOverPixels(reinterpret_cast<unsigned char*>(pixels.data()), width, height, 4 * width - 4))
        << "rows narrower than the width";
    EXPECT_FALSE(Canvas::createOverPixels(reinterpret_cast<unsigned char*>(pixels.data()), 0, height, stride));
}

TEST(PainterDeathTest, ARestoreWithoutASaveIsAProgrammerError)
{
    // Without checks the unmatched restore would not abort, so the death expectation could not
    // hold.
    if (!fnd::checksEnabled)
        GTEST_SKIP() << "checks are compiled out in this build";
    auto canvas = Canvas::create({ 4, 4 }, 1);
    // The regex expects the check message to name Painter.cpp, a line number and the unmatched
    // restore.
    EXPECT_DEATH(
        {
            Painter p = canvas->painter();
            p.save();
            p.restore();
            p.restore();
        },
        "Painter\\.cpp:[0-9]+: .*check failed: .*restore without a matching save");
}
