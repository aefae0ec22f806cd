/*
 * Drives a WebView end to end against an HTTPS loopback server whose certificate authority the
 * fixture trusts. The view sits in a visible window, and its delegate records every callback. Each
 * test routes pages on the server, loads them, and waits in real time for the engine's callbacks,
 * frames or script answers. It then checks what the delegate recorded, the view's state, the
 * pixels of its frames and the requests the server received. finishLoads takes the running total
 * of finished loads across the test, not the number of new loads.
 */
#include "platform/net/TLSSettings.h"
#include "platform/net/URLError.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/VirtualClockFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using web::NavigationType;
using web::WebView;

namespace {

// events keeps the order of the should, start, finish and fail callbacks; the other vectors keep
// each callback's details for later checks.
struct RecordingDelegate : web::WebViewDelegate {
    std::vector<std::string> events;
    std::vector<std::pair<std::string, NavigationType>> asked;
    std::vector<web::NavigationAction> actions;
    std::vector<std::string> refused;
    std::vector<fnd::Error> failures;
    std::vector<double> progress;
    // A test sets decide to refuse some requests; while it is empty, every request asked about is
    // allowed.
    std::function<bool(const net::URLRequest&)> decide;
    int finished { 0 };

    bool shouldStartLoadWithRequest(const std::shared_ptr<WebView>&, const net::URLRequest& request, NavigationType type) override
    {
        asked.emplace_back(request.URL, type);
        events.push_back("should " + request.URL);
        return !decide || decide(request);
    }
    bool shouldStartNavigation(const std::shared_ptr<WebView>& view, const web::NavigationAction& action) override
    {
        actions.push_back(action);
        // Each action is recorded, but the answer is left to the base delegate's default.
        return WebViewDelegate::shouldStartNavigation(view, action);
    }
    void didRefuseLoadWithRequest(const std::shared_ptr<WebView>&, const net::URLRequest& request) override
    {
        refused.push_back(request.URL);
    }
    void webViewDidStartLoad(const std::shared_ptr<WebView>&) override { events.push_back("start"); }
    void webViewDidFinishLoad(const std::shared_ptr<WebView>&) override
    {
        ++finished;
        events.push_back("finish");
    }
    void didFailLoadWithError(const std::shared_ptr<WebView>&, const fnd::Error& error) override
    {
        failures.push_back(error);
        events.push_back("fail");
    }
    void didChangeProgress(const std::shared_ptr<WebView>&, double value) override { progress.push_back(value); }
};

LoopbackServer::Reply page(const std::string& html)
{
    return LoopbackServer::Reply::text(html, "text/html; charset=utf-8");
}

class WebViewTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        server = std::make_unique<LoopbackServer>(LoopbackServer::Scheme::HTTPS);
        // The authority is set right after the server starts, so the view's first HTTPS load
        // already trusts it.
        net::TLSSettings::setCertificateAuthorityFile(server->certificate()->authorityFile());
        window = ui::Window::create();
        window->makeKeyAndVisible();
        view = WebView::create({ 0, 0, 375, 667 });
        window->addSubview(view);
        delegate = std::make_shared<RecordingDelegate>();
        view->setDelegate(delegate);
    }
    void TearDown() override
    {
        // The view is released before the window that holds it, and the server outlives both. The
        // authority file is reset for later tests.
        view.reset();
        window.reset();
        server.reset();
        net::TLSSettings::setCertificateAuthorityFile(std::nullopt);
        VirtualClockFixture::TearDown();
    }

    // baseURL ends with a slash, so the path's leading slash is dropped: "/titled" becomes baseURL
    // + "titled".
    std::string url(const std::string& path) const { return server->baseURL() + path.substr(1); }
    void load(const std::string& address)
    {
        net::URLRequest request;
        request.URL = address;
        view->loadRequest(request);
    }
    // Until the page has finished (or failed) and painting has settled.
    // The engine works on its own thread and processes: the test waits (in real time) for what it
    // has on its way.
    bool waitFor(const std::function<bool()>& condition)
    {
        auto engineAtWork = dispatch::BackgroundWork::hold();
        return runUntil(condition);
    }
    bool finishLoads(int finished)
    {
        auto engineAtWork = dispatch::BackgroundWork::hold();
        // The wait stops at the first failure as well as at the wanted count. Failures are never
        // cleared, so once one has arrived every later call returns at once.
        bool done = runUntil([&] { return delegate->finished >= finished || !delegate->failures.empty(); });
        engineAtWork.release();
        // Whatever the engine still has on its way (state, frames) arrives before the test reads.
        runUntil([] { return false; }, 0.001);
        // On a miss, every recorded event and failure is reported, so the log shows how far the
        // load got.
        if (!(done && delegate->finished >= finished)) {
            for (auto& event : delegate->events)
                ADD_FAILURE() << "event " << event;
            for (auto& failure : delegate->failures)
                ADD_FAILURE() << "failure " << failure.code() << " " << failure.localizedDescription();
        }
        return done && delegate->finished >= finished;
    }
    // Asks the page again and again (for up to ten real seconds) until the answer satisfies the
    // predicate: input and scrolling reach the page in their own time.
    fnd::Value evaluateUntil(const std::string& script, const std::function<bool(const fnd::Value&)>& predicate)
    {
        // The script always runs at least once, and the deadline is checked only between answers.
        // The last answer is returned even if the predicate never held, so the caller's check
        // shows it.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        fnd::Value value = evaluate(script);
        while (!predicate(value) && std::chrono::steady_clock::now() < until)
            value = evaluate(script);
        return value;
    }
    fnd::Value evaluate(const std::string& script)
    {
        // Script errors are dropped here. If no answer comes, result stays a default fnd::Value
        // and the expectation below fails.
        fnd::Value result;
        bool done = false;
        view->evaluateJavaScript(script, [&](const fnd::Value& value, const std::optional<fnd::Error>&) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return result;
    }

    std::unique_ptr<LoopbackServer> server;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<WebView> view;
    std::shared_ptr<RecordingDelegate> delegate;
};

}

