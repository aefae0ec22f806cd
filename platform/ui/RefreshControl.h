#pragma once

#include "platform/gfx/Color.h"
#include "platform/rx/Command.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/Control.h"

#include <functional>
#include <memory>

namespace ui {

// A small pull-to-refresh control for a list: while refreshing it shows a spinning arc in its
// tint colour. A pull (the user's, or pullToRefresh() in code) begins refreshing, sends
// ValueChanged and executes the bound Command; the owner ends the refresh. beginRefreshing()
// only shows the refreshing state. Main thread only.
class RefreshControl : public Control {
public:
    static std::shared_ptr<RefreshControl> create(const gfx::Rect& frame = { 0, 0, 20, 20 });
    ~RefreshControl() override;

    gfx::Color tintColor() const { return m_tintColor; }
    void setTintColor(const gfx::Color&);

    bool isRefreshing() const { return m_refreshing; }
    void beginRefreshing();
    void endRefreshing();
    // What a pull does; nothing while refreshing or disabled.
    void pullToRefresh();

    // The Command a pull executes with `input`; the control is enabled exactly while the Command
    // is. A null Command unbinds.
    template<class In, class Out>
    void setCommand(std::shared_ptr<rx::Command<In, Out>> command, In input = In {})
    {
        if (!command) {
            bind(nullptr, {}, {});
            return;
        }
        std::weak_ptr<rx::Command<In, Out>> weak = command;
        bind(command, command->enabled(), [weak, input] {
            if (auto c = weak.lock())
                c->execute(input);
        });
    }
    const std::shared_ptr<void>& refreshCommand() const { return m_command; }

    void drawRect(gfx::Painter&, const gfx::Rect&) override;

protected:
    RefreshControl() = default;
    friend class View;

private:
    void bind(std::shared_ptr<void> command, rx::Signal<bool> enabled, std::function<void()> execute);

    gfx::Color m_tintColor { gfx::Color::gray() };
    bool m_refreshing { false };
    std::shared_ptr<void> m_command;
    std::function<void()> m_execute;
    std::shared_ptr<rx::Disposable> m_enabledBinding;
};

}
