/*
 * Registers the category tab's navigation scene and then each catalogue group's screens and the
 * scanner class. The navigation scene's factory looks up the "QVCategoryV2Controller" scene of
 * "Category", which registerCategoryScenes registers, and makes it the root of a new navigation
 * controller.
 */
#include "catalogue/CatalogueScenes.h"

#include "catalogue/CategoryScenes.h"
#include "catalogue/FavoritesScenes.h"
#include "catalogue/FilterScenes.h"
#include "catalogue/ProductListScenes.h"
#include "catalogue/QVProductInfoScene.h"
#include "catalogue/ScanBarController.h"
#include "catalogue/SearchScenes.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "ui/QVMainRouter.h"

void registerCatalogueScenes()
{
    using ui::Storyboard;
    Storyboard::registerScene("Category", "CategoryV2Navigation", [] {
        auto root = QVMainRouter::initVCWithIdentifier("QVCategoryV2Controller", "Category");
        return std::static_pointer_cast<ui::ViewController>(ui::NavigationController::create(root));
    });
    registerCategoryScenes();
    registerFavoritesScenes();
    fnd::ClassRegistry::shared().registerClass<ScanBarController>();
    registerSearchScenes();
    registerProductListScenes();
    registerFilterScenes();
    registerProductInfoScene();
}