TEST_F(WebViewTest, APageLoadsOverTheApplicationsAuthorityWithItsTitleProgressAndUserAgent)
{
    server->route("GET", "/titled", page("<html><head><title>Store news</title></head><body>Hello</body></html>"));
    std::vector<double> observed;
    // The subscription sees every progress value, next to the delegate's didChangeProgress.
    auto subscription = view->rx_estimatedProgress().subscribeNext([&](double value) { observed.push_back(value); });

    load(url("/titled"));
    ASSERT_TRUE(finishLoads(1)) << (delegate->failures.empty() ? "" : delegate->failures[0].localizedDescription());

    // A load started by loadRequest gives exactly one ask, one start and one finish, in that
    // order. It is asked about as NavigationType::Other.
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "should " + url("/titled"), "start", "finish" }));
    EXPECT_EQ(delegate->asked[0].second, NavigationType::Other);
    EXPECT_EQ(view->title(), "Store news");
    EXPECT_EQ(view->URL(), url("/titled"));
    EXPECT_FALSE(view->canGoBack());
    ASSERT_FALSE(observed.empty());
    // Progress is published from 0 through to 1.
    EXPECT_EQ(observed.front(), 0.0);
    EXPECT_EQ(observed.back(), 1.0);
    EXPECT_EQ(delegate->progress.back(), 1.0);
    EXPECT_EQ(view->estimatedProgress(), 1.0);

    // The same user agent reaches page scripts and the server's request header.
    EXPECT_EQ(evaluate("navigator.userAgent").stringValue(), WebView::standardUserAgent());
    EXPECT_EQ(server->requestsTo("/titled").at(0).header("User-Agent"), WebView::standardUserAgent());
    EXPECT_THAT(WebView::standardUserAgent(), testing::StartsWith("Mozilla/5.0 (X11; Linux "));
    EXPECT_THAT(WebView::standardUserAgent(), testing::EndsWith(") AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148"));
}

