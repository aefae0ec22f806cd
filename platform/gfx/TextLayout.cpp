#include "platform/gfx/TextLayout.h"

#include "platform/gfx/PangoSupport.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace gfx {

namespace {

guint16 channel(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0)); }

// Pango reads an alpha of 0 as "not set" (opaque); the faintest alpha it has stands in.
guint16 alphaChannel(double v) { return std::max<guint16>(1, channel(v)); }

// GLib and Pango take text as valid UTF-8 without NUL bytes and are not safe on anything else
// (pango_get_log_attrs did not return on a long text that ends in a cut-off sequence). Text is
// made valid the way g_utf8_make_valid makes it: each byte that begins no valid sequence (a NUL,
// a lone continuation byte, the lead of a cut-off, overlong or surrogate sequence) becomes
// U+FFFD. The offsets of the replaced bytes go to `replaced` (ascending); answers whether any
// was, and then the valid text is in `repaired`.
bool repairUtf8(std::string_view text, std::string& repaired, std::vector<std::size_t>& replaced)
{
    static constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";
    std::size_t at = 0;
    const gchar* end = nullptr;
    while (!g_utf8_validate_len(text.data() + at, text.size() - at, &end)) {
        std::size_t bad = static_cast<std::size_t>(end - text.data());
        if (replaced.empty())
            repaired.reserve(text.size() + 16);
        repaired.append(text.substr(at, bad - at));
        repaired.append(replacementCharacter);
        replaced.push_back(bad);
        at = bad + 1;
    }
    if (replaced.empty())
        return false;
    repaired.append(text.substr(at));
    return true;
}

// A replaced byte stands for three in the laid-out text. The laid-out index of a byte index of
// the caller's text:
std::size_t laidOutIndex(const std::vector<std::size_t>& replaced, std::size_t index)
{
    auto before = std::lower_bound(replaced.begin(), replaced.end(), index) - replaced.begin();
    return index + 2 * static_cast<std::size_t>(before);
}

// and the byte index of the caller's text at a character boundary of the laid-out text (the
// replaced byte i begins at replaced[i] + 2 i there).
std::size_t callerIndex(const std::vector<std::size_t>& replaced, std::size_t index)
{
    std::size_t before = 0, after = replaced.size();
    while (before < after) {
        std::size_t mid = before + (after - before) / 2;
        if (replaced[mid] + 2 * mid < index)
            before = mid + 1;
        else
            after = mid;
    }
    // Inside a replacement character (never a boundary): after its byte.
    if (before > 0 && index < replaced[before - 1] + 2 * (before - 1) + 3)
        return replaced[before - 1] + 1;
    return index - 2 * before;
}

void insert(PangoAttrList* list, PangoAttribute* attr, std::size_t start, std::size_t end)
{
    attr->start_index = static_cast<guint>(start);
    attr->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attr);
}

// Pango (1.50) inserts a hyphen wherever it breaks a line inside a word ("abc.def", an e-mail
// address, a model number), and at some widths the line's glyphs then end with the hyphen of an
// earlier break position while its text runs on to the chosen one: the characters in between are
// never drawn. A word that does not fit breaks at a character here, with nothing added, as on a
// phone. A soft hyphen (U+00AD) is the text's own: a line broken after one still shows a hyphen.
// Pango leaves the break at the start of a range that turns hyphens off as it was, so the ranges
// begin right after each soft hyphen.
void insertNoHyphens(PangoAttrList* list, std::string_view laidOut)
{
    constexpr std::string_view softHyphen = "\xC2\xAD";
    std::size_t from = 0;
    for (std::size_t at = laidOut.find(softHyphen); at != std::string_view::npos; at = laidOut.find(softHyphen, from)) {
        insert(list, pango_attr_insert_hyphens_new(FALSE), from, at + softHyphen.size());
        from = at + softHyphen.size();
    }
    insert(list, pango_attr_insert_hyphens_new(FALSE), from, PANGO_ATTR_INDEX_TO_TEXT_END);
}

