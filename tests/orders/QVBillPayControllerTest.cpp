#include "orders/OrderScreensScenes.h"
#include "orders/QVBillPayController.h"
#include "orders/QVBillPayDelegate.h"
#include "orders/QVOderMainInfoCell.h"
#include "orders/QVOrderListContainer.h"
#include "orders/QVOrderListController.h"
#include "platform/ui/NavigationController.h"
#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/kit/BannerMessage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "tests/ui/Screenshot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// Sends the HTML as UTF-8 text/html so that the Chinese text in the test pages decodes correctly
// in the web view.
Reply page(const std::string& html) { return Reply::text(html, "text/html; charset=utf-8"); }

// A payment page: a "$" that clicks by asking the server for /clicked, a shopInfo element and
// links the tests follow by script.
std::string payPage(const std::string& heading)
{
    // The $ stub only supports click(), which sends a GET to /clicked. The server's request log
    // then counts clicks made by the screen's script. The red #f23c50 background on shopInfo is
    // the colour the screenshot check looks for.
    return "<html><head><title>" + heading + "</title><script>window.$ = function(s) { return { click: function() {"
           " var r = new XMLHttpRequest(); r.open('GET', '/clicked?' + s, true); r.send(); } }; };</script></head>"
           "<body style='margin:0;font:18px sans-serif'><div class='shopInfo' style='background:#f23c50;color:#fff;padding:20px'>订单 DD0005 应付 ￥56.00</div>"
           "<p style='padding:20px'>请选择支付方式</p></body></html>";
}

// Records each delegate callback in order, as "success <message or nil>" or "cancel", so a test
// can compare the whole sequence at once; lastHeader keeps the view model passed most recently.
struct Calls : QVBillPayDelegate {
    std::vector<std::string> log;
    std::shared_ptr<QVOrderMainViewModel> lastHeader;
    void paySuccessWithViewModel(const std::shared_ptr<QVOrderMainViewModel>& h, const std::optional<std::string>& msg) override
    {
        lastHeader = h;
        log.push_back("success " + msg.value_or("nil"));
    }
    void payCancelWithViewModel(const std::shared_ptr<QVOrderMainViewModel>& h) override
    {
        lastHeader = h;
        log.push_back("cancel");
    }
};

class QVBillPayTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        // The shared application is reset in both SetUp and TearDown so that state left by one
        // test does not reach the next.
        ui::Application::sharedApplication()->resetForTesting();
        registerOrderScreensScenes();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->layoutIfNeeded();
        // Bill 5 matches the /pay/5 and /api/pay/gopay/5 routes. Its status is approve.
        header = QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(Value::parseJson(R"({"billId":5,"status":"approve"})").value());
        // The two payment pages use the same markup and differ only in their title. /clicked
        // answers with a plain ok so the page's request completes.
        server->route("GET", "/pay/5", page(payPage("收银台")));
        server->route("GET", "/pay/next", page(payPage("下一步")));
        server->route("GET", "/clicked", Reply::text("ok"));
    }
    void TearDown() override
    {
        // Banners go first. Then the root is detached and the window released, and settle lets the
        // work this posts run before the storyboard and the application are reset.
        kit::BannerMessage::dismissAllNotifications();
        window->setRootViewController(nullptr);
        window.reset();
        settle();
        ui::Storyboard::removeStoryboard("UserCenter");
        ui::Application::sharedApplication()->resetForTesting();
        ApiFixture::TearDown();
    }

    std::string url(const std::string& path, const char* host = "127.0.0.1") const
    {
        auto base = server->baseURL();
        auto at = base.find("127.0.0.1");
        if (at != std::string::npos)
            base.replace(at, 9, host);
        return base + path.substr(1);
    }
    // The body is spliced in right after "code":200, so it must be empty or start with a comma.
    // For example, ,"msg":"x" gives {"data":{"code":200,"msg":"x"}}. Calling it again changes what
    // the next request receives.
    void replyWithAddress(const std::string& body) { server->route("POST", "/api/pay/gopay/5", Reply::json(R"({"data":{"code":200)" + body + "}}")); }

    // The gopay request is sent when the screen appears, so the controller is presented on root
    // and laid out here. A missing controller fails the expectation and returns null, which the
    // callers' ASSERT then stops on.
    std::shared_ptr<QVBillPayController> open()
    {
        auto pay = QVBaseViewController::controllerWithViewModel<QVBillPayController>(header, "UserCenter");
        EXPECT_TRUE(pay);
        if (!pay)
            return nullptr;
        pay->setDelegate(calls);
        root->presentViewController(pay, true);
        advance(1);
        window->layoutIfNeeded();
        return pay;
    }
    // Runs the main loop until the condition holds while a BackgroundWork hold is kept. After
    // releasing the hold it drains the main loop once more, so callbacks posted in the meantime
    // run before the caller checks. It returns whether the condition was met.
    bool waitFor(const std::function<bool()>& condition)
    {
        auto engineAtWork = dispatch::BackgroundWork::hold();
        bool met = runUntil(condition);
        engineAtWork.release();
        dispatch::RunLoop::main().runUntilIdle();
        return met;
    }
    // The condition is never true, so this pumps the loop only until the short limit.
    void settle() { runUntil([] { return false; }, 0.001); }
    // The URL changes when a navigation starts, so a load counts only once the engine has also
    // stopped loading.
    bool loaded(const QVBillPayController& pay, const std::string& address)
    {
        return waitFor([&] { return pay.webView()->URL() == address && !pay.webView()->isLoading(); });
    }
    // Runs a script in the page and waits until the engine has answered it and then a second
    // one, so that what the first started (a navigation's decision) has reached the page.
    void script(const QVBillPayController& pay, const std::string& text)
    {
        // Each evaluation gets its own shared flag, so a callback that arrives after the wait has
        // ended still writes to live memory.
        for (const auto& each : { text, std::string("0") }) {
            auto done = std::make_shared<bool>(false);
            pay.webView()->evaluateJavaScript(each, [done](const Value&, const std::optional<fnd::Error>&) { *done = true; });
            waitFor([done] { return *done; });
        }
        dispatch::RunLoop::main().runUntilIdle();
    }
    // Waits (at most 20 seconds of real time) until the page's script finds the expression true:
    // the document it looks for has loaded.
    bool pageHas(const QVBillPayController& pay, const std::string& expression)
    {
        auto found = std::make_shared<bool>(false);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!*found && std::chrono::steady_clock::now() < end) {
            auto done = std::make_shared<bool>(false);
            // The !!( ) turns any truthy value into a boolean. A failed evaluation or a
            // non-boolean result leaves found false, and the loop tries again.
            pay.webView()->evaluateJavaScript("!!(" + expression + ")", [done, found](const Value& v, const std::optional<fnd::Error>&) {
                *found = v.asBool().value_or(false);
                *done = true;
            });
            waitFor([done] { return *done; });
        }
        return *found;
    }
    // Sends the page to an address as a link in it would.
    void open(const QVBillPayController& pay, const std::string& address)
    {
        // The address goes unescaped inside a single-quoted JavaScript string, so it must not
        // contain a quote.
        script(pay, "location.href = '" + address + "';");
        advance(1);
    }

    // Set when the fixture is constructed, before SetUp presents anything. Both loopback names are
    // listed, so the localhost cases test the payment-host rule rather than the allow list.
    fnd::testing::ScopedEnvironment hosts { "CRATEMILL_WEB_ALLOWED_HOSTS", "127.0.0.1, localhost" };
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<QVOrderMainViewModel> header;
    // A new fixture is built for each test, so each test starts with an empty log.
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
};

}

