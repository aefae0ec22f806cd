/*
 * Tests how WebView behaves around its engine module. When the module is looked for in an empty
 * folder, every load and script fails with the engine error. When the module is present,
 * prepareEngine warms the engine, and later pages paint and reuse the warm-up's web content
 * process. The process checks read /proc, and each wait runs the fixture's loop in real time
 * because the engine works on its own threads.
 */
#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/LoadableModule.h"
#include "platform/net/TLSSettings.h"
#include "platform/web/WebView.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using web::WebView;

namespace {

// Counts starts and keeps every failure, so a test can check that failed loads never started.
struct FailureDelegate : web::WebViewDelegate {
    std::vector<fnd::Error> failures;
    int started { 0 };
    void webViewDidStartLoad(const std::shared_ptr<WebView>&) override { ++started; }
    void didFailLoadWithError(const std::shared_ptr<WebView>&, const fnd::Error& error) override { failures.push_back(error); }
};

// The parent of a process (-1 when it is gone), and its name through `name`.
int parentOf(int pid, std::string* name = nullptr)
{
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    // A process that is gone or unreadable makes fopen fail and gives -1, which also ends the
    // parent walk in webProcesses.
    if (!file)
        return -1;
    char text[512] = {};
    std::size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    std::string stat(text, length);
    auto open = stat.find('(');
    // The name sits in parentheses and may itself hold ')', so the last one closes it. The state
    // letter follows, so close + 4 skips ") S " to the parent pid: "412 (WPEWebProcess) S 97 ..."
    // gives 97.
    auto close = stat.rfind(')');
    // Fewer than four characters after the name means the parent field is missing.
    if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size())
        return -1;
    if (name)
        *name = stat.substr(open + 1, close - open - 1);
    return std::atoi(stat.c_str() + close + 4);
}

// The web content processes that this process started (through the sandbox or not).
std::set<int> webProcesses()
{
    std::set<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        // Entries of /proc that are not numbers, such as "self", give 0 and are skipped.
        int pid = std::atoi(entry.path().filename().c_str());
        std::string name;
        if (pid <= 0 || parentOf(pid, &name) < 0 || name != "WPEWebProcess")
            continue;
        // The walk climbs through parents until it reaches this process, pid 1, or a vanished
        // process (-1). A web process started through an intermediate sandbox process is therefore
        // still found.
        for (int up = pid; up > 1; up = parentOf(up))
            if (up == getpid()) {
                found.insert(pid);
                break;
            }
    }
    return found;
}

class WebEngineLoadingTest : public VirtualClockFixture {
protected:
    void TearDown() override
    {
        // The override is cleared so that no later test looks for the module in the removed
        // folder.
        fnd::LoadableModule::setFolderForTesting(std::nullopt);
        if (!emptyFolder.empty())
            std::filesystem::remove_all(emptyFolder);
        VirtualClockFixture::TearDown();
    }

    // The engine's module is looked for where there is none.
    void withoutTheModule()
    {
        // The pid in the name keeps test processes that run at the same time from sharing or
        // deleting each other's folder.
        emptyFolder = std::filesystem::temp_directory_path() / ("cratemill-no-engines-" + std::to_string(getpid()));
        std::filesystem::create_directories(emptyFolder);
        fnd::LoadableModule::setFolderForTesting(emptyFolder);
    }

    // The engine works on its own threads: the test waits in real time.
    bool waitFor(const std::function<bool()>& condition)
    {
        // The hold is taken for the wait because the engine's own threads deliver what the
        // condition waits on.
        auto engineAtWork = dispatch::BackgroundWork::hold();
        return runUntil(condition);
    }

    std::filesystem::path emptyFolder;
};

}

