#pragma once

#include "platform/foundation/Object.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/rx/Command.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

enum class BarButtonSystemItem { Done, Cancel, Stop, Edit, Save, Add };
enum class BarButtonItemStyle { Plain, Bordered, Done };

// A button on a navigation bar: a title, an image or a custom view, with an action (a
// std::function) and/or a Command. Bound to a Command, its enabled state follows the
// Command's and a tap executes it. Tapping a disabled item does nothing.
class BarButtonItem : public fnd::Object {
public:
    using Action = std::function<void(BarButtonItem&)>;

    static std::shared_ptr<BarButtonItem> create(std::string title, BarButtonItemStyle = BarButtonItemStyle::Plain, Action = {});
    static std::shared_ptr<BarButtonItem> create(std::shared_ptr<gfx::Image>, BarButtonItemStyle = BarButtonItemStyle::Plain, Action = {});
    // Done shows "Done" in bold, Stop a cross; the others show their word.
    static std::shared_ptr<BarButtonItem> create(BarButtonSystemItem, Action = {});
    static std::shared_ptr<BarButtonItem> createWithCustomView(std::shared_ptr<View>);
    ~BarButtonItem() override;

    const std::string& title() const { return m_title; }
    void setTitle(std::string);
    const std::shared_ptr<gfx::Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<gfx::Image>);
    const std::shared_ptr<View>& customView() const { return m_customView; }
    void setCustomView(std::shared_ptr<View>);
    std::optional<BarButtonSystemItem> systemItem() const { return m_systemItem; }
    BarButtonItemStyle style() const { return m_style; }
    void setStyle(BarButtonItemStyle);
    // Unset: the bar's tint.
    std::optional<gfx::Color> tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<gfx::Color>);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    void setAction(Action action) { m_action = std::move(action); }
    const std::shared_ptr<rx::Command<>>& command() const { return m_command; }
    // Null unbinds (the item is enabled again).
    void setCommand(std::shared_ptr<rx::Command<>>);

    // What a touch on the item does: the action, then the Command (with an empty input).
    void tap();

    // The bar that shows the item listens here to redraw.
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

protected:
    BarButtonItem() = default;

private:
    void changed();

    std::string m_title;
    std::shared_ptr<gfx::Image> m_image;
    std::shared_ptr<View> m_customView;
    std::optional<BarButtonSystemItem> m_systemItem;
    BarButtonItemStyle m_style { BarButtonItemStyle::Plain };
    std::optional<gfx::Color> m_tintColor;
    bool m_enabled { true };
    int m_tag { 0 };
    Action m_action;
    std::shared_ptr<rx::Command<>> m_command;
    std::shared_ptr<rx::Disposable> m_commandEnabled;
    std::function<void()> m_changed;
};

}
