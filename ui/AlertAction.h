#pragma once

#include "platform/ui/AlertAction.h"
#include "ui/AlertActionDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// One button of an alert or action sheet shown by AlertViewManager.
class AlertAction : public std::enable_shared_from_this<AlertAction> {
public:
    using Handler = std::function<void(const std::shared_ptr<AlertAction>&)>;

    // An empty title is not kept: the action then has no title.
    static std::shared_ptr<AlertAction> actionWithTitle(std::optional<std::string> title, ui::AlertActionStyle, Handler = {});

    const std::optional<std::string>& title() const { return m_title; }
    ui::AlertActionStyle style() const { return m_style; }
    const Handler& handler() const { return m_handler; }
    std::int64_t buttonIndex() const { return m_buttonIndex; }
    void setButtonIndex(std::int64_t index) { m_buttonIndex = index; }
    std::shared_ptr<AlertActionDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AlertActionDelegate> delegate) { m_delegate = std::move(delegate); }

    // What a tap does: the handler (given this action), then the delegate's onActionActed.
    void onActionTriger();

private:
    AlertAction() = default;

    std::optional<std::string> m_title;
    ui::AlertActionStyle m_style { ui::AlertActionStyle::Default };
    Handler m_handler;
    std::int64_t m_buttonIndex { 0 };
    std::weak_ptr<AlertActionDelegate> m_delegate;
};
