#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The home page, the root of the first tab. For now a placeholder that shows its title.
class QVHomePageController : public QVPlaceholderController {
    CM_PROPERTIES(QVHomePageController, QVPlaceholderController);

public:
    static std::shared_ptr<QVHomePageController> create() { return std::shared_ptr<QVHomePageController>(new QVHomePageController); }

protected:
    QVHomePageController() : QVPlaceholderController("首页") { }
};
