#pragma once

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ParagraphStyle.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/Size.h"

#include <cairo.h>
#include <string>
#include <string_view>
#include <vector>

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoAttrList PangoAttrList;

namespace gfx {

struct TextLayoutOptions {
    // Lines wrap at this width (Chinese text between any two characters, a word wider than the
    // line at a character, with no hyphen added). Zero, negative, NaN or infinite: no wrapping,
    // one line per paragraph.
    double maxWidth { 0 };
    // Only lines whose bottom fits are shown (always at least one). Zero or less: no limit.
    double maxHeight { 0 };
    // Zero: no limit.
    int maxLines { 0 };
    // Where lines are left out (a line or height limit), LineBreakMode::Clip shows the rest of
    // the text on the last shown line, on one line (line breaks as spaces) cut at maxWidth; the
    // truncating modes end it with "…" instead; the wrapping modes leave the later lines out.
    // Used where the text does not bring its own.
    ParagraphStyle paragraph;
    Font font;
    Color color { Color::black() };
};

// Laid-out text: the one engine that measures and draws, so that a measured size is exactly
// the space the drawing takes. Positions are in points from the layout's top-left corner;
// the layout is independent of the scale it is drawn at. At most the first 16 KiB of a text are
// laid out (the rest is cut and the layout reads as truncated), and a layout of limited lines or
// height lays out little more of the text than those lines show. Text that is not valid UTF-8
// is laid out with U+FFFD for each byte that begins no valid sequence (a NUL byte included);
// byte indices (attribute runs, caretRect, indexAtPoint) stay those of the text given.
class TextLayout {
public:
    TextLayout(const AttributedString&, const TextLayoutOptions& = {});
    TextLayout(const std::string&, const TextLayoutOptions& = {});
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Plain text in a font, wrapped at maxWidth; both sides rounded up to whole points.
    static Size measure(const std::string&, const Font&, double maxWidth = 0, int maxLines = 0);
    static Size measure(const AttributedString&, const TextLayoutOptions&);

    // The widest shown line and the bottom of the last shown line, rounded up to whole points.
    Size size() const;
    Size exactSize() const { return m_exactSize; }
    // Lines shown (0 for empty text).
    int lineCount() const { return m_lineCount; }
    // True when lines were left out or the last line was cut (a clipped last line only when it is
    // wider than the width).
    bool isTruncated() const { return m_truncated; }
    // Distance from the top to the first line's baseline.
    double firstBaseline() const;

    // Where a caret before the byte `index` of the text stands: a rectangle of no width, as tall
    // as the text beside it (an empty line's as tall as that line; the font's line for an empty
    // text), within the layout's box: from its left edge to the wider of the width and the
    // widest line, from its top to its last line's bottom. An index past the end gives the end.
    Rect caretRect(std::size_t index) const;
    // The byte index of the character boundary of the text given that is nearest to the point
    // (both from the layout's top-left corner); every index a caret can stand at is answered for
    // the point where its caret stands.
    std::size_t indexAtPoint(Point) const;

    // Draws with the context's current transform, the layout's top-left at `origin`. Painter
    // wraps this with its alpha and blend mode.
    void drawInCairo(cairo_t*, Point origin) const;

private:
    void build(const AttributedString&, const TextLayoutOptions&);
    // Lays out a clipped last line: the laid-out text from `start` on, at least up to `end`; answers
    // the size it shows.
    Size layOutTail(std::string_view laidOut, std::size_t start, std::size_t end, PangoAttrList*, const TextLayoutOptions&,
        const ParagraphStyle&, double top);

    PangoLayout* m_layout { nullptr };
    std::size_t m_textLength { 0 };
    Size m_exactSize;
    int m_lineCount { 0 };
    bool m_truncated { false };
    // Set when lines beyond the shown ones must be cut away while drawing.
    double m_clipHeight { -1 };
    // How far right of Pango's origin the layout's left edge lies (lines that Pango would begin
    // left of it, wider than the width and aligned right or centred).
    double m_offsetX { 0 };
    // Offsets in the given text of the bytes laid out as U+FFFD (ascending; empty for valid text).
    std::vector<std::size_t> m_replaced;
    // A clipped last line: the rest of the text from byte m_tailStart (of the laid-out text) on,
    // laid out on one line by itself, its top-left at m_tailOrigin, cut at m_tailCut (none when
    // negative). m_layout then shows only the lines before it (m_clipHeight is its top).
    PangoLayout* m_tail { nullptr };
    std::size_t m_tailStart { 0 };
    Point m_tailOrigin;
    double m_tailCut { -1 };
};

}