PangoAttrList* attributesFor(const AttributedString& text, const TextLayoutOptions& options, const std::vector<std::size_t>& replaced,
    std::string_view laidOut)
{
    PangoAttrList* list = pango_attr_list_new();
    insertNoHyphens(list, laidOut);
    TextAttributes defaults;
    defaults.font = options.font;
    defaults.color = options.color;
    for (auto& run : text.runs()) {
        TextAttributes a = defaults.mergedWith(run.attributes);
        std::size_t s = laidOutIndex(replaced, run.start), e = laidOutIndex(replaced, run.start + run.length);
        PangoFontDescription* desc = detail::newFontDescription(*a.font);
        insert(list, pango_attr_font_desc_new(desc), s, e);
        pango_font_description_free(desc);
        insert(list, pango_attr_foreground_new(channel(a.color->red), channel(a.color->green), channel(a.color->blue)), s, e);
        insert(list, pango_attr_foreground_alpha_new(alphaChannel(a.color->alpha)), s, e);
        if (a.backgroundColor && a.backgroundColor->alpha > 0) {
            const Color& bg = *a.backgroundColor;
            insert(list, pango_attr_background_new(channel(bg.red), channel(bg.green), channel(bg.blue)), s, e);
            insert(list, pango_attr_background_alpha_new(alphaChannel(bg.alpha)), s, e);
        }
        if (a.strikethrough) {
            insert(list, pango_attr_strikethrough_new(TRUE), s, e);
            if (a.strikethroughColor) {
                const Color& c = *a.strikethroughColor;
                insert(list, pango_attr_strikethrough_color_new(channel(c.red), channel(c.green), channel(c.blue)), s, e);
            }
        }
        if (a.underline)
            insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), s, e);
    }
    return list;
}

// The one place text goes to a Pango layout: a part of the laid-out text, from byte `from` on (a
// prefix, the joined text of a truncated layout, a clipped last line), with the attributes of the
// laid-out text that lie on it, cut to it and moved to its own byte indices. Pango (1.50) reads
// its text from the start up to the start of every range that turns hyphens off, and so beyond
// the end of its copy of the text for a range that begins past it (a soft hyphen after a prefix).
void setText(PangoLayout* layout, std::string_view part, std::size_t from, PangoAttrList* attrs)
{
    const std::size_t to = from + part.size();
    PangoAttrList* own = pango_attr_list_new();
    // Copies, in the order of their starts (which keeps their order among equal starts).
    GSList* all = pango_attr_list_get_attributes(attrs);
    for (GSList* item = all; item; item = item->next) {
        auto* attr = static_cast<PangoAttribute*>(item->data);
        // A range to the text's end has the greatest end there is, so it is cut at `to`.
        const std::size_t start = std::clamp<std::size_t>(attr->start_index, from, to);
        const std::size_t end = std::clamp<std::size_t>(attr->end_index, from, to);
        if (start < end) {
            attr->start_index = static_cast<guint>(start - from);
            attr->end_index = static_cast<guint>(end - from);
            pango_attr_list_insert(own, attr);
        } else {
            pango_attribute_destroy(attr);
        }
    }
    g_slist_free(all);
    pango_layout_set_text(layout, part.data(), static_cast<int>(part.size()));
    pango_layout_set_attributes(layout, own);
    pango_attr_list_unref(own);
}

// Pango measures in ints of 1/1024 point, and so do the sums inside a layout. Lengths are
// clamped to a quarter of that range before they are converted: a width of a billion points (a
// caller's way of saying "no limit") stays far wider than any text, and the spacing is bounded
// so that no number of lines can add up past the range.
constexpr double maxLayoutPoints = double(std::numeric_limits<int>::max() / 4) / PANGO_SCALE;

int pangoUnits(double points, double limit = maxLayoutPoints)
{
    return static_cast<int>(std::lround(std::clamp(points, 0.0, limit) * PANGO_SCALE));
}

// A position, which may lie before the layout's origin.
int pangoPosition(double points)
{
    if (std::isnan(points))
        return 0;
    return static_cast<int>(std::lround(std::clamp(points, -maxLayoutPoints, maxLayoutPoints) * PANGO_SCALE));
}

bool isTruncating(LineBreakMode mode)
{
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail || mode == LineBreakMode::TruncateMiddle;
}

