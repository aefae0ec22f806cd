#include "orders/OrderScreensScenes.h"
#include "orders/QVBillPayController.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/LoadableModule.h"
#include "platform/kit/BannerMessage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "tests/ui/Screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using Reply = LoopbackServer::Reply;

namespace {

// The payment page on a machine where the web engine cannot be loaded.
class QVBillPayWithoutWebEngineTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        folder = std::filesystem::temp_directory_path() / ("cratemill-no-web-engine-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        fnd::LoadableModule::setFolderForTesting(folder);
        ui::Application::sharedApplication()->resetForTesting();
        registerOrderScreensScenes();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->layoutIfNeeded();
    }
    void TearDown() override
    {
        kit::BannerMessage::dismissAllNotifications();
        window->setRootViewController(nullptr);
        window.reset();
        runUntil([] { return false; }, 0.001);
        ui::Storyboard::removeStoryboard("UserCenter");
        ui::Application::sharedApplication()->resetForTesting();
        fnd::LoadableModule::setFolderForTesting(std::nullopt);
        std::filesystem::remove_all(folder);
        ApiFixture::TearDown();
    }

    fnd::testing::ScopedEnvironment hosts { "CRATEMILL_WEB_ALLOWED_HOSTS", "127.0.0.1" };
    std::filesystem::path folder;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
};

}

TEST_F(QVBillPayWithoutWebEngineTest, ThePageShowsItsFailureViewAndTheEngineError)
{
    server->route("POST", "/api/pay/gopay/5", Reply::json(R"({"data":{"code":200,"payUrl":")" + server->baseURL() + R"(pay/5"}})"));
    auto header = QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(fnd::Value::parseJson(R"({"billId":5,"status":"approve"})").value());
    auto pay = QVBaseViewController::controllerWithViewModel<QVBillPayController>(header, "UserCenter");
    ASSERT_TRUE(pay);
    root->presentViewController(pay, true);
    advance(1);
    ASSERT_TRUE(runUntil([&] { return !pay->reloadView()->isHidden(); }));
    window->layoutIfNeeded();

    EXPECT_EQ(server->requestsTo("/api/pay/gopay/5").size(), 1u) << "the address was asked for";
    EXPECT_TRUE(server->requestsTo("/pay/5").empty()) << "no page was asked for";
    EXPECT_TRUE(pay->webView()->isHidden());
    EXPECT_FALSE(pay->progressView()->isAnimating());
    bool titled = false;
    for (const auto& view : pay->reloadView()->subviews()) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view))
            titled = titled || label->text() == QVBillPayController::ReloadTitle;
    }
    EXPECT_TRUE(titled) << "加载失败，重新加载试试吧!";
    auto banner = kit::BannerMessage::currentBanner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title(), "无法加载网页组件");
    EXPECT_EQ(banner->type(), kit::BannerMessage::Type::Error);
    EXPECT_EQ(root->presentedViewController(), pay) << "the page stays; its close button still works";
    // The failure view has faded in and the banner has come down.
    advance(0.5);
    window->layoutIfNeeded();
    ASSERT_TRUE(renderScreenshot(*window, "bill-pay-without-web-engine"));
}
