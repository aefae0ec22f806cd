#pragma once

#include <memory>

namespace ui {

class NavigationBar;
class NavigationItem;

// Asked by a navigation bar before it pushes or pops an item; the defaults allow both.
class NavigationBarDelegate {
public:
    virtual ~NavigationBarDelegate() = default;
    virtual bool shouldPushItem(NavigationBar&, const std::shared_ptr<NavigationItem>&) { return true; }
    virtual void didPushItem(NavigationBar&, const std::shared_ptr<NavigationItem>&) { }
    virtual bool shouldPopItem(NavigationBar&, const std::shared_ptr<NavigationItem>&) { return true; }
    virtual void didPopItem(NavigationBar&, const std::shared_ptr<NavigationItem>&) { }
};

}