TEST_F(WebEngineLoadingTest, WithoutItsModuleEveryLoadAndScriptFailsWithTheEngineError)
{
    withoutTheModule();
    auto view = WebView::create({ 0, 0, 375, 667 });
    auto delegate = std::make_shared<FailureDelegate>();
    view->setDelegate(delegate);

    net::URLRequest request;
    request.URL = "https://127.0.0.1/pay";
    view->loadRequest(request);
    view->loadHTMLString("<p>a</p>", "about:blank");
    std::optional<fnd::Error> scriptError;
    view->evaluateJavaScript("1 + 1", [&](const fnd::Value&, const std::optional<fnd::Error>& error) { scriptError = error; });
    // Failures are reported later from the main run loop, not inside the calls, so none has
    // arrived yet.
    EXPECT_TRUE(delegate->failures.empty()) << "reported after the call returns";
    dispatch::RunLoop::main().runUntilIdle();

    // There is one failure each for loadRequest and loadHTMLString. The script's error goes to its
    // callback, not to the delegate.
    ASSERT_EQ(delegate->failures.size(), 2u);
    for (const auto& failure : delegate->failures) {
        EXPECT_EQ(failure.domain(), WebView::EngineErrorDomain);
        EXPECT_EQ(failure.code(), 1);
        EXPECT_EQ(failure.localizedDescription(), "无法加载网页组件");
        // The failure reason names the module file that could not be found.
        EXPECT_NE(failure.localizedFailureReason().value_or("").find("cratemill_web_engine.so"), std::string::npos)
            << failure.localizedFailureReason().value_or("");
    }
    ASSERT_TRUE(scriptError);
    EXPECT_EQ(scriptError->domain(), WebView::EngineErrorDomain);
    // No load started and no frame was produced.
    EXPECT_EQ(delegate->started, 0);
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->frameCount(), 0u);

    std::optional<bool> ready;
    // prepareEngine still calls back when the module is absent, with false.
    WebView::prepareEngine([&](bool engineReady) { ready = engineReady; });
    ASSERT_TRUE(waitFor([&] { return ready.has_value(); }));
    EXPECT_FALSE(*ready);
}

TEST_F(WebEngineLoadingTest, APreparedEngineShowsTheFirstPage)
{
    std::vector<bool> ready;
    // Both callers of prepareEngine get their own callback, each with true.
    WebView::prepareEngine([&](bool engineReady) { ready.push_back(engineReady); });
    WebView::prepareEngine([&](bool engineReady) { ready.push_back(engineReady); });
    ASSERT_TRUE(waitFor([&] { return ready.size() == 2; }));
    EXPECT_EQ(ready, (std::vector<bool> { true, true }));

    auto view = WebView::create({ 0, 0, 375, 667 });
    view->loadHTMLString("<html><body style='margin:0;background:#10c060'></body></html>", "about:blank");
    // The page counts as shown once the centre pixel of the layer's latest frame has the page's
    // background colour.
    auto shows = [&] {
        auto frame = view->layer()->contents();
        return frame && frame->colorAt(frame->pixelWidth() / 2, frame->pixelHeight() / 2) == gfx::Color::fromHex(0x10c060);
    };
    EXPECT_TRUE(waitFor(shows));
    // Releasing the view and draining the loop lets its teardown finish before the fixture's
    // teardown runs.
    view.reset();
    dispatch::RunLoop::main().runUntilIdle();
}

TEST_F(WebEngineLoadingTest, PagesAfterTheWarmUpShareItsWebProcessWhateverTheirSite)
{
    LoopbackServer server(LoopbackServer::Scheme::HTTPS);
    server.route("GET", "/pay",
        LoopbackServer::Reply::text("<html><body style='margin:0;background:#10c060'></body></html>", "text/html; charset=utf-8"));
    // The loopback server's authority is trusted for this test and reset at its end.
    net::TLSSettings::setCertificateAuthorityFile(server.certificate()->authorityFile());
    std::optional<bool> ready;
    WebView::prepareEngine([&](bool engineReady) { ready = engineReady; });
    ASSERT_TRUE(waitFor([&] { return ready.has_value(); }));
    ASSERT_TRUE(*ready);
    // These are the processes present after the warm-up. Any web process found later that is not
    // in this set was started for a page.
    auto warm = webProcesses();
    EXPECT_FALSE(warm.empty());

    // The server's certificate names both: "localhost" is another site than anything the warm-up
    // loaded from 127.0.0.1, as a payment host on the internet is.
    for (std::string host : { "localhost", "127.0.0.1" }) {
        auto view = WebView::create({ 0, 0, 375, 667 });
        net::URLRequest request;
        request.URL = server.baseURL() + "pay";
        request.URL.replace(request.URL.find("127.0.0.1"), 9, host);
        view->loadRequest(request);
        auto shows = [&] {
            auto frame = view->layer()->contents();
            return frame && frame->colorAt(frame->pixelWidth() / 2, frame->pixelHeight() / 2) == gfx::Color::fromHex(0x10c060);
        };
        EXPECT_TRUE(waitFor(shows)) << host;
        // started collects the web processes that did not exist after the warm-up.
        std::set<int> started;
        for (int pid : webProcesses())
            if (!warm.count(pid))
                started.insert(pid);
        EXPECT_TRUE(started.empty()) << host << ": " << started.size() << " web process(es) started for the page";
        view.reset();
        dispatch::RunLoop::main().runUntilIdle();
    }
    net::TLSSettings::setCertificateAuthorityFile(std::nullopt);
}
