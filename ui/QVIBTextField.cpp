#include "ui/QVIBTextField.h"

#include "ui/StyleNumbers.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVIBTextField)

std::shared_ptr<QVIBTextField> QVIBTextField::create(const gfx::Rect& frame)
{
    return View::make<QVIBTextField>(frame);
}

void QVIBTextField::setFontStyle(std::int32_t style)
{
    m_fontStyle = style;
    setFont(fontFromTRBKStyle(style));
}

void QVIBTextField::setFontColorStyle(std::int32_t style)
{
    m_fontColorStyle = style;
    setTextColor(colorFromTRBKStyle(style));
}

void QVIBTextField::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    layer()->setCornerRadius(radius);
    layer()->setMasksToBounds(radius > 0);
}

void QVIBTextField::setBorderWidth(double width)
{
    m_borderWidth = width;
    layer()->setBorderWidth(width);
}

void QVIBTextField::setBorderColorStyle(double style)
{
    m_borderColorStyle = style;
    layer()->setBorderColor(colorFromTRBKStyle(styleNumberFromDouble(style)));
}
