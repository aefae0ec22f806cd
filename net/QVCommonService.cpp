/*
 * Fetches the child areas of a parent area at the given level with a re-login GET; each value is
 * escaped as one path component.
 */
#include "net/QVCommonService.h"

#include "net/QVHTTPSessionManager.h"
#include "net/QVServicePath.h"

rx::Signal<fnd::Value> QVCommonService::fetchAreaWithLevel(const fnd::Value& level, const fnd::Value& areaId)
{
    auto path = "/api/store/area/" + QVServicePath::component(level) + "/" + QVServicePath::component(areaId);
    return QVHTTPSessionManager::defaultManager()->rac_requestOfApi(path, {}, kQVHTTPMethodGET);
}
