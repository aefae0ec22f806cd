/*
 * Implements bar button items, each built by a create variant from a title, an image, a system
 * item or a custom view. Every setter compares with the current value and calls the change handler
 * only on a real change, which lets the bar that shows the item redraw. An item bound to a Command
 * subscribes to the Command's enabled stream and copies it into its own enabled flag. The
 * subscription is disposed on rebinding and on destruction. tap runs the action and then the
 * Command, and only while enabled.
 */
#include "platform/ui/BarButtonItem.h"

namespace ui {

namespace {

// The system's titles, in the language of the system (Chinese).
const char* systemTitle(BarButtonSystemItem item)
{
    switch (item) {
    case BarButtonSystemItem::Done:
        return "完成";
    case BarButtonSystemItem::Cancel:
        return "取消";
    case BarButtonSystemItem::Stop:
        return "\u2715";
    case BarButtonSystemItem::Edit:
        return "编辑";
    case BarButtonSystemItem::Save:
        return "存储";
    case BarButtonSystemItem::Add:
        return "+";
    }
    // Reached only for a value outside the enumerators, which gets an empty title.
    return "";
}

}

std::shared_ptr<BarButtonItem> BarButtonItem::create(std::string title, BarButtonItemStyle style, Action action)
{
    std::shared_ptr<BarButtonItem> item(new BarButtonItem);
    item->m_title = std::move(title);
    item->m_style = style;
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::create(std::shared_ptr<gfx::Image> image, BarButtonItemStyle style, Action action)
{
    std::shared_ptr<BarButtonItem> item(new BarButtonItem);
    item->m_image = std::move(image);
    item->m_style = style;
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::create(BarButtonSystemItem system, Action action)
{
    // Only Done maps to the Done style; every other system item is Plain. The title path does the
    // work, and the system item is recorded afterwards.
    auto item = create(systemTitle(system), system == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Plain,
        std::move(action));
    item->m_systemItem = system;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createWithCustomView(std::shared_ptr<View> view)
{
    std::shared_ptr<BarButtonItem> item(new BarButtonItem);
    item->m_customView = std::move(view);
    return item;
}

BarButtonItem::~BarButtonItem()
{
    // Ends the enabled subscription so the Command stops calling into this item.
    if (m_commandEnabled)
        m_commandEnabled->dispose();
}

void BarButtonItem::changed()
{
    if (m_changed)
        m_changed();
}

void BarButtonItem::setTitle(std::string title)
{
    if (m_title == title)
        return;
    m_title = std::move(title);
    changed();
}

void BarButtonItem::setImage(std::shared_ptr<gfx::Image> image)
{
    if (m_image == image)
        return;
    m_image = std::move(image);
    changed();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view)
{
    if (m_customView == view)
        return;
    m_customView = std::move(view);
    changed();
}

void BarButtonItem::setStyle(BarButtonItemStyle style)
{
    if (m_style == style)
        return;
    m_style = style;
    changed();
}

void BarButtonItem::setTintColor(std::optional<gfx::Color> color)
{
    if (m_tintColor == color)
        return;
    m_tintColor = color;
    changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    changed();
}

void BarButtonItem::setCommand(std::shared_ptr<rx::Command<>> command)
{
    if (m_command == command)
        return;
    // The old subscription is ended first, so the previous Command can no longer change the
    // enabled state.
    if (m_commandEnabled)
        m_commandEnabled->dispose();
    m_commandEnabled = nullptr;
    m_command = std::move(command);
    if (!m_command) {
        // Unbinding re-enables the item, as the enabled state no longer has a source.
        setEnabled(true);
        return;
    }
    // The closure holds only a weak reference, so the subscription does not keep the item alive.
    // Once the item is gone, lock yields null and the update is skipped.
    std::weak_ptr<fnd::Object> weakSelf = weak_from_this();
    m_commandEnabled = m_command->enabled().subscribeNext([weakSelf](const bool& enabled) {
        if (auto self = std::static_pointer_cast<BarButtonItem>(weakSelf.lock()))
            self->setEnabled(enabled);
    });
}

void BarButtonItem::tap()
{
    if (!m_enabled)
        return;
    // Keeps the item alive while the action runs, in case the action drops the last outside
    // reference.
    auto protect = shared_from_this();
    if (m_action)
        m_action(*this);
    // The Command is copied into a local, so it survives even if the action rebinds or clears it.
    if (auto command = m_command)
        command->execute(fnd::Value());
}

}
