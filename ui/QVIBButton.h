#pragma once

#include "platform/foundation/Properties.h"
#include "platform/ui/Button.h"
#include "ui/detail/QVIBLayerStyle.h"

#include <cstdint>
#include <memory>

// A button styled by style numbers, as interface files set them. Each value starts at 0, applies
// nothing until set, and is applied once when set.
class QVIBButton : public ui::Button, public QVIBLayerStyle<QVIBButton, std::int32_t> {
    CM_PROPERTIES(QVIBButton, ui::Button,
        (accessor, std::int32_t, fontStyle, setFontStyle),
        (accessor, std::int32_t, fontColorNormal, setFontColorNormal),
        (accessor, std::int32_t, fontColorHighlighted, setFontColorHighlighted),
        (accessor, std::int32_t, fontColorDisabled, setFontColorDisabled),
        (accessor, std::int32_t, bgColorStyle, setBgColorStyle),
        (accessor, std::int32_t, bgHighlightedColorStyle, setBgHighlightedColorStyle),
        (accessor, std::int32_t, bgDisabledColorStyle, setBgDisabledColorStyle),
        (accessor, double, cornerRadius, setCornerRadius),
        (accessor, double, borderWidth, setBorderWidth),
        (accessor, std::int32_t, borderColorStyle, setBorderColorStyle));

public:
    static constexpr double DisabledBackgroundAlpha = 0.3;

    static std::shared_ptr<QVIBButton> create(const gfx::Rect& frame = {}, ui::ButtonType = ui::ButtonType::Custom);

    // The title label's font.
    std::int32_t fontStyle() const { return m_fontStyle; }
    void setFontStyle(std::int32_t);
    // Title colours of the normal, highlighted and disabled states.
    std::int32_t fontColorNormal() const { return m_fontColorNormal; }
    void setFontColorNormal(std::int32_t);
    std::int32_t fontColorHighlighted() const { return m_fontColorHighlighted; }
    void setFontColorHighlighted(std::int32_t);
    std::int32_t fontColorDisabled() const { return m_fontColorDisabled; }
    void setFontColorDisabled(std::int32_t);
    // The background colour (all states).
    std::int32_t bgColorStyle() const { return m_bgColorStyle; }
    void setBgColorStyle(std::int32_t);
    // Highlighted background image: the style's colour as a one-pixel image.
    std::int32_t bgHighlightedColorStyle() const { return m_bgHighlightedColorStyle; }
    void setBgHighlightedColorStyle(std::int32_t);
    // Disabled background image: the style's colour at alpha 0.3 as a one-pixel image.
    std::int32_t bgDisabledColorStyle() const { return m_bgDisabledColorStyle; }
    void setBgDisabledColorStyle(std::int32_t);
    // cornerRadius, borderWidth and borderColorStyle: QVIBLayerStyle (the border colour style is
    // an integer here, unlike the other styled views).

protected:
    explicit QVIBButton(ui::ButtonType type) : ui::Button(type) { }
    friend class ui::View;

private:
    std::int32_t m_fontStyle { 0 };
    std::int32_t m_fontColorNormal { 0 };
    std::int32_t m_fontColorHighlighted { 0 };
    std::int32_t m_fontColorDisabled { 0 };
    std::int32_t m_bgColorStyle { 0 };
    std::int32_t m_bgHighlightedColorStyle { 0 };
    std::int32_t m_bgDisabledColorStyle { 0 };
};
