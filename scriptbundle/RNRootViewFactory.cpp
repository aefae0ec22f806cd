/*
 * Builds each root view from the file URL of the bundle that RNFilesManager reports as current at
 * that moment.
 */
#include "scriptbundle/RNRootViewFactory.h"

#include "scriptbundle/RNFilesManager.h"

std::shared_ptr<script::RootView> RNRootViewFactory::rootViewWithModuleName(const std::string& moduleName, fnd::Value initialProperties)
{
    auto path = RNFilesManager::defaultManager()->currentBundlePath();
    return script::RootView::create("file://" + path, moduleName, std::move(initialProperties), {});
}
