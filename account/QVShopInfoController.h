#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The store-details screen, presented over the shell while the store's details are incomplete. For now a placeholder that shows its title.
class QVShopInfoController : public QVPlaceholderController {
    CM_PROPERTIES(QVShopInfoController, QVPlaceholderController);

public:
    static std::shared_ptr<QVShopInfoController> create() { return std::shared_ptr<QVShopInfoController>(new QVShopInfoController); }

protected:
    QVShopInfoController() : QVPlaceholderController("完善门店信息") { }
};