struct LineBox {
    double top;
    double bottom;
    double width;
    double x;
};

std::vector<LineBox> lineBoxes(PangoLayout* layout)
{
    std::vector<LineBox> boxes;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        boxes.push_back({ logical.y / double(PANGO_SCALE), (logical.y + logical.height) / double(PANGO_SCALE),
            logical.width / double(PANGO_SCALE), logical.x / double(PANGO_SCALE) });
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return boxes;
}

// Whether any run of the layout is drawn right to left.
bool hasRightToLeftRuns(PangoLayout* layout)
{
    for (GSList* lines = pango_layout_get_lines_readonly(layout); lines; lines = lines->next) {
        for (GSList* runs = static_cast<PangoLayoutLine*>(lines->data)->runs; runs; runs = runs->next) {
            if (static_cast<PangoGlyphItem*>(runs->data)->item->analysis.level % 2)
                return true;
        }
    }
    return false;
}

// Pango (1.50) justifies a wrapped line without a space between its words (one word and the
// space it broke at) by spreading the extra width over its characters, then takes the extra
// width back from the right of the line's last glyph, which is the space it had already given no
// width: that space ends with a negative width and the word's last character keeps the extra
// width, so that carets and hit tests run past the line's end. The width goes back where it was
// taken from: from the nearest glyph before it that has width. Lines keep their widths.
void mendJustifiedLines(PangoLayout* layout)
{
    int count = pango_layout_get_line_count(layout);
    std::vector<PangoGlyphGeometry*> glyphs;
    for (int i = 0; i < count; ++i) {
        PangoLayoutLine* line = pango_layout_get_line(layout, i);
        // The line's glyphs from left to right (its runs are in visual order).
        glyphs.clear();
        for (GSList* runs = line ? line->runs : nullptr; runs; runs = runs->next) {
            PangoGlyphString* run = static_cast<PangoGlyphItem*>(runs->data)->glyphs;
            for (int g = 0; g < run->num_glyphs; ++g)
                glyphs.push_back(&run->glyphs[g].geometry);
        }
        for (std::size_t g = 0; g < glyphs.size(); ++g) {
            if (glyphs[g]->width >= 0)
                continue;
            std::size_t before = g;
            while (before > 0 && glyphs[before - 1]->width <= 0)
                --before;
            if (before == 0 || glyphs[before - 1]->width + glyphs[g]->width < 0)
                continue;
            glyphs[before - 1]->width += glyphs[g]->width;
            glyphs[g]->width = 0;
        }
    }
}

// Text beyond this many bytes is never laid out: a screenful of the smallest text holds far
// less, and laying out a megabyte of text takes seconds.
constexpr std::size_t maxLaidOutBytes = 16 * 1024;
// A layout that shows a limited number of lines (or a limited height) lays out a prefix of
// this many bytes first, and a four times longer one while the shown lines could still change.
constexpr std::size_t firstPrefixBytes = 1024;
// Pango's word wrapping takes time quadratic in the length of a word wider than the line; text
// with a run this long that cannot break (no language has such words) wraps at any character.
constexpr int longestWrappedWord = 256;

// The longest prefix of at most `bytes` bytes that ends between two UTF-8 sequences.
std::size_t prefixLength(std::string_view text, std::size_t bytes)
{
    if (bytes >= text.size())
        return text.size();
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return bytes;
}

bool hasUnbreakableRun(std::string_view text)
{
    glong chars = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
    if (chars <= longestWrappedWord)
        return false;
    std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(chars) + 1);
    pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_get_default(), attrs.data(),
        static_cast<int>(attrs.size()));
    glong lastBreak = 0;
    for (glong i = 1; i < chars; ++i) {
        if (attrs[static_cast<std::size_t>(i)].is_line_break)
            lastBreak = i;
        else if (i - lastBreak > longestWrappedWord)
            return true;
    }
    return false;
}

// Line and paragraph separators become spaces of the same byte length, so that the rest of
// the text runs on in the last shown line and its attributes keep their byte ranges, and every
// character keeps its bytes, so that an index the layout answers is one of the text given: a
// line feed or carriage return a space, U+2028 and U+2029 an en space (U+2002, three bytes too).
std::string joinParagraphs(std::string text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r') {
            text[i] = ' ';
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80
            && (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            text[i + 2] = static_cast<char>(0x82);
            i += 2;
        }
    }
    return text;
}

}

