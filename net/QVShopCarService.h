#pragma once

#include "net/QVBaseService.h"

// The cart of the signed-in store. The save calls go to "/api/shopping_cart/save/<user id>"
// (QVGlobalData's user id, "(null)" without one) with a JSON body of one member.
class QVShopCarService : public QVBaseService {
public:
    // GET "/api/v1/shopping_cart/list".
    static rx::Signal<fnd::Value> shopCarProduct();
    // POST {"insert": items}, {"delete": cart-item ids}, {"update": items}.
    static rx::Signal<fnd::Value> addProduct(const fnd::Value& items);
    static rx::Signal<fnd::Value> delProduct(const fnd::Value& itemIds);
    static rx::Signal<fnd::Value> updateProduct(const fnd::Value& items);

    QVShopCarService() = delete;
};