// Last duplicate wins and the fragment is dropped: success=false&success=true#top gives true. One
// bad escape such as %zz empties the whole map. A plus becomes a space, UTF-8 escapes decode,
// x=1=2 keeps only 1, a bare key maps to an empty string, and empty pairs are skipped, though an
// empty key with a value is kept.
TEST(QVBillPayResult, QueryPairs)
{
    using Map = std::map<std::string, std::string>;
    struct Case {
        const char* url;
        Map pairs;
    };
    const Case cases[] = {
        { "cratemill://onBillPayResult?success=true", { { "success", "true" } } },
        { "cratemill://onBillPayResult?orderNo=1&success=true", { { "orderNo", "1" }, { "success", "true" } } },
        { "cratemill://onBillPayResult", {} },
        { "cratemill://onBillPayResult?success", { { "success", "" } } },
        { "cratemill://onBillPayResult?msg=a+b%E4%BD%A0&x=1=2", { { "msg", "a b你" }, { "x", "1" } } },
        { "cratemill://onBillPayResult?success=true&success=%zz", {} },
        { "cratemill://onBillPayResult?success=false&success=true#top", { { "success", "true" } } },
        { "cratemill://onBillPayResult?&&=v", { { "", "v" } } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(QVBillPayController::resultParameters(c.url), c.pairs);
    }
}

TEST_F(QVBillPayTest, AnAllowedAddressLoadsAndTheScriptRunsOnce)
{
    replyWithAddress(R"(,"payUrl":")" + url("/pay/5") + "\"");
    auto pay = open();
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->navigationBar()->topItem()->title(), "在线支付");
    // m_isExe is already true right after presentation, before the page has loaded.
    EXPECT_TRUE(pay->m_isExe);
    ASSERT_TRUE(loaded(*pay, url("/pay/5")));
    // A single /clicked request shows that the screen's script ran in the page and clicked through
    // the $ stub.
    ASSERT_TRUE(waitFor([&] { return server->requestsTo("/clicked").size() == 1; })) << "the page script clicked shopInfo";
    EXPECT_TRUE(pay->m_isShowOrderInfo);
    EXPECT_FALSE(pay->progressView()->isAnimating());
    EXPECT_TRUE(pay->reloadView()->isHidden());
    EXPECT_FALSE(pay->webView()->isHidden());
    auto body = server->requestsTo("/api/pay/gopay/5").at(0).body;
    // The gopay request body carries a userUA field.
    EXPECT_NE(body.find("userUA"), std::string::npos);

    open(*pay, url("/pay/next"));
    ASSERT_TRUE(loaded(*pay, url("/pay/next")));
    // Running "0" makes sure that any script started by the second load would already have reached
    // the server.
    script(*pay, "0");
    EXPECT_EQ(server->requestsTo("/clicked").size(), 1u) << "only after the first finished load";

    // A second appearance asks for nothing.
    pay->viewDidAppear(false);
    // Calling viewDidAppear again does not post gopay a second time.
    settle();
    EXPECT_EQ(server->requestsTo("/api/pay/gopay/5").size(), 1u);

    auto image = renderScreenshot(*window, "bill-pay");
    ASSERT_TRUE(image);
    // The point (10,10) of the web view falls inside shopInfo, so its red shows that the loaded
    // page is drawn.
    auto top = window->convertPointFromView({ 10, 10 }, pay->webView());
    EXPECT_EQ(pixelAt(image, top.x, top.y), gfx::Color::fromHex(0xf23c50)) << "the local page is drawn";
}

TEST_F(QVBillPayTest, AReplyWithoutAUsableAddressFailsTheAddressStep)
{
    struct Case {
        const char* what;
        std::string body;
        const char* banner;
    };
    // An empty msg counts as none and gives the generic banner. "not https" turns https into http.
    // The last address contains @localhost, but its host is pay.elsewhere.example, so it is
    // refused.
    const Case cases[] = {
        { "a message only", R"(,"msg":"该订单已支付")", "该订单已支付" },
        { "an empty address and a message", R"(,"payUrl":"","msg":"暂不支持在线支付")", "暂不支持在线支付" },
        { "neither", "", "请求异常" },
        { "not https", R"(,"payUrl":")" + url("/pay/5").replace(0, 5, "http") + "\"", "请求异常" },
        { "a host not listed", R"(,"payUrl":"https://pay.elsewhere.example/5","msg":"")", "请求异常" },
        { "another scheme", R"x(,"payUrl":"javascript:alert(1)")x", "请求异常" },
        { "a listed host only to a careless reader", R"(,"payUrl":"https://pay.elsewhere.example\\@localhost/5")", "请求异常" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        replyWithAddress(c.body);
        auto pay = open();
        ASSERT_TRUE(pay);
        settle();
        advance(1);
        // A refused address keeps the screen presented with the reload view showing, the web view
        // hidden and empty, an error banner, and no delegate call.
        EXPECT_EQ(root->presentedViewController(), pay) << "the page stays";
        EXPECT_FALSE(pay->reloadView()->isHidden());
        EXPECT_TRUE(pay->webView()->isHidden());
        EXPECT_FALSE(pay->progressView()->isAnimating());
        EXPECT_EQ(pay->webView()->URL(), "");
        auto banner = kit::BannerMessage::currentBanner();
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->title(), c.banner);
        EXPECT_EQ(banner->type(), kit::BannerMessage::Type::Error);
        EXPECT_TRUE(calls->log.empty());
        kit::BannerMessage::dismissAllNotifications();

        // Reload asks again; close reports a cancel.
        auto before = server->requestsTo("/api/pay/gopay/5").size();
        // Reload posts gopay again. Cancel then dismisses and reports a single cancel, so the next
        // case presents a new screen on an empty root.
        pay->onReloadAction();
        settle();
        EXPECT_EQ(server->requestsTo("/api/pay/gopay/5").size(), before + 1);
        pay->onCancelAction();
        advance(1);
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_EQ(calls->log, std::vector<std::string> { "cancel" });
        calls->log.clear();
        kit::BannerMessage::dismissAllNotifications();
    }
}

