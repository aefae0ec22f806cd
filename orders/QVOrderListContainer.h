#pragma once

#include "ui/QVPlaceholderController.h"

#include <cstdint>
#include <memory>
#include <string>

// The order list; oriType names the tab shown first ("all", "waitCheck", "checked", "finish"). For now a placeholder that shows its title.
class QVOrderListContainer : public QVPlaceholderController {
    CM_PROPERTIES(QVOrderListContainer, QVPlaceholderController, (std::string, oriType, setOriType));

public:
    static std::shared_ptr<QVOrderListContainer> create() { return std::shared_ptr<QVOrderListContainer>(new QVOrderListContainer); }

protected:
    QVOrderListContainer() : QVPlaceholderController("我的订单") { }
};