TextLayout::TextLayout(const AttributedString& text, const TextLayoutOptions& options) { build(text, options); }

TextLayout::TextLayout(const std::string& text, const TextLayoutOptions& options) { build(AttributedString(text), options); }

TextLayout::~TextLayout()
{
    if (m_layout)
        g_object_unref(m_layout);
    if (m_tail)
        g_object_unref(m_tail);
}

TextLayout::TextLayout(TextLayout&& o) noexcept
    : m_layout(std::exchange(o.m_layout, nullptr))
    , m_textLength(o.m_textLength)
    , m_exactSize(o.m_exactSize)
    , m_lineCount(o.m_lineCount)
    , m_truncated(o.m_truncated)
    , m_clipHeight(o.m_clipHeight)
    , m_offsetX(o.m_offsetX)
    , m_replaced(std::move(o.m_replaced))
    , m_tail(std::exchange(o.m_tail, nullptr))
    , m_tailStart(o.m_tailStart)
    , m_tailOrigin(o.m_tailOrigin)
    , m_tailCut(o.m_tailCut)
{
}

TextLayout& TextLayout::operator=(TextLayout&& o) noexcept
{
    if (this != &o) {
        if (m_layout)
            g_object_unref(m_layout);
        m_layout = std::exchange(o.m_layout, nullptr);
        m_textLength = o.m_textLength;
        m_exactSize = o.m_exactSize;
        m_lineCount = o.m_lineCount;
        m_truncated = o.m_truncated;
        m_clipHeight = o.m_clipHeight;
        m_offsetX = o.m_offsetX;
        m_replaced = std::move(o.m_replaced);
        if (m_tail)
            g_object_unref(m_tail);
        m_tail = std::exchange(o.m_tail, nullptr);
        m_tailStart = o.m_tailStart;
        m_tailOrigin = o.m_tailOrigin;
        m_tailCut = o.m_tailCut;
    }
    return *this;
}

