#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The frequently bought goods. For now a placeholder that shows its title.
class QVFavoritesGoodsesController : public QVPlaceholderController {
    CM_PROPERTIES(QVFavoritesGoodsesController, QVPlaceholderController);

public:
    static std::shared_ptr<QVFavoritesGoodsesController> create() { return std::shared_ptr<QVFavoritesGoodsesController>(new QVFavoritesGoodsesController); }

protected:
    QVFavoritesGoodsesController() : QVPlaceholderController("常购商品") { }
};
