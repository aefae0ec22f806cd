#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The goods of one promotion activity. For now a placeholder that shows its title.
class QVExtendSearchController : public QVPlaceholderController {
    CM_PROPERTIES(QVExtendSearchController, QVPlaceholderController, (std::int64_t, activityId, setActivityId));

public:
    static std::shared_ptr<QVExtendSearchController> create() { return std::shared_ptr<QVExtendSearchController>(new QVExtendSearchController); }

protected:
    QVExtendSearchController() : QVPlaceholderController("活动商品") { }
};
