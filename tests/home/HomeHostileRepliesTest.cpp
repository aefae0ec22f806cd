/*
 * Feeds damaged server replies to the home page and the promotions home screen through the shared
 * hostile-screen harness. For each screen, screen() builds a HostileScreen holding the good
 * replies for its endpoints, how to open it, how to read its visible text, how to trigger a
 * refresh and how to tell that the failure notice is showing. walk then drives each parameter
 * case. The fixture registers a signed-in user model and hands the home controller a message
 * model; each open step sets a new store id after showing the screen, because a store signing in
 * is what loads the data.
 */
#include "account/QVUserViewModel.h"
#include "catalogue/SearchScenes.h"
#include "home/HomeScenes.h"
#include "home/QVHomePageController.h"
#include "home/QVMsgViewModel.h"
#include "home/QVPromoteHomeController.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/WebImage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "tests/ui/HostileScreens.h"
#include "ui/QVHelper.h"
#include "ui/QVMainRouter.h"
#include "ui/QVRefreshView.h"

using fnd::Value;

namespace {

// "yyyy-MM-dd HH:mm:ss", `seconds` from now on the virtual clock.
std::string inSeconds(double seconds) { return QVHelper::dateToString(fnd::Date::now().dateByAddingTimeInterval(seconds)); }

// The home list: a banner, a shortcut grid with the activity reminder, and two activity cards.
std::string homeList()
{
    // The end dates are computed from the virtual clock when the reply is built, so the two
    // activities end 2 hours and 25 hours ahead.
    return R"({"data":{"code":200,"homeList":[
        {"type":"banner","autoScrolling":5,"content":[{"itemId":1,"title":"领券","appPath":"cratemill://coupon/17","image":""}]},
        {"type":"shortcut","content":[{"itemId":2,"title":"订单","appPath":"cratemill://orders"},{"itemId":3,"title":"活动提醒","appPath":"cratemill://message/activity"}]},
        {"type":"activity","content":[{"activityId":4,"title":"活动4","agentName":"城东批发","agentBind":true,"endDate":")"
        + inSeconds(7200) + R"("},{"activityId":5,"title":"活动5","agentName":"城西批发","agentBind":false,"endDate":")" + inSeconds(90000)
        + R"("}]}]}})";
}

std::string promotions()
{
    // End dates of 2 days 5 hours 1 minute and of 1 hour ahead, with one bound and one unbound
    // supplier.
    return R"({"data":{"code":200,"acts":[{"activityId":100,"title":"活动0","agentName":"华东饮品","agentBind":true,"cover":"","endDate":")"
        + inSeconds(86400 * 2 + 3600 * 5 + 60) + R"("},{"activityId":101,"title":"活动1","agentName":"华东饮品","agentBind":false,"cover":"","endDate":")"
        + inSeconds(3600) + R"("}]}})";
}

// The home tab's screens in a window on damaged store replies; a store is signed in.
class HomeHostileReplies : public HostileScreenFixture<WindowedApiFixture> {
protected:
    void SetUp() override
    {
        HostileScreenFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        kit::WebImage::sharedManager().resetForTesting();
        kit::Analytics::sharedInstance().resetForTesting();
        registerHomeScenes();
        registerSearchScenes();
        // The user is registered globally and the message model is handed out through a callback
        // that captures this; TearDown clears both, so no later test reaches this fixture's
        // objects.
        user = QVUserViewModel::create();
        QVUserViewModel::setRegistryUser(user);
        msg = QVMsgViewModel::create();
        QVHomePageController::setMessageModel([this] { return msg; });
    }

    void TearDown() override
    {
        // Closing comes first, then the shared models are cleared, in the reverse of the SetUp
        // order.
        close();
        QVHomePageController::setMessageModel({});
        QVUserViewModel::setRegistryUser(nullptr);
        msg.reset();
        user.reset();
        // Removes the three storyboards by name, so the next test's scene registration starts from
        // nothing.
        for (auto name : { "Home", "Search", "PromoteSales" })
            ui::Storyboard::removeStoryboard(name);
        kit::WebImage::sharedManager().resetForTesting();
        ui::Application::sharedApplication()->resetForTesting();
        HostileScreenFixture::TearDown();
    }

