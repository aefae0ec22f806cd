#include "platform/gfx/Canvas.h"
#include "platform/gfx/TextLayout.h"
#include "tests/platform/gfx/CanvasPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string_view>
#include <vector>

using namespace gfx;

namespace {

TextLayoutOptions options(double maxWidth, int maxLines = 0, LineBreakMode mode = LineBreakMode::WordWrap)
{
    TextLayoutOptions o;
    o.font = Font::systemFontOfSize(15);
    o.maxWidth = maxWidth;
    o.maxLines = maxLines;
    o.paragraph.lineBreakMode = mode;
    return o;
}

// Draws the layout at (10, 10) on a transparent canvas and returns the inked box in points.
Rect inkedBox(const TextLayout& layout, Size canvasSize = { 400, 300 }, double scale = 2)
{
    auto canvas = Canvas::create(canvasSize, scale);
    {
        Painter p = canvas->painter();
        p.drawText(layout, { 10, 10 });
    }
    Rect pixels = canvas->inkedPixelBounds();
    if (pixels.isNull())
        return pixels;
    return Rect(pixels.x() / scale - 10, pixels.y() / scale - 10, pixels.width() / scale, pixels.height() / scale);
}

std::shared_ptr<Canvas> drawGlyph(const std::string& text)
{
    auto canvas = Canvas::create({ 40, 40 }, 2);
    TextLayoutOptions o;
    o.font = Font::systemFontOfSize(24);
    Painter p = canvas->painter();
    p.drawText(TextLayout(text, o), { 4, 2 });
    return canvas;
}

const char* const longText = "The quick brown fox jumps over the lazy dog and keeps running far away";

// Whether a caret can stand before byte `i` of UTF-8 text (at a character boundary).
bool isBoundary(const std::string& text, std::size_t i)
{
    return i == 0 || i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

}

TEST(Font, WeightsComeFromTheNameAndMetricsFromTheEngine)
{
    struct Case {
        const char* name;
        FontWeight weight;
    } cases[] = {
        { "HelveticaNeue-Light", FontWeight::Light },
        { "HelveticaNeue", FontWeight::Regular },
        { "HelveticaNeue-Medium", FontWeight::Medium },
        { "HelveticaNeue-Bold", FontWeight::Bold },
        { "PingFangSC-Regular", FontWeight::Regular },
        { "PingFangSC-Semibold", FontWeight::Semibold },
        { "NotoSansCJKsc-Light", FontWeight::Light },
    };
    for (auto& c : cases) {
        Font f = Font::fontWithName(c.name, 12);
        EXPECT_EQ(f.weight(), c.weight) << c.name;
        EXPECT_EQ(f.fontName(), c.name);
        EXPECT_EQ(f.pointSize(), 12);
    }
    EXPECT_EQ(Font::boldSystemFontOfSize(14).weight(), FontWeight::Bold);
    EXPECT_EQ(Font::systemFontOfSize(17, FontWeight::Light).fontName(), Font::systemFontName(FontWeight::Light));
    EXPECT_EQ(Font::fontWithName(Font::systemFontName(FontWeight::Medium), 20), Font::systemFontOfSize(20, FontWeight::Medium));
    EXPECT_EQ(Font().pointSize(), 17);

    Font f12 = Font::systemFontOfSize(12), f24 = Font::systemFontOfSize(24);
    EXPECT_GT(f12.ascender(), 0);
    EXPECT_LT(f12.descender(), 0);
    EXPECT_GE(f12.lineHeight(), f12.ascender() - f12.descender() - 0.01);
    EXPECT_NEAR(f24.lineHeight(), 2 * f12.lineHeight(), 0.1) << "metrics scale with the size";
    EXPECT_NEAR(TextLayout(std::string("Xg"), options(0)).exactSize().height, Font::systemFontOfSize(15).lineHeight(), 1e-6);
}

TEST(TextLayout, WrapsAtTheWidthAndRoundsUp)
{
    TextLayout one(std::string(longText), options(0));
    EXPECT_EQ(one.lineCount(), 1);
    EXPECT_FALSE(one.isTruncated());
    EXPECT_EQ(one.size().width, std::ceil(one.exactSize().width - 1.0 / 1024));
    EXPECT_EQ(one.size().height, std::ceil(one.exactSize().height - 1.0 / 1024));

    TextLayout wrapped(std::string(longText), options(120));
    EXPECT_GT(wrapped.lineCount(), 2);
    EXPECT_LE(wrapped.size().width, 120);
    EXPECT_GT(wrapped.size().height, 2 * one.size().height);
    EXPECT_EQ(TextLayout::measure(longText, Font::systemFontOfSize(15), 120), wrapped.size());

    // Chinese breaks between any two characters, without spaces.
    std::string chinese = "将条码放入框内自动扫描将条码放入框内自动扫描";
    TextLayout cjk(chinese, options(100));
    EXPECT_GE(cjk.lineCount(), 3);
    EXPECT_LE(cjk.size().width, 100);
    EXPECT_GT(cjk.size().width, 80) << "lines fill up to the width";

    EXPECT_EQ(TextLayout(std::string(), options(100)).size(), (Size { 0, 0 }));
    EXPECT_EQ(TextLayout(std::string(), options(100)).lineCount(), 0);

    TextLayoutOptions spaced = options(120);
    spaced.paragraph.lineSpacing = 5;
    TextLayout loose(std::string(longText), spaced);
    EXPECT_EQ(loose.lineCount(), wrapped.lineCount());
    EXPECT_NEAR(loose.exactSize().height - wrapped.exactSize().height, 5.0 * (wrapped.lineCount() - 1), 0.01);
}

TEST(TextLayout, HugeWidthsAndSpacingsMeasureSensibly)
{
    // Three short paragraphs: without a width limit, one line each.
    const std::string text = "第一行 one\n第二行 two\n第三行 three";
    TextLayout natural(text, options(0));
    ASSERT_EQ(natural.lineCount(), 3);
    const Size plain = natural.exactSize();

    struct Case {
        double width;
        double spacing;
    };
    const Case cases[] = {
        { 1e6, 0 }, { 2.5e6, 0 }, { 4194404, 0 }, { 1e9, 0 }, { 1e12, 0 }, { 1e300, 0 }, { FLT_MAX, 0 }, { DBL_MAX, 0 },
        { 0, 1e3 }, { 0, 1e6 }, { 0, 2e6 }, { 0, 1e9 }, { 0, DBL_MAX }, { 4194404, 1e9 }, { 1e12, 1e12 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "width " << c.width << ", spacing " << c.spacing);
        TextLayoutOptions o = options(c.width);
        o.paragraph.lineSpacing = c.spacing;
        TextLayout layout(text, o);
        const Size size = layout.exactSize();
        // A width far wider than the text wraps nothing.
        EXPECT_EQ(layout.lineCount(), 3);
        EXPECT_DOUBLE_EQ(size.width, plain.width);
        ASSERT_TRUE(std::isfinite(size.height));
        if (c.spacing == 0) {
            EXPECT_DOUBLE_EQ(size.height, plain.height);
        } else {
            // Spacing is kept up to far beyond any screen, and never turns the sum around.
            EXPECT_GE(size.height, plain.height + 2 * std::min(c.spacing, 1e4) - 0.01);
            EXPECT_LE(size.height, 2.2e6);
        }
    }

    // A long text of few lines keeps a large spacing in full.
    const std::string row(5000, 'm');
    TextLayout longRows(row + "\n" + row + "\n" + row, options(0));
    TextLayoutOptions spaced = options(0);
    spaced.paragraph.lineSpacing = 100;
    TextLayout longSpaced(row + "\n" + row + "\n" + row, spaced);
    EXPECT_NEAR(longSpaced.exactSize().height - longRows.exactSize().height, 200, 0.01);
}

TEST(TextLayout, LimitsLinesAndTruncatesTheLastOne)
{
    TextLayout full(std::string(longText), options(120));
    ASSERT_GT(full.lineCount(), 3);
    double lineHeight = Font::systemFontOfSize(15).lineHeight();

    struct Case {
        const char* what;
        std::string text;
        TextLayoutOptions options;
        int lines;
        bool truncated;
    } cases[] = {
        { "two lines, tail", longText, options(120, 2, LineBreakMode::TruncateTail), 2, true },
        { "one line, tail", longText, options(120, 1, LineBreakMode::TruncateTail), 1, true },
        { "two lines, clip", longText, options(120, 2, LineBreakMode::WordWrap), 2, true },
        { "fits", "short", options(120, 2, LineBreakMode::TruncateTail), 1, false },
        { "paragraphs, tail", "first\nsecond\nthird\nfourth", options(120, 2, LineBreakMode::TruncateTail), 2, true },
        { "paragraphs unlimited", "first\nsecond\nthird", options(120, 0, LineBreakMode::TruncateTail), 3, false },
    };
    for (auto& c : cases) {
        TextLayout layout(c.text, c.options);
        EXPECT_EQ(layout.lineCount(), c.lines) << c.what;
        EXPECT_EQ(layout.isTruncated(), c.truncated) << c.what;
        EXPECT_NEAR(layout.exactSize().height, c.lines * lineHeight, 0.01) << c.what;
        EXPECT_LE(layout.size().width, 120) << c.what;
        // Nothing is drawn below the shown lines.
        Rect ink = inkedBox(layout);
        ASSERT_FALSE(ink.isNull()) << c.what;
        EXPECT_LE(ink.maxY(), layout.size().height + 0.5) << c.what;
    }

    // A maximum height shows the lines that fit, at least one.
    TextLayoutOptions boxed = options(120, 0, LineBreakMode::TruncateTail);
    boxed.maxHeight = lineHeight * 2.5;
    EXPECT_EQ(TextLayout(std::string(longText), boxed).lineCount(), 2);
    boxed.maxHeight = 3;
    EXPECT_EQ(TextLayout(std::string(longText), boxed).lineCount(), 1);
}

TEST(TextLayout, AMegabyteOfTextLaysOutOnlyWhatCanShow)
{
    // Text as a damaged server reply may bring it: one unbreakable megabyte, and a megabyte of
    // words. Only the first 16 KiB are ever laid out; a layout of limited lines lays out little
    // more than those lines.
    const std::string unbreakable(1 << 20, 'x');
    std::string words;
    while (words.size() < (1u << 20))
        words += "lorem ipsum 商品 ";
    for (const std::string* text : { &unbreakable, static_cast<const std::string*>(&words) }) {
        SCOPED_TRACE(text == &unbreakable ? "unbreakable" : "words");
        TextLayout all(*text, options(200));
        EXPECT_TRUE(all.isTruncated());
        EXPECT_EQ(all.size(), TextLayout(text->substr(0, 16 * 1024), options(200)).size()) << "the rest is not laid out";
        EXPECT_LE(all.size().width, 200);

        for (auto mode : { LineBreakMode::TruncateTail, LineBreakMode::WordWrap }) {
            TextLayout one(*text, options(200, 1, mode));
            EXPECT_EQ(one.lineCount(), 1);
            EXPECT_TRUE(one.isTruncated());
            // Shown exactly as the first two kilobytes, which fill more than the shown lines.
            TextLayout two(*text, options(200, 2, mode));
            TextLayout shortText(text->substr(0, 2048), options(200, 2, mode));
            EXPECT_EQ(two.size(), shortText.size());
            EXPECT_EQ(inkedBox(two), inkedBox(shortText));
        }
        TextLayoutOptions boxed = options(200, 0, LineBreakMode::TruncateTail);
        boxed.maxHeight = 100;
        EXPECT_LE(TextLayout(*text, boxed).size().height, 100);
        // Without a width a line is as long as its paragraph: cut at 16 KiB too.
        EXPECT_EQ(TextLayout(*text, options(0, 1)).size(), TextLayout(text->substr(0, 16 * 1024), options(0, 1)).size());
    }
}

TEST(TextLayout, TruncatedLineEndsWithAnEllipsis)
{
    // The tail-truncated single line ends in a "…" where the clipped one is cut at the width.
    TextLayout truncated(std::string("aaaa bbbb cccc dddd eeee ffff gggg"), options(100, 1, LineBreakMode::TruncateTail));
    TextLayout clipped(std::string("aaaa bbbb cccc dddd eeee ffff gggg"), options(100, 1, LineBreakMode::Clip));
    TextLayout ellipsis(std::string("…"), options(0));
    EXPECT_TRUE(truncated.isTruncated());
    EXPECT_TRUE(clipped.isTruncated());
    auto draw = [](const TextLayout& layout) {
        auto canvas = Canvas::create({ 140, 40 }, 2);
        canvas->painter().drawText(layout, { 10, 10 });
        return canvas->pngData();
    };
    EXPECT_NE(draw(truncated), draw(clipped));
    EXPECT_LE(inkedBox(truncated).maxX(), 100.5);
    EXPECT_GT(truncated.size().width, clipped.size().width - ellipsis.size().width);
}

TEST(TextLayout, MeasuredSizeHoldsTheDrawnText)
{
    for (double scale : { 1.0, 2.0, 3.0 }) {
        for (const char* text : { "Hg", longText, "购物车里有三件商品合计¥128.00元" }) {
            TextLayout layout(std::string(text), options(150));
            Rect ink = inkedBox(layout, { 400, 300 }, scale);
            ASSERT_FALSE(ink.isNull());
            Size size = layout.size();
            // Glyphs may overhang their advance by a side bearing; antialiasing adds a pixel.
            const double overhang = 1.0;
            EXPECT_GE(ink.minX(), -overhang) << text << " at " << scale;
            EXPECT_GE(ink.minY(), 0) << text;
            EXPECT_LE(ink.maxX(), size.width + overhang) << text << " at " << scale;
            EXPECT_LE(ink.maxY(), size.height) << text;
            // The measured box is not loose either: the ink reaches within half an em of its
            // right edge and within half a line of its bottom.
            EXPECT_LT(size.width - ink.maxX(), 7.5) << text;
            EXPECT_LT(size.height - ink.maxY(), Font::systemFontOfSize(15).lineHeight() / 2) << text;
            EXPECT_LT(ink.minY(), Font::systemFontOfSize(15).lineHeight() / 2) << text;
            EXPECT_EQ(TextLayout(std::string(text), options(150)).size(), size) << "measuring again agrees";
        }
    }
}

TEST(TextLayout, ChineseGlyphsRender)
{
    auto a = drawGlyph("取");
    auto b = drawGlyph("消");
    auto missing = drawGlyph("\xF3\xB0\x80\x80"); // a private-use character no font has
    Rect inkA = a->inkedPixelBounds(), inkB = b->inkedPixelBounds();
    ASSERT_FALSE(inkA.isNull());
    ASSERT_FALSE(inkB.isNull());
    EXPECT_GT(inkA.width(), 20);
    EXPECT_NE(a->pngData(), b->pngData()) << "different characters draw differently";
    EXPECT_NE(a->pngData(), missing->pngData()) << "a real glyph, not the missing-glyph box";
    EXPECT_NE(b->pngData(), missing->pngData());
}

TEST(TextLayout, AttributedRunsKeepTheirOwnLook)
{
    AttributedString text;
    TextAttributes red;
    red.color = Color(1, 0, 0);
    TextAttributes struck;
    struck.strikethrough = true;
    struck.font = Font::systemFontOfSize(30);
    text.append("AAAA", red);
    text.append("BBBB", struck);
    ASSERT_EQ(text.runs().size(), 2u);
    EXPECT_EQ(text.runs()[1].start, 4u);

    TextLayoutOptions o;
    o.font = Font::systemFontOfSize(15);
    TextLayout layout(text, o);
    EXPECT_GT(layout.exactSize().height, Font::systemFontOfSize(30).lineHeight() - 0.01) << "the big run sets the height";

    auto canvas = Canvas::create({ 300, 60 }, 1);
    {
        Painter p = canvas->painter();
        p.drawText(layout, { 0, 0 });
    }
    bool sawRed = false, sawBlack = false;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 300; ++x) {
            Color c = canvas->colorAt(x, y);
            if (c.alpha > 0.9 && c.red > 0.9 && c.green < 0.1)
                sawRed = true;
            if (c.alpha > 0.9 && c.red < 0.1)
                sawBlack = true;
        }
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawBlack);

    // Background fills the run's box, strikethrough draws a line through the middle of "BBBB".
    TextAttributes blue;
    blue.backgroundColor = Color(0, 0, 1);
    AttributedString highlighted("  ", blue);
    auto bg = Canvas::create({ 60, 40 }, 1);
    {
        Painter p = bg->painter();
        p.drawText(TextLayout(highlighted, o), { 0, 0 });
    }
    EXPECT_EQ(bg->pixelAt(2, 5), 0xFF0000FFu);

    AttributedString merged("abcdef");
    merged.addAttributes(red, 2, 2);
    ASSERT_EQ(merged.runs().size(), 3u);
    EXPECT_EQ(merged.attributesAt(2).color, Color(1, 0, 0));
    EXPECT_FALSE(merged.attributesAt(4).color.has_value());
    merged.addAttributes(red, 4, 100);
    EXPECT_EQ(merged.runs().size(), 2u) << "equal neighbours join; the range is clamped";
    AttributedString chinese("价格");
    chinese.addAttributes(red, 1, 1);
    EXPECT_EQ(chinese.runs()[0].start, 0u) << "ranges widen to whole characters";
    EXPECT_EQ(chinese.runs()[0].length, 3u);
}

