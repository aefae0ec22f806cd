#pragma once

#include "platform/gfx/Color.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/View.h"

#include <memory>

// A colour over the bar's whole height (the status-bar strip included) that may be partly or
// wholly clear, so that a page can scroll visibly under the bar. The first call gives the bar a
// clear background image, which leaves its own colour out, and lays a colour overlay under the
// bar's contents; later calls only recolour the overlay. Nothing happens without a bar.
void setNavigationBarBackgroundColor(const std::shared_ptr<ui::NavigationBar>&, const gfx::Color&);

// The overlay the calls above colour, or null before the first.
std::shared_ptr<ui::View> navigationBarBackgroundOverlay(const std::shared_ptr<ui::NavigationBar>&);
