#pragma once

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <optional>

namespace kit {

// Styled text (attributed runs) on a filled, optionally rounded background, with insets
// between the edges and the text, and at most a number of lines (0: no limit).
class RichLabel : public ui::View {
public:
    static std::shared_ptr<RichLabel> create(const gfx::Rect& frame = {});

    std::string text() const { return m_label->text(); }
    void setText(std::string);
    const std::optional<gfx::AttributedString>& attributedText() const { return m_label->attributedText(); }
    void setAttributedText(std::optional<gfx::AttributedString>);

    gfx::EdgeInsets textInsets() const { return m_insets; }
    void setTextInsets(const gfx::EdgeInsets&);
    double cornerRadius() const { return layer()->cornerRadius(); }
    void setCornerRadius(double);
    int numberOfLines() const { return m_label->numberOfLines(); }
    void setNumberOfLines(int);
    // The font, colour and alignment of runs that do not set their own.
    const std::shared_ptr<ui::Label>& label() const { return m_label; }

    // The text's size within size.width less the insets (up to 10000 points for a width of 0), plus the
    // insets; (0, 0) without text.
    gfx::Size sizeThatFits(gfx::Size) const override;
    gfx::Size intrinsicContentSize() const override { return sizeThatFits({}); }
    void layoutSubviews() override;

protected:
    RichLabel() = default;
    friend class ui::View;
    void didCreate() override;

private:
    std::shared_ptr<ui::Label> m_label;
    gfx::EdgeInsets m_insets;
};

}
