#pragma once

#include "platform/foundation/Properties.h"
#include "platform/ui/Label.h"
#include "ui/detail/QVIBLayerStyle.h"

#include <cstdint>
#include <memory>

// A label styled by style numbers, as interface files set them. Each value starts at 0, applies
// nothing until set, and is applied once when set (later changes to the style tables do not
// restyle it).
class QVIBLabel : public ui::Label, public QVIBLayerStyle<QVIBLabel, double> {
    CM_PROPERTIES(QVIBLabel, ui::Label,
        (accessor, std::int32_t, fontStyle, setFontStyle),
        (accessor, std::int32_t, fontColorStyle, setFontColorStyle),
        (accessor, double, cornerRadius, setCornerRadius),
        (accessor, double, borderWidth, setBorderWidth),
        (accessor, double, borderColorStyle, setBorderColorStyle));

public:
    static std::shared_ptr<QVIBLabel> create(const gfx::Rect& frame = {});

    // font = fontFromTRBKStyle(value)
    std::int32_t fontStyle() const { return m_fontStyle; }
    void setFontStyle(std::int32_t);
    // text colour = colorFromTRBKStyle(value)
    std::int32_t fontColorStyle() const { return m_fontColorStyle; }
    void setFontColorStyle(std::int32_t);
    // cornerRadius, borderWidth and borderColorStyle: QVIBLayerStyle.

protected:
    QVIBLabel() = default;
    friend class ui::View;

private:
    std::int32_t m_fontStyle { 0 };
    std::int32_t m_fontColorStyle { 0 };
};
