#include "platform/foundation/StringUtils.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/TextLayout.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/platform/gfx/CanvasPixels.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace ui;
using gfx::Rect;

namespace {

constexpr std::uint32_t White = 0xFFFFFFFF;

class TextInputsTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        Keyboard::shared().resetForTesting();
        window = Window::create();
        window->setBackgroundColor(gfx::Color::white());
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        window.reset();
        Keyboard::shared().resetForTesting();
        Application::sharedApplication()->resetForTesting();
        VirtualClockFixture::TearDown();
    }

    std::shared_ptr<gfx::Canvas> render()
    {
        // Keyboard and scrolling animations come to rest first.
        advance(2);
        window->layoutIfNeeded();
        return render::renderToCanvas(*window);
    }

    // A finger laid on `from`, moved by `dy` in a few steps, lifted, then everything settles.
    void drag(gfx::Point from, double dy)
    {
        auto touch = window->touchDown(from);
        for (int step = 1; step <= 8; ++step) {
            advance(1.0 / 60);
            window->touchMove(touch, { from.x, from.y + dy * step / 8 });
        }
        advance(1.0 / 60);
        window->touchUp(touch, { from.x, from.y + dy });
        advance(5);
    }

    std::shared_ptr<Window> window;
};

// Pixels outside `frame` (points) that differ between two drawings of the window.
std::size_t differingOutside(const gfx::Canvas& a, const gfx::Canvas& b, const Rect& frame)
{
    const double s = a.scale();
    std::size_t count = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (!frame.contains({ (x + 0.5) / s, (y + 0.5) / s }) && a.pixelAt(x, y) != b.pixelAt(x, y))
                ++count;
    return count;
}

// The box of the pixels in `r` that are not white, in points; null when there are none.
Rect inkIn(const gfx::Canvas& canvas, const Rect& r)
{
    const double s = canvas.scale();
    int minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
    for (int y = int(std::floor(r.minY() * s)); y < int(std::ceil(r.maxY() * s)); ++y)
        for (int x = int(std::floor(r.minX() * s)); x < int(std::ceil(r.maxX() * s)); ++x)
            if (canvas.pixelAt(x, y) != White) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (maxX < 0)
        return Rect::null();
    return { minX / s, minY / s, (maxX + 1 - minX) / s, (maxY + 1 - minY) / s };
}

std::shared_ptr<gfx::Canvas> whiteCanvas(const gfx::Canvas& like)
{
    auto canvas = gfx::Canvas::create(like.size(), like.scale());
    canvas->clear(gfx::Color::white());
    return canvas;
}

gfx::TextLayoutOptions line(const gfx::Font& font, gfx::Color color, double width = 0, gfx::TextAlignment alignment = gfx::TextAlignment::Left)
{
    gfx::TextLayoutOptions o;
    o.font = font;
    o.color = color;
    o.maxWidth = width;
    o.paragraph.alignment = alignment;
    return o;
}

// The first characters of `text` whose width takes at most `width`.
std::string startOf(const std::string& text, const gfx::Font& font, double width)
{
    std::string start;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        std::string longer = text.substr(0, next);
        if (gfx::TextLayout(longer, line(font, gfx::Color::black())).exactSize().width > width)
            break;
        start = longer;
        i = next;
    }
    return start;
}

}

