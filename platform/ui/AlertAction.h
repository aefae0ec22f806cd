#pragma once

#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

enum class AlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };

// One button of an alert controller: its title, style and the handler run when it is tapped
// (after the alert has been dismissed).
class AlertAction : public fnd::Object {
public:
    using Handler = std::function<void(const std::shared_ptr<AlertAction>&)>;

    static std::shared_ptr<AlertAction> create(std::string title, AlertActionStyle, Handler = {});

    const std::string& title() const { return m_title; }
    AlertActionStyle style() const { return m_style; }
    const Handler& handler() const { return m_handler; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    AlertAction() = default;
    std::string m_title;
    AlertActionStyle m_style { AlertActionStyle::Default };
    Handler m_handler;
    bool m_enabled { true };
};

}