// Text that is not valid UTF-8 (read from a file, a file name, a script, or cut by the platform
// itself) is laid out as GLib makes it valid: U+FFFD for each byte that begins no valid
// sequence. A long text wrapped at a width that ended in a cut-off sequence once never returned
// (pango_get_log_attrs, on the check for unbreakable runs).
TEST(TextLayout, InvalidUtf8IsLaidOutWithReplacementCharacters)
{
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string bytes;
        std::string valid;
    };
    const Case cases[] = {
        { "a cut-off two-byte sequence", "\xC3", fffd },
        { "a three-byte lead alone", "\xE2", fffd },
        { "a three-byte sequence cut after two", "\xE2\x80", fffd + fffd },
        { "a four-byte lead alone", "\xF0", fffd },
        { "a four-byte sequence cut after three", "\xF0\x9F\x98", fffd + fffd + fffd },
        { "a lone continuation byte", "\x80", fffd },
        { "an overlong '/'", "\xC0\xAF", fffd + fffd },
        { "a surrogate", "\xED\xA0\x80", fffd + fffd + fffd },
        { "a NUL byte", std::string(1, '\0'), fffd },
    };
    const Font font = Font::systemFontOfSize(15);
    const std::string run(257, 'a');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // At the end of a run of more than 256 characters, wrapped at 100 points.
        TextLayout cut(run + c.bytes, options(100));
        TextLayout repaired(run + c.valid, options(100));
        EXPECT_GT(cut.lineCount(), 3);
        EXPECT_EQ(cut.lineCount(), repaired.lineCount());
        EXPECT_EQ(cut.exactSize(), repaired.exactSize());
        EXPECT_FALSE(cut.isTruncated());
        EXPECT_EQ(TextLayout::measure(run + c.bytes, font, 100), TextLayout::measure(run + c.valid, font, 100));
        EXPECT_EQ(TextLayout::measure(run + c.bytes, font, 100, 2), TextLayout::measure(run + c.valid, font, 100, 2));
        EXPECT_EQ(inkedBox(TextLayout(run + c.bytes, options(100, 2, LineBreakMode::TruncateTail))),
            inkedBox(TextLayout(run + c.valid, options(100, 2, LineBreakMode::TruncateTail))));

        // Inside a short text, drawn as the replacement characters; byte indices stay those of
        // the text given: the caret before "cd" and a tap on it, and the end.
        const std::string text = "ab" + c.bytes + "cd", valid = "ab" + c.valid + "cd";
        TextLayout shortCut(text, options(0)), shortRepaired(valid, options(0));
        EXPECT_EQ(shortCut.exactSize(), shortRepaired.exactSize());
        EXPECT_EQ(inkedBox(shortCut), inkedBox(shortRepaired));
        const std::size_t cd = 2 + c.bytes.size(), validCd = 2 + c.valid.size();
        EXPECT_EQ(shortCut.caretRect(cd), shortRepaired.caretRect(validCd));
        EXPECT_EQ(shortCut.caretRect(text.size()), shortRepaired.caretRect(valid.size()));
        auto beforeCd = shortRepaired.caretRect(validCd);
        EXPECT_EQ(shortCut.indexAtPoint({ beforeCd.minX() + 0.5, 5 }), cd);
        EXPECT_EQ(shortCut.indexAtPoint({ 1000, 5 }), text.size());
        // The first replacement character is a boundary that lands on its byte.
        auto afterB = shortRepaired.caretRect(2);
        EXPECT_EQ(shortCut.indexAtPoint({ afterB.minX() + 0.5, 5 }), 2u);
    }

    // A megabyte of lone continuation bytes: at most 16 KiB of the valid text are laid out.
    const std::string continuations(1 << 20, '\x80');
    std::string replacements;
    while (replacements.size() + fffd.size() <= 16 * 1024)
        replacements += fffd;
    TextLayout many(continuations, options(200));
    EXPECT_TRUE(many.isTruncated());
    EXPECT_EQ(many.size(), TextLayout(replacements, options(200)).size());
}

