#pragma once

#include "platform/ui/TabBar.h"
#include "platform/ui/View.h"

#include <cstddef>
#include <memory>

// Red dots over a tab bar's items (the cart tab while the cart holds goods). The dots are made
// once, on the first request for one, with the bar's width and item count of that moment: one
// hidden 10-point C7 circle per item, three fifths of the way across the item, 9 points below
// the bar's top. They are subviews of the bar and live as long as it does.

// Makes the dots (again, when called directly: the old ones are removed first).
void addRedBadge(ui::TabBar&);
// The dot of an item, making the dots first if the bar has none; null beyond the dots.
std::shared_ptr<ui::View> badgeAtIndex(ui::TabBar&, std::size_t index);
// Show or hide an item's dot; nothing for an index beyond the dots.
void showRedBadgeAtIndex(ui::TabBar&, std::size_t index);
void hideRedBadgeAtIndex(ui::TabBar&, std::size_t index);
