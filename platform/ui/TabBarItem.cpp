#include "platform/ui/TabBarItem.h"

namespace ui {

TabBarItem::Appearance& TabBarItem::appearance()
{
    static Appearance shared;
    return shared;
}

std::shared_ptr<TabBarItem> TabBarItem::create(std::string title, std::shared_ptr<gfx::Image> image, std::shared_ptr<gfx::Image> selectedImage)
{
    std::shared_ptr<TabBarItem> item(new TabBarItem);
    item->m_title = std::move(title);
    item->m_image = std::move(image);
    item->m_selectedImage = std::move(selectedImage);
    return item;
}

void TabBarItem::changed()
{
    if (m_changed) {
        auto handler = m_changed;
        handler();
    }
}

void TabBarItem::setTitle(std::string title)
{
    if (m_title == title)
        return;
    m_title = std::move(title);
    changed();
}

void TabBarItem::setImage(std::shared_ptr<gfx::Image> image)
{
    if (m_image == image)
        return;
    m_image = std::move(image);
    changed();
}

void TabBarItem::setSelectedImage(std::shared_ptr<gfx::Image> image)
{
    if (m_selectedImage == image)
        return;
    m_selectedImage = std::move(image);
    changed();
}

void TabBarItem::setBadgeValue(std::optional<std::string> badge)
{
    if (m_badge == badge)
        return;
    m_badge = std::move(badge);
    changed();
}

void TabBarItem::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    changed();
}

void TabBarItem::setTitleTextAttributes(const gfx::TextAttributes& attributes, State state)
{
    (state == State::Selected ? m_selectedAttributes : m_normalAttributes) = attributes;
    changed();
}

std::optional<gfx::TextAttributes> TabBarItem::titleTextAttributes(State state) const
{
    auto& own = state == State::Selected ? m_selectedAttributes : m_normalAttributes;
    if (own)
        return own;
    auto& shared = appearance();
    return state == State::Selected ? shared.selectedTitleTextAttributes : shared.normalTitleTextAttributes;
}

}
