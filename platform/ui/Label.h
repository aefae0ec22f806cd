#pragma once

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ParagraphStyle.h"
#include "platform/gfx/TextLayout.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace ui {

// Read-only text: one line at first (numberOfLines 0 means as many as fit), centred
// vertically in the bounds, cut with "…" at the end. Measured and drawn by the same gfx text
// layout, so sizeThatFits is exactly the space the drawing takes. The layout is kept from frame
// to frame until the text, its look or the space it is laid out in changes. Touches pass
// through by default.
class Label : public View {
public:
    static std::shared_ptr<Label> create(const gfx::Rect& frame = {});

    std::string text() const { return m_text.get(); }
    void setText(std::string);
    rx::Signal<std::string> rx_text() const { return m_text.signal(); }
    // Set: drawn instead of text with the label's font, colour and alignment where it has none;
    // text() becomes its string. Setting text clears it; setting none leaves the label empty,
    // whichever way its text was set.
    const std::optional<gfx::AttributedString>& attributedText() const { return m_attributed; }
    void setAttributedText(std::optional<gfx::AttributedString>);

    const gfx::Font& font() const { return m_font; }
    void setFont(const gfx::Font&);
    gfx::Color textColor() const { return m_textColor; }
    void setTextColor(const gfx::Color&);
    gfx::TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(gfx::TextAlignment);
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int);
    gfx::LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(gfx::LineBreakMode);

    // The text's size when it may take at most size.width (ignored for one line), rounded up
    // to whole points; empty text gives (0, 0).
    gfx::Size sizeThatFits(gfx::Size) const override;
    gfx::Size intrinsicContentSize() const override;
    // Where the text is drawn inside `bounds`.
    gfx::Rect textRectForBounds(const gfx::Rect& bounds) const;
    void drawRect(gfx::Painter&, const gfx::Rect&) override;

protected:
    Label();
    friend class View;

private:
    gfx::TextLayout layout(double maxWidth, double maxHeight) const;
    // The layout for a size, kept until the size or anything the text is laid out with changes.
    const gfx::TextLayout& layoutFor(double maxWidth, double maxHeight) const;
    // Drops the kept layout and measurement, and has the label drawn again.
    void textChanged(bool sizeMayChange);

    rx::Property<std::string> m_text;
    std::optional<gfx::AttributedString> m_attributed;
    gfx::Font m_font;
    gfx::Color m_textColor { gfx::Color::black() };
    gfx::TextAlignment m_alignment { gfx::TextAlignment::Natural };
    int m_numberOfLines { 1 };
    gfx::LineBreakMode m_lineBreakMode { gfx::LineBreakMode::TruncateTail };

    struct KeptLayout {
        double maxWidth;
        double maxHeight;
        gfx::TextLayout layout;
    };
    mutable std::optional<KeptLayout> m_keptLayout;
    struct KeptSize {
        double maxWidth;
        gfx::Size size;
    };
    mutable std::optional<KeptSize> m_keptSize;
};

}
