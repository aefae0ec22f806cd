/*
 * Tests the web screen from the Common storyboard against an HTTPS loopback server that serves two
 * small pages, on a virtual clock. The fixture trusts the server's certificate authority, allows
 * hosts through an environment variable that lives as long as the fixture, and records every URL
 * the application hands to the outside browser instead of opening it. open pushes the controller
 * without animation, and waitFor polls while holding background work so the engine can progress,
 * reporting the web view's state when a wait fails. The tests cover the title and progress bar,
 * back navigation through page history, reloading, which addresses load inside, go to the browser
 * or are dropped, and links to other sites.
 */
#include "hybrid/HybridScenes.h"
#include "hybrid/QVWebViewController.h"

#include "platform/dispatch/BackgroundWork.h"
#include "platform/net/TLSSettings.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

LoopbackServer::Reply page(const std::string& html)
{
    // Pages are served with an explicit UTF-8 HTML type so the non-ASCII title and text decode as
    // written.
    return LoopbackServer::Reply::text(html, "text/html; charset=utf-8");
}

class QVWebViewControllerTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        registerHybridScenes();
        server = std::make_unique<LoopbackServer>(LoopbackServer::Scheme::HTTPS);
        // The throwaway authority is trusted before any controller loads, and TearDown clears it
        // only after the server is gone.
        net::TLSSettings::setCertificateAuthorityFile(server->certificate()->authorityFile());
        ui::Application::sharedApplication()->resetForTesting();
        // The handler reports every URL as opened and only records it; tests compare browser with
        // the exact list of expected handoffs.
        ui::Application::sharedApplication()->setOpenURLHandler([this](const std::string& url) {
            browser.push_back(url);
            return true;
        });
        window = ui::Window::create();
        window->makeKeyAndVisible();
        root = ui::ViewController::create();
        navigation = ui::NavigationController::create(root);
        window->setRootViewController(navigation);
        // The link on /first is a 200-point-tall block at the very top with background #2a6, so
        // taps at (10,10) or (100,100) in the web view land on it; /second deliberately has no
        // title element.
        server->route("GET", "/first", page("<html><head><title>活动说明</title></head><body style='margin:0;background:#fff'>"
                                            "<a href='/second' style='display:block;height:200px;background:#2a6'>下一页</a>"
                                            "<p style='font:16px sans-serif;padding:12px'>本周满100元减10元。</p></body></html>"));
        server->route("GET", "/second", page("<html><body>No title</body></html>"));
    }
    void TearDown() override
    {
        // The window drops its root before it is released; the application is reset before the
        // server, and the authority cleared after it.
        window->setRootViewController(nullptr);
        window.reset();
        ui::Application::sharedApplication()->resetForTesting();
        server.reset();
        net::TLSSettings::setCertificateAuthorityFile(std::nullopt);
        VirtualClockFixture::TearDown();
    }

    // substr(1) drops the leading '/', so url("/first") is the base URL followed by first; an
    // empty path would make substr throw.
    std::string url(const std::string& path) const { return server->baseURL() + path.substr(1); }

    std::shared_ptr<QVWebViewController> open(const std::string& address)
    {
        auto controller = std::dynamic_pointer_cast<QVWebViewController>(ui::Storyboard::storyboardWithName("Common")->instantiateViewControllerWithIdentifier("QVWebViewController"));
        EXPECT_TRUE(controller);
        controller->setWebUrl(address);
        controller->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(controller, false);
        window->layoutIfNeeded();
        return controller;
    }
    // The engine works on threads and processes of its own: wait (in real time) for it.
    bool waitFor(const std::function<bool()>& condition)
    {
        // The hold spans only the polling; it is released before the final short run, so work
        // already posted by the engine is picked up before the result is returned.
        auto engineAtWork = dispatch::BackgroundWork::hold();
        bool met = runUntil(condition);
        // When the wait fails with a web screen on top, the failure message records its URL,
        // loading flag, progress, title and how many requests reached the server.
        if (!met && !navigation->viewControllers().empty()) {
            if (auto web = std::dynamic_pointer_cast<QVWebViewController>(navigation->topViewController()))
                ADD_FAILURE() << "page " << web->webViewForiOS7()->URL() << " loading " << web->webViewForiOS7()->isLoading()
                              << " progress " << web->webViewForiOS7()->estimatedProgress() << " title " << web->title()
                              << " requests " << server->requests().size();
        }
        engineAtWork.release();
        // The condition is always false, so this runs the full 0.001 and lets callbacks already
        // queued be delivered.
        runUntil([] { return false; }, 0.001);
        return met;
    }
    // Until the engine has nothing on its way.
    void settle() { runUntil([] { return false; }, 0.001); }
    std::size_t requestsTo(const std::string& path) const { return server->requestsTo(path).size(); }

    // Only the loopback address and subdomains matching the wildcard are allowed to load inside
    // the view while the fixture lives.
    fnd::testing::ScopedEnvironment hosts { "CRATEMILL_WEB_ALLOWED_HOSTS", "127.0.0.1, *.cratemill.example" };
    std::unique_ptr<LoopbackServer> server;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
    std::vector<std::string> browser;
};

}

