/*
 * Builds a bar item whose custom view holds a button and a badge, then passes badge flags, the
 * icon and the Command on to those subviews while keeping its own copies for the getters.
 */
#include "ui/QVBadgeBarItem.h"

std::shared_ptr<QVBadgeBarItem> QVBadgeBarItem::badgeBarItem()
{
    // Made with new because the constructor is protected, which make_shared cannot reach.
    auto item = std::shared_ptr<QVBadgeBarItem>(new QVBadgeBarItem);
    auto container = ui::View::create({ 0, 0, 38, 38 });
    item->m_btn = ui::Button::create(ui::ButtonType::Custom, { 0, 0, 38, 38 });
    container->addSubview(item->m_btn);
    item->m_badge = MessageBadge::create({ 28, 6, 10, 10 });
    item->m_badge->setMaxCount(99);
    item->m_badge->setHidden(true);
    container->addSubview(item->m_badge);
    item->setCustomView(container);
    return item;
}

void QVBadgeBarItem::setHaveBadge(bool haveBadge)
{
    m_haveBadge = haveBadge;
    m_badge->setHaveBadge(haveBadge);
}

void QVBadgeBarItem::setBadgeHaveBorder(bool haveBorder)
{
    m_badgeHaveBorder = haveBorder;
    m_badge->setHaveBorder(haveBorder);
}

void QVBadgeBarItem::setIconImage(std::shared_ptr<gfx::Image> image)
{
    // The image is stored for iconImage() before it is moved into the button, so both hold it.
    m_iconImage = image;
    m_btn->setImage(std::move(image), ui::ControlStateNormal);
}

std::shared_ptr<rx::Command<>> QVBadgeBarItem::rac_command() const
{
    return std::static_pointer_cast<rx::Command<>>(m_btn->command());
}

void QVBadgeBarItem::setRac_command(std::shared_ptr<rx::Command<>> command)
{
    m_btn->setCommand(std::move(command));
}
