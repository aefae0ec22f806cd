#include "home/HomeScenes.h"

#include "home/QVHomePageController.h"
#include "home/QVIntroController.h"
#include "home/SAShareView.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "ui/QVMainRouter.h"

void registerHomeScenes()
{
    ui::Storyboard::registerScene("Home", "QVHomePageNavigationController", [] {
        auto root = QVMainRouter::initVCWithIdentifier("QVHomePageController", "Home");
        return std::static_pointer_cast<ui::ViewController>(ui::NavigationController::create(root));
    });
    ui::Storyboard::registerScene("Home", "QVHomePageController", [] { return QVHomePageController::create(); });
    fnd::ClassRegistry::shared().registerClass<QVIntroController>();
    registerShareSheetNibs();
}
