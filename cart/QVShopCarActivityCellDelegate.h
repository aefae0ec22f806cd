#pragma once

#include <memory>

class QVShopCarActivityViewModel;

// Hears the detail button of an activity row.
class QVShopCarActivityCellDelegate {
public:
    virtual ~QVShopCarActivityCellDelegate() = default;

    // The operator asked for the gifts of this activity.
    virtual void shopCarActivitydetail(const std::shared_ptr<QVShopCarActivityViewModel>& activity) = 0;
};
