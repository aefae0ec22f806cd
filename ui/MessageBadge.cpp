/*
 * Styles a label as a badge once it is created, and maps the badge and border flags onto hiding
 * and the layer's border.
 */
#include "ui/MessageBadge.h"

#include "platform/ui/Layer.h"
#include "ui/UIColor+colorFromHex.h"

std::shared_ptr<MessageBadge> MessageBadge::create(const gfx::Rect& frame)
{
    return View::make<MessageBadge>(frame);
}

void MessageBadge::didCreate()
{
    Label::didCreate();
    setBackgroundColor(colorFromHex(0xEB4646));
    setClipsToBounds(true);
    // The radius is taken from the frame at creation: a 16-point-high badge gets 8 and keeps it if
    // resized.
    layer()->setCornerRadius(frame().size.height / 2);
    setTextAlignment(gfx::TextAlignment::Center);
    setFont(gfx::Font::boldSystemFontOfSize(9));
    setTextColor(gfx::Color::white());
}

void MessageBadge::setHaveBadge(bool haveBadge)
{
    // No early return: a new badge is NO yet visible, and setting NO must hide it.
    m_haveBadge = haveBadge;
    setHidden(!haveBadge);
}

void MessageBadge::setHaveBorder(bool haveBorder)
{
    m_haveBorder = haveBorder;
    // A width of 0 removes the ring; its colour is set either way.
    layer()->setBorderWidth(haveBorder ? 2.0 : 0.0);
    layer()->setBorderColor(gfx::Color::white());
}