TEST_F(WebViewTest, APageWithoutATitleElementHasAnEmptyTitle)
{
    server->route("GET", "/titled", page("<html><head><title>First</title></head><body>a</body></html>"));
    server->route("GET", "/plain", page("<html><body>No title here</body></html>"));
    load(url("/titled"));
    ASSERT_TRUE(finishLoads(1));
    // The second page's missing title replaces the first page's title with an empty one. The count
    // is 2 because it runs across loads.
    load(url("/plain"));
    ASSERT_TRUE(finishLoads(2));

    EXPECT_EQ(view->title(), "");
    EXPECT_EQ(evaluate("document.title").stringValue(), "");
}

TEST_F(WebViewTest, ACertificateOutsideTheTrustedAuthoritiesFailsTheLoad)
{
    // Another server's authority is trusted, not this one's.
    LoopbackServer other(LoopbackServer::Scheme::HTTPS);
    // The fixture's trusted authority is replaced with the other server's, so this server's
    // certificate is not trusted; TearDown resets it.
    net::TLSSettings::setCertificateAuthorityFile(other.certificate()->authorityFile());
    server->route("GET", "/secret", page("<html><head><title>Should not show</title></head></html>"));

    load(url("/secret"));
    ASSERT_TRUE(waitFor([&] { return !delegate->failures.empty(); }));
    // The extra run gives any late finish a chance to arrive before finished is checked.
    runUntil([] { return false; }, 0.001);

    // The load fails in the URL error domain without ever finishing.
    EXPECT_EQ(delegate->failures[0].domain(), net::URLError::Domain);
    EXPECT_EQ(delegate->failures[0].code(), -1202);
    EXPECT_EQ(delegate->finished, 0);
    EXPECT_NE(view->title(), "Should not show");
}