// Attribute runs after a replaced byte keep covering their own characters.
TEST(TextLayout, RunsAfterAnInvalidByteKeepTheirCharacters)
{
    TextAttributes red;
    red.color = Color(1, 0, 0);
    TextAttributes big;
    big.font = Font::systemFontOfSize(30);
    auto draw = [&](const std::string& middle) {
        AttributedString text;
        text.append("ab" + middle);
        text.append("CD", red);
        text.append("ef", big);
        TextLayoutOptions o;
        o.font = Font::systemFontOfSize(15);
        auto canvas = Canvas::create({ 300, 60 }, 1);
        {
            Painter p = canvas->painter();
            p.drawText(TextLayout(text, o), { 0, 0 });
        }
        return canvas->pngData();
    };
    EXPECT_EQ(draw("\xE2\x80"), draw("\xEF\xBF\xBD\xEF\xBF\xBD"));
    EXPECT_EQ(draw(std::string("\xC3") + "\x80\x80"), draw("\xC3\x80\xEF\xBF\xBD"));
}

// Carets stand within the layout's box (from its left edge to the wider of the width and the
// widest line, from its top to its last line's bottom), every index answered for a point is a
// character boundary of the text given, a caret's own point answers its index, and an empty
// line's caret is as tall as that line. Each case broke one of these before.
TEST(TextLayout, CaretsAndHitTestsKeepToTheLayoutInEveryMode)
{
    TextAttributes bigBold;
    bigBold.font = Font::boldSystemFontOfSize(30);
    AttributedString emptyLastLine("\n");
    emptyLastLine.addAttributes(bigBold, 0, 1);

    struct Case {
        const char* what;
        AttributedString text;
        TextLayoutOptions options;
        bool caretsAnswerTheirIndex;
    };
    auto with = [](double width, double size, TextAlignment alignment, LineBreakMode mode, int lines = 0) {
        TextLayoutOptions o;
        o.maxWidth = width;
        o.maxLines = lines;
        o.font = Font::systemFontOfSize(size);
        o.paragraph.alignment = alignment;
        o.paragraph.lineBreakMode = mode;
        return o;
    };
    const Case cases[] = {
        // Pango stretched the one-word line "or " to 142.5 points at a width of 100.
        { "justified, a line of one word", AttributedString("or postscr6enn"),
            with(100, 15, TextAlignment::Justified, LineBreakMode::WordWrap), false },
        // The line began at x -32.4, and the point of caret 0 answered index 1.
        { "right-aligned, wider than the width", AttributedString("W"), with(1, 28, TextAlignment::Right, LineBreakMode::Clip), true },
        { "centred, wider than the width", AttributedString("W"), with(1, 28, TextAlignment::Center, LineBreakMode::Clip), true },
        // The joined line separator was three spaces, and a point on them answered a byte inside it.
        { "truncated after a line separator", AttributedString("ab cd ef\u2028gh ij kl"),
            with(37.5, 15, TextAlignment::Left, LineBreakMode::TruncateTail, 1), false },
        { "truncated after a paragraph separator", AttributedString("价格\u2029ab cd ef gh"),
            with(37.5, 15, TextAlignment::Left, LineBreakMode::TruncateTail, 1), false },
        // A clipped last line runs on past the width: carets in what is cut away stand at the cut.
        { "clipped after a line break", AttributedString("ab cd\nef gh ij kl mn"),
            with(37.5, 15, TextAlignment::Right, LineBreakMode::Clip, 1), false },
        // The caret of the empty line was 43.4 points tall, mostly in the first line and below the layout.
        { "an empty last line under a larger font", emptyLastLine, with(0, 17, TextAlignment::Left, LineBreakMode::WordWrap), true },
        { "plain wrapped text", AttributedString("ab cd\nef 价格"), with(40, 15, TextAlignment::Left, LineBreakMode::WordWrap), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& text = c.text.string();
        TextLayout layout(c.text, c.options);
        const double right = std::max(c.options.maxWidth, layout.exactSize().width);
        const double bottom = layout.exactSize().height;
        constexpr double slack = 0.01;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (!isBoundary(text, i))
                continue;
            SCOPED_TRACE("caret " + std::to_string(i));
            Rect caret = layout.caretRect(i);
            EXPECT_GE(caret.minX(), -slack);
            EXPECT_LE(caret.minX(), right + slack);
            EXPECT_GE(caret.minY(), -slack);
            EXPECT_LE(caret.maxY(), bottom + slack);
            EXPECT_GT(caret.height(), 0);
            if (c.caretsAnswerTheirIndex) {
                EXPECT_EQ(layout.indexAtPoint({ caret.minX(), caret.midY() }), i);
            }
        }
        std::string inside;
        for (double y = -5; y <= bottom + 5; y += 2.5) {
            for (double x = -5; x <= right + 5; x += 0.5) {
                std::size_t index = layout.indexAtPoint({ x, y });
                if (index > text.size() || !isBoundary(text, index))
                    inside += " " + std::to_string(index) + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
        EXPECT_EQ(inside, "") << "indices that are no character boundary";
    }

    // The empty line's caret stands in that line, as tall as it.
    TextLayout twoLines(emptyLastLine, with(0, 17, TextAlignment::Left, LineBreakMode::WordWrap));
    Rect first = twoLines.caretRect(0), second = twoLines.caretRect(1);
    EXPECT_NEAR(second.minY(), first.maxY(), 0.01);
    EXPECT_NEAR(second.maxY(), twoLines.exactSize().height, 0.01);
    EXPECT_NEAR(second.height(), TextLayout("x", with(0, 17, TextAlignment::Left, LineBreakMode::WordWrap)).exactSize().height, 0.01);

    // The lines that begin at the left edge are drawn where their carets stand.
    TextLayout wide("W", with(1, 28, TextAlignment::Right, LineBreakMode::Clip));
    Rect ink = inkedBox(wide);
    EXPECT_GE(ink.minX(), -0.5);
    EXPECT_LE(ink.maxX(), wide.caretRect(1).minX() + 0.5);
}

namespace {

struct ShownLine {
    std::size_t start;
    std::size_t end;
    double top;
};

// The lines of a layout as its carets show them: a line begins where the caret moves down.
std::vector<ShownLine> shownLines(const TextLayout& layout, const std::string& text)
{
    std::vector<ShownLine> lines;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (!isBoundary(text, i))
            continue;
        double top = layout.caretRect(i).minY();
        if (lines.empty() || top > lines.back().top + 0.5) {
            if (!lines.empty())
                lines.back().end = i;
            lines.push_back({ i, text.size(), top });
        }
    }
    if (!lines.empty() && lines.back().start == text.size() && lines.size() > 1)
        lines.pop_back();
    return lines;
}

std::shared_ptr<Canvas> canvasFor(const TextLayout& layout, double width)
{
    auto canvas = Canvas::create({ std::max(width, layout.exactSize().width) + 40, layout.exactSize().height + 20 }, 2);
    canvas->clear(Color::white());
    return canvas;
}

// Pixels of the band of rows [top, bottom) in points, from `left` up to `right` (points).
std::vector<std::uint32_t> band(const Canvas& canvas, double top, double bottom, double left, double right)
{
    return pixelsIn(canvas, { left, top, right - left, bottom - top });
}

bool hasInk(const std::vector<std::uint32_t>& pixels)
{
    return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; });
}

}

