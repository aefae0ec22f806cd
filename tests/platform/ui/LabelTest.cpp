/*
 * Tests that a Label redraws and remeasures correctly after each kind of change, by comparing
 * whole frames and sizes rather than single pixels. The `drawn` helper paints the label's bounds
 * into a new canvas and returns every pixel in row order, so two frames are equal only when each
 * pixel matches. `hasInk` treats a frame as blank when no pixel has any of its top eight bits set.
 * Each case changes a label after it has been drawn and measured, then compares it against a fresh
 * label given the same change first. If the layout were stale, the pixels, `sizeThatFits` or
 * `textRectForBounds` would differ between the two.
 */
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Painter.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using namespace ui;

namespace {

// The label drawn into a fresh 240 x 60 canvas: every pixel.
std::vector<std::uint32_t> drawn(Label& label)
{
    // The canvas is 240 x 60 points at scale 2.0. The loops below read `pixelWidth` and
    // `pixelHeight` instead of the point size, so they cover whatever buffer that scale produces.
    auto canvas = gfx::Canvas::create({ 240, 60 }, 2.0);
    {
        // The painter lives in its own block, so it is destroyed before any pixel is read back.
        gfx::Painter painter = canvas->painter();
        label.drawRect(painter, label.bounds());
    }
    // Pixels are pushed row by row, so `operator==` on two results compares pixels at the same
    // positions.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < canvas->pixelHeight(); ++y)
        for (int x = 0; x < canvas->pixelWidth(); ++x)
            pixels.push_back(canvas->pixelAt(x, y));
    return pixels;
}

bool hasInk(const std::vector<std::uint32_t>& pixels)
{
    // A single pixel with any of its top eight bits set counts as ink. The tests expect an empty
    // label to leave all of them clear.
    for (auto p : pixels)
        if (p >> 24)
            return true;
    return false;
}

}

// A label keeps its text layout between frames; each property the layout depends on lays the
// text out again when it changes, so the next frame and the next measurement show the change.
TEST(Label, EveryChangeToTheTextOrItsLookLaysTheTextOutAgain)
{
    struct Case {
        const char* what;
        std::function<void(Label&)> change;
        // False for colour, alignment and line break mode, which the cases expect to leave the
        // measured size alone. Also false for width, because `sizeThatFits` is given its own
        // 200-point width, so the label's frame does not enter the measurement.
        bool sizeChanges; // the measured size at a 200-point width
    };
    const Case cases[] = {
        { "text", [](Label& l) { l.setText("牛奶250ml*24 整箱 Milk"); }, true },
        { "attributed text",
            [](Label& l) {
                gfx::TextAttributes big;
                big.font = gfx::Font::systemFontOfSize(22);
                l.setAttributedText(gfx::AttributedString(l.text(), big));
            },
            true },
        { "font", [](Label& l) { l.setFont(gfx::Font::boldSystemFontOfSize(20)); }, true },
        { "text colour", [](Label& l) { l.setTextColor(gfx::Color(1, 0, 0)); }, false },
        { "alignment", [](Label& l) { l.setTextAlignment(gfx::TextAlignment::Right); }, false },
        { "line count", [](Label& l) { l.setNumberOfLines(1); }, true },
        { "line break mode", [](Label& l) { l.setLineBreakMode(gfx::LineBreakMode::TruncateHead); }, false },
        { "width", [](Label& l) { l.setFrame({ 0, 0, 120, 60 }); }, false },
    };
    // The base label uses a 15-point font, two lines and a long mixed text. The cases rely on this
    // text taking more than one line at 200 points, so that limiting it to one line changes the
    // measured size.
    auto makeLabel = [] {
        auto label = Label::create({ 0, 0, 240, 60 });
        label->setFont(gfx::Font::systemFontOfSize(15));
        label->setNumberOfLines(2);
        label->setText("农夫山泉饮用天然水 550ml*24 整箱装 Natural Mineral Water, the big family pack");
        return label;
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto label = makeLabel();
        // Drawing and measuring twice before the change must give identical results. That rules
        // out any difference after the change coming from nondeterminism instead of the change
        // itself.
        auto before = drawn(*label);
        ASSERT_TRUE(hasInk(before));
        ASSERT_EQ(drawn(*label), before) << "drawing twice unchanged gives the same frame";
        gfx::Size measured = label->sizeThatFits({ 200, 0 });
        ASSERT_EQ(label->sizeThatFits({ 200, 0 }), measured);

        // The change is applied only after the layout has been built by both drawing and
        // measuring, which is the point where a cached layout could go stale.
        c.change(*label);
        auto after = drawn(*label);
        EXPECT_TRUE(hasInk(after));
        EXPECT_NE(after, before);
        if (c.sizeChanges) {
            EXPECT_NE(label->sizeThatFits({ 200, 0 }), measured);
        }

        // The same as a label that was given the change before it was ever drawn or measured.
        auto fresh = makeLabel();
        // The fresh label gets the change before any draw or measure, so its layout is built only
        // once, already with the change.
        c.change(*fresh);
        EXPECT_EQ(after, drawn(*fresh));
        EXPECT_EQ(label->sizeThatFits({ 200, 0 }), fresh->sizeThatFits({ 200, 0 }));
        // The text rect is compared as well, so a layout that draws alike but places its text
        // differently would still fail.
        EXPECT_EQ(label->textRectForBounds(label->bounds()), fresh->textRectForBounds(fresh->bounds()));
    }
}

