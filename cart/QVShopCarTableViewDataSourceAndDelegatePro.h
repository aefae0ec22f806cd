#pragma once

#include "platform/ui/NavigationController.h"

#include <memory>

// What the cart table asks of the screen that shows it.
class QVShopCarTableViewDataSourceAndDelegatePro {
public:
    virtual ~QVShopCarTableViewDataSourceAndDelegatePro() = default;

    // YES in edit (delete) mode.
    virtual bool isEditState() const = 0;
    // Where the activity detail screen is pushed.
    virtual std::shared_ptr<ui::NavigationController> shopCarNavigationController() const = 0;
};
