/*
 * Registers the shell's two scenes, each feature folder's scenes and the hooks that tie some
 * feature screens to the shared manage view model. "Home" opens on the tab bar and "LaunchLoading"
 * on the launch controller, whose view is built in code by loadLaunchView rather than loaded. The
 * message, cart and message-model hooks are lambdas, so QVManageViewModel::shareObject() is only
 * reached when a screen calls them, not while registering. Call registerApplicationScenes once,
 * before any of these scenes is created from its name.
 */
#include "shell/ShellScenes.h"

#include "account/AccountScenes.h"
#include "account/QVSelfController.h"
#include "cart/CartScenes.h"
#include "cart/QVShopCarController.h"
#include "catalogue/CatalogueScenes.h"
#include "catalogue/QVProductInfoController.h"
#include "core/UINavigationController+NavigationItemBackBtnTile.h"
#include "home/HomeScenes.h"
#include "home/QVHomePageController.h"
#include "hybrid/HybridScenes.h"
#include "orders/OrdersScenes.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "shell/QVHomeTabBarController.h"
#include "shell/QVLaunchController.h"
#include "shell/QVManageViewModel.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

namespace {

// The launch overlay's interface: the launch picture in the upper middle and the name under it,
// on white.
void loadLaunchView(ui::ViewController& controller, ui::View& view)
{
    // A reference dynamic_cast throws std::bad_cast if this loader is attached to a controller
    // that is not a QVLaunchController.
    auto& launch = dynamic_cast<QVLaunchController&>(controller);
    view.setBackgroundColor(C0());
    const auto bounds = view.bounds();
    auto image = ui::ImageView::create(gfx::Image::named("launchLogo"));
    // A 120-point square centred across and starting 150 points above the middle; on a 375 by 667
    // view its origin is (127.5, 183.5).
    image->setFrame({ (bounds.width() - 120) / 2, bounds.height() / 2 - 150, 120, 120 });
    image->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin);
    view.addSubview(image);
    auto name = ui::Label::create({ 0, bounds.height() / 2 + 40, bounds.width(), 30 });
    name->setText("Cratemill 门店订货");
    name->setFont(F5());
    name->setTextColor(C5());
    name->setTextAlignment(gfx::TextAlignment::Center);
    name->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    view.addSubview(name);
    // The launch controller keeps the logo view it is given here.
    launch.setImageView(image);
}

}

void registerApplicationScenes()
{
    // Every navigation controller gives a pushed screen the back title its screen below chooses.
    installNavigationItemBackBtnTile();
    ui::Storyboard::registerScene("Home", "QVHomeTabBarController", [] { return QVHomeTabBarController::create(); });
    ui::Storyboard::setInitialScene("Home", "QVHomeTabBarController");
    // loadLaunchView is passed as this scene's view loader, so the launch screen's interface is
    // built by the function above.
    ui::Storyboard::registerScene("LaunchLoading", "QVLaunchController", [] { return QVLaunchController::create(); }, loadLaunchView);
    ui::Storyboard::setInitialScene("LaunchLoading", "QVLaunchController");

    registerAccountScenes();
    // The me page's message badge follows the registry's unread-message model.
    QVSelfController::setMessageCount({
        [] { return QVManageViewModel::shareObject()->msg()->haveMsgSignal(); },
        [] { QVManageViewModel::shareObject()->msg()->checkIfHaveMsgCommand()->execute(); },
    });
    registerOrdersScenes();
    registerCatalogueScenes();
    registerCartScenes();
    // Both cart screens get the same factory, which reads the cart model from the manage view
    // model singleton each time it is called.
    QVShopCarController::setSharedCart([] { return QVManageViewModel::shareObject()->shopCarViewModel(); });
    QVProductInfoController::setSharedCart([] { return QVManageViewModel::shareObject()->shopCarViewModel(); });
    registerHomeScenes();
    // The home page reads the same message model that the me page's badge hooks above use.
    QVHomePageController::setMessageModel([] { return QVManageViewModel::shareObject()->msg(); });
    registerHybridScenes();
}