    HostileScreen screen(const std::string& name);

    std::shared_ptr<QVUserViewModel> user;
    std::shared_ptr<QVMsgViewModel> msg;
    // Each open takes the next id, starting at 7, so reopening a screen in one walk signs in a
    // different store and triggers a fresh load.
    std::int64_t nextStore { 7 };
};

HostileScreen HomeHostileReplies::screen(const std::string& name)
{
    HostileScreen s;
    s.name = name;
    auto texts = [](const std::shared_ptr<ui::ViewController>& vc) { return visibleTexts(vc->view()); };

    if (name == "HomePage") {
        s.replies.add("GET", "/api/promotion/home/list", homeList());
        s.replies.add("GET", "/api/push/activity/remind", R"({"data":{"code":200,"newMesNum":5}})");
        s.replies.add("GET", "/api/push/remind", R"({"data":{"code":200,"newMesNum":2}})");
        s.open = [this]() -> std::shared_ptr<ui::ViewController> {
            // The home page sits in its own navigation controller from the Home storyboard. That
            // controller becomes the window's root, and the screen under test is its top
            // controller.
            navigation = std::dynamic_pointer_cast<ui::NavigationController>(QVMainRouter::initVCWithIdentifier("QVHomePageNavigationController", "Home"));
            window->setRootViewController(navigation);
            window->layoutIfNeeded();
            // A store signing in loads the list.
            user->setStoreId(nextStore++);
            return navigation->topViewController();
        };
        s.shown = texts;
        // Refreshing starts the pull-to-refresh control directly instead of dragging the table.
        s.refresh = [](const std::shared_ptr<ui::ViewController>& vc) { std::dynamic_pointer_cast<QVHomePageController>(vc)->refreshView()->beginRefreshing(); };
        // Failure counts as shown when the reload view is visible.
        s.failureShown = [](const std::shared_ptr<ui::ViewController>& vc) {
            return !std::dynamic_pointer_cast<QVHomePageController>(vc)->reloadView()->isHidden();
        };
        // The reload notice replaces the table after a failed load (the model keeps the list).
        s.failureEmpties = true;
    } else if (name == "PromoteHome") {
        s.replies.add("GET", "/api/promotion/act/activities", promotions());
        s.replies.add("GET", "/api/banner/list", R"({"data":{"code":200,"banners":[{"bannerId":1,"bannerName":"领券中心","mImage":"","appPath":"cratemill://coupon/17"}]}})");
        s.open = [this]() -> std::shared_ptr<ui::ViewController> {
            // showInNavigation presents the promotions controller, and the store id is set after
            // it is shown, as on the home page.
            auto screen = showInNavigation(QVMainRouter::initVCWithIdentifier("QVPromoteHomeController", "PromoteSales"));
            user->setStoreId(nextStore++);
            return screen;
        };
        s.shown = texts;
        s.refresh = [](const std::shared_ptr<ui::ViewController>& vc) { std::dynamic_pointer_cast<QVPromoteHomeController>(vc)->refreshView()->beginRefreshing(); };
        s.failureShown = [](const std::shared_ptr<ui::ViewController>& vc) {
            return !std::dynamic_pointer_cast<QVPromoteHomeController>(vc)->reloadView()->isHidden();
        };
        s.failureEmpties = true;
    }
    return s;
}

}

TEST_P(HomeHostileReplies, TheScreenTakesTheDamage)
{
    // The first element of the parameter tuple names the screen to build.
    walk(screen(std::get<0>(GetParam())));
}

// hostileCases builds the parameters from the two screen names, and hostileCaseName labels each
// instance.
INSTANTIATE_TEST_SUITE_P(Screens, HomeHostileReplies, hostileCases({ "HomePage", "PromoteHome" }), hostileCaseName);
