#pragma once

#include "platform/foundation/Value.h"
#include "platform/script/RootView.h"

#include <memory>
#include <string>

// How screens host a script component: a new root view, on a bridge of its own, for the current
// bundle (RNFilesManager::currentBundlePath: the bundle inside the application or the newest
// installed one), so a screen always runs the bundle that is current when it is built. Root
// views are never made for a bundle from anywhere else.
class RNRootViewFactory {
public:
    static std::shared_ptr<script::RootView> rootViewWithModuleName(const std::string& moduleName, fnd::Value initialProperties = {});
};
