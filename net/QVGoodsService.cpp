/*
 * Goods detail and favourites requests, all sent as GETs through the re-login variant. An activity
 * id of 1 or more either selects the activity form of the path or adds an "actId" parameter.
 */
#include "net/QVGoodsService.h"

#include "net/QVHTTPSessionManager.h"
#include "net/QVServicePath.h"

using QVServicePath::component;

namespace {

rx::Signal<fnd::Value> get(std::string path, fnd::Value parameters = {})
{
    return QVHTTPSessionManager::defaultManager()->rac_requestOfApi(std::move(path), std::move(parameters), kQVHTTPMethodGET);
}

rx::Signal<fnd::Value> collection(std::int64_t goodsId, std::int64_t actId, const char* action)
{
    fnd::Value parameters;
    // For example, an actId of 0 or -1 sends no parameters, while an actId of 5 sends {"actId":
    // 5}.
    if (actId >= 1)
        parameters = fnd::Value::dictionary({ { "actId", actId } });
    return get("/api/goods/collection/" + component(goodsId) + "/" + action, std::move(parameters));
}

}

rx::Signal<fnd::Value> QVGoodsService::goodsInfo(std::int64_t goodsId, std::int64_t actId)
{
    if (actId < 1)
        return get("/api/goods/" + component(goodsId));
    // For activity goods the activity id comes before the goods id, for example "/api/goods/3/9"
    // for actId 3 and goodsId 9.
    return get("/api/goods/" + component(actId) + "/" + component(goodsId));
}

rx::Signal<fnd::Value> QVGoodsService::collectGoods(std::int64_t goodsId, std::int64_t actId)
{
    return collection(goodsId, actId, "add");
}

rx::Signal<fnd::Value> QVGoodsService::unCollectGoods(std::int64_t goodsId, std::int64_t actId)
{
    return collection(goodsId, actId, "cancel");
}

rx::Signal<fnd::Value> QVGoodsService::collectionBrand()
{
    return get("/api/filter/collection/brand");
}

rx::Signal<fnd::Value> QVGoodsService::goodsOfCollectionBrand(const fnd::Value& brand)
{
    return get("/api/goods/collection/" + component(brand));
}
