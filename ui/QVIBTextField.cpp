/*
 * Applies a text field's two style numbers: each setter records the number and immediately sets
 * the field's font or text colour from the shared style tables.
 */
#include "ui/QVIBTextField.h"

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