TEST_F(QVBillPayTest, OnlyTheRequestedPagesSuccessCounts)
{
    replyWithAddress(R"(,"payUrl":")" + url("/pay/5") + "\"");
    // Served later from localhost, a host that is allowed but is not the payment host.
    server->route("GET", "/other", page("<html><body>other host</body></html>"));
    auto pay = open();
    ASSERT_TRUE(pay);
    ASSERT_TRUE(loaded(*pay, url("/pay/5")));

    struct Case {
        std::string address;
        const char* what;
    };
    // The result counts only when success is exactly the lowercase true and the host is
    // onBillPayResult.
    const Case ignored[] = {
        { "cratemill://onBillPayResult?success=false", "not a success" },
        { "cratemill://onBillPayResult?success=TRUE", "not exactly true" },
        { "cratemill://onBillPayResult", "no query" },
        { "cratemill://somethingElse?success=true", "another host" },
    };
    // Navigations are decided in order: once a later page has loaded, the earlier address was
    // decided on.
    // The page may already show that address, so the load counts once the server was asked.
    auto thenLoad = [&](const std::string& path, const char* host = "127.0.0.1") {
        // The path's request count is taken before navigating, so the address the page already
        // shows is not mistaken for the new load.
        auto asked = server->requestsTo(path).size();
        open(*pay, url(path, host));
        return waitFor([&] { return server->requestsTo(path).size() > asked; }) && loaded(*pay, url(path, host));
    };
    for (auto& c : ignored) {
        SCOPED_TRACE(c.what);
        open(*pay, c.address);
        // Loading /pay/5 again proves the ignored address was decided first; the screen stays and
        // no delegate call is made.
        ASSERT_TRUE(thenLoad("/pay/5"));
        EXPECT_EQ(root->presentedViewController(), pay);
        EXPECT_TRUE(calls->log.empty());
    }
    // The http attempt below must not add to this count.
    std::size_t pages = server->requestsTo("/pay/5").size();
    // Other schemes are refused inside the page, and a refusal is no failure.
    open(*pay, url("/pay/5").replace(0, 5, "http"));
    ASSERT_TRUE(thenLoad("/pay/next"));
    EXPECT_EQ(server->requestsTo("/pay/5").size(), pages);
    // A refused scheme leaves the reload view hidden.
    EXPECT_TRUE(pay->reloadView()->isHidden());

    // From a page of another host: swallowed.
    ASSERT_TRUE(thenLoad("/other", "localhost"));
    // This result arrives from the localhost page, so it is ignored even though localhost is
    // allowed.
    open(*pay, "cratemill://onBillPayResult?success=true");
    ASSERT_TRUE(thenLoad("/pay/next"));
    EXPECT_EQ(root->presentedViewController(), pay);
    EXPECT_TRUE(calls->log.empty());

    // Back on the payment host: accepted, once.
    open(*pay, "cratemill://onBillPayResult?orderNo=1&success=true");
    // The engine decides on the navigation on its own thread: a busy machine may answer the
    // scripts before it asks about the address.
    EXPECT_TRUE(waitFor([&] { return pay->isBeingDismissed() || !root->presentedViewController(); }));
    advance(1);
    EXPECT_FALSE(root->presentedViewController());
    // The result has no msg parameter, so the delegate receives nil; orderNo is not passed on as
    // the message.
    EXPECT_EQ(calls->log, std::vector<std::string> { "success nil" });
    // A second result after the dismissal, followed by a cancel, adds nothing to the log.
    open(*pay, "cratemill://onBillPayResult?success=true");
    pay->onCancelAction();
    advance(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(calls->log, std::vector<std::string> { "success nil" }) << "one report, after the dismissal";
    // The delegate receives the same view model object the screen was created with.
    EXPECT_EQ(calls->lastHeader, header);
}

