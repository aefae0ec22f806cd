#pragma once

#include "platform/foundation/Properties.h"
#include "platform/ui/TextField.h"
#include "ui/detail/QVIBLayerStyle.h"

#include <cstdint>
#include <memory>

// A text field styled by style numbers, as interface files set them. Each value starts at 0, applies
// nothing until set, and is applied once when set (later changes to the style tables do not
// restyle it).
class QVIBTextField : public ui::TextField, public QVIBLayerStyle<QVIBTextField, double> {
    CM_PROPERTIES(QVIBTextField, ui::TextField,
        (accessor, std::int32_t, fontStyle, setFontStyle),
        (accessor, std::int32_t, fontColorStyle, setFontColorStyle),
        (accessor, double, cornerRadius, setCornerRadius),
        (accessor, double, borderWidth, setBorderWidth),
        (accessor, double, borderColorStyle, setBorderColorStyle));

public:
    static std::shared_ptr<QVIBTextField> create(const gfx::Rect& frame = {});

    // font = fontFromTRBKStyle(value)
    std::int32_t fontStyle() const { return m_fontStyle; }
    void setFontStyle(std::int32_t);
    // text colour = colorFromTRBKStyle(value)
    std::int32_t fontColorStyle() const { return m_fontColorStyle; }
    void setFontColorStyle(std::int32_t);
    // cornerRadius, borderWidth and borderColorStyle: QVIBLayerStyle.

protected:
    QVIBTextField() = default;
    friend class ui::View;

private:
    std::int32_t m_fontStyle { 0 };
    std::int32_t m_fontColorStyle { 0 };
};
