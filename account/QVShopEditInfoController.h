#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The store-name editing screen, made from its class name. For now a placeholder that shows its title.
class QVShopEditInfoController : public QVPlaceholderController {
    CM_PROPERTIES(QVShopEditInfoController, QVPlaceholderController);

public:
    static std::shared_ptr<QVShopEditInfoController> create() { return std::shared_ptr<QVShopEditInfoController>(new QVShopEditInfoController); }

protected:
    QVShopEditInfoController() : QVPlaceholderController("修改门店名称") { }
};
