/*
 * Asks for the unread-message reminder through the default manager's re-login variant.
 */
#include "net/QVMsgService.h"

#include "net/QVHTTPSessionManager.h"

rx::Signal<fnd::Value> QVMsgService::haveNewMsg()
{
    return QVHTTPSessionManager::defaultManager()->rac_requestOfApi("/api/push/remind", {}, kQVHTTPMethodGET);
}
