#pragma once

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <memory>

// Gives every pushed screen the back-button title chosen by the screen below it: that screen's
// navigationItemBackBarButtonTitle when it is a QVBaseViewController answering one (empty by
// default: an arrow only), else its title. Installed once at start-up for every navigation
// controller of the application.
void installNavigationItemBackBtnTile();

// What a navigation controller answers to its bar before an item is pushed (always true).
bool navigationBarShouldPushItem(ui::NavigationController&, ui::NavigationBar&, const std::shared_ptr<ui::NavigationItem>&);
