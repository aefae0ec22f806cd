/*
 * Checks the lookup tables for style numbers: colours 0 to 13 fall back to white outside that
 * range, and fonts 0 to 9 fall back to regular 17-point outside theirs. The named accessors C0 to
 * C13 and F0 to F9 are each compared with the lookup of their index. The tests also cover weight
 * numbers mapped to system font names, hex colours that keep only their low 24 bits, and one-pixel
 * images made from a colour.
 */
#include "ui/UIColor+TRBK.h"
#include "ui/UIColor+Utils.h"
#include "ui/UIColor+colorFromHex.h"
#include "ui/UIFont+TRBK.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

struct ColorCase {
    std::int32_t style;
    gfx::Color expected;
};

struct FontCase {
    std::int32_t style;
    gfx::FontWeight weight;
    double size;
};

}

TEST(StyleTables, ColourLookupAndFallBack)
{
    // Colours are compared exactly, so the listed components must match the table's values and not
    // merely lie close to them.
    const ColorCase cases[] = {
        { 0, { 1.0, 1.0, 1.0 } },
        { 1, { 0.95, 0.96, 0.96 } },
        { 2, { 0.93, 0.93, 0.93 } },
        { 3, { 0.9, 0.9, 0.9 } },
        { 4, { 0.78, 0.78, 0.78 } },
        { 5, { 0.47, 0.47, 0.47 } },
        { 6, { 0.0, 0.0, 0.0 } },
        { 7, { 0.93, 0.04, 0.23 } },
        { 8, { 0.96, 0.38, 0.13 } },
        { 9, { 1.0, 0.93, 0.8 } },
        { 10, { 0.266, 0.266, 0.266 } },
        { 11, { 0.286, 0.627, 0.055 } },
        { 12, { 0.0706, 0.39607, 0.8039 } },
        { 13, { 0.86666, 0.86666, 0.86666 } },
        // Out of range: white.
        { 14, { 1.0, 1.0, 1.0 } },
        { 100, { 1.0, 1.0, 1.0 } },
        { -1, { 1.0, 1.0, 1.0 } },
        { std::numeric_limits<std::int32_t>::min(), { 1.0, 1.0, 1.0 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        EXPECT_EQ(colorFromTRBKStyle(c.style), c.expected);
    }
    // The named styles agree with the lookup.
    gfx::Color (*named[])() = { C0, C1, C2, C3, C4, C5, C6, C7, C8, C9, C10, C11, C12, C13 };
    // Each named accessor must return the same colour as looking up its index.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(named[i](), colorFromTRBKStyle(i)) << "C" << i;
}

TEST(StyleTables, FontLookupAndFallBack)
{
    using W = gfx::FontWeight;
    // Each case gives the style, the expected system font weight and the point size; 10, -1 and
    // 1000 all fall back to Regular 17.
    const FontCase cases[] = {
        { 0, W::Light, 9 }, { 1, W::Light, 10 }, { 2, W::Regular, 12 }, { 3, W::Regular, 14 },
        { 4, W::Regular, 15 }, { 5, W::Regular, 16 }, { 6, W::Regular, 17 }, { 7, W::Medium, 20 },
        { 8, W::Regular, 24 }, { 9, W::Regular, 30 },
        // Out of range: regular 17.
        { 10, W::Regular, 17 }, { -1, W::Regular, 17 }, { 1000, W::Regular, 17 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        auto font = fontFromTRBKStyle(c.style);
        EXPECT_EQ(font.pointSize(), c.size);
        EXPECT_EQ(font.fontName(), gfx::Font::systemFontName(c.weight));
        EXPECT_EQ(font.weight(), c.weight);
    }
    gfx::Font (*named[])() = { F0, F1, F2, F3, F4, F5, F6, F7, F8, F9 };
    // Each F accessor must match the font lookup for its index.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(named[i](), fontFromTRBKStyle(i)) << "F" << i;
}

TEST(StyleTables, WeightNamesComeFromTheSystemFont)
{
    // Weights 0, 2 and 3 map to Light, Medium and Bold.
    EXPECT_EQ(weightFontName(0), gfx::Font::systemFontOfSize(17, gfx::FontWeight::Light).fontName());
    EXPECT_EQ(weightFontName(2), gfx::Font::systemFontOfSize(17, gfx::FontWeight::Medium).fontName());
    EXPECT_EQ(weightFontName(3), gfx::Font::systemFontOfSize(17, gfx::FontWeight::Bold).fontName());
    auto regular = gfx::Font::systemFontOfSize(17).fontName();
    // Every other weight, including 1, 4 and the negative -7, gives the regular name.
    for (int weight : { 1, 4, -7 })
        EXPECT_EQ(weightFontName(weight), regular) << weight;
    EXPECT_NE(weightFontName(0), regular);

    // fontWithWeight keeps F9's 30-point size and changes only the weight.
    auto bold = fontWithWeight(F9(), 3);
    EXPECT_EQ(bold.pointSize(), 30);
    EXPECT_EQ(bold.weight(), gfx::FontWeight::Bold);
}

TEST(StyleTables, ColourFromHexAndAsImage)
{
    // 0xEB4646 splits into 235, 70 and 70, each divided by 255, with alpha 1.
    auto red = colorFromHex(0xEB4646);
    EXPECT_EQ(red, gfx::Color(235 / 255.0, 70 / 255.0, 70 / 255.0, 1.0));
    // Bits above the 24 are ignored.
    EXPECT_EQ(colorFromHex(0x1FFFFFF), gfx::Color(1, 1, 1, 1));
    // Only the low 24 bits are read, so a value whose set bits lie all above them gives opaque
    // black.
    EXPECT_EQ(colorFromHex(0xFF00000000000000ull), gfx::Color(0, 0, 0, 1));

    // The colour's alpha of 0.3 is kept in the single pixel.
    auto image = colorToImage(C7().withAlpha(0.3));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), gfx::Size(1, 1));
    EXPECT_EQ(image->scale(), 1.0);
    // The pixel is compared within 4/255 rather than exactly, and its raw value is printed in hex
    // on failure.
    EXPECT_TRUE(image->colorAt(0, 0).isClose(C7().withAlpha(0.3), 4.0 / 255.0)) << std::hex << image->pixelAt(0, 0);
}
