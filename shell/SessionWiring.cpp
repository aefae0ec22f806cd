/*
 * Gives the shared data its version check through the host service and attaches the update alert;
 * null data does nothing.
 */
#include "shell/SessionWiring.h"

#include "net/QVHostService.h"
#include "ui/QVInstallUpdateAlert.h"

void wireSession(const std::shared_ptr<QVGlobalData>& data)
{
    if (!data)
        return;
    data->setVersionCheck([] { return QVHostService::versionChecking(); });
    QVInstallUpdateAlert(data);
}
