#pragma once

#include <memory>

namespace ui {

class TabBarController;
class ViewController;

// Asked before and told after the user picks a tab (not when code selects one).
class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController&, const std::shared_ptr<ViewController>&) { return true; }
    virtual void didSelectViewController(TabBarController&, const std::shared_ptr<ViewController>&) { }
};

}
