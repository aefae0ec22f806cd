#pragma once

#include "platform/ui/AlertAction.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

enum class AlertControllerStyle { ActionSheet = 0, Alert = 1 };

// An alert (a card in the middle) or an action sheet (buttons at the bottom), presented over
// the presenting screen, which stays on screen and gets no appearance calls. Tapping a button
// dismisses the alert and runs the action's handler once the dismissal has ended.
// At most one cancel-style action is taken; it is placed last (an alert with two buttons
// shows it on the left).
class AlertController : public ViewController {
    CM_PROPERTIES(AlertController, ViewController);

public:
    static std::shared_ptr<AlertController> create(std::string title, std::string message, AlertControllerStyle);

    // title() is the alert's title.
    const std::string& message() const { return m_message; }
    void setMessage(std::string message) { m_message = std::move(message); }
    AlertControllerStyle preferredStyle() const { return m_style; }

    // False (and nothing added) for a second cancel-style action.
    bool addAction(std::shared_ptr<AlertAction>);
    // In the order added.
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return m_actions; }
    // In the order shown.
    std::vector<std::shared_ptr<AlertAction>> actionsInDisplayOrder() const;

    // What a tap on the button of actions()[index] does; false when there is no such enabled
    // action or a button was tapped already.
    bool tapAction(std::size_t index, bool animated = true);

    const std::shared_ptr<Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<Label>& messageLabel() const { return m_messageLabel; }
    // Button views in display order.
    const std::vector<std::shared_ptr<View>>& buttonViews() const { return m_buttons; }

    void loadView() override;

protected:
    AlertController() = default;

private:
    std::string m_message;
    AlertControllerStyle m_style { AlertControllerStyle::Alert };
    std::vector<std::shared_ptr<AlertAction>> m_actions;
    bool m_tapped { false };
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Label> m_messageLabel;
    std::vector<std::shared_ptr<View>> m_buttons;
};

}
