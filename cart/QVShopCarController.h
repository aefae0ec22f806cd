#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The cart, the root of the third tab. For now a placeholder that shows its title.
class QVShopCarController : public QVPlaceholderController {
    CM_PROPERTIES(QVShopCarController, QVPlaceholderController);

public:
    static std::shared_ptr<QVShopCarController> create() { return std::shared_ptr<QVShopCarController>(new QVShopCarController); }

protected:
    QVShopCarController() : QVPlaceholderController("购物车") { }
};