// A line broken inside a word (a word wider than the line, an e-mail or web address, a model
// number) shows every character of its text and nothing the text does not hold: drawn, it is
// the line's own text drawn alone, its carets are those of that text, and it stays within the
// width. Only a soft hyphen the text holds shows a hyphen where the line breaks after it.
// Pango inserted a hyphen at every break inside a word and drew the characters before the break
// without glyphs: "abc.def" at 51 points was drawn "ab‐" / "def".
TEST(TextLayout, LinesBrokenInsideAWordShowEveryCharacter)
{
    struct Case {
        const char* text;
        double width;
        TextAlignment alignment;
        LineBreakMode mode;
        bool breaksInsideAWord;
    };
    const Case cases[] = {
        { "abc.def", 51, TextAlignment::Left, LineBreakMode::WordWrap, true },
        { "abc.def", 50.5, TextAlignment::Left, LineBreakMode::WordWrap, true },
        { "service@example.com", 149, TextAlignment::Left, LineBreakMode::WordWrap, true },
        { "service@example.com", 61.5, TextAlignment::Left, LineBreakMode::WordWrap, true },
        { "service@example.com", 85.5, TextAlignment::Left, LineBreakMode::WordWrap, true },
        { "service@example.com", 61.5, TextAlignment::Left, LineBreakMode::CharWrap, true },
        { "A4paper", 40, TextAlignment::Left, LineBreakMode::WordWrap, true },
        { "x6enn", 38, TextAlignment::Left, LineBreakMode::WordWrap, true },
        { "www.example.com", 125, TextAlignment::Left, LineBreakMode::WordWrap, true },
        { "收货人邮箱 service@example.com", 120, TextAlignment::Left, LineBreakMode::WordWrap, true },
        { "or\u00A0postscr6enn xx", 100, TextAlignment::Justified, LineBreakMode::WordWrap, true },
        { "super\u00ADcali\u00ADfragi\u00ADlistic", 60, TextAlignment::Left, LineBreakMode::WordWrap, false },
        // The control: the same kind of text breaking between words.
        { "abc def", 51, TextAlignment::Left, LineBreakMode::WordWrap, false },
        { "service example com", 120, TextAlignment::Left, LineBreakMode::WordWrap, false },
    };
    const std::string softHyphen = "\u00AD";
    auto isSpace = [](char c) { return c == ' '; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.width));
        const std::string text = c.text;
        TextLayoutOptions o = options(c.width, 0, c.mode);
        o.paragraph.alignment = c.alignment;
        TextLayout layout(text, o);
        std::vector<ShownLine> lines = shownLines(layout, text);
        ASSERT_GE(lines.size(), 2u) << "the text wraps";
        ASSERT_EQ(static_cast<int>(lines.size()), layout.lineCount());

        bool insideAWord = false;
        for (std::size_t l = 0; l + 1 < lines.size(); ++l) {
            std::string_view before(text.data(), lines[l].end);
            insideAWord |= !isSpace(before.back()) && !before.ends_with(softHyphen);
        }
        EXPECT_EQ(insideAWord, c.breaksInsideAWord) << "where the lines break";

        // No line is wider than the width (white space at its end may hang past it).
        TextLayoutOptions alone = options(0);
        for (const ShownLine& line : lines) {
            std::string own = text.substr(line.start, line.end - line.start);
            while (!own.empty() && isSpace(own.back()))
                own.pop_back();
            EXPECT_LE(TextLayout(own, alone).exactSize().width, c.width + 0.01) << own;
        }

        auto drawn = canvasFor(layout, c.width);
        auto expected = canvasFor(layout, c.width);
        drawn->painter().drawText(layout, { 10, 10 });
        const double right = drawn->size().width;
        for (const ShownLine& line : lines) {
            const std::string own = text.substr(line.start, line.end - line.start);
            SCOPED_TRACE("line \"" + own + "\"");
            TextLayout ownLayout(own, alone);
            expected->painter().drawText(ownLayout, { 10, 10 + line.top });
            const double bottom = line.top + ownLayout.exactSize().height;
            if (c.alignment == TextAlignment::Justified) {
                // Spread to the width: the carets still advance over every character of the line.
                double last = -1;
                for (std::size_t i = line.start; i < line.end; ++i) {
                    if (!isBoundary(text, i))
                        continue;
                    double x = layout.caretRect(i).minX();
                    EXPECT_GT(x, last) << "caret " << i;
                    last = x;
                }
                continue;
            }
            for (std::size_t i = line.start; i < line.end; ++i) {
                if (isBoundary(text, i)) {
                    EXPECT_NEAR(layout.caretRect(i).minX(), ownLayout.caretRect(i - line.start).minX(), 0.01) << "caret " << i;
                }
            }
            if (own.ends_with(softHyphen) && line.end < text.size()) {
                // The line's own characters as drawn alone, and a hyphen right of them.
                double hyphenAt = 10 + layout.caretRect(line.end - softHyphen.size()).minX();
                EXPECT_EQ(differingPixels(band(*drawn, 10 + line.top, 10 + bottom, 0, hyphenAt),
                              band(*expected, 10 + line.top, 10 + bottom, 0, hyphenAt)),
                    0u);
                EXPECT_TRUE(hasInk(band(*drawn, 10 + line.top, 10 + bottom, hyphenAt, right))) << "a hyphen";
                EXPECT_FALSE(hasInk(band(*expected, 10 + line.top, 10 + bottom, hyphenAt, right)));
            } else {
                EXPECT_EQ(differingPixels(band(*drawn, 10 + line.top, 10 + bottom, 0, right), band(*expected, 10 + line.top, 10 + bottom, 0, right)),
                    0u)
                    << "the line draws as its own text";
            }
        }
        if (c.alignment == TextAlignment::Justified) {
            EXPECT_LE(layout.exactSize().width, c.width + 0.01);
            EXPECT_LE(inkedBox(layout).maxX(), c.width + 1.0) << "glyphs may overhang by a side bearing";
        }
    }
}

