#pragma once

#include "app/AppDelegate.h"
#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/CrashReporter.h"
#include "platform/kit/Popup.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Storyboard.h"
#include "platform/web/WebView.h"
#include "shell/QVManageViewModel.h"
#include "shell/ShellScenes.h"
#include "tests/net/ApiFixture.h"
#include "tests/support/DemoStoreProcess.h"
#include "ui/QVMainRouter.h"
#include "ui/UIViewController+Utils.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The whole application against the loopback store API: every scene registered, the shared
// registries reset before and after, and whatever a case left presented closed again.
class AppFixture : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        kit::CrashReporter::sharedInstance().resetForTesting();
        kit::Analytics::sharedInstance().resetForTesting();
        QVManageViewModel::resetForTesting();
        QVMainRouter::resetForTesting();
        registerApplicationScenes();
    }

    void TearDown() override
    {
        kit::Popup::dismissAllPopups(false);
        kit::BannerMessage::dismissAllNotifications();
        // Alerts and screens still presented when a case ends are closed, so that nothing they
        // hold outlives the case.
        if (auto shownRoot = (delegate && delegate->window()) ? delegate->window()->rootViewController() : nullptr) {
            kit::ProgressHUD::hideAllHUDsForView(delegate->window(), false);
            for (int i = 0; i < 8; ++i) {
                auto top = ::topViewController(shownRoot);
                auto presenting = top ? top->presentingViewController() : nullptr;
                if (!presenting)
                    break;
                presenting->dismissViewController(false);
            }
            dispatch::RunLoop::main().runUntilIdle();
        }
        ui::Keyboard::shared().resetForTesting();
        if (delegate && delegate->window())
            delegate->window()->setRootViewController(nullptr);
        delegate.reset();
        drain();
        demoStore.reset();
        ui::ViewController::setWillAppearObserver(nullptr);
        QVMainRouter::resetForTesting();
        QVManageViewModel::resetForTesting();
        for (auto& name : { "Home", "LoginRegister", "Category", "ShopCar", "UserCenter", "Setting", "Common", "PromoteSales", "Search",
                 "Product", "LaunchLoading" })
            ui::Storyboard::removeStoryboard(name);
        kit::CrashReporter::sharedInstance().resetForTesting();
        kit::Analytics::sharedInstance().resetForTesting();
        ui::Application::sharedApplication()->resetForTesting();
        ApiFixture::TearDown();
    }

    std::shared_ptr<ui::ViewController> root() const { return delegate->window()->rootViewController(); }

    // Points the application at the demo store program instead of the loopback server: the
    // store starts on a free port of 127.0.0.1 with a data folder of its own inside the case's
    // (so every case begins with a fresh copy of the demo world), and its authority is trusted.
    // options: further options of the store (for example "--approve-after", "0", or "--world"
    // and a file). Call it before the application starts.
    void useTheDemoStore(std::vector<std::string> options = {})
    {
        demoStore = std::make_unique<DemoStoreProcess>(CRATEMILL_DEMO_STORE_PROGRAM, dataFolder->path() + "/demo-store", std::move(options));
        ASSERT_TRUE(demoStore->start()) << demoStore->log();
        ASSERT_NE(demoStore->log().find("seeded the world"), std::string::npos) << "a fresh copy of the demo world: " << demoStore->log();
        baseURL.reset();
        baseURL = std::make_unique<fnd::testing::ScopedEnvironment>("CRATEMILL_API_BASE_URL", demoStore->baseURL());
        net::TLSSettings::setCertificateAuthorityFile(demoStore->authorityFile());
        manager.reset();
        QVHTTPSessionManager::resetForTesting();
        QVGlobalData::resetForTesting();
        global = QVGlobalData::sharedObj();
        manager = QVHTTPSessionManager::defaultManager();
    }

    // Waits in real time while the web engine works on its own thread: the main loop waits for
    // it a while at a time, again as long as the engine is at work, up to about two minutes.
    bool waitForEngine(const std::function<bool()>& condition)
    {
        bool met = false;
        for (int round = 0; round < 6 && !met; ++round) {
            auto engineAtWork = dispatch::BackgroundWork::hold();
            met = runUntil(condition);
            engineAtWork.release();
            dispatch::RunLoop::main().runUntilIdle();
        }
        return met || condition();
    }

    // The web view shows a page whose address begins with prefix, loaded and drawn: once the
    // engine has answered a script, a tap reaches the page's links.
    bool waitForPage(const std::shared_ptr<web::WebView>& webView, const std::string& prefix, const std::function<bool()>& andThen = nullptr)
    {
        if (!waitForEngine([&] {
                return webView->URL().rfind(prefix, 0) == 0 && !webView->isLoading() && webView->frameCount() > 0 && (!andThen || andThen());
            }))
            return false;
        auto answered = std::make_shared<bool>(false);
        webView->evaluateJavaScript("0", [answered](const fnd::Value&, const std::optional<fnd::Error>&) { *answered = true; });
        return waitForEngine([answered] { return *answered; });
    }

    std::shared_ptr<AppDelegate> delegate;
    // The demo store program, once useTheDemoStore() started it; stopped at the end of the case.
    std::unique_ptr<DemoStoreProcess> demoStore;
};
