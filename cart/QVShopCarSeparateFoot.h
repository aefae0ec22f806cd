#pragma once

#include "core/QVBaseTableViewHeaderFooterView.h"

#include "platform/foundation/Properties.h"

#include <memory>
#include <string>

// The gap below a supplier's rows in edit mode: one plain view of colour C0.
class QVShopCarSeparateFoot : public QVBaseTableViewHeaderFooterView {
    CM_PROPERTIES(QVShopCarSeparateFoot, QVBaseTableViewHeaderFooterView);

public:
    static std::shared_ptr<QVShopCarSeparateFoot> initWithReuseIdentifier(std::string reuseIdentifier = std::string(staticClassName()));

protected:
    explicit QVShopCarSeparateFoot(std::string reuseIdentifier)
        : QVBaseTableViewHeaderFooterView(std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;
};