// A text view keeps its text inside its frame: taller text scrolls, the caret's line stays in
// view while editing, a drag scrolls within the range without moving the caret, and a tap after
// scrolling puts the caret on the line drawn under the finger. The text view used to draw all
// its lines from its top, over whatever lay below it, and a drag only moved the caret.
TEST_F(TextInputsTest, ATextViewScrollsItsTextInsideItsFrame)
{
    const gfx::Font font = gfx::Font::systemFontOfSize(15);
    const double width = 250;
    const gfx::EdgeInsets inset = TextView::create()->textContainerInset();
    const double textWidth = width - inset.left - inset.right - 2 * TextView::LineFragmentPadding;
    auto textHeight = [&](const std::string& text) { return gfx::TextLayout(text, line(font, gfx::Color::black(), textWidth)).exactSize().height; };
    const std::string fourLines = "Room 1203, Building 7, 690 Bibo Road, 张江高科技园区碧波路六百九十号三号楼四层东侧收货平台近蔡伦路入口";
    const gfx::TextLayout four(fourLines, line(font, gfx::Color::black(), textWidth));
    ASSERT_EQ(four.lineCount(), 4);
    const double filling = inset.top + four.exactSize().height + inset.bottom;
    const double oneLine = four.exactSize().height / four.lineCount();
    std::string address;
    while (fnd::utf16Length(address) < 100)
        address += "上海市浦东新区张江高科技园区碧波路六百九十号";
    const std::string latin = "purchasing.department@examplewholesale.com Room 1203, Building 7, 690 Bibo Road, Zhangjiang "
                              "Hi-Tech Park, Pudong New Area, Shanghai";

    struct Case {
        const char* what;
        std::string text;
        double height;
    };
    const Case cases[] = {
        { "one line", "上海市浦东新区世纪大道一号", 86 },
        { "exactly filling", fourLines, filling },
        { "one line more than it holds", fourLines, std::floor(filling - oneLine) },
        { "many lines of Chinese", address, 86 },
        { "many lines of Latin", latin, 64 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect frame { 40, 120, width, c.height };
        auto view = TextView::create(frame);
        view->setFont(font);
        window->addSubview(view);
        auto blank = render();
        ASSERT_TRUE(view->becomeFirstResponder());
        auto blankEditing = render();
        ASSERT_TRUE(view->resignFirstResponder());

        view->setText(c.text);
        auto shown = render();
        EXPECT_EQ(differingOutside(*blank, *shown, frame), 0u) << "drawn outside the frame";
        EXPECT_FALSE(inkIn(*shown, frame).isNull()) << "the text shows";
        EXPECT_EQ(view->contentOffset().y, 0) << "set in code, it shows its start";

        // Typing at the end keeps the last line in view.
        ASSERT_TRUE(view->becomeFirstResponder());
        view->insertText("号");
        const bool scrolls = inset.top + textHeight(view->text()) + inset.bottom > c.height + 0.5;
        auto caret = view->caretRectInWindow();
        ASSERT_TRUE(caret);
        EXPECT_GE(caret->minY(), frame.minY() - 0.01);
        EXPECT_LE(caret->maxY(), frame.maxY() + 0.01);
        EXPECT_EQ(view->contentOffset().y > 0, scrolls);
        EXPECT_EQ(view->contentOffset().y, view->maximumContentOffset().y) << "at the end";
        EXPECT_EQ(differingOutside(*blankEditing, *render(), frame), 0u) << "drawn outside the frame while editing";

        // The caret at the start brings the first line back.
        view->setSelectedRange({ 0, 0 });
        EXPECT_EQ(view->contentOffset().y, 0);

        // A drag scrolls to either end and stops there; the caret stays where it was.
        const gfx::Point middle { frame.midX(), frame.midY() };
        drag(middle, -600);
        EXPECT_EQ(view->contentOffset().y, view->maximumContentOffset().y) << "dragged up to the end";
        EXPECT_EQ(view->selectedRange().location, 0u) << "the drag left the caret alone";
        EXPECT_TRUE(view->isFirstResponder());
        EXPECT_EQ(differingOutside(*blankEditing, *render(), frame), 0u);
        // The caret out of view: the input method's window stays by the view's edge.
        caret = view->caretRectInWindow();
        ASSERT_TRUE(caret);
        EXPECT_GE(caret->minY(), frame.minY() - 0.01);
        EXPECT_LE(caret->maxY(), frame.maxY() + 0.01);

        // A tap at the top of the frame puts the caret on the line shown there, which comes
        // wholly into view.
        const gfx::Point top { frame.minX() + 60, frame.minY() + inset.top + 4 };
        const double under = top.y - frame.minY() + view->contentOffset().y;
        window->tap(top);
        EXPECT_LE(view->caretRect().minY(), under);
        EXPECT_GE(view->caretRect().maxY(), under);
        caret = view->caretRectInWindow();
        ASSERT_TRUE(caret);
        EXPECT_GE(caret->minY(), frame.minY() - 0.01);
        EXPECT_LE(caret->maxY(), frame.maxY() + 0.01);
        if (scrolls) {
            EXPECT_GT(view->selectedRange().location, 0u) << "a later line than the first";
        }

        drag(middle, 600);
        EXPECT_EQ(view->contentOffset().y, 0) << "dragged down to the start";

        // Deleting back to one line: the first line in view, the offset in range.
        view->setSelectedRange({ fnd::utf16Length(view->text()), 0 });
        while (fnd::utf16Length(view->text()) > 3)
            view->deleteBackward();
        EXPECT_EQ(view->contentOffset().y, 0);
        EXPECT_LE(view->contentSize().height, c.height);
        EXPECT_EQ(differingOutside(*blankEditing, *render(), frame), 0u);
        ASSERT_TRUE(view->resignFirstResponder());
        view->removeFromSuperview();
    }
}

// A text field that is not being edited shows its text, or its hint, on one line from its start
// as far as it is wide, ending in "…" where it does not fit, its line breaks as spaces; a text
// that fits is drawn as it always was. It used to show the words that fit on a first wrapped
// line and nothing after them: "SQ" of "SQ 5005abcdef…".
TEST_F(TextInputsTest, ATextFieldNotEditedShowsItsStartEndingInAnEllipsis)
{
    const gfx::Font font = gfx::Font::systemFontOfSize(15);
    const gfx::Color hintGrey { 0.78, 0.78, 0.80, 1 };
    struct Case {
        const char* what;
        std::string text;
        std::string hint;
        double width;
        gfx::TextAlignment alignment;
        // What it shows when it fits.
        std::string fits;
    };
    using gfx::TextAlignment;
    const Case cases[] = {
        { "a space early in a long text", "SQ 5005abcdefghijklmnopqrstuvwxyz", "", 160, TextAlignment::Left, "" },
        { "a hyphen", "order.supplies@example-wholesale-department.com", "", 200, TextAlignment::Left, "" },
        { "a long word after a short one", "福满多小卖部Fortune-Plenty Mart Wholesale", "", 200, TextAlignment::Left, "" },
        { "Chinese", "上海市浦东新区世纪大道一号二楼东侧收货平台", "", 150, TextAlignment::Left, "" },
        { "a line break", "第一行\n第二行 second line of the remark", "", 180, TextAlignment::Left, "" },
        { "right-aligned", "SQ 5005abcdefghijklmnopqrstuvwxyz", "", 160, TextAlignment::Right, "" },
        { "centred", "上海市浦东新区世纪大道一号二楼东侧收货平台", "", 150, TextAlignment::Center, "" },
        { "a long hint", "", "请输入街道、门牌号等详细地址以便供应商配送", 160, TextAlignment::Left, "" },
        { "fits", "鲜果超市", "", 160, TextAlignment::Left, "鲜果超市" },
        { "fits, right-aligned", "鲜果超市", "", 160, TextAlignment::Right, "鲜果超市" },
        { "fits, centred", "鲜果超市", "", 160, TextAlignment::Center, "鲜果超市" },
        { "fits once its line break is a space", "价格\n12.50", "", 160, TextAlignment::Left, "价格 12.50" },
        { "a hint that fits", "", "请输入商店名称", 160, TextAlignment::Left, "请输入商店名称" },
    };
    const gfx::TextLayout ellipsis("…", line(font, gfx::Color::black()));
    const gfx::TextLayout hintEllipsis("…", line(font, hintGrey));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect frame { 40, 100, c.width, 30 };
        auto field = TextField::create(frame);
        field->setFont(font);
        field->setTextAlignment(c.alignment);
        window->addSubview(field);
        auto blank = render();
        const Rect area = field->convertRectToView(field->textRectForBounds(field->bounds()), nullptr);
        const bool isHint = c.text.empty();
        const gfx::Color color = isHint ? hintGrey : field->textColor();
        if (isHint)
            field->setPlaceholder(c.hint);
        else
            field->setText(c.text);
        // Its line breaks show as spaces.
        std::string shownText = isHint ? c.hint : c.text;
        std::replace(shownText.begin(), shownText.end(), '\n', ' ');

        auto drawn = render();
        EXPECT_EQ(differingOutside(*blank, *drawn, frame), 0u) << "drawn outside the frame";
        const Rect ink = inkIn(*drawn, frame);
        ASSERT_FALSE(ink.isNull());
        EXPECT_LE(ink.maxX(), area.maxX() + 1) << "past the text's edge";

        if (!c.fits.empty()) {
            // Drawn as a line of its own, aligned in the text area.
            gfx::TextLayout expected(c.fits, line(font, color, area.width(), c.alignment));
            auto canvas = whiteCanvas(*drawn);
            canvas->painter().drawText(expected, { area.minX(), area.midY() - expected.exactSize().height / 2 });
            EXPECT_EQ(differingPixels(pixelsIn(*drawn, frame), pixelsIn(*canvas, frame)), 0u) << "as it always was";
            field->removeFromSuperview();
            continue;
        }

        // It reaches the edge and ends in "…": the ellipsis drawn alone at some half point
        // near the edge is what the field shows from there on.
        const gfx::TextLayout& dots = isHint ? hintEllipsis : ellipsis;
        const double lineTop = area.midY() - dots.exactSize().height / 2;
        std::optional<double> endsAt;
        for (double x = std::floor(area.maxX() - dots.exactSize().width); x >= area.maxX() - dots.exactSize().width - 20 && !endsAt; x -= 0.5) {
            auto canvas = whiteCanvas(*drawn);
            canvas->painter().drawText(dots, { x, lineTop });
            const Rect tail { x, frame.minY(), frame.maxX() - x, frame.height() };
            if (differingPixels(pixelsIn(*drawn, tail), pixelsIn(*canvas, tail)) == 0)
                endsAt = x;
        }
        if (!endsAt) {
            ADD_FAILURE() << "no \"…\" at the end of the line";
            field->removeFromSuperview();
            continue;
        }

        // Its start: the text's first characters on one line, from the left edge of the text
        // (aligned right or centred, a little further in, by less than a character).
        const std::string start = startOf(shownText, font, area.width() / 2);
        ASSERT_FALSE(start.empty());
        gfx::TextLayout startLayout(start, line(font, color));
        const double startWidth = startLayout.exactSize().width;
        bool startShown = false;
        for (double x = area.minX(); x <= area.minX() + (c.alignment == TextAlignment::Left ? 0 : 16) && !startShown; x += 0.5) {
            auto canvas = whiteCanvas(*drawn);
            canvas->painter().drawText(startLayout, { x, lineTop });
            const Rect band { frame.minX(), frame.minY(), x + startWidth - 2 - frame.minX(), frame.height() };
            startShown = differingPixels(pixelsIn(*drawn, band), pixelsIn(*canvas, band)) == 0;
        }
        EXPECT_TRUE(startShown) << "\"" << start << "\" at the start of the line";
        // And nothing was left out between them: the line runs on from the start to the "…".
        EXPECT_GT(*endsAt - (ink.minX() + startWidth), 10) << "text between the start and the \"…\"";
        EXPECT_FALSE(inkIn(*drawn, { ink.minX() + startWidth + 4, frame.minY(), *endsAt - ink.minX() - startWidth - 8, frame.height() }).isNull());
        field->removeFromSuperview();
    }
}
