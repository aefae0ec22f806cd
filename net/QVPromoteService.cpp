/*
 * Promotion and banner lookups, each a GET without parameters through the default manager's
 * re-login variant.
 */
#include "net/QVPromoteService.h"

#include "net/QVHTTPSessionManager.h"
#include "net/QVServicePath.h"

namespace {

rx::Signal<fnd::Value> get(std::string path)
{
    return QVHTTPSessionManager::defaultManager()->rac_requestOfApi(std::move(path), {}, kQVHTTPMethodGET);
}

}

rx::Signal<fnd::Value> QVPromoteService::promoteActivities()
{
    return get("/api/promotion/act/activities");
}

rx::Signal<fnd::Value> QVPromoteService::promoteActivity(std::int64_t activityId)
{
    // The activity id is written in decimal: 42 gives "/api/promotion/act/42".
    return get("/api/promotion/act/" + QVServicePath::component(activityId));
}

rx::Signal<fnd::Value> QVPromoteService::bannerListSignal()
{
    return get("/api/banner/list");
}