// The payment service answers the confirm button's form with a server redirect to the result.
TEST_F(QVBillPayTest, AServerRedirectToTheResultClosesThePage)
{
    // A POST form on the payment host whose button confirms bill 5.
    auto confirmPage = [](const std::string& action) {
        return page("<html><body style='margin:0'><form id='f' method='post' action='" + action + "'>"
                    "<input type='hidden' name='billId' value='5'><button>确认支付</button></form></body></html>");
    };
    // A 302 reply whose Location is the result address with the given query.
    auto result = [](const std::string& query) {
        return Reply::text("", "text/html", 302).header("Location", "cratemill://onBillPayResult?" + query);
    };
    server->route("GET", "/pay/5", confirmPage("/pay/confirm"));
    server->route("POST", "/pay/confirm", result("success=true&billId=5"));
    server->route("POST", "/pay/declined", result("success=false&billId=5"));
    replyWithAddress(R"(,"payUrl":")" + url("/pay/5") + "\"");
    auto pay = open();
    ASSERT_TRUE(pay);
    ASSERT_TRUE(loaded(*pay, url("/pay/5")));
    ASSERT_TRUE(pageHas(*pay, "document.getElementById('f')"));

    // A redirect to a result that is no success keeps the page, silently.
    script(*pay, "document.getElementById('f').action = '/pay/declined'; document.getElementById('f').submit();");
    // Waits until the declined POST has reached the server; the script("0") that follows lets the
    // navigation decision land.
    ASSERT_TRUE(waitFor([&] { return server->requestsTo("/pay/declined").size() == 1; }));
    script(*pay, "0");
    advance(1);
    EXPECT_EQ(root->presentedViewController(), pay);
    EXPECT_FALSE(pay->isBeingDismissed());
    EXPECT_TRUE(calls->log.empty());
    EXPECT_TRUE(pay->reloadView()->isHidden()) << "a swallowed result is no failure";
    EXPECT_FALSE(kit::BannerMessage::currentBanner());

    // Loading /pay/5 again brings back a form whose action is /pay/confirm. The check below for
    // that action tells the new document apart from the old one.
    open(*pay, url("/pay/5"));
    ASSERT_TRUE(waitFor([&] { return server->requestsTo("/pay/5").size() == 2; }));
    ASSERT_TRUE(pageHas(*pay, "document.getElementById('f') && document.getElementById('f').action.endsWith('/pay/confirm')"));
    script(*pay, "document.getElementById('f').submit();");
    ASSERT_TRUE(waitFor([&] { return pay->isBeingDismissed() || !root->presentedViewController(); }));
    advance(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(calls->log, std::vector<std::string> { "success nil" });
    // The confirm form was posted once.
    EXPECT_EQ(server->requestsTo("/pay/confirm").size(), 1u);
}