// Changing a property and changing it back draws the first frame again.
TEST(Label, ChangingBackDrawsTheFirstFrameAgain)
{
    auto label = Label::create({ 0, 0, 240, 60 });
    label->setText("旺旺雪饼 84g");
    auto first = drawn(*label);
    label->setText("可口可乐 330ml");
    label->setTextColor(gfx::Color(0, 0, 1));
    EXPECT_NE(drawn(*label), first);
    // Restoring the first frame needs black, because the first frame was drawn with the default
    // text colour. The test therefore expects that default to equal `Color::black()`.
    label->setText("旺旺雪饼 84g");
    label->setTextColor(gfx::Color::black());
    EXPECT_EQ(drawn(*label), first);
    // An empty string draws nothing and measures 0 x 0 at any width.
    label->setText("");
    EXPECT_FALSE(hasInk(drawn(*label)));
    EXPECT_EQ(label->sizeThatFits({ 200, 0 }), gfx::Size(0, 0));
}

// Setting no attributed text empties the label however its text was set, and the next text,
// plain or attributed, is drawn as on a fresh label.
TEST(Label, SettingNoAttributedTextEmptiesTheLabel)
{
    // The 12-point struck-through attributes differ from the default look, so attributed text
    // draws differently from plain text of the same string.
    gfx::TextAttributes struck;
    struck.font = gfx::Font::systemFontOfSize(12);
    struck.strikethrough = true;
    struct Case {
        const char* what;
        std::function<void(Label&)> before;
    };
    const Case cases[] = {
        { "plain text", [](Label& l) { l.setText("¥12.50"); } },
        { "attributed text", [&](Label& l) { l.setAttributedText(gfx::AttributedString("¥12.50", struck)); } },
        { "attributed, then plain text", [&](Label& l) {
             l.setAttributedText(gfx::AttributedString("¥9.90", struck));
             l.setText("¥12.50");
         } },
    };
    // After emptying, each of these next texts must make the label match a fresh label given only
    // that text.
    const std::function<void(Label&)> nextTexts[] = {
        [](Label& l) { l.setText("¥12.50"); },
        [&](Label& l) { l.setAttributedText(gfx::AttributedString("¥12.50", struck)); },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto label = Label::create({ 0, 0, 240, 60 });
        c.before(*label);
        ASSERT_TRUE(hasInk(drawn(*label)));
        std::vector<std::string> texts;
        // The recorded values start with "¥12.50", so the subscription reports the current text at
        // once, then each later change.
        auto watching = label->rx_text().subscribeNext([&](const std::string& t) { texts.push_back(t); });

        // A null attributed text clears the plain text as well, whichever setter filled the label.
        label->setAttributedText(std::nullopt);
        EXPECT_EQ(label->text(), "");
        EXPECT_FALSE(label->attributedText());
        EXPECT_FALSE(hasInk(drawn(*label)));
        EXPECT_EQ(label->sizeThatFits({ 200, 0 }), gfx::Size(0, 0));
        // Exactly two values: the text at subscription time, then the empty string produced by
        // clearing.
        EXPECT_EQ(texts, (std::vector<std::string> { "¥12.50", "" }));

        for (auto& next : nextTexts) {
            // The label is cleared again before each next text, so the second pass starts from the
            // same emptied state as the first.
            label->setAttributedText(std::nullopt);
            next(*label);
            auto fresh = Label::create({ 0, 0, 240, 60 });
            next(*fresh);
            EXPECT_EQ(label->text(), "¥12.50");
            EXPECT_EQ(drawn(*label), drawn(*fresh));
            EXPECT_EQ(label->sizeThatFits({ 200, 0 }), fresh->sizeThatFits({ 200, 0 }));
        }
    }
}
