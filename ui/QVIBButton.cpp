/*
 * Applies the button's style numbers. Each setter stores the number and at once turns it, through
 * the shared style tables, into a font, a title colour per state, a background colour or a
 * per-state background image.
 */
#include "ui/QVIBButton.h"

#include "ui/UIColor+TRBK.h"
#include "ui/UIColor+Utils.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVIBButton)

std::shared_ptr<QVIBButton> QVIBButton::create(const gfx::Rect& frame, ui::ButtonType type)
{
    return View::make<QVIBButton>(frame, type);
}

void QVIBButton::setFontStyle(std::int32_t style)
{
    m_fontStyle = style;
    // The font goes on the title label, not on the button itself.
    titleLabel()->setFont(fontFromTRBKStyle(style));
}

void QVIBButton::setFontColorNormal(std::int32_t style)
{
    m_fontColorNormal = style;
    setTitleColor(colorFromTRBKStyle(style), ui::ControlStateNormal);
}

void QVIBButton::setFontColorHighlighted(std::int32_t style)
{
    m_fontColorHighlighted = style;
    setTitleColor(colorFromTRBKStyle(style), ui::ControlStateHighlighted);
}

void QVIBButton::setFontColorDisabled(std::int32_t style)
{
    m_fontColorDisabled = style;
    setTitleColor(colorFromTRBKStyle(style), ui::ControlStateDisabled);
}

void QVIBButton::setBgColorStyle(std::int32_t style)
{
    m_bgColorStyle = style;
    setBackgroundColor(colorFromTRBKStyle(style));
}

void QVIBButton::setBgHighlightedColorStyle(std::int32_t style)
{
    m_bgHighlightedColorStyle = style;
    // States differ through background images, because the plain background colour applies to
    // every state.
    setBackgroundImage(colorToImage(colorFromTRBKStyle(style)), ui::ControlStateHighlighted);
}

void QVIBButton::setBgDisabledColorStyle(std::int32_t style)
{
    m_bgDisabledColorStyle = style;
    // The alpha is set to 0.3 whatever the style colour's own alpha, so disabled buttons look
    // faded.
    setBackgroundImage(colorToImage(colorFromTRBKStyle(style).withAlpha(DisabledBackgroundAlpha)), ui::ControlStateDisabled);
}