TEST_F(QVWebViewControllerTest, TheTitleIsLoadingUntilProgressThenThePagesOwn)
{
    // The controller shows its loading title right after the push, before any progress, and
    // switches to the page's own title once it has loaded.
    auto controller = open(url("/first"));
    EXPECT_EQ(controller->title(), "加载中...");
    ASSERT_TRUE(waitFor([&] { return controller->title() == "活动说明"; }));
    // After loading, the bar is full, the web view fills the content view exactly, and the bar is
    // a 2-point strip across its top.
    EXPECT_EQ(controller->progressView()->progress(), 1.0);
    EXPECT_EQ(controller->webViewForiOS7()->superview(), controller->contentView());
    EXPECT_EQ(controller->webViewForiOS7()->frame(), controller->contentView()->bounds());
    EXPECT_EQ(controller->progressView()->frame(), gfx::Rect(0, 0, controller->contentView()->bounds().width(), 2));

    // One virtual second is enough for the finished bar's presentation opacity to reach 0.
    advance(1); // the finished bar has faded
    EXPECT_EQ(controller->progressView()->barView()->layer()->presentation().opacity, 0.0);
    auto image = render::renderToImage(*window);
    if (const char* dir = std::getenv("CRATEMILL_SCREENSHOT_DIR"))
        image->writePNG(std::string(dir) + "/QVWebViewController.png");
    // (10,10) in the web view lies inside the link block; doubling the window point samples the
    // rendered image, whose expected colour is #2a6 written out in six digits.
    auto top = window->convertPointFromView({ 10, 10 }, controller->webViewForiOS7());
    EXPECT_EQ(image->colorAt(int(top.x * 2), int(top.y * 2)), gfx::Color::fromHex(0x22aa66));
}

TEST_F(QVWebViewControllerTest, BackWalksThePageHistoryThenLeavesTheScreen)
{
    auto controller = open(url("/first"));
    ASSERT_TRUE(waitFor([&] { return controller->title() == "活动说明"; }));

    // The tap at (100,100) hits the link, so the view navigates to /second.
    window->tap(window->convertPointFromView({ 100, 100 }, controller->webViewForiOS7()));
    ASSERT_TRUE(waitFor([&] { return controller->webViewForiOS7()->URL() == url("/second") && !controller->webViewForiOS7()->isLoading(); }));
    // A page without a title element empties the title.
    ASSERT_TRUE(waitFor([&] { return controller->title().empty(); }));

    // The first back steps through page history and keeps the screen (two controllers); the
    // second, with no history left, pops the screen back to root.
    controller->onBackAction();
    ASSERT_TRUE(waitFor([&] { return controller->title() == "活动说明"; }));
    EXPECT_EQ(controller->webViewForiOS7()->URL(), url("/first"));
    EXPECT_EQ(navigation->viewControllers().size(), 2u);

    controller->onBackAction();
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(QVWebViewControllerTest, TheSameAddressDoesNotReloadButTheRefreshControlDoes)
{
    auto controller = open(url("/first"));
    ASSERT_TRUE(waitFor([&] { return controller->title() == "活动说明"; }));
    // settle lets any request still on its way arrive before the count is checked.
    settle();
    EXPECT_EQ(requestsTo("/first"), 1u);

    // Setting the address already shown leaves the count at 1, while the refresh action reloads it
    // and raises the count to 2.
    controller->setWebUrl(url("/first"));
    settle();
    EXPECT_EQ(requestsTo("/first"), 1u);

    controller->onRefreshAction();
    ASSERT_TRUE(waitFor([&] { return requestsTo("/first") == 2; }));
    settle();
    EXPECT_EQ(controller->title(), "活动说明");
}

TEST_F(QVWebViewControllerTest, OnlyListedHTTPSPagesOpenInsideOtherHTTPSGoesToTheBrowser)
{
    struct Case {
        std::string address;
        bool toBrowser;
    };
    // No case loads in the view (its URL stays empty) and the server receives nothing. Only https
    // addresses whose host is not allowed go to the browser, among them hosts that merely contain
    // the allowed name before another domain or before a backslash and '@'; other schemes, plain
    // http and the malformed host are dropped without a handoff.
    const std::vector<Case> cases {
        { "file:///etc/passwd", false },
        { "data:text/html,<title>x</title>", false },
        { "javascript:alert(document.cookie)", false },
        { "http://shop.cratemill.example/news", false },
        { "ftp://shop.cratemill.example/", false },
        { "https://evil.example/phish", true },
        { "https://cratemill.example.evil.example/", true },
        { "https://evil.example\\@shop.cratemill.example/", true },
        { "https://\t[x!\x12" "e.(,a.cratemill.example", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.address);
        browser.clear();
        auto controller = open(c.address);
        settle();
        EXPECT_EQ(controller->webViewForiOS7()->URL(), "");
        EXPECT_EQ(browser, c.toBrowser ? std::vector<std::string> { c.address } : std::vector<std::string> {});
        // Each screen is popped so the next case is pushed onto the root again.
        navigation->popViewController(false);
    }
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(QVWebViewControllerTest, ALinkToAnotherSiteOpensInTheBrowserAndThePageStays)
{
    // The outbound link is a 300-point block at the top, so the tap at (50,50) hits it.
    server->route("GET", "/outbound", page("<html><head><title>Out</title></head><body style='margin:0'>"
                                           "<a href='https://elsewhere.example/offer' style='display:block;height:300px'>Offer</a></body></html>"));
    auto controller = open(url("/outbound"));
    ASSERT_TRUE(waitFor([&] { return controller->title() == "Out"; }));

    window->tap(window->convertPointFromView({ 50, 50 }, controller->webViewForiOS7()));
    ASSERT_TRUE(waitFor([&] { return !browser.empty(); }));
    EXPECT_EQ(browser, std::vector<std::string> { "https://elsewhere.example/offer" });
    // The link goes only to the browser: the page stays put and gains no history entry.
    EXPECT_EQ(controller->webViewForiOS7()->URL(), url("/outbound"));
    EXPECT_FALSE(controller->webViewForiOS7()->canGoBack());
}