TEST_F(WebViewTest, AClosedPortFailsWithCannotConnect)
{
    int port;
    {
        // The server is destroyed at the end of this block, so nothing listens on its port when
        // the load runs.
        LoopbackServer closed;
        port = closed.port();
    }
    load("http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(waitFor([&] { return !delegate->failures.empty(); }));
    EXPECT_EQ(delegate->failures[0].domain(), net::URLError::Domain);
    EXPECT_EQ(delegate->failures[0].code(), net::URLError::CannotConnectToHost) << delegate->failures[0].localizedDescription();
}

TEST_F(WebViewTest, ATappedLinkLoadsTheNextPageAndBackReturns)
{
    // The link fills the full width and the first 200 points of height, so a tap at (100, 100)
    // lands on it.
    server->route("GET", "/first", page("<html><head><title>First</title></head><body style='margin:0'>"
                                        "<a href='/second' style='display:block;width:375px;height:200px;background:#0a0'>Next</a></body></html>"));
    server->route("GET", "/second", page("<html><head><title>Second</title></head><body>Two</body></html>"));
    load(url("/first"));
    ASSERT_TRUE(finishLoads(1));

    // tap returns the view that was hit, which must be the web view for the page to get the touch.
    EXPECT_EQ(window->tap({ 100, 100 }), view);
    ASSERT_TRUE(finishLoads(2));
    EXPECT_EQ(view->title(), "Second");
    EXPECT_EQ(delegate->asked.back(), std::make_pair(url("/second"), NavigationType::LinkClicked));
    EXPECT_TRUE(view->canGoBack());

    // Going back is asked about as BackForward and leaves a forward entry behind.
    view->goBack();
    ASSERT_TRUE(finishLoads(3));
    EXPECT_EQ(view->title(), "First");
    EXPECT_EQ(view->URL(), url("/first"));
    EXPECT_EQ(delegate->asked.back().second, NavigationType::BackForward);
    EXPECT_FALSE(view->canGoBack());
    EXPECT_TRUE(view->canGoForward());
}

TEST_F(WebViewTest, ServerRedirectsAreAskedAboutAndCanBeRefused)
{
    server->route("GET", "/pay", LoopbackServer::Reply::text("", "text/plain", 302).header("Location", "/result?ok=1"));
    server->route("GET", "/result", page("<html><head><title>Result</title></head></html>"));
    // Every request is allowed except those for /result, so the redirect target is refused after
    // the delegate is asked about it.
    delegate->decide = [](const net::URLRequest& request) { return request.URL.find("/result") == std::string::npos; };

    load(url("/pay"));
    ASSERT_TRUE(waitFor([&] { return delegate->asked.size() >= 2; })) << testing::PrintToString(delegate->events);
    runUntil([] { return false; }, 0.001);

    EXPECT_EQ(delegate->asked[0].first, url("/pay"));
    EXPECT_EQ(delegate->asked[1].first, url("/result?ok=1"));
    // The redirect target was refused before it was sent, so the server never saw /result.
    EXPECT_TRUE(server->requestsTo("/result").empty());
    EXPECT_EQ(delegate->finished, 0);
    EXPECT_NE(view->title(), "Result");
    // The first action is the load itself. The second is the redirect, which names the address
    // that answered with it.
    EXPECT_FALSE(delegate->actions[0].isRedirect);
    EXPECT_EQ(delegate->actions[0].redirectedFrom, "");
    EXPECT_TRUE(delegate->actions[1].isRedirect);
    EXPECT_EQ(delegate->actions[1].redirectedFrom, url("/pay")) << "the main frame's redirect names what answered";

    // A form posted from the page, answered with a redirect: the same.
    server->route("GET", "/form", page("<html><body><form id='f' method='post' action='/pay'></form></body></html>"));
    // decide is still set, so /result?ok=2 is refused as well.
    server->route("POST", "/pay", LoopbackServer::Reply::text("", "text/plain", 302).header("Location", "/result?ok=2"));
    load(url("/form"));
    // finished is still 0 after the refused redirect, so 1 means the form page finished.
    ASSERT_TRUE(finishLoads(1));
    EXPECT_TRUE(evaluateUntil("!!document.getElementById('f')", [](const fnd::Value& v) { return v.asBool().value_or(false); }).asBool().value_or(false));
    // The list is cleared so that index 0 is the form submission.
    delegate->actions.clear();
    evaluate("document.getElementById('f').submit(); 0");
    ASSERT_TRUE(waitFor([&] { return delegate->actions.size() >= 2; }));
    EXPECT_EQ(delegate->actions[0].type, NavigationType::FormSubmitted);
    EXPECT_EQ(delegate->actions[1].request.URL, url("/result?ok=2"));
    EXPECT_TRUE(delegate->actions[1].isRedirect);
    EXPECT_EQ(delegate->actions[1].redirectedFrom, url("/pay"));

    // A frame's redirect is a redirect, but not the main frame's.
    server->route("GET", "/framed", LoopbackServer::Reply::text("", "text/plain", 302).header("Location", "/inner"));
    server->route("GET", "/inner", page("<html><body>inner</body></html>"));
    // decide is cleared so that the frame's redirect is followed.
    delegate->decide = nullptr;
    delegate->actions.clear();
    evaluate("var f = document.createElement('iframe'); f.src = '/framed'; document.body.appendChild(f); 0");
    ASSERT_TRUE(waitFor([&] { return delegate->actions.size() >= 2; }));
    EXPECT_EQ(delegate->actions[1].request.URL, url("/inner"));
    EXPECT_TRUE(delegate->actions[1].isRedirect);
    // A frame's redirect leaves redirectedFrom empty; only main-frame redirects fill it.
    EXPECT_EQ(delegate->actions[1].redirectedFrom, "");
}

TEST_F(WebViewTest, TheHostFilterRefusesOtherHostsAndSchemesWithoutAskingTheDelegate)
{
    server->route("GET", "/in", page("<html><head><title>In</title></head></html>"));
    view->setHostFilter(web::HostFilter({ "127.0.0.1" }));
    auto port = std::to_string(server->port());
    const std::vector<std::string> refused {
        "https://localhost:" + port + "/in",
        "file:///etc/passwd",
        "data:text/html,<title>data</title>",
        "http://192.0.2.1/",
    };
    for (auto& address : refused)
        load(address);
    load(url("/in"));
    ASSERT_TRUE(finishLoads(1));

    // Refusals are reported in load order. Only the listed load was asked about, and only it
    // reached the server.
    EXPECT_EQ(delegate->refused, refused);
    EXPECT_EQ(delegate->asked.size(), 1u);
    EXPECT_EQ(view->title(), "In");
    EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(WebViewTest, ScriptsAnswerWithValuesOrErrors)
{
    // A loaded HTML string counts as one finished load for finishLoads.
    view->loadHTMLString("<html><body><p id=p>text</p></body></html>", "https://127.0.0.1/");
    ASSERT_TRUE(finishLoads(1));

    EXPECT_EQ(evaluate("1 + 2").intValue(), 3);
    EXPECT_EQ(evaluate("document.getElementById('p').textContent"), fnd::Value("text"));
    // An object result comes back as an fnd::Value equal to the same JSON parsed; undefined comes
    // back as null.
    EXPECT_EQ(evaluate("({ a: [1, 'b', true, null] })"), fnd::Value::parseJson(R"({"a":[1,"b",true,null]})").value());
    EXPECT_TRUE(evaluate("undefined").isNull());

    std::optional<fnd::Error> failure;
    bool done = false;
    // A thrown error reaches the callback as a WKErrorDomain error whose description holds the
    // thrown message.
    view->evaluateJavaScript("throw new Error('boom')", [&](const fnd::Value&, const std::optional<fnd::Error>& error) {
        failure = error;
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain(), "WKErrorDomain");
    EXPECT_EQ(failure->code(), 4);
    EXPECT_THAT(failure->localizedDescription(), testing::HasSubstr("boom"));
}

TEST_F(WebViewTest, TheRenderedFrameShowsThePageAtScreenScale)
{
    server->route("GET", "/colours", page("<html><body style='margin:0;background:#ff0000'>"
                                          "<div style='width:100px;height:50px;background:#0000ff'></div></body></html>"));
    load(url("/colours"));
    ASSERT_TRUE(finishLoads(1));
    // The engine may show a frame or two before the page's own.
    ASSERT_TRUE(waitFor([&] {
        auto frame = view->layer()->contents();
        // (740, 1300) is near the bottom right in pixels, outside the blue box. It turns red only
        // once the page's own background is painted.
        return frame && frame->colorAt(740, 1300) == gfx::Color(1, 0, 0);
    }));

    auto frame = view->layer()->contents();
    ASSERT_TRUE(frame);

    // 375 by 667 points at scale 2 gives 750 by 1334 pixels.
    EXPECT_EQ(frame->pixelWidth(), 750);
    EXPECT_EQ(frame->pixelHeight(), 1334);
    EXPECT_EQ(frame->scale(), 2.0);

    auto image = render::renderToImage(*window);
    if (const char* dir = std::getenv("CRATEMILL_SCREENSHOT_DIR"))
        image->writePNG(std::string(dir) + "/web-view-colours.png");
    // at() takes points and doubles them into pixels of the window image. The blue box covers
    // points 0 to 99 by 0 to 49, so (99, 49) is blue while (101, 10) and (10, 51) are red.
    auto at = [&](double x, double y) { return image->colorAt(int(x * 2), int(y * 2)); };
    EXPECT_EQ(at(10, 10), gfx::Color(0, 0, 1));
    EXPECT_EQ(at(99, 49), gfx::Color(0, 0, 1));
    EXPECT_EQ(at(101, 10), gfx::Color(1, 0, 0));
    EXPECT_EQ(at(10, 51), gfx::Color(1, 0, 0));
    EXPECT_EQ(at(370, 660), gfx::Color(1, 0, 0));
}

TEST_F(WebViewTest, AViewGivenAnotherFrameBeforeItsFirstLayoutShowsFramesOnlyAtThatSize)
{
    // With the engine warm, as in the application, a page paints soon after it opens.
    std::optional<bool> ready;
    WebView::prepareEngine([&](bool engineReady) { ready = engineReady; });
    ASSERT_TRUE(waitFor([&] { return ready.has_value(); }));
    // As a screen's web view is: made at the size its screen was drawn at, given its frame by the
    // screen's layout before its first layout in the window.
    auto screen = WebView::create({ 0, 0, 375, 667 });
    // The new frame is set before the view joins the window and gets its first layout.
    screen->setFrame({ 0, 0, 375, 603 });
    window->addSubview(screen);
    window->layoutIfNeeded();
    dispatch::RunLoop::main().runUntilIdle();
    server->route("GET", "/green", page("<html><body style='margin:0;background:#10c060'></body></html>"));
    net::URLRequest request;
    request.URL = url("/green");
    screen->loadRequest(request);
    // sizes gets one entry each time frameCount is found to have grown, so frames that arrive
    // between two polls share one entry.
    std::vector<std::pair<int, int>> sizes;
    ASSERT_TRUE(waitFor([&] {
        auto frame = screen->layer()->contents();
        if (!frame)
            return false;
        if (sizes.size() < screen->frameCount())
            sizes.emplace_back(frame->pixelWidth(), frame->pixelHeight());
        // Green four pixels above the bottom edge shows that the page fills the frame at its final
        // height.
        return frame->colorAt(frame->pixelWidth() / 2, frame->pixelHeight() - 4) == gfx::Color::fromHex(0x10c060);
    }));
    for (auto [width, height] : sizes)
        EXPECT_EQ(width * 603, height * 375) << "a frame of " << width << " x " << height << " pixels";
    EXPECT_EQ(sizes.back(), std::make_pair(750, 1206));
    // The extra view is taken out of the window before the fixture's teardown.
    screen->removeFromSuperview();
}

TEST_F(WebViewTest, TypedTextGoesToTheTappedFieldAndADragScrollsThePage)
{
    server->route("GET", "/form", page("<html><body style='margin:0'>"
                                       "<input id=name style='display:block;width:300px;height:60px;font-size:20px'>"
                                       "<div style='height:3000px'></div></body></html>"));
    load(url("/form"));
    ASSERT_TRUE(finishLoads(1));

    // (100, 30) lies inside the 300 by 60 field at the page's top left.
    window->tap({ 100, 30 });
    EXPECT_TRUE(view->isFirstResponder());
    ASSERT_EQ(evaluateUntil("document.activeElement.id", [](auto& id) { return id.stringValue() == "name"; }).stringValue(), "name");
    view->insertText("Shop 7");
    // deleteBackward removes the 7, so the field should end up reading "Shop 8".
    view->deleteBackward();
    view->insertText("8");
    // Keys reach the page one after another, each once the one before it was handled.
    EXPECT_EQ(evaluateUntil("document.getElementById('name').value", [](auto& text) { return text.stringValue() == "Shop 8"; }).stringValue(),
        "Shop 8");

    auto touch = window->touchDown({ 200, 500 });
    // The finger moves up from 500 to 200 in steps of 20 points, which scrolls the page down.
    // scrollY reaching 100 shows that the drag scrolled.
    for (double y = 480; y >= 200; y -= 20)
        window->touchMove(touch, { 200, y });
    window->touchUp(touch, { 200, 200 });
    EXPECT_GE(evaluateUntil("window.scrollY", [](auto& y) { return y.doubleValue() >= 100; }).doubleValue(), 100);
    // The drag scrolled; it clicked nothing (the field kept its text and nothing navigated).
    EXPECT_EQ(delegate->asked.size(), 1u);
}
