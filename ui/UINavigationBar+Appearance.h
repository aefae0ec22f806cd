#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"

#include <memory>

// The bar's bottom hairline: depth first, the view itself when it is an image view at most one
// point high, else the first such image view among its subviews (in their order); null if none.
std::shared_ptr<ui::ImageView> hairlineImageViewInNavigationBar(const std::shared_ptr<ui::View>&);

// Hide or show that hairline; nothing happens when the bar has none.
void hideBottomHairline(const std::shared_ptr<ui::NavigationBar>&);
void showBottomHairline(const std::shared_ptr<ui::NavigationBar>&);
