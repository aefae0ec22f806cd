#pragma once

#include "platform/foundation/Properties.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>

// A label styled by style numbers, as interface files set them. Each value starts at 0, applies
// nothing until set, and is applied once when set (later changes to the style tables do not
// restyle it).
class QVIBLabel : public ui::Label {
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
    // The layer's corner radius; the layer clips to its bounds exactly when it is above 0.
    // Setting the stored value again does nothing.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double);
    // Border colour = the colour style of the value truncated toward zero.
    double borderColorStyle() const { return m_borderColorStyle; }
    void setBorderColorStyle(double);

protected:
    QVIBLabel() = default;
    friend class ui::View;

private:
    std::int32_t m_fontStyle { 0 };
    std::int32_t m_fontColorStyle { 0 };
    double m_cornerRadius { 0 };
    double m_borderWidth { 0 };
    double m_borderColorStyle { 0 };
};
