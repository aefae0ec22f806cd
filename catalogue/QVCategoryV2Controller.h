#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The category page, the root of the second tab. For now a placeholder that shows its title.
class QVCategoryV2Controller : public QVPlaceholderController {
    CM_PROPERTIES(QVCategoryV2Controller, QVPlaceholderController);

public:
    static std::shared_ptr<QVCategoryV2Controller> create() { return std::shared_ptr<QVCategoryV2Controller>(new QVCategoryV2Controller); }

protected:
    QVCategoryV2Controller() : QVPlaceholderController("全部商品") { }
};
