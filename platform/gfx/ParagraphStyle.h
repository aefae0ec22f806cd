#pragma once

namespace gfx {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

// How text that does not fit is broken and cut. The wrapping modes show the lines that fit;
// the truncating modes mark the cut on the last shown line with "…".
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct ParagraphStyle {
    TextAlignment alignment { TextAlignment::Natural };
    LineBreakMode lineBreakMode { LineBreakMode::WordWrap };
    // Extra space between lines, in points.
    double lineSpacing { 0 };

    bool operator==(const ParagraphStyle&) const = default;
};

}
