#pragma once

#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"
#include "ui/AlertAction.h"
#include "ui/AlertActionDelegate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One alert or action sheet: a title, a message, a style and buttons, shown with the platform's
// alert controller. Callers need not keep the manager: the shown alert keeps its actions, and a
// tapped button runs its handler even when the manager is gone.
//
//   auto alert = AlertViewManager::alertManagerWithTitle("客服热线", number, AlertViewManager::StyleAlert);
//   alert->addAction(AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel));
//   alert->addAction(AlertAction::actionWithTitle("呼叫", ui::AlertActionStyle::Default, call));
//   alert->showInController(topViewController());
class AlertViewManager : public AlertActionDelegate, public std::enable_shared_from_this<AlertViewManager> {
public:
    static constexpr std::int64_t StyleActionSheet = 0;
    static constexpr std::int64_t StyleAlert = 1;

    // Style 1 an alert, 0 an action sheet; null for any other style.
    static std::shared_ptr<AlertViewManager> alertManagerWithTitle(std::optional<std::string> title,
        std::optional<std::string> message, std::int64_t preferredStyle);
    static std::shared_ptr<AlertViewManager> initAsAlertWithTitle(std::optional<std::string> title, std::optional<std::string> message);
    static std::shared_ptr<AlertViewManager> initAsActionSheetWithTitle(std::optional<std::string> title,
        std::optional<std::string> message);

    std::int64_t style() const { return m_style; }
    const std::optional<std::string>& title() const { return m_title; }
    const std::optional<std::string>& message() const { return m_message; }
    // Null once a button has been tapped.
    const std::shared_ptr<ui::AlertController>& alertController() const { return m_alertController; }
    // In the order added.
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return m_actions; }

    // Becomes the action's delegate and appends it; buttons keep this order.
    void addAction(const std::shared_ptr<AlertAction>&);
    // Adds a button per action to the alert controller and lets the controller present it,
    // animated. Nothing is shown when the controller refuses (not in a window, already presenting).
    bool showInController(const std::shared_ptr<ui::ViewController>&);

    // After a button: closes the alert if it is still shown, leaves the stack, drops the actions.
    void onActionActed() override;

private:
    AlertViewManager(std::int64_t style, std::optional<std::string> title, std::optional<std::string> message);

    std::int64_t m_style;
    std::optional<std::string> m_title;
    std::optional<std::string> m_message;
    std::shared_ptr<ui::AlertController> m_alertController;
    std::vector<std::shared_ptr<AlertAction>> m_actions;
    std::size_t m_buttonsMade { 0 };
};
