/*
 * Holds one screen's bar content and reports each real change through one change handler. Each
 * setter returns early when the value is equal (pointer equality for views and items, element by
 * element for lists), otherwise stores it and calls changed. watch hooks each bar button item so
 * that its changes are reported as this item's. setChangeHandler watches the items already held
 * again, so items and handler can be set in either order.
 */
#include "platform/ui/NavigationItem.h"

namespace ui {

std::shared_ptr<NavigationItem> NavigationItem::create(std::string title)
{
    std::shared_ptr<NavigationItem> item(new NavigationItem);
    item->m_title = std::move(title);
    return item;
}

void NavigationItem::changed()
{
    if (m_changed) {
        // Copied before the call, so the handler may replace itself through setChangeHandler
        // without destroying the function that is running.
        auto handler = m_changed;
        handler();
    }
}

void NavigationItem::setChangeHandler(std::function<void()> handler)
{
    m_changed = std::move(handler);
    for (auto& item : m_left)
        watch(item);
    for (auto& item : m_right)
        watch(item);
    watch(m_back);
}

void NavigationItem::watch(const std::shared_ptr<BarButtonItem>& item)
{
    if (!item)
        return;
    // Weak, so the bar button item, which this item holds, does not keep it alive through its
    // handler; once this item is gone the handler does nothing.
    std::weak_ptr<fnd::Object> weakSelf = weak_from_this();
    item->setChangeHandler([weakSelf] {
        if (auto self = std::static_pointer_cast<NavigationItem>(weakSelf.lock()))
            self->changed();
    });
}

void NavigationItem::setTitle(std::string title)
{
    if (m_title == title)
        return;
    m_title = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view)
{
    if (m_titleView == view)
        return;
    m_titleView = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    // A null item clears the left items.
    setLeftBarButtonItems(item ? std::vector { std::move(item) } : std::vector<std::shared_ptr<BarButtonItem>> {});
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items)
{
    if (m_left == items)
        return;
    m_left = std::move(items);
    for (auto& item : m_left)
        watch(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    setRightBarButtonItems(item ? std::vector { std::move(item) } : std::vector<std::shared_ptr<BarButtonItem>> {});
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items)
{
    if (m_right == items)
        return;
    m_right = std::move(items);
    for (auto& item : m_right)
        watch(item);
    changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    if (m_back == item)
        return;
    m_back = std::move(item);
    watch(m_back);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    if (m_hidesBackButton == hides)
        return;
    m_hidesBackButton = hides;
    changed();
}

}
