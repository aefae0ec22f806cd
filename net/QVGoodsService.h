#pragma once

#include "net/QVBaseService.h"

#include <cstdint>

// Goods details and the favourites (frequently bought goods). An activity id below 1 means no
// activity.
class QVGoodsService : public QVBaseService {
public:
    // GET "/api/goods/<goods id>", or "/api/goods/<activity id>/<goods id>" for goods of an activity.
    static rx::Signal<fnd::Value> goodsInfo(std::int64_t goodsId, std::int64_t actId);
    // GET "/api/goods/collection/<goods id>/add" ("cancel"), with {"actId"} only for an activity.
    static rx::Signal<fnd::Value> collectGoods(std::int64_t goodsId, std::int64_t actId);
    static rx::Signal<fnd::Value> unCollectGoods(std::int64_t goodsId, std::int64_t actId);
    // GET "/api/filter/collection/brand".
    static rx::Signal<fnd::Value> collectionBrand();
    // GET "/api/goods/collection/<brand>".
    static rx::Signal<fnd::Value> goodsOfCollectionBrand(const fnd::Value& brand);

    QVGoodsService() = delete;
};
