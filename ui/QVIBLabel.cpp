/*
 * Applies a label's two style numbers: each setter records the number and immediately sets the
 * label's font or text colour from the shared style tables.
 */
#include "ui/QVIBLabel.h"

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
