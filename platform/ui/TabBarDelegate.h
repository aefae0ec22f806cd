#pragma once

#include <memory>

namespace ui {

class TabBar;
class TabBarItem;

// Told when the user picks an item of a tab bar.
class TabBarDelegate {
public:
    virtual ~TabBarDelegate() = default;
    virtual void didSelectItem(TabBar&, const std::shared_ptr<TabBarItem>&) { }
};

}
