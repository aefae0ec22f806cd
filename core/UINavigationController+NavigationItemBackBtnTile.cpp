/*
 * Hooks every navigation controller's push so that, before each push, the screen below the top
 * gets a back-bar item with its own chosen title.
 */
#include "core/UINavigationController+NavigationItemBackBtnTile.h"

#include "core/QVBaseViewController.h"

#include "platform/ui/BarButtonItem.h"

void installNavigationItemBackBtnTile()
{
    ui::NavigationController::setShouldPushItemHook(&navigationBarShouldPushItem);
}

bool navigationBarShouldPushItem(ui::NavigationController& navigation, ui::NavigationBar&, const std::shared_ptr<ui::NavigationItem>&)
{
    auto& stack = navigation.viewControllers();
    // With fewer than two controllers there is no screen below the top to title.
    if (stack.size() < 2)
        return true;
    auto& below = stack[stack.size() - 2];
    std::optional<std::string> title;
    if (auto base = std::dynamic_pointer_cast<QVBaseViewController>(below))
        title = base->navigationItemBackBarButtonTitle();
    below->navigationItem()->setBackBarButtonItem(ui::BarButtonItem::create(title ? *title : below->title()));
    return true;
}
