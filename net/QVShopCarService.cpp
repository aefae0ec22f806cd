/*
 * Cart reads and writes. The three writes share one helper that posts to the user's save path,
 * with the items under a single member named for the operation.
 */
#include "net/QVShopCarService.h"

#include "core/QVGlobalData.h"
#include "net/QVHTTPSessionManager.h"
#include "net/QVServicePath.h"

namespace {

rx::Signal<fnd::Value> save(const char* member, const fnd::Value& items)
{
    auto userId = QVGlobalData::sharedObj()->userId();
    // Without a stored user id, the path ends in the literal "(null)", the same text QVServicePath
    // gives a nil value.
    auto path = "/api/shopping_cart/save/" + (userId ? QVServicePath::component(*userId) : std::string("(null)"));
    return QVHTTPSessionManager::defaultManager()->rac_requestOfApi(path, fnd::Value::dictionary({ { member, items } }),
        kQVHTTPMethodPOST);
}

}

rx::Signal<fnd::Value> QVShopCarService::shopCarProduct()
{
    return QVHTTPSessionManager::defaultManager()->rac_requestOfApi("/api/v1/shopping_cart/list", {}, kQVHTTPMethodGET);
}

rx::Signal<fnd::Value> QVShopCarService::addProduct(const fnd::Value& items)
{
    return save("insert", items);
}

rx::Signal<fnd::Value> QVShopCarService::delProduct(const fnd::Value& itemIds)
{
    return save("delete", itemIds);
}

rx::Signal<fnd::Value> QVShopCarService::updateProduct(const fnd::Value& items)
{
    return save("update", items);
}