// Where lines are left out, a clipped layout's last shown line holds the rest of the text on one
// line, its line breaks as spaces, cut at the width: drawn, it is that rest drawn alone (aligned
// as the other lines when it fits, from its start when it does not) under the lines the text
// wraps into before it. The clipped line used to be one more wrapped line: "SQ 5005abcdef…" at
// 100 points showed "SQ" and nothing after it, "价格\n12.50" only "价格".
TEST(TextLayout, AClippedLastLineHoldsTheRestOfTheTextOnOneLine)
{
    struct Case {
        const char* what;
        std::string text;
        double width;
        int lines;
        double height;
        TextAlignment alignment;
        std::string rest;
        bool cut;
    };
    const double lineHeight = TextLayout("价a", options(0)).exactSize().height;
    auto acutes = [](int count) {
        std::string marks;
        for (int i = 0; i < count; ++i)
            marks += "\u0301";
        return marks;
    };
    // Words of five Hebrew letters (two bytes each) that vary along the text.
    auto hebrewWords = [](int count) {
        std::string words;
        for (int w = 0; w < count; ++w) {
            for (int i = 0; i < 5; ++i) {
                const int letter = (w * 7 + i * 3 + w / 22) % 22;
                words += static_cast<char>(0xD7);
                words += static_cast<char>(0x90 + letter);
            }
            words += ' ';
        }
        return words;
    };
    const Case cases[] = {
        { "a space early in a long text", "SQ 5005abcdefghijklmnopqrstuvwxyz", 100, 1, 0, TextAlignment::Left,
            "SQ 5005abcdefghijklmnopqrstuvwxyz", true },
        { "the second of two lines", "aaaa bbbb cccc dddd eeee ffff gggg", 100, 2, 0, TextAlignment::Left, "cccc dddd eeee ffff gggg",
            true },
        // The line before stays justified: it is a wrapped line, not the text's last.
        { "justified, the second of two lines", "aaaa bbbb cccc dddd eeee ffff gggg", 100, 2, 0, TextAlignment::Justified,
            "cccc dddd eeee ffff gggg", true },
        { "Chinese, lines by height", "福满多小卖部福满多小卖部福满多小卖部福满多小卖部", 100, 0, 2 * lineHeight + 1,
            TextAlignment::Left, "", true },
        { "a line break, joined it fits", "价格\n12.50", 200, 1, 0, TextAlignment::Left, "价格 12.50", false },
        { "right-aligned, fits", "价格\n12.50", 200, 1, 0, TextAlignment::Right, "价格 12.50", false },
        { "centred, fits", "价格\n12.50", 200, 1, 0, TextAlignment::Center, "价格 12.50", false },
        { "right-aligned, cut: its start shows", "order.supplies@example-wholesale.com", 120, 1, 0, TextAlignment::Right,
            "order.supplies@example-wholesale.com", true },
        { "no width", "ab\ncd\u2028ef", 0, 2, 0, TextAlignment::Left, "cd\u2002ef", false },
        // The rest runs on past the first KiB, narrower than the width: its end used to be left out.
        { "combining marks past the first KiB", "a\nb\nc" + acutes(520) + "Z", 100, 1, 0, TextAlignment::Left, "", false },
        { "line breaks past the first KiB", "A" + std::string(1100, '\n') + "B", 4000, 1, 0, TextAlignment::Left, "", false },
        { "line breaks within the first KiB", "A" + std::string(900, '\n') + "B", 4000, 1, 0, TextAlignment::Left, "", false },
        // Right-to-left words run from the right: the end of the text shows first, at the cut.
        { "right-to-left words past the first KiB", "abc " + hebrewWords(130), 100, 1, 0, TextAlignment::Left, "", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextLayoutOptions o = options(c.width, c.lines, LineBreakMode::Clip);
        o.maxHeight = c.height;
        o.paragraph.alignment = c.alignment;
        TextLayout layout(c.text, o);

        // The lines before the last are those the text wraps into.
        TextLayoutOptions wrapping = options(c.width, 0, LineBreakMode::WordWrap);
        wrapping.paragraph.alignment = c.alignment;
        TextLayout wrapped(c.text, wrapping);
        std::vector<ShownLine> lines = shownLines(wrapped, c.text);
        const std::size_t shown = c.lines > 0 ? static_cast<std::size_t>(c.lines) : 2;
        ASSERT_GT(lines.size(), shown) << "lines are left out";
        const std::size_t restStart = lines[shown - 1].start;
        // The rest of the text, its line feeds as spaces (where the case names it, as the case says).
        std::string rest = c.text.substr(restStart);
        std::replace(rest.begin(), rest.end(), '\n', ' ');
        if (!c.rest.empty() && rest.find("\u2028") == std::string::npos) {
            EXPECT_EQ(rest, c.rest) << "the last line's text";
        }
        EXPECT_EQ(layout.lineCount(), static_cast<int>(shown));
        EXPECT_EQ(layout.isTruncated(), c.cut);
        if (c.width > 0) {
            EXPECT_LE(layout.exactSize().width, c.width + 0.01);
        }

        // Drawn: the wrapped lines, then the rest alone on one line.
        const std::string restText = c.rest.empty() ? rest : c.rest;
        TextLayout alone(restText, options(0));
        const double top = wrapped.caretRect(restStart).minY();
        double x = 0;
        if (alone.exactSize().width < c.width && c.alignment == TextAlignment::Right)
            x = c.width - alone.exactSize().width;
        if (alone.exactSize().width < c.width && c.alignment == TextAlignment::Center)
            x = (c.width - alone.exactSize().width) / 2;
        auto drawn = canvasFor(layout, std::max(c.width, alone.exactSize().width));
        auto expected = canvasFor(layout, std::max(c.width, alone.exactSize().width));
        drawn->painter().drawText(layout, { 10, 10 });
        {
            Painter p = expected->painter();
            if (shown > 1) {
                TextLayoutOptions before = wrapping;
                before.maxLines = static_cast<int>(shown) - 1;
                p.drawText(TextLayout(c.text, before), { 10, 10 });
            }
            if (c.cut)
                p.clipToRect({ 0, 0, 10 + c.width, expected->size().height });
            p.drawText(alone, { 10 + x, 10 + top });
        }
        const double right = drawn->size().width, bottom = drawn->size().height;
        EXPECT_TRUE(hasInk(band(*drawn, 10 + top, bottom, 0, right))) << "the last line";
        EXPECT_EQ(differingPixels(band(*drawn, 0, bottom, 0, right), band(*expected, 0, bottom, 0, right)), 0u);

        // Its carets run along one line, within the width.
        const Rect first = layout.caretRect(restStart), last = layout.caretRect(c.text.size());
        EXPECT_NEAR(first.minY(), top, 0.01);
        EXPECT_NEAR(last.minY(), top, 0.01);
        if (c.width > 0) {
            EXPECT_LE(last.minX(), c.width + 0.01);
        }
        // The end of the text stands where the rest alone has it (at the cut when it is cut).
        const double end = x + alone.caretRect(restText.size()).minX();
        EXPECT_NEAR(last.minX(), c.cut ? std::min(end, c.width) : end, 0.01) << "the end of the text";
        EXPECT_EQ(layout.indexAtPoint({ first.minX(), first.midY() }), restStart);
        if (shown == 1) {
            // Above the only line, a point answers as on it.
            for (double px : { first.minX() + 20, c.width / 2 }) {
                EXPECT_EQ(layout.indexAtPoint({ px, -5 }), layout.indexAtPoint({ px, first.midY() })) << "at x " << px;
            }
        }
    }
}

namespace {

// The text with each soft hyphen replaced by `as`.
std::string replacingSoftHyphens(const std::string& text, const std::string& as)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, 2, "\u00AD") == 0) {
            out += as;
            at += 2;
        } else {
            out += text[at++];
        }
    }
    return out;
}

}

