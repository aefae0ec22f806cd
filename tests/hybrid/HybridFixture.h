/*
 * Builds each test a 375×667 key window whose root is a navigation controller over a titled home
 * controller, on top of the API fixture's loopback server and session. The shared application, the
 * router and the script file manager are reset, and the hybrid, order and account scenes are
 * registered, before the window exists. Tests push screens with push, read the visible label tree
 * with texts, showsText and viewShowing, poll the run loop with waitForText, and tap through the
 * window at a view's centre. TearDown works in reverse: popups and HUDs go first, then the
 * controllers are released and pending work drained while the window still exists, and only then
 * are the singletons reset and the base fixture torn down.
 */
#pragma once

#include "account/AccountScenes.h"
#include "hybrid/HybridScenes.h"
#include "orders/OrdersScenes.h"
#include "platform/kit/Popup.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/render/Renderer.h"
#include "platform/script/RootView.h"
#include "platform/script/UIManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "scriptbundle/RNFilesManager.h"
#include "tests/net/ApiFixture.h"
#include "ui/QVMainRouter.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// A window with a navigation controller, the hybrid, order and account scenes with the bridge
// modules, and the store API on the HTTPS loopback server.
class HybridFixture : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        // These resets run before the scenes register, so registration and routing start from
        // whatever state resetForTesting leaves rather than an earlier test's.
        ui::Application::sharedApplication()->resetForTesting();
        QVMainRouter::resetForTesting();
        RNFilesManager::resetForTesting();
        registerHybridScenes();
        registerOrdersScenes();
        registerAccountScenes();
        window = ui::Window::create({ 0, 0, 375, 667 });
        window->makeKeyAndVisible();
        // The router is handed the window before any screen is created, so routed screens built
        // later in a test already see it.
        QVMainRouter::shareObject()->setWindow(window);
        home = ui::ViewController::create();
        home->setTitle("我的");
        navigation = ui::NavigationController::create(home);
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
    }

    void TearDown() override
    {
        // Popups and HUDs are dismissed without animation while the window still exists; HUDs are
        // found through the window, so this must come before window.reset().
        kit::Popup::dismissAllPopups(false);
        kit::ProgressHUD::hideAllHUDsForView(window, false);
        window->setRootViewController(nullptr);
        navigation.reset();
        home.reset();
        // drain runs after the controllers are released but before the window goes, so replies
        // that arrive late are handled while the window is still alive.
        drain();
        window.reset();
        QVMainRouter::resetForTesting();
        RNFilesManager::resetForTesting();
        ui::Application::sharedApplication()->resetForTesting();
        ApiFixture::TearDown();
    }

    void push(const std::shared_ptr<ui::ViewController>& controller)
    {
        navigation->pushViewController(controller, false);
        // The push is unanimated and layout runs at once, so the new screen's views have frames
        // before a test reads or taps them.
        window->layoutIfNeeded();
    }

    // Every label text under the view, in tree order.
    static std::vector<std::string> texts(const std::shared_ptr<ui::View>& view)
    {
        std::vector<std::string> out;
        std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
            // A hidden view prunes its whole subtree; labels with empty text are skipped but their
            // subviews are still walked.
            if (v->isHidden())
                return;
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v); label && !label->text().empty())
                out.push_back(label->text());
            for (const auto& s : v->subviews())
                walk(s);
        };
        walk(view);
        return out;
    }

    static bool showsText(const std::shared_ptr<ui::View>& view, const std::string& text)
    {
        for (const auto& t : texts(view)) {
            if (t == text)
                return true;
        }
        return false;
    }

    // The first view of the script's views that shows the text (the label itself).
    static std::shared_ptr<ui::View> viewShowing(const std::shared_ptr<ui::View>& view, const std::string& text)
    {
        // Unlike texts, this does not skip hidden views; the search is depth-first, checking a
        // view before its subviews, and returns nullptr when nothing matches.
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && label->text() == text)
            return view;
        for (const auto& s : view->subviews()) {
            if (auto found = viewShowing(s, text))
                return found;
        }
        return nullptr;
    }

    // Waits (running the loop) until the root view shows the text.
    bool waitForText(const std::shared_ptr<ui::View>& view, const std::string& text)
    {
        // Layout runs on every poll because text the script sets may only reach the labels after
        // layout; after 60 units of runUntil's clock the wait gives up and returns false.
        return runUntil([&] {
            window->layoutIfNeeded();
            return showsText(view, text);
        }, 60);
    }

    // A tap on the middle of a view, through the window.
    void tapOn(const std::shared_ptr<ui::View>& view)
    {
        window->layoutIfNeeded();
        auto b = view->bounds();
        // The centre is taken in the view's own bounds and converted to window coordinates, so the
        // window's hit-testing decides which view receives the tap.
        window->tap(view->convertPointToView({ b.width() / 2, b.height() / 2 }, window));
    }

    void screenshot(const std::string& name)
    {
        window->layoutIfNeeded();
        auto image = render::renderToImage(*window);
        // ASSERT_TRUE inside a void helper returns only from this helper; the PNG is written, as
        // name.png, only when the environment variable names a folder.
        ASSERT_TRUE(image);
        if (const char* dir = std::getenv("CRATEMILL_SCREENSHOT_DIR"))
            image->writePNG(std::string(dir) + "/" + name + ".png");
    }

    // ok("") gives {"data":{"code":200}}, while ok(R"("x":1)") gives {"data":{"code":200,"x":1}};
    // the payload must already be valid JSON members.
    static std::string ok(const std::string& payload) { return R"({"data":{"code":200)" + (payload.empty() ? "" : "," + payload) + "}}"; }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> home;
    std::shared_ptr<ui::NavigationController> navigation;
};
