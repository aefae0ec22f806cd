#pragma once

#include "platform/rx/Command.h"
#include "platform/rx/Lifetime.h"
#include "platform/rx/Signal.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

// Bits; a control is in several at once (a selected button may be highlighted). Normal is none.
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

// Bits, combinable in addTarget and sendActionsForControlEvents.
enum ControlEvents : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFFu,
    ControlEventAllEditingEvents = 0x000F0000u,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

enum class ControlContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ControlContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into events and sends them to the actions added for them.
// Touches highlight the control while the finger is on it (with a margin of 70 points) and
// end in TouchUpInside or TouchUpOutside. A disabled control passes touches on to its next
// responder. A bound Command decides the enabled state and runs on TouchUpInside.
class Control : public View {
public:
    using Action = std::function<void(Control&)>;
    using ActionToken = std::uint64_t;

    static std::shared_ptr<Control> create(const gfx::Rect& frame = {});
    ~Control() override;

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool);
    // The ControlState bits now in effect.
    unsigned state() const;

    ControlContentHorizontalAlignment contentHorizontalAlignment() const { return m_horizontalAlignment; }
    void setContentHorizontalAlignment(ControlContentHorizontalAlignment);
    ControlContentVerticalAlignment contentVerticalAlignment() const { return m_verticalAlignment; }
    void setContentVerticalAlignment(ControlContentVerticalAlignment);

    // Actions run in the order added. With an owner, the action is dropped once the owner is gone.
    ActionToken addTarget(Action, unsigned events);
    ActionToken addTarget(std::weak_ptr<const void> owner, Action, unsigned events);
    void removeTarget(ActionToken);
    // Drops every action of the owner for those events.
    void removeTargetsOfOwner(const std::shared_ptr<const void>& owner, unsigned events = ControlEventAllEvents);
    // The events that have at least one action.
    unsigned allControlEvents() const;
    void sendActionsForControlEvents(unsigned events);

    // Sends the control each time one of the events happens; completes when the control goes.
    rx::Signal<std::shared_ptr<Control>> signalForControlEvents(unsigned events);

    // Binds a Command: the control is enabled exactly while the Command is, and TouchUpInside
    // executes it with `input`. A null Command unbinds (the enabled state stays as it is).
    template<class In, class Out>
    void setCommand(std::shared_ptr<rx::Command<In, Out>> command, In input = In {})
    {
        if (!command) {
            bindCommand(nullptr, {}, {});
            return;
        }
        std::weak_ptr<rx::Command<In, Out>> weak = command;
        bindCommand(command, command->enabled(), [weak, input] {
            if (auto c = weak.lock())
                c->execute(input);
        });
    }
    template<class In, class Out>
    void setRac_command(std::shared_ptr<rx::Command<In, Out>> command) { setCommand(std::move(command)); }
    // The bound Command, or null.
    const std::shared_ptr<void>& command() const { return m_command; }

    // A whole touch made in code: TouchDown then TouchUpInside, when the control is enabled,
    // takes touches and is visible (it and its superviews up to the window not hidden, alpha
    // 0.01 or more).
    // Returns whether it happened.
    bool tap();

    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void touchesCancelled(const TouchSet&, const Event&) override;

protected:
    Control();
    friend class View;

    // Called after enabled, selected or highlighted changed.
    virtual void stateDidChange() { setNeedsDisplay(); }
    bool isTouchInside(const Touch&) const;
    const rx::Lifetime& lifetime() const { return m_lifetime; }

private:
    struct Target {
        ActionToken token;
        bool hasOwner;
        std::weak_ptr<const void> owner;
        Action action;
        unsigned events;
    };
    void bindCommand(std::shared_ptr<void> command, rx::Signal<bool> enabled, std::function<void()> execute);

    bool m_enabled { true };
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_tracking { false };
    ControlContentHorizontalAlignment m_horizontalAlignment { ControlContentHorizontalAlignment::Center };
    ControlContentVerticalAlignment m_verticalAlignment { ControlContentVerticalAlignment::Center };
    std::vector<Target> m_targets;
    ActionToken m_nextToken { 1 };
    std::shared_ptr<void> m_command;
    std::shared_ptr<rx::Disposable> m_commandEnabled;
    ActionToken m_commandAction { 0 };
    rx::Lifetime m_lifetime;
};

}
