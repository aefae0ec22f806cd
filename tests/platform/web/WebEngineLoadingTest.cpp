#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/LoadableModule.h"
#include "platform/web/WebView.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <unistd.h>
#include <vector>

using web::WebView;

namespace {

struct FailureDelegate : web::WebViewDelegate {
    std::vector<fnd::Error> failures;
    int started { 0 };
    void webViewDidStartLoad(const std::shared_ptr<WebView>&) override { ++started; }
    void didFailLoadWithError(const std::shared_ptr<WebView>&, const fnd::Error& error) override { failures.push_back(error); }
};

class WebEngineLoadingTest : public VirtualClockFixture {
protected:
    void TearDown() override
    {
        fnd::LoadableModule::setFolderForTesting(std::nullopt);
        if (!emptyFolder.empty())
            std::filesystem::remove_all(emptyFolder);
        VirtualClockFixture::TearDown();
    }

    // The engine's module is looked for where there is none.
    void withoutTheModule()
    {
        emptyFolder = std::filesystem::temp_directory_path() / ("cratemill-no-engines-" + std::to_string(getpid()));
        std::filesystem::create_directories(emptyFolder);
        fnd::LoadableModule::setFolderForTesting(emptyFolder);
    }

    // The engine works on its own threads: the test waits in real time.
    bool waitFor(const std::function<bool()>& condition)
    {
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
    EXPECT_TRUE(delegate->failures.empty()) << "reported after the call returns";
    dispatch::RunLoop::main().runUntilIdle();

    ASSERT_EQ(delegate->failures.size(), 2u);
    for (const auto& failure : delegate->failures) {
        EXPECT_EQ(failure.domain(), WebView::EngineErrorDomain);
        EXPECT_EQ(failure.code(), 1);
        EXPECT_EQ(failure.localizedDescription(), "无法加载网页组件");
        EXPECT_NE(failure.localizedFailureReason().value_or("").find("cratemill_web_engine.so"), std::string::npos)
            << failure.localizedFailureReason().value_or("");
    }
    ASSERT_TRUE(scriptError);
    EXPECT_EQ(scriptError->domain(), WebView::EngineErrorDomain);
    EXPECT_EQ(delegate->started, 0);
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->frameCount(), 0u);

    std::optional<bool> ready;
    WebView::prepareEngine([&](bool engineReady) { ready = engineReady; });
    ASSERT_TRUE(waitFor([&] { return ready.has_value(); }));
    EXPECT_FALSE(*ready);
}

TEST_F(WebEngineLoadingTest, APreparedEngineShowsTheFirstPage)
{
    std::vector<bool> ready;
    WebView::prepareEngine([&](bool engineReady) { ready.push_back(engineReady); });
    WebView::prepareEngine([&](bool engineReady) { ready.push_back(engineReady); });
    ASSERT_TRUE(waitFor([&] { return ready.size() == 2; }));
    EXPECT_EQ(ready, (std::vector<bool> { true, true }));

    auto view = WebView::create({ 0, 0, 375, 667 });
    view->loadHTMLString("<html><body style='margin:0;background:#10c060'></body></html>", "about:blank");
    auto shows = [&] {
        auto frame = view->layer()->contents();
        return frame && frame->colorAt(frame->pixelWidth() / 2, frame->pixelHeight() / 2) == gfx::Color::fromHex(0x10c060);
    };
    EXPECT_TRUE(waitFor(shows));
    view.reset();
    dispatch::RunLoop::main().runUntilIdle();
}
