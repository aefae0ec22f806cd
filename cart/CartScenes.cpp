#include "cart/CartScenes.h"

#include "cart/QVShopCarController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "ui/QVMainRouter.h"

void registerCartScenes()
{
    ui::Storyboard::registerScene("ShopCar", "QVShopCarNavigationController", [] {
        auto root = QVMainRouter::initVCWithIdentifier("QVShopCarController", "ShopCar");
        return std::static_pointer_cast<ui::ViewController>(ui::NavigationController::create(root));
    });
    ui::Storyboard::setInitialScene("ShopCar", "QVShopCarNavigationController");
    ui::Storyboard::registerScene("ShopCar", "QVShopCarController", [] { return QVShopCarController::create(); });
}
