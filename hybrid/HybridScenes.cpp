/*
 * Registers the hybrid screens and the bridge modules, and installs the script runtime's console,
 * error and image-loading handlers.
 */
#include "hybrid/HybridScenes.h"

#include "hybrid/QVActivityMsgListController.h"
#include "hybrid/QVMsgListController.h"
#include "hybrid/QVWebViewController.h"
#include "hybrid/RCTMessageBadgeManager.h"
#include "hybrid/RNAppManager.h"
#include "hybrid/RNCouponPopupManager.h"
#include "hybrid/RNMsgCenterManager.h"
#include "hybrid/RNNavigationManager.h"
#include "hybrid/RNToastManager.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/kit/CrashReporter.h"
#include "platform/kit/WebImage.h"
#include "platform/kit/detail/ReportLog.h"
#include "platform/script/Bridge.h"
#include "platform/script/ModuleRegistry.h"
#include "platform/script/UIManager.h"
#include "platform/ui/Storyboard.h"

#include <cstdio>

void registerHybridScenes()
{
    // The storyboard "Common" makes the web page screen through this factory.
    ui::Storyboard::registerScene("Common", "QVWebViewController", [] { return QVWebViewController::create(); });
    auto& classes = fnd::ClassRegistry::shared();
    // Registered by class so the three screens can be made from their class names.
    classes.registerClass<QVWebViewController>();
    classes.registerClass<QVMsgListController>();
    classes.registerClass<QVActivityMsgListController>();
    // The modules come with the scenes, so one call to `registerHybridScenes` sets up both.
    registerHybridModules();
}

void registerHybridModules()
{
    script::ModuleRegistry::registerModule<RNMsgCenterManager>();
    script::ModuleRegistry::registerModule<RNNavigationManager>();
    script::ModuleRegistry::registerModule<RNCouponPopupManager>();
    script::ModuleRegistry::registerModule<RNAppManager>();
    script::ModuleRegistry::registerModule<RNToastManager>();
    script::ModuleRegistry::registerModule<RCTMessageBadgeManager>();

    script::Bridge::setConsoleHandler([](script::ConsoleLevel level, const fnd::Value& arguments) {
        // Members named like passwords, cookies or tokens never reach the log.
        auto clean = kit::detail::withoutSecrets(arguments);
        std::string line;
        // Arguments are joined by single spaces, strings as they are and other values dumped, e.g.
        // ("a", 3) gives "a 3".
        for (const auto& item : clean.items()) {
            if (!line.empty())
                line += ' ';
            line += item.isString() ? item.stringValue() : item.dump();
        }
        static const char* const names[] = { "log", "warn", "error" };
        // The level's integer value picks its name: log, warn, error in that order.
        std::fprintf(stderr, "script %s: %s\n", names[int(level)], line.c_str());
    });
    script::Bridge::setErrorReporter([](const script::ScriptError& error) {
        std::fprintf(stderr, "script error: %s\n", error.message.c_str());
        // Only the latest script error is kept: each one overwrites the key "lastScriptError".
        kit::CrashReporter::sharedInstance().setObjectForKey(error.toValue(), "lastScriptError");
    });
    script::UIManager::setImageLoader([](ui::ImageView& view, const std::string& uri) {
        // The loader gets a reference, but the web-image manager takes a shared pointer, so the
        // view's own is fetched through `sharedView`.
        auto shared = std::static_pointer_cast<ui::ImageView>(view.sharedView());
        kit::WebImage::sharedManager().setImageWithURL(shared, uri);
    });
}
