#include "ui/QVIBLabel.h"

#include "ui/StyleNumbers.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVIBLabel)

std::shared_ptr<QVIBLabel> QVIBLabel::create(const gfx::Rect& frame)
{
    return View::make<QVIBLabel>(frame);
}

void QVIBLabel::setFontStyle(std::int32_t style)
{
    m_fontStyle = style;
    setFont(fontFromTRBKStyle(style));
}

void QVIBLabel::setFontColorStyle(std::int32_t style)
{
    m_fontColorStyle = style;
    setTextColor(colorFromTRBKStyle(style));
}

void QVIBLabel::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    layer()->setCornerRadius(radius);
    layer()->setMasksToBounds(radius > 0);
}

void QVIBLabel::setBorderWidth(double width)
{
    m_borderWidth = width;
    layer()->setBorderWidth(width);
}

void QVIBLabel::setBorderColorStyle(double style)
{
    m_borderColorStyle = style;
    layer()->setBorderColor(colorFromTRBKStyle(styleNumberFromDouble(style)));
}
