/*
 * Wraps one platform alert controller and the actions shown in it. The factories create the
 * manager inside a shared pointer, which addAction needs in order to register the manager as each
 * action's weak delegate. showInController turns the actions not yet made into platform buttons
 * and presents the controller. A tap goes from the platform button to the action's handler and
 * back to onActionActed, which tears the manager down. The count of buttons made and the
 * controller are the state shared across these calls.
 */
#include "ui/AlertViewManager.h"

#include "ui/AlertViewManagerStack.h"

AlertViewManager::AlertViewManager(std::int64_t style, std::optional<std::string> title, std::optional<std::string> message)
    : m_style(style)
    , m_title(std::move(title))
    , m_message(std::move(message))
{
    // A missing title or message is passed as an empty string.
    m_alertController = ui::AlertController::create(m_title.value_or(""), m_message.value_or(""),
        style == StyleAlert ? ui::AlertControllerStyle::Alert : ui::AlertControllerStyle::ActionSheet);
}

std::shared_ptr<AlertViewManager> AlertViewManager::alertManagerWithTitle(std::optional<std::string> title,
    std::optional<std::string> message, std::int64_t preferredStyle)
{
    if (preferredStyle == StyleAlert)
        return initAsAlertWithTitle(std::move(title), std::move(message));
    if (preferredStyle == StyleActionSheet)
        return initAsActionSheetWithTitle(std::move(title), std::move(message));
    return nullptr;
}

std::shared_ptr<AlertViewManager> AlertViewManager::initAsAlertWithTitle(std::optional<std::string> title, std::optional<std::string> message)
{
    return std::shared_ptr<AlertViewManager>(new AlertViewManager(StyleAlert, std::move(title), std::move(message)));
}

std::shared_ptr<AlertViewManager> AlertViewManager::initAsActionSheetWithTitle(std::optional<std::string> title,
    std::optional<std::string> message)
{
    return std::shared_ptr<AlertViewManager>(new AlertViewManager(StyleActionSheet, std::move(title), std::move(message)));
}

void AlertViewManager::addAction(const std::shared_ptr<AlertAction>& action)
{
    if (!action)
        return;
    // Needs the manager to be owned by a shared pointer, which the private constructor and the
    // factories ensure; the delegate link is weak.
    action->setDelegate(std::static_pointer_cast<AlertActionDelegate>(shared_from_this()));
    m_actions.push_back(action);
}

bool AlertViewManager::showInController(const std::shared_ptr<ui::ViewController>& controller)
{
    if (!controller || !m_alertController)
        return false;
    // Buttons are made once, also when a refused presentation is tried again elsewhere.
    for (; m_buttonsMade < m_actions.size(); ++m_buttonsMade) {
        auto action = m_actions[m_buttonsMade];
        // The platform action holds ours, so a tap still runs the handler once this manager is gone.
        m_alertController->addAction(ui::AlertAction::create(action->title().value_or(""), action->style(),
            [action](const std::shared_ptr<ui::AlertAction>&) { action->onActionTriger(); }));
    }
    return controller->presentViewController(m_alertController, true);
}

void AlertViewManager::onActionActed()
{
    // Held so the manager survives its own removal from the stack below, which may drop its last
    // owner.
    auto self = shared_from_this();
    if (auto alert = std::move(m_alertController)) {
        // The platform has closed a tapped alert already; only one still shown is dismissed.
        if (alert->presentingViewController())
            alert->dismissViewController(true);
    }
    AlertViewManagerStack::shareStack()->removeManager(self);
    // After this, a second show returns false, since the controller is now null.
    m_actions.clear();
    m_buttonsMade = 0;
}
