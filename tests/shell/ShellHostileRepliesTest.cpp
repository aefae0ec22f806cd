#include "shell/QVHomeTabBarController.h"
#include "shell/QVManageViewModel.h"
#include "shell/ShellScenes.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "tests/ui/HostileScreens.h"
#include "ui/QVMainRouter.h"
#include "ui/UIViewController+Utils.h"

using fnd::Value;

namespace {

const std::vector<std::string> Storyboards { "Home", "LoginRegister", "Category", "ShopCar", "UserCenter", "Setting", "Common",
    "PromoteSales", "Search", "Product", "LaunchLoading" };

// The shell's account check on damaged store replies: the signed-in user's details decide what
// the shell shows, and a damaged reply must not sign the user out.
class ShellHostileReplies : public HostileScreenFixture<WindowedApiFixture> {
protected:
    void SetUp() override
    {
        HostileScreenFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        ui::Application::sharedApplication()->setOpenURLHandler([](const std::string&) { return true; });
        QVManageViewModel::resetForTesting();
        QVMainRouter::resetForTesting();
        registerApplicationScenes();
        QVMainRouter::shareObject()->setWindow(window);
        global->setVersionCheck([] { return rx::Signal<bool>::just(false); });
        signIn("13800000000", "secret");
    }

    void TearDown() override
    {
        close();
        QVMainRouter::resetForTesting();
        QVManageViewModel::resetForTesting();
        for (auto& name : Storyboards)
            ui::Storyboard::removeStoryboard(name);
        ui::Application::sharedApplication()->resetForTesting();
        HostileScreenFixture::TearDown();
    }

    // Closes what the shell presented, then the shell, and starts the registry and router afresh.
    void close() override
    {
        if (auto root = window->rootViewController()) {
            for (int i = 0; i < 8; ++i) {
                auto top = ::topViewController(root);
                auto presenting = top ? top->presentingViewController() : nullptr;
                if (!presenting)
                    break;
                presenting->dismissViewController(false);
            }
            dispatch::RunLoop::main().runUntilIdle();
        }
        HostileScreenFixture::close();
        // A new start of the application: the router builds a new shell, whose check runs again.
        QVManageViewModel::resetForTesting();
        QVMainRouter::resetForTesting();
        QVMainRouter::shareObject()->setWindow(window);
        global->setIsInitComplete(false);
    }

    HostileScreen screen(const std::string& name);
};

HostileScreen ShellHostileReplies::screen(const std::string& name)
{
    HostileScreen s;
    s.name = name;
    if (name == "AccountCheck") {
        s.replies.add("GET", "/api/auth/userInfo", R"({"data":{"code":200,"user":{"storeId":4242,"initStatus":1,"isInfoComplete":true,)"
                                                   R"("mobile":"13800000000","status":"normal","regionId":310000}}})");
        s.replies.add("POST", "/api/auth/token", R"({"data":{"code":200,"user":{"storeId":4242}}})");
        s.open = [this]() -> std::shared_ptr<ui::ViewController> {
            signIn("13800000000", "secret");
            QVMainRouter::shareObject()->toHomeStoryBoard();
            return window->rootViewController();
        };
        s.check = [this](const std::shared_ptr<ui::ViewController>&, const hostile::Variant&) -> std::string {
            if (global->userName() != std::optional<std::string>("13800000000") || !global->password())
                return "a damaged reply signed the user out";
            return {};
        };
        // The login is refused when its reply cannot be read; the shell then leaves for the
        // login screens with the check's failure told.
        s.mayClose = true;
    }
    return s;
}

}

TEST_P(ShellHostileReplies, TheScreenTakesTheDamage)
{
    walk(screen(std::get<0>(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Screens, ShellHostileReplies, hostileCases({ "AccountCheck" }), hostileCaseName);