// A redirect that a sub-frame or a page of another host receives reports nothing.
TEST_F(QVBillPayTest, AResultRedirectOutsideThePaymentPageIsSwallowed)
{
    // The same redirect answers the frame, the form on the payment host and the form on localhost.
    auto result = Reply::text("", "text/html", 302).header("Location", "cratemill://onBillPayResult?success=true");
    server->route("GET", "/pay/5",
        page("<html><body><iframe id='frame' src='about:blank'></iframe><form id='f' method='post' action='/pay/confirm'></form></body></html>"));
    server->route("GET", "/framed", result);
    server->route("POST", "/pay/confirm", result);
    server->route("GET", "/other", page("<html><body><form id='f' method='post' action='/pay/confirm'></form></body></html>"));
    replyWithAddress(R"(,"payUrl":")" + url("/pay/5") + "\"");
    auto pay = open();
    ASSERT_TRUE(pay);
    ASSERT_TRUE(loaded(*pay, url("/pay/5")));
    ASSERT_TRUE(pageHas(*pay, "document.getElementById('frame')"));

    // The frame's load is redirected to the result, but it is not the main frame.
    script(*pay, "document.getElementById('frame').src = '/framed';");
    ASSERT_TRUE(waitFor([&] { return server->requestsTo("/framed").size() == 1; }));
    script(*pay, "0");
    advance(1);
    EXPECT_EQ(root->presentedViewController(), pay) << "a frame inside the page";
    EXPECT_TRUE(calls->log.empty());

    auto otherHost = url("/other", "localhost");
    open(*pay, otherHost);
    ASSERT_TRUE(loaded(*pay, otherHost));
    ASSERT_TRUE(pageHas(*pay, "document.getElementById('f') && location.hostname == 'localhost'"));
    // /pay/confirm is posted on localhost here, so the redirect comes to a page of another host.
    script(*pay, "document.getElementById('f').submit();");
    ASSERT_TRUE(waitFor([&] { return server->requestsTo("/pay/confirm").size() == 1; }));
    script(*pay, "0");
    advance(1);
    EXPECT_EQ(root->presentedViewController(), pay) << "a page of another host";
    EXPECT_TRUE(calls->log.empty());
}

TEST_F(QVBillPayTest, AResultBeforeThePaymentPageLoadedIsSwallowed)
{
    // The server holds the gopay reply until it is released, so the screen has no payment address
    // yet.
    auto gate = server->hold("POST", "/api/pay/gopay/5", Reply::json(R"({"data":{"code":200,"payUrl":")" + url("/pay/5") + "\"}}"));
    auto pay = open();
    ASSERT_TRUE(pay);
    ASSERT_TRUE(gate->waitForArrival());
    // The progress view keeps animating while gopay is unanswered.
    EXPECT_TRUE(pay->progressView()->isAnimating());
    // A page on the same host as the payment address, loaded before the payment page, does not
    // make a result count.
    pay->webView()->loadHTMLString("<html><body>blank</body></html>", url("/"));
    ASSERT_TRUE(waitFor([&] { return pay->webView()->URL() == url("/") && !pay->webView()->isLoading(); }));
    open(*pay, "cratemill://onBillPayResult?success=true");
    // Loading a later page proves the result navigation was decided while it was still ignored.
    pay->webView()->loadHTMLString("<html><body>later</body></html>", url("/later"));
    ASSERT_TRUE(waitFor([&] { return pay->webView()->URL() == url("/later") && !pay->webView()->isLoading(); }));
    EXPECT_EQ(root->presentedViewController(), pay);
    EXPECT_TRUE(calls->log.empty());
    // Once released, the held reply leads to the normal payment load.
    gate->release();
    ASSERT_TRUE(loaded(*pay, url("/pay/5")));
}

TEST_F(QVBillPayTest, AFailedLoadShowsTheFailureViewAndReloadAsksAgain)
{
    // A port nobody listens on.
    auto closed = std::make_unique<LoopbackServer>(LoopbackServer::Scheme::HTTPS);
    auto dead = closed->baseURL() + "pay/5";
    closed.reset();
    replyWithAddress(R"(,"payUrl":")" + dead + "\"");
    auto pay = open();
    ASSERT_TRUE(pay);
    // The failure shows the reload view, stops the progress view and hides the web view.
    ASSERT_TRUE(waitFor([&] { return !pay->reloadView()->isHidden(); }));
    EXPECT_FALSE(pay->progressView()->isAnimating());
    EXPECT_TRUE(pay->webView()->isHidden());
    auto banner = kit::BannerMessage::currentBanner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->type(), kit::BannerMessage::Type::Error);

    // Reload picks up the new reply, so gopay is asked twice in all.
    replyWithAddress(R"(,"payUrl":")" + url("/pay/5") + "\"");
    pay->onReloadAction();
    ASSERT_TRUE(loaded(*pay, url("/pay/5")));
    EXPECT_TRUE(pay->reloadView()->isHidden());
    EXPECT_FALSE(pay->webView()->isHidden());
    EXPECT_EQ(server->requestsTo("/api/pay/gopay/5").size(), 2u);
    pay->onCancelAction();
    advance(1);
    EXPECT_EQ(calls->log, std::vector<std::string> { "cancel" });
}

