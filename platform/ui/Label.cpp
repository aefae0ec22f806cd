#include "platform/ui/Label.h"

#include <cmath>

namespace ui {

std::shared_ptr<Label> Label::create(const gfx::Rect& frame) { return make<Label>(frame); }

Label::Label() { setUserInteractionEnabled(false); }

void Label::setText(std::string text)
{
    if (text == m_text.get() && !m_attributed)
        return;
    m_attributed.reset();
    m_text.set(std::move(text));
    textChanged(true);
}

void Label::setAttributedText(std::optional<gfx::AttributedString> text)
{
    // Clearing takes the plain text with it, even when the label never had attributed text.
    if (text == m_attributed && (m_attributed || m_text.get().empty()))
        return;
    m_attributed = std::move(text);
    std::string plain = m_attributed ? m_attributed->string() : std::string();
    if (plain != m_text.get())
        m_text.set(plain);
    textChanged(true);
}

void Label::setFont(const gfx::Font& font)
{
    if (font == m_font)
        return;
    m_font = font;
    textChanged(true);
}

void Label::setTextColor(const gfx::Color& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    textChanged(false);
}

void Label::setTextAlignment(gfx::TextAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    textChanged(false);
}

void Label::setNumberOfLines(int lines)
{
    if (lines == m_numberOfLines)
        return;
    m_numberOfLines = lines;
    textChanged(true);
}

void Label::setLineBreakMode(gfx::LineBreakMode mode)
{
    if (mode == m_lineBreakMode)
        return;
    m_lineBreakMode = mode;
    textChanged(true);
}

void Label::textChanged(bool sizeMayChange)
{
    m_keptLayout.reset();
    m_keptSize.reset();
    if (sizeMayChange)
        invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

const gfx::TextLayout& Label::layoutFor(double maxWidth, double maxHeight) const
{
    if (!m_keptLayout || m_keptLayout->maxWidth != maxWidth || m_keptLayout->maxHeight != maxHeight) {
        m_keptLayout.reset();
        m_keptLayout.emplace(KeptLayout { maxWidth, maxHeight, layout(maxWidth, maxHeight) });
    }
    return m_keptLayout->layout;
}

gfx::TextLayout Label::layout(double maxWidth, double maxHeight) const
{
    gfx::TextLayoutOptions options;
    options.maxWidth = maxWidth;
    options.maxHeight = maxHeight;
    options.maxLines = m_numberOfLines > 0 ? m_numberOfLines : 0;
    options.font = m_font;
    options.color = m_textColor;
    options.paragraph.alignment = m_alignment;
    options.paragraph.lineBreakMode = m_lineBreakMode;
    if (m_attributed)
        return gfx::TextLayout(*m_attributed, options);
    return gfx::TextLayout(m_text.get(), options);
}

gfx::Size Label::sizeThatFits(gfx::Size size) const
{
    if (m_text.get().empty())
        return { 0, 0 };
    double maxWidth = m_numberOfLines == 1 || !(size.width > 0) || std::isinf(size.width) ? 0 : size.width;
    if (!m_keptSize || m_keptSize->maxWidth != maxWidth)
        m_keptSize = KeptSize { maxWidth, layout(maxWidth, 0).size() };
    return m_keptSize->size;
}

gfx::Size Label::intrinsicContentSize() const
{
    double width = m_numberOfLines == 1 ? 0 : bounds().width();
    return sizeThatFits({ width, 0 });
}

gfx::Rect Label::textRectForBounds(const gfx::Rect& b) const
{
    if (m_text.get().empty())
        return { b.x(), b.midY(), 0, 0 };
    gfx::Size s = layoutFor(b.width(), b.height()).size();
    return { b.x(), b.y() + std::floor((b.height() - s.height) / 2), b.width(), s.height };
}

void Label::drawRect(gfx::Painter& painter, const gfx::Rect&)
{
    if (m_text.get().empty())
        return;
    gfx::Rect b = bounds();
    auto& text = layoutFor(b.width(), b.height());
    double y = b.y() + std::floor((b.height() - text.size().height) / 2);
    painter.drawText(text, { b.x(), y });
}

}
