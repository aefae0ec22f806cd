#include "net/QVSearchService.h"

#include "net/QVHTTPSessionManager.h"
#include "net/QVServicePath.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/StringUtils.h"

using QVServicePath::component;

namespace {

rx::Signal<fnd::Value> get(std::string path, fnd::Value parameters = {})
{
    return QVHTTPSessionManager::defaultManager()->rac_requestOfApi(std::move(path), std::move(parameters), kQVHTTPMethodGET);
}

}

rx::Signal<fnd::Value> QVSearchService::filterListWithActId(std::int64_t activityId)
{
    return get("/api/filter/promotion/" + component(activityId));
}

rx::Signal<fnd::Value> QVSearchService::filterListWithSearch(const std::string& text)
{
    return get("/api/filter/search/" + component(text));
}

rx::Signal<fnd::Value> QVSearchService::filterListWithCategory(std::int64_t categoryId, const fnd::Value& brand)
{
    return get("/api/filter/category/" + component(categoryId) + "/brand/" + component(brand));
}

rx::Signal<fnd::Value> QVSearchService::searchProductInAct(std::int64_t activityId, const fnd::Value& parameters)
{
    auto text = fnd::trimmingBlanks(parameters["wd"].stringValue());
    if (!text.empty())
        return get("/api/goods/search/" + component(activityId) + "/" + component(text), parameters);
    return get("/api/goods/promotion/" + component(activityId), parameters);
}

rx::Signal<fnd::Value> QVSearchService::searchProductWithText(const std::string& text, const fnd::Value& parameters)
{
    auto trimmed = fnd::trimmingBlanks(text);
    if (trimmed.empty())
        return rx::Signal<fnd::Value>::error(fnd::Error::make(kQVLocalDomain, 0, std::string("搜索关键词不能为空")));
    return get("/api/goods/area/search/" + component(trimmed), parameters);
}

rx::Signal<fnd::Value> QVSearchService::searchProductInCategory(std::int64_t categoryId, const fnd::Value& brand,
    const fnd::Value& parameters)
{
    return get("/api/goods/area/category/" + component(categoryId) + "/brand/" + component(brand), parameters);
}
