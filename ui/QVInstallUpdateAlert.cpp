/*
 * Registers on the session data a presenter that turns each update notice into a two-action alert
 * and shows it on the top-most controller. A null data object registers nothing.
 */
#include "ui/QVInstallUpdateAlert.h"

#include "platform/ui/Application.h"
#include "ui/AlertViewManager.h"
#include "ui/UIViewController+Utils.h"

void QVInstallUpdateAlert(const std::shared_ptr<QVGlobalData>& data)
{
    if (!data)
        return;
    data->setUpdateAlertPresenter([](const QVGlobalData::UpdateAlert& update) {
        auto alert = AlertViewManager::alertManagerWithTitle(update.title, update.message, AlertViewManager::StyleAlert);
        // The URL is copied into the action's closure, because the notice is only borrowed for the
        // duration of this call.
        auto url = update.confirmURL;
        alert->addAction(AlertAction::actionWithTitle(update.confirmTitle, ui::AlertActionStyle::Default,
            [url](const std::shared_ptr<AlertAction>&) { ui::Application::sharedApplication()->openURL(url); }));
        // The cancel action is given no handler.
        alert->addAction(AlertAction::actionWithTitle(update.cancelTitle, ui::AlertActionStyle::Cancel));
        alert->showInController(topViewController());
    });
}
