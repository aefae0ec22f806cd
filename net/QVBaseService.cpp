/*
 * Sends a GET through the re-login variant, so a -10000 error leads to one sign-in and one retry.
 */
#include "net/QVBaseService.h"

#include "net/QVHTTPSessionManager.h"

rx::Signal<fnd::Value> QVBaseService::baseGetRequest(std::string path, fnd::Value parameters)
{
    return QVHTTPSessionManager::defaultManager()->rac_requestOfApi(std::move(path), std::move(parameters), kQVHTTPMethodGET);
}
