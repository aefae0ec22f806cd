/*
 * Wraps a multi-line label in a clipping view that keeps the text inset from its edges. Each
 * setter forwards to the inner label or the stored insets and asks for layout only when something
 * changed. sizeThatFits measures the inner label within the width left after the insets and adds
 * them back. layoutSubviews then fits the label into the bounds less those insets.
 */
#include "platform/kit/RichLabel.h"

#include <algorithm>

namespace kit {

std::shared_ptr<RichLabel> RichLabel::create(const gfx::Rect& frame)
{
    return ui::View::make<RichLabel>(frame);
}

void RichLabel::didCreate()
{
    setClipsToBounds(true);
    m_label = ui::Label::create();
    // Zero lets the inner label wrap onto as many lines as the text needs.
    m_label->setNumberOfLines(0);
    addSubview(m_label);
}

void RichLabel::setText(std::string text)
{
    // The early return applies only to plain text: while attributed text is set, the same string
    // is still passed on.
    if (!m_label->attributedText() && m_label->text() == text)
        return;
    m_label->setText(std::move(text));
    setNeedsLayout();
}

void RichLabel::setAttributedText(std::optional<gfx::AttributedString> text)
{
    m_label->setAttributedText(std::move(text));
    setNeedsLayout();
}

void RichLabel::setTextInsets(const gfx::EdgeInsets& insets)
{
    if (m_insets == insets)
        return;
    m_insets = insets;
    setNeedsLayout();
}

void RichLabel::setCornerRadius(double radius)
{
    layer()->setCornerRadius(radius);
}

void RichLabel::setNumberOfLines(int lines)
{
    if (m_label->numberOfLines() == lines)
        return;
    // A negative count is stored as 0, meaning no limit.
    m_label->setNumberOfLines(std::max(0, lines));
    setNeedsLayout();
}

gfx::Size RichLabel::sizeThatFits(gfx::Size size) const
{
    if (m_label->text().empty())
        return { 0, 0 };
    // For example, a width of 200 with 8-point side insets measures the text at 184 wide. The
    // label is then reported 200 wide and as tall as the text plus the top and bottom insets.
    double width = size.width > 0 ? std::max(0.0, size.width - m_insets.horizontal()) : 10000.0;
    auto text = m_label->sizeThatFits({ width, 0 });
    return { text.width + m_insets.horizontal(), text.height + m_insets.vertical() };
}

void RichLabel::layoutSubviews()
{
    m_label->setFrame(bounds().inset(m_insets));
}

}
