#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The "me" page, the root of the fourth tab. For now a placeholder that shows its title.
class QVSelfController : public QVPlaceholderController {
    CM_PROPERTIES(QVSelfController, QVPlaceholderController);

public:
    static std::shared_ptr<QVSelfController> create() { return std::shared_ptr<QVSelfController>(new QVSelfController); }

protected:
    QVSelfController() : QVPlaceholderController("我") { }
};