// A text of limited lines is laid out from a prefix of it, and a clipped last line apart from the
// lines before it: a soft hyphen anywhere in the text keeps each of those to its own text. Pango
// (1.50) reads its text up to the start of every range that turns hyphens off, also one that
// begins past the end of the text it holds; the ranges made for a soft hyphen beyond the prefix,
// or beyond the lines before a clipped last line, read past Pango's copy of the text (seen under
// valgrind, which runs these tests: see this folder's CMakeLists.txt). Each layout measures,
// draws and places its carets as the same text does with its soft hyphens as what they show:
// nothing where no line breaks at one, a hyphen and a line break where one does (a line before a
// clipped last line lost that hyphen: it was laid out alone, its soft hyphen at the text's end).
TEST(TextLayout, SoftHyphensKeepEveryLayoutToItsOwnText)
{
    std::string words;
    for (int i = 0; i < 250; ++i)
        words += "word ";
    // Over a KiB of narrow words on one line, then a word that breaks at its soft hyphen.
    std::string narrow;
    for (int i = 0; i < 600; ++i)
        narrow += "l ";
    const double breakingWidth = TextLayout(narrow + "Donau\u2010", options(0)).exactSize().width + 1;

    struct Case {
        const char* what;
        std::string text;
        TextLayoutOptions options;
        // What each soft hyphen shows as.
        std::string shownAs;
    };
    const Case cases[] = {
        { "word wrap, after the first KiB", words + "Schiff\u00ADfahrt", options(100, 2, LineBreakMode::WordWrap), "" },
        { "clipped, after the first KiB", words + "Schiff\u00ADfahrt", options(100, 2, LineBreakMode::Clip), "" },
        { "truncated, after the first KiB", words + "Schiff\u00ADfahrt", options(100, 2, LineBreakMode::TruncateTail), "" },
        { "clipped, in the clipped line", "abc def\u00ADghi jkl", options(30, 2, LineBreakMode::Clip), "" },
        { "a line breaks at it after the first KiB", narrow + "Donau\u00ADdampfschiff " + words,
            options(breakingWidth, 2, LineBreakMode::WordWrap), "\u2010\n" },
        // The controls: within the first KiB, and in the line before a clipped one.
        { "clipped, within the first KiB", "Schiff\u00ADfahrt " + words, options(100, 2, LineBreakMode::Clip), "" },
        { "a line breaks at it within the first KiB", "Donau\u00ADdampfschiff " + words, options(70, 2, LineBreakMode::Clip),
            "\u2010\n" },
        { "clipped, in the first line", "abc\u00ADdef ghi jkl", options(45, 2, LineBreakMode::Clip), "\u2010\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = replacingSoftHyphens(c.text, c.shownAs);
        TextLayout layout(c.text, c.options), expected(shown, c.options);
        EXPECT_EQ(layout.lineCount(), 2);
        EXPECT_EQ(layout.lineCount(), expected.lineCount());
        EXPECT_EQ(layout.isTruncated(), expected.isTruncated());
        EXPECT_NEAR(layout.exactSize().width, expected.exactSize().width, 0.01);
        EXPECT_NEAR(layout.exactSize().height, expected.exactSize().height, 0.01);
        EXPECT_NEAR(layout.firstBaseline(), expected.firstBaseline(), 0.01);

        // Carets: an index of the text and the same place in the text as shown.
        std::size_t grown = 0;
        std::string differing;
        for (std::size_t i = 0; i <= c.text.size(); ++i) {
            if (i >= 2 && c.text.compare(i - 2, 2, "\u00AD") == 0)
                grown += c.shownAs.size() - 2;
            if (!isBoundary(c.text, i))
                continue;
            Rect a = layout.caretRect(i), b = expected.caretRect(i + grown);
            if (std::abs(a.minX() - b.minX()) > 0.01 || std::abs(a.minY() - b.minY()) > 0.01 || std::abs(a.height() - b.height()) > 0.01)
                differing += " " + std::to_string(i);
        }
        EXPECT_EQ(differing, "") << "carets that stand elsewhere";

        const double width = std::max(c.options.maxWidth, expected.exactSize().width);
        auto drawn = canvasFor(layout, width);
        auto drawnExpected = canvasFor(expected, width);
        drawn->painter().drawText(layout, { 10, 10 });
        drawnExpected->painter().drawText(expected, { 10, 10 });
        const Rect all { 0, 0, drawn->size().width, drawn->size().height };
        EXPECT_TRUE(hasInk(pixelsIn(*drawn, all)));
        EXPECT_EQ(differingPixels(pixelsIn(*drawn, all), pixelsIn(*drawnExpected, all)), 0u);
    }
}
