#pragma once

#include "ui/StyleNumbers.h"
#include "ui/UIColor+TRBK.h"

#include <cstdint>
#include <type_traits>

// The layer settings that interface files give every styled view (QVIBView, QVIBLabel,
// QVIBTextField, QVIBButton) as numbers: corner radius, border width and border colour style.
// Each starts at 0, applies nothing until set, and is applied to the view's layer once when set.
//
// Styled is the view class deriving from it; BorderColorStyle is double (truncated toward zero
// to a style number) or std::int32_t (taken as it is).
template<class Styled, class BorderColorStyle>
class QVIBLayerStyle {
    static_assert(std::is_same_v<BorderColorStyle, double> || std::is_same_v<BorderColorStyle, std::int32_t>);

public:
    // The layer's corner radius; the layer clips to its bounds exactly when it is above 0.
    // Setting the stored value again does nothing.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius)
    {
        if (radius == m_cornerRadius)
            return;
        m_cornerRadius = radius;
        auto& layer = *styled().layer();
        layer.setCornerRadius(radius);
        layer.setMasksToBounds(radius > 0);
    }

    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width)
    {
        m_borderWidth = width;
        styled().layer()->setBorderWidth(width);
    }

    // Border colour = colorFromTRBKStyle of the style number.
    BorderColorStyle borderColorStyle() const { return m_borderColorStyle; }
    void setBorderColorStyle(BorderColorStyle style)
    {
        m_borderColorStyle = style;
        styled().layer()->setBorderColor(colorFromTRBKStyle(styleNumber(style)));
    }

protected:
    QVIBLayerStyle() = default;
    ~QVIBLayerStyle() = default;

private:
    static std::int32_t styleNumber(double style) { return styleNumberFromDouble(style); }
    static std::int32_t styleNumber(std::int32_t style) { return style; }
    Styled& styled() { return static_cast<Styled&>(*this); }

    double m_cornerRadius { 0 };
    double m_borderWidth { 0 };
    BorderColorStyle m_borderColorStyle { 0 };
};
