#include "tests/net/ApiFixture.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/SessionWiring.h"
#include "ui/UIViewController+Utils.h"
#include "core/DeploymentSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;

namespace {

class UpdateAlertTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ui::Application::sharedApplication()->setOpenURLHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        window = ui::Window::create();
        window->makeKeyAndVisible();
        screen = ui::ViewController::create();
        window->setRootViewController(ui::NavigationController::create(screen));
        server->route("GET", "/api/client/lastVersion", Reply::json(R"({"data":{"code":200,"version":"99.0"}})"));
        wireSession(global);
    }
    void TearDown() override
    {
        window->setRootViewController(nullptr);
        window.reset();
        ui::Application::sharedApplication()->setOpenURLHandler(nullptr);
        ApiFixture::TearDown();
    }

    std::shared_ptr<ui::AlertController> waitForAlert()
    {
        global->checkAppUpdate();
        runUntil([] { return std::dynamic_pointer_cast<ui::AlertController>(topViewController()) != nullptr; }, 600);
        advance(ui::ViewController::TransitionDuration);
        return std::dynamic_pointer_cast<ui::AlertController>(topViewController());
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> screen;
    std::vector<std::string> opened;
};

}

TEST_F(UpdateAlertTest, ANewerVersionShowsTheAlertAndConfirmOpensTheStorePage)
{
    ASSERT_EQ(global->hostEnv(), 2) << "production settings open the store page";
    auto storeURL = DeploymentSettings::storeURL();
    ASSERT_FALSE(storeURL.empty());

    auto alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->presentingViewController(), window->rootViewController());
    EXPECT_EQ(alert->preferredStyle(), ui::AlertControllerStyle::Alert);
    EXPECT_EQ(alert->title(), "有新的版本");
    EXPECT_EQ(alert->message(), "点击 确认 升级");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "确认");
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Default);
    EXPECT_EQ(alert->actions()[1]->title(), "取消");
    EXPECT_EQ(alert->actions()[1]->style(), ui::AlertActionStyle::Cancel);
    EXPECT_TRUE(opened.empty());

    ASSERT_TRUE(alert->tapAction(0));
    advance(ui::ViewController::TransitionDuration);
    EXPECT_EQ(opened, (std::vector<std::string> { storeURL }));
    EXPECT_EQ(topViewController(), screen);
}

TEST_F(UpdateAlertTest, CancelOpensNothing)
{
    auto alert = waitForAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->tapAction(1));
    advance(ui::ViewController::TransitionDuration);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(topViewController(), screen);
}