namespace {

// The order list with the payment page over the loopback store, which also serves the
// payment pages.
class PayFromTheListTest : public QVBillPayTest {
protected:
    // Each of the four list kinds returns bill 5 as approved with payStatus wait, so its card
    // shows the pay button.
    void SetUp() override
    {
        QVBillPayTest::SetUp();
        for (auto key : { "all", "waitCheck", "checked", "finish" })
            server->route("GET", "/api/bill/main/list/" + std::string(key),
                Reply::json(R"({"data":{"code":200,"total":1,"bills":[{"billId":5,"agentName":"供应商5","code":"DD5","total":56,)"
                            R"("saleDate":"2016-05-03 08:00:00","status":"approve","payStatus":"wait"}]}})"));
    }
};

}

TEST_F(PayFromTheListTest, PayingAnApprovedBillEndsWithThePaidLabel)
{
    // The link fills the top 80 points of the page, so a tap at (100,40) hits it.
    server->route("GET", "/pay/5",
        page("<html><body style='margin:0'><a id='pay' href='cratemill://onBillPayResult?orderNo=DD5&success=true' "
             "style='display:block;height:80px;background:#2a6'>确认支付</a></body></html>"));
    replyWithAddress(R"(,"payUrl":")" + url("/pay/5") + "\"");
    // After payment, the status check reports payStatus success.
    server->route("GET", "/api/bill/status/5", Reply::json(R"({"data":{"code":200,"status":"approve","payStatus":"success"}})"));

    // The container is built without a view model, and the checked tab is selected before it is
    // shown.
    auto router = QVBaseViewController::controllerWithViewModel<QVOrderListContainer>(nullptr, "UserCenter");
    ASSERT_TRUE(router);
    router->setOriType("checked");
    auto navigation = ui::NavigationController::create(router);
    window->setRootViewController(navigation);
    window->layoutIfNeeded();
    // Drain, advance and drain again let the list request and its reply finish before the table is
    // read.
    drain();
    advance(1);
    drain();
    window->layoutIfNeeded();
    auto page = std::dynamic_pointer_cast<QVOrderListController>(router->pageViewController()->viewControllers().back());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->viewModel()->status(), "checked");
    auto card = std::dynamic_pointer_cast<QVOderMainInfoCell>(page->orderTable()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(card);
    ASSERT_FALSE(card->payBtn()->isHidden());

    // Tapping pay on the card presents the payment screen over the list page.
    card->payBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(1);
    auto pay = std::dynamic_pointer_cast<QVBillPayController>(page->presentedViewController());
    ASSERT_TRUE(pay);
    ASSERT_TRUE(loaded(*pay, url("/pay/5")));
    // The page has finished loading and drawn, so a tap reaches its link.
    ASSERT_TRUE(waitFor([&] { return pay->m_isShowOrderInfo && pay->webView()->frameCount() > 0; }));
    // Runs "0" so that anything the finished load started has reached the page before the tap.
    script(*pay, "0");
    // A tap on the pay link.
    window->tap(window->convertPointFromView({ 100, 40 }, pay->webView()));
    // The tap leads to the result link, and the screen starts dismissing.
    ASSERT_TRUE(waitFor([&] { return pay->isBeingDismissed(); }));
    advance(1);
    EXPECT_FALSE(page->presentedViewController());
    // Gives the list time to fetch the bill status and reload the cell.
    for (int i = 0; i < 3; ++i) {
        drain();
        advance(1);
    }
    // The bill status is fetched once after the success.
    EXPECT_EQ(server->requestsTo("/api/bill/status/5").size(), 1u);
    window->layoutIfNeeded();
    card = std::dynamic_pointer_cast<QVOderMainInfoCell>(page->orderTable()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(card);
    // The cell now shows the paid label and hides the pay button.
    EXPECT_FALSE(card->payLabel()->isHidden()) << "paid";
    EXPECT_TRUE(card->payBtn()->isHidden());
    // Puts the fixture's root back in the window before TearDown runs.
    window->setRootViewController(root);
}