void TextLayout::build(const AttributedString& text, const TextLayoutOptions& options)
{
    m_layout = pango_layout_new(detail::pangoContext());
    PangoFontDescription* desc = detail::newFontDescription(options.font);
    pango_layout_set_font_description(m_layout, desc);
    pango_font_description_free(desc);
    if (text.isEmpty())
        return;
    m_textLength = text.length();

    ParagraphStyle style = text.paragraphStyle().value_or(options.paragraph);
    bool hasWidth = std::isfinite(options.maxWidth) && options.maxWidth > 0;
    if (hasWidth)
        pango_layout_set_width(m_layout, pangoUnits(options.maxWidth));
    switch (style.alignment) {
    case TextAlignment::Center: pango_layout_set_alignment(m_layout, PANGO_ALIGN_CENTER); break;
    case TextAlignment::Right: pango_layout_set_alignment(m_layout, PANGO_ALIGN_RIGHT); break;
    case TextAlignment::Justified: pango_layout_set_justify(m_layout, TRUE); break;
    default: pango_layout_set_alignment(m_layout, PANGO_ALIGN_LEFT); break;
    }
    pango_layout_set_auto_dir(m_layout, FALSE);

    // Only what can be laid out is read, and four bytes more (the longest UTF-8 sequence), so that
    // every sequence that begins within it is judged whole.
    const std::string& whole = text.string();
    const std::size_t read = std::min(whole.size(), maxLaidOutBytes + 4);
    std::string repaired;
    std::string_view valid(whole.data(), read);
    if (repairUtf8(valid, repaired, m_replaced))
        valid = repaired;
    const std::size_t limit = prefixLength(valid, maxLaidOutBytes);
    const bool boundedLines = options.maxLines > 0 || (std::isfinite(options.maxHeight) && options.maxHeight > 0);
    std::size_t length = boundedLines ? prefixLength(valid, std::min(limit, firstPrefixBytes)) : limit;

    PangoAttrList* attrs = attributesFor(text, options, m_replaced, valid.substr(0, limit));
    std::vector<LineBox> boxes;
    int total = 0;
    int keep = 0;
    for (;;) {
        std::string_view shown(valid.data(), length);
        if (hasWidth) {
            bool byCharacter = style.lineBreakMode == LineBreakMode::CharWrap || hasUnbreakableRun(shown);
            pango_layout_set_wrap(m_layout, byCharacter ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        }
        setText(m_layout, shown, 0, attrs);
        if (style.lineSpacing > 0) {
            // A text of n bytes has at most n + 1 lines, so at most n spacings. Only a spacing
            // beyond that bound costs counting the real lines (spacing does not move the breaks).
            double bound = maxLayoutPoints / double(shown.size());
            if (style.lineSpacing > bound)
                bound = maxLayoutPoints / std::max(1, pango_layout_get_line_count(m_layout) - 1);
            pango_layout_set_spacing(m_layout, pangoUnits(style.lineSpacing, bound));
        }

        boxes = lineBoxes(m_layout);
        total = static_cast<int>(boxes.size());
        keep = options.maxLines > 0 ? std::min(total, options.maxLines) : total;
        if (std::isfinite(options.maxHeight) && options.maxHeight > 0) {
            int fitting = 0;
            while (fitting < keep && boxes[fitting].bottom <= options.maxHeight + 1e-6)
                ++fitting;
            keep = std::max(1, fitting);
        }
        // Lines break greedily: with two more lines after the shown ones, the rest of the text
        // can no longer move a break among them.
        if (length >= limit || total > keep + 1)
            break;
        length = prefixLength(valid, std::min(limit, length * 4));
    }
    // How far the text is laid out (the end of the clipped last line, where there is one): short
    // of the text given, the layout reads as truncated.
    std::size_t end = length;

    Size tailSize;
    if (keep < total && style.lineBreakMode == LineBreakMode::Clip) {
        // The last shown line runs on to the end of the text: a line of its own after the lines
        // before it, which keep their breaks (lines break greedily). Those stay in the layout of
        // the text as it wrapped, drawn down to the last line's top: a line broken at a soft
        // hyphen shows its hyphen there, and a justified one stays justified.
        const std::size_t start = static_cast<std::size_t>(pango_layout_get_line_readonly(m_layout, keep - 1)->start_index);
        const double top = boxes[keep - 1].top;
        tailSize = layOutTail(valid.substr(0, limit), start, hasWidth ? length : limit, attrs, options, style, top);
        end = m_tailStart + std::strlen(pango_layout_get_text(m_tail));
        boxes.resize(static_cast<std::size_t>(keep - 1));
        m_clipHeight = top;
    } else if (keep < total) {
        m_truncated = true;
        if (hasWidth && isTruncating(style.lineBreakMode)) {
            PangoLayoutLine* last = pango_layout_get_line_readonly(m_layout, keep - 1);
            std::string joined = joinParagraphs(std::string(valid.substr(0, length)), static_cast<std::size_t>(last->start_index));
            setText(m_layout, joined, 0, attrs);
            pango_layout_set_ellipsize(m_layout,
                style.lineBreakMode == LineBreakMode::TruncateHead       ? PANGO_ELLIPSIZE_START
                    : style.lineBreakMode == LineBreakMode::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                           : PANGO_ELLIPSIZE_END);
            pango_layout_set_height(m_layout, static_cast<int>(std::ceil(boxes[keep - 1].bottom * PANGO_SCALE)) + 1);
            boxes = lineBoxes(m_layout);
            if (static_cast<int>(boxes.size()) > keep)
                m_clipHeight = boxes[keep - 1].bottom;
        } else {
            m_clipHeight = boxes[keep - 1].bottom;
        }
    }
    pango_attr_list_unref(attrs);
    if (end < valid.size() || read < whole.size())
        m_truncated = true;
    if (style.alignment == TextAlignment::Justified)
        mendJustifiedLines(m_layout);

    const int laidOut = std::min<int>(keep, static_cast<int>(boxes.size()));
    double width = 0;
    double left = 0;
    for (int i = 0; i < laidOut; ++i) {
        width = std::max(width, boxes[i].width);
        left = std::min(left, boxes[i].x);
    }
    // A right-aligned or centred line wider than the wrapping width (a character wider than the
    // width) would begin left of the layout: the lines move right until it begins at its left edge.
    m_offsetX = -left;
    double height = laidOut > 0 ? boxes[laidOut - 1].bottom : 0;
    if (m_tail) {
        width = std::max(width, m_tailOrigin.x + tailSize.width);
        height = m_tailOrigin.y + tailSize.height;
        m_lineCount = laidOut + 1;
    } else {
        m_lineCount = laidOut;
    }
    m_exactSize = { width, height };
}

Size TextLayout::layOutTail(std::string_view laidOut, std::size_t start, std::size_t end, PangoAttrList* attrs,
    const TextLayoutOptions& options, const ParagraphStyle& style, double top)
{
    m_tail = pango_layout_new(detail::pangoContext());
    PangoFontDescription* desc = detail::newFontDescription(options.font);
    pango_layout_set_font_description(m_tail, desc);
    pango_font_description_free(desc);
    pango_layout_set_auto_dir(m_tail, FALSE);
    m_tailStart = start;

    const bool hasWidth = std::isfinite(options.maxWidth) && options.maxWidth > 0;
    const double room = hasWidth ? std::min(options.maxWidth, maxLayoutPoints) : 0;
    PangoRectangle logical;
    for (;;) {
        setText(m_tail, joinParagraphs(std::string(laidOut.substr(start, end - start)), 0), start, attrs);
        pango_layout_get_extents(m_tail, nullptr, &logical);
        // The line shows the rest of the text up to the cut. Once it runs on past the cut by more
        // than its height (further than a glyph or a cluster reaches), the text after it can no
        // longer change what shows before the cut, unless it is right-to-left text, whose end may
        // be drawn first. Until then it takes four times more, as the lines do.
        if (end >= laidOut.size() || (logical.width > room * PANGO_SCALE + logical.height && !hasRightToLeftRuns(m_tail)))
            break;
        end = prefixLength(laidOut, std::min(laidOut.size(), end * 4));
    }

    const double width = logical.width / double(PANGO_SCALE);
    // A line that fits is aligned as the others; one that does not shows its start.
    double x = 0;
    if (width < room && style.alignment == TextAlignment::Center)
        x = (room - width) / 2;
    else if (width < room && style.alignment == TextAlignment::Right)
        x = room - width;
    m_tailOrigin = { x, top };
    const double height = logical.height / double(PANGO_SCALE);
    if (hasWidth && width > room + 1.0 / PANGO_SCALE) {
        m_tailCut = room;
        m_truncated = true;
        return { room, height };
    }
    return { width, height };
}

Size TextLayout::size() const
{
    // Pango units are 1/1024 point; a hair over a whole number is still that number.
    auto up = [](double v) { return std::ceil(v - 1.0 / 1024); };
    return { up(m_exactSize.width), up(m_exactSize.height) };
}

double TextLayout::firstBaseline() const
{
    if (!m_layout || m_lineCount == 0)
        return 0;
    if (m_tail && m_lineCount == 1)
        return m_tailOrigin.y + pango_layout_get_baseline(m_tail) / double(PANGO_SCALE);
    return pango_layout_get_baseline(m_layout) / double(PANGO_SCALE);
}

Rect TextLayout::caretRect(std::size_t index) const
{
    if (!m_layout)
        return {};
    int at = static_cast<int>(laidOutIndex(m_replaced, std::min(index, m_textLength)));
    if (m_tail && static_cast<std::size_t>(at) >= m_tailStart) {
        int inTail = std::min(at - static_cast<int>(m_tailStart), static_cast<int>(std::strlen(pango_layout_get_text(m_tail))));
        PangoRectangle strong;
        pango_layout_get_cursor_pos(m_tail, inTail, &strong, nullptr);
        double x = m_tailOrigin.x + strong.x / double(PANGO_SCALE);
        // A caret in the part cut away stands at the cut.
        if (m_tailCut >= 0)
            x = std::min(x, m_tailCut);
        return { x, m_tailOrigin.y + strong.y / double(PANGO_SCALE), 0, strong.height / double(PANGO_SCALE) };
    }
    // The text of a truncated layout may have been joined: stay inside what it holds.
    at = std::min(at, static_cast<int>(std::strlen(pango_layout_get_text(m_layout))));
    PangoRectangle strong;
    pango_layout_get_cursor_pos(m_layout, at, &strong, nullptr);
    Rect caret { m_offsetX + strong.x / double(PANGO_SCALE), strong.y / double(PANGO_SCALE), 0, strong.height / double(PANGO_SCALE) };
    // On an empty line Pango measures the caret by the run before it, which may be set in another
    // font: the caret takes the line's own height.
    int lineNumber = 0, x = 0;
    pango_layout_index_to_line_x(m_layout, at, FALSE, &lineNumber, &x);
    PangoLayoutLine* line = pango_layout_get_line_readonly(m_layout, lineNumber);
    if (line && line->length == 0) {
        PangoLayoutIter* iter = pango_layout_get_iter(m_layout);
        for (int i = 0; i < lineNumber && pango_layout_iter_next_line(iter); ++i) { }
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        pango_layout_iter_free(iter);
        caret = { caret.x(), logical.y / double(PANGO_SCALE), 0, logical.height / double(PANGO_SCALE) };
    }
    return caret;
}

std::size_t TextLayout::indexAtPoint(Point p) const
{
    if (!m_layout || m_textLength == 0)
        return 0;
    int index = 0, trailing = 0;
    PangoLayout* layout = m_layout;
    std::size_t base = 0;
    // Above a clipped last line that is the only one, the point is still on it.
    if (m_tail && (p.y >= m_tailOrigin.y || m_lineCount == 1)) {
        double x = p.x - m_tailOrigin.x;
        if (m_tailCut >= 0)
            x = std::min(x, m_tailCut - m_tailOrigin.x);
        pango_layout_xy_to_index(m_tail, pangoPosition(x), pangoUnits(p.y - m_tailOrigin.y), &index, &trailing);
        layout = m_tail;
        base = m_tailStart;
    } else {
        pango_layout_xy_to_index(m_layout, pangoPosition(p.x - m_offsetX), pangoUnits(std::max(0.0, p.y)), &index, &trailing);
    }
    const char* text = pango_layout_get_text(layout);
    const char* at = text + index;
    for (; trailing > 0 && *at; --trailing)
        at = g_utf8_next_char(at);
    return callerIndex(m_replaced, base + static_cast<std::size_t>(at - text));
}

void TextLayout::drawInCairo(cairo_t* cr, Point origin) const
{
    if (!m_layout || m_lineCount == 0)
        return;
    // A clipped last line that is the only one is all there is to draw.
    if (!m_tail || m_lineCount > 1) {
        cairo_save(cr);
        if (m_clipHeight >= 0) {
            double w = std::max(1e6, m_exactSize.width * 4);
            cairo_rectangle(cr, origin.x - w, origin.y, 2 * w, m_clipHeight);
            cairo_clip(cr);
        }
        cairo_move_to(cr, origin.x + m_offsetX, origin.y);
        pango_cairo_show_layout(cr, m_layout);
        cairo_new_path(cr);
        cairo_restore(cr);
    }
    if (m_tail) {
        cairo_save(cr);
        if (m_tailCut >= 0) {
            // Cut at the width on the right only: the line's first glyph may reach left of it.
            double w = std::max(1e6, m_exactSize.width * 4);
            cairo_rectangle(cr, origin.x - w, origin.y - w, w + m_tailCut, 2 * w + m_exactSize.height);
            cairo_clip(cr);
        }
        cairo_move_to(cr, origin.x + m_tailOrigin.x, origin.y + m_tailOrigin.y);
        pango_cairo_show_layout(cr, m_tail);
        cairo_new_path(cr);
        cairo_restore(cr);
    }
}

Size TextLayout::measure(const std::string& text, const Font& font, double maxWidth, int maxLines)
{
    TextLayoutOptions options;
    options.font = font;
    options.maxWidth = maxWidth;
    options.maxLines = maxLines;
    return TextLayout(text, options).size();
}

Size TextLayout::measure(const AttributedString& text, const TextLayoutOptions& options)
{
    return TextLayout(text, options).size();
}

}
