/*
 * Exercises QVMainRouter against a storyboard registry filled with counting scene factories, with
 * a fresh window and router for each case and all shared state reset around it. Cases cover four
 * areas. First, how parserPath turns app-scheme paths into route dictionaries. Second, how
 * constructViewController builds screens and sets only declared, type-fitting properties and view
 * models. Third, how root switches reuse or rebuild the login and tab-shell roots. Fourth, how
 * path, web and notification handling reset the shell, dismiss overlays and show alerts. Animated
 * steps are read only after advance runs past ui::ViewController::TransitionDuration.
 */
#include "ui/QVMainRouter.h"

#include "core/QVBaseViewController.h"
#include "core/QVBaseViewModel.h"
#include "core/QVGlobalData.h"
#include "net/QVHTTPSessionManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Popup.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/core/SessionFixture.h"
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "ui/UIViewController+Utils.h"
#include "core/DeploymentSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

using fnd::Value;

namespace {

// Screens of the app-path table as the router sees them: only their names and properties.
class QVGetCouponController : public ui::ViewController {
    // actId is an integer, so the text id that the coupon route carries has to be converted when
    // the route is applied to this screen.
    CM_PROPERTIES(QVGetCouponController, ui::ViewController, (std::int64_t, actId, setActId));

public:
    QVGetCouponController() = default;
};
CM_DEFINE_CLASS(QVGetCouponController)

class QVExtendSearchController : public ui::ViewController {
    // activityId is an integer too; the activity route feeds it the path text after activity/,
    // which is read as a number only when the screen is built.
    CM_PROPERTIES(QVExtendSearchController, ui::ViewController, (std::int64_t, activityId, setActivityId));

public:
    QVExtendSearchController() = default;
};
CM_DEFINE_CLASS(QVExtendSearchController)

class QVOrderListContainer : public ui::ViewController {
    // oriType is a string, so the order route's segment reaches it exactly as written, including
    // an empty segment.
    CM_PROPERTIES(QVOrderListContainer, ui::ViewController, (std::string, oriType, setOriType));

public:
    QVOrderListContainer() = default;
};
CM_DEFINE_CLASS(QVOrderListContainer)

class QVWebViewController : public ui::ViewController {
    // webUrl receives the address given to fromHomeToWeb as written, without changing its case,
    // port or query.
    CM_PROPERTIES(QVWebViewController, ui::ViewController, (std::string, webUrl, setWebUrl));

public:
    QVWebViewController() = default;
};
CM_DEFINE_CLASS(QVWebViewController)

class QVMsgListController : public ui::ViewController {
    // No storyboard scene exists for this class; the message/normal route names it by class alone,
    // so it can be built only because CM_DEFINE_CLASS registers it.
    CM_PROPERTIES(QVMsgListController, ui::ViewController);

public:
    // The registry makes the class by its own create(), not the inherited one.
    static std::shared_ptr<QVMsgListController> create() { return std::make_shared<QVMsgListController>(); }
    QVMsgListController() = default;
};
CM_DEFINE_CLASS(QVMsgListController)

class RouteTestViewModel : public QVBaseViewModel {
public:
    // Target of the viewModel dictionary in the property test: an optional string and an integer,
    // so each kind of conversion is checked on the model as well.
    CM_PROPERTIES(RouteTestViewModel, QVBaseViewModel, (std::optional<std::string>, name, setName), (std::int64_t, count, setCount));
};
CM_DEFINE_CLASS(RouteTestViewModel)

class RouteTestScreen : public QVBaseViewController {
    // goodsId is integral and label is a string, so the property test can feed text to the first
    // and a number to the second and see each converted.
    CM_PROPERTIES(RouteTestScreen, QVBaseViewController, (std::int64_t, goodsId, setGoodsId), (std::string, label, setLabel));

public:
    // This is the factory that the RouteTest scene calls, so every build through that scene goes
    // through here.
    static std::shared_ptr<RouteTestScreen> create() { return std::shared_ptr<RouteTestScreen>(new RouteTestScreen); }
};
CM_DEFINE_CLASS(RouteTestScreen)

const std::vector<std::string> Storyboards { "Home", "LoginRegister", "Category", "ShopCar", "UserCenter", "Common", "PromoteSales", "Search",
    "Product", "RouteTest" };

// Each case starts signed out with a fresh window and router, and the built map counts how often
// each storyboard scene was instantiated during that case.
class QVMainRouterTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // Application, global data and router state are reset before scenes are registered and the
        // router is made, so no stored password or kept root from an earlier case changes which
        // root is chosen.
        ui::Application::sharedApplication()->resetForTesting();
        QVGlobalData::resetForTesting();
        QVMainRouter::resetForTesting();
        registerStoryboards();
        window = ui::Window::create();
        window->setBackgroundColor(gfx::Color::white());
        router = QVMainRouter::create();
        // Root switches install their controller into this window, so it is attached before any
        // case calls the router.
        router->setWindow(window);
    }

    void TearDown() override
    {
        // Popups are closed first and without animation, so none stays in the shared popup list
        // for the next case.
        kit::Popup::dismissAllPopups(false);
        // Alerts and screens still presented when a case ends are closed, so that nothing they
        // hold outlives the case.
        if (auto shownRoot = window ? window->rootViewController() : nullptr) {
            // At most eight layers are unwound. Each pass dismisses from the presenter of the
            // current top, so nested presentations close one level per pass, and the loop stops
            // once the top has no presenter.
            for (int i = 0; i < 8; ++i) {
                auto top = ::topViewController(shownRoot);
                auto presenting = top ? top->presentingViewController() : nullptr;
                if (!presenting)
                    break;
                presenting->dismissViewController(false);
            }
            // Draining the main run loop lets work queued by the dismissals run while the window
            // and router still exist.
            dispatch::RunLoop::main().runUntilIdle();
        }
        // The root is cleared before the window is released, and the router goes before global
        // data and the application are reset, reversing the order SetUp used.
        window->setRootViewController(nullptr);
        window.reset();
        router.reset();
        for (auto& name : Storyboards)
            ui::Storyboard::removeStoryboard(name);
        QVGlobalData::resetForTesting();
        ui::Application::sharedApplication()->resetForTesting();
        SessionFixture::TearDown();
    }

    // Counts the controllers each scene made.
    template<class T>
    void scene(const std::string& storyboard, const std::string& identifier, std::function<std::shared_ptr<T>()> make)
    {
        // The factory copies storyboard, identifier and make because the registry calls it long
        // after this function returns; only the fixture pointer is shared, and TearDown removes
        // the storyboards before the fixture goes away.
        ui::Storyboard::registerScene(storyboard, identifier, [this, storyboard, identifier, make] {
            ++built[storyboard + "/" + identifier];
            auto controller = make();
            // Setting the scene identifier as the title lets cases recognise which scene produced
            // a controller, as the tab-title and login-title checks do.
            controller->setTitle(identifier);
            return controller;
        });
    }
    void navigationScene(const std::string& storyboard, const std::string& identifier)
    {
        // The navigation controller gets the identifier as its title through scene, while its
        // plain root is titled with the identifier plus " root", so the two are never confused.
        scene<ui::NavigationController>(storyboard, identifier, [identifier] {
            auto root = ui::ViewController::create();
            root->setTitle(identifier + " root");
            return ui::NavigationController::create(root);
        });
    }

    // Only these scenes exist, and a name the router asks for that is not listed yields no
    // controller. Home, ShopCar, UserCenter and LoginRegister also get an initial scene besides
    // their identifier.
    void registerStoryboards()
    {
        scene<ui::TabBarController>("Home", "QVHomeTabBarController", [] { return ui::TabBarController::create(); });
        ui::Storyboard::setInitialScene("Home", "QVHomeTabBarController");
        navigationScene("Home", "QVHomePageNavigationController");
        navigationScene("Category", "CategoryV2Navigation");
        navigationScene("ShopCar", "ShopCar");
        ui::Storyboard::setInitialScene("ShopCar", "ShopCar");
        navigationScene("UserCenter", "UserCenter");
        ui::Storyboard::setInitialScene("UserCenter", "UserCenter");
        scene<ui::ViewController>("LoginRegister", "QVLoginController", [] { return ui::ViewController::create(); });
        ui::Storyboard::setInitialScene("LoginRegister", "QVLoginController");
        scene<QVOrderListContainer>("UserCenter", "QVOrderListContainer", [] { return std::make_shared<QVOrderListContainer>(); });
        scene<ui::ViewController>("UserCenter", "QVCouponController", [] { return ui::ViewController::create(); });
        scene<ui::ViewController>("UserCenter", "QVBalanceController", [] { return ui::ViewController::create(); });
        scene<QVWebViewController>("Common", "QVWebViewController", [] { return std::make_shared<QVWebViewController>(); });
        scene<QVGetCouponController>("PromoteSales", "QVGetCouponController", [] { return std::make_shared<QVGetCouponController>(); });
        scene<QVExtendSearchController>("Search", "QVExtendSearchController", [] { return std::make_shared<QVExtendSearchController>(); });
        scene<ui::ViewController>("Product", "QVFavoritesGoodsesController", [] { return ui::ViewController::create(); });
        scene<RouteTestScreen>("RouteTest", "RouteTestScreen", [] { return RouteTestScreen::create(); });
    }

    void signIn()
    {
        // A stored user name and password are what the bootstrap test shows to select the tab
        // shell instead of the login screens.
        auto data = QVGlobalData::sharedObj();
        data->setUserName("13800000000");
        data->updatePassword("secret");
    }

    // The shell as root, with its tabs.
    std::shared_ptr<ui::TabBarController> showShell()
    {
        // Signs in first because the root choice depends on a stored password; EXPECT lets the
        // case go on and ASSERT on the returned pointer itself.
        signIn();
        router->toHomeStoryBoard();
        auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController());
        EXPECT_TRUE(tabs);
        return tabs;
    }

    static std::shared_ptr<ui::NavigationController> tab(const std::shared_ptr<ui::TabBarController>& tabs, std::size_t index)
    {
        // at throws for an index past the tab count, and a tab that is not a navigation controller
        // yields null.
        return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(index));
    }

    // Null unless the controller that topViewController() returns is an alert.
    std::shared_ptr<ui::AlertController> shownAlert() const { return std::dynamic_pointer_cast<ui::AlertController>(topViewController()); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVMainRouter> router;
    // Keyed "storyboard/identifier"; operator[] in cases reads 0 for a scene that was never built.
    std::map<std::string, int> built;
};

// Every route the parser gives carries hidesBottomBarWhenPushed set to true, so props adds it and
// the case table lists only each route's own keys. Example: props({{"actId", "57"}}) gives actId
// "57" plus that flag.
Value props(std::initializer_list<std::pair<const std::string, Value>> extra)
{
    auto p = Value::dictionary(extra);
    p.set("hidesBottomBarWhenPushed", true);
    return p;
}

// The storyboard key is left out entirely for class-only routes rather than stored empty, so
// comparing against the parser's dictionary tells the two kinds apart.
Value routeOf(std::optional<std::string> storyboard, const std::string& controller, Value properties)
{
    auto r = Value::dictionary({ { "controller", controller }, { "properties", properties } });
    if (storyboard)
        r.set("storyboard", *storyboard);
    return r;
}

}

TEST_F(QVMainRouterTest, EveryAppPathOfTheSchemeGivesItsRouteAndEverythingElseNone)
{
    struct Case {
        const char* path;
        Value expected;
    };
    // A default Value is what parserPath gives for any path it does not route.
    const Value none;
    // The table pins these rules: the scheme and first segment compare case-sensitively, and ids
    // stay text even when empty. orders defaults to "all" and keeps only its second segment, extra
    // segments are ignored, mycoupons ignores its argument, and bare coupon, activity or message
    // give nothing. A leading blank, another scheme or an unknown first segment gives nothing too.
    const std::vector<Case> cases {
        { "cratemill://coupon/57", routeOf("PromoteSales", "QVGetCouponController", props({ { "actId", "57" } })) },
        { "cratemill://coupon/", routeOf("PromoteSales", "QVGetCouponController", props({ { "actId", "" } })) },
        { "cratemill://coupon", none },
        { "cratemill://activity/12/extra", routeOf("Search", "QVExtendSearchController", props({ { "activityId", "12" } })) },
        { "cratemill://activity", none },
        { "cratemill://orders", routeOf("UserCenter", "QVOrderListContainer", props({ { "oriType", "all" } })) },
        { "cratemill://orders/finish", routeOf("UserCenter", "QVOrderListContainer", props({ { "oriType", "finish" } })) },
        { "cratemill://orders/finish/7", routeOf("UserCenter", "QVOrderListContainer", props({ { "oriType", "finish" } })) },
        { "cratemill://orders/", routeOf("UserCenter", "QVOrderListContainer", props({ { "oriType", "" } })) },
        { "cratemill://mycoupons/whatever", routeOf("UserCenter", "QVCouponController", props({})) },
        { "cratemill://favorites", routeOf("Product", "QVFavoritesGoodsesController", props({})) },
        { "cratemill://balance", routeOf("UserCenter", "QVBalanceController", props({})) },
        { "cratemill://message/activity", routeOf(std::nullopt, "QVActivityMsgListController", props({})) },
        { "cratemill://message/normal", routeOf(std::nullopt, "QVMsgListController", props({})) },
        { "cratemill://message", none },
        { "cratemill://message/other", none },
        { "cratemill://modifyStoreName", routeOf(std::nullopt, "QVShopEditInfoController", props({})) },
        // Every occurrence of the scheme goes, not only the leading one.
        { "cratemill://orders/cratemill://finish", routeOf("UserCenter", "QVOrderListContainer", props({ { "oriType", "finish" } })) },
        { "Cratemill://orders", none },
        { "CRATEMILL://orders", none },
        { "cratemill://Orders", none },
        { "cratemill://support/4005550199", none },
        { "cratemill://", none },
        { "https://cratemill.example/orders", none },
        { " cratemill://orders", none },
        { "", none },
    };
    // parserPath is called a second time only inside the failure message, to dump what it actually
    // gave.
    for (const auto& c : cases)
        EXPECT_EQ(router->parserPath(c.path), c.expected) << c.path << " gave " << router->parserPath(c.path).dump();
}

TEST_F(QVMainRouterTest, RoutesBuildTheirScreensWithTheTextIdsReadAsNumbers)
{
    // The route still holds the text "57"; it becomes the integer 57 only when
    // constructViewController sets the declared integer property.
    auto coupon = std::dynamic_pointer_cast<QVGetCouponController>(router->constructViewController(router->parserPath("cratemill://coupon/57")));
    ASSERT_TRUE(coupon);
    EXPECT_EQ(coupon->actId(), 57);
    EXPECT_TRUE(coupon->hidesBottomBarWhenPushed());

    // An empty id in the route reads as 0 when it is set on the integer property.
    auto empty = std::dynamic_pointer_cast<QVGetCouponController>(router->constructViewController(router->parserPath("cratemill://coupon/")));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->actId(), 0);

    // The text after activity/ is two blanks followed by -42abc; reading stops at the first
    // non-digit, which gives -42.
    auto activity = std::dynamic_pointer_cast<QVExtendSearchController>(
        router->constructViewController(router->parserPath("cratemill://activity/  -42abc")));
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->activityId(), -42) << "leading blanks skipped, sign and leading digits read";

    auto orders = std::dynamic_pointer_cast<QVOrderListContainer>(router->constructViewController(router->parserPath("cratemill://orders/checked")));
    ASSERT_TRUE(orders);
    EXPECT_EQ(orders->oriType(), "checked");

    // Without a storyboard the screen comes from its class name.
    auto messages = router->constructViewController(router->parserPath("cratemill://message/normal"));
    ASSERT_TRUE(std::dynamic_pointer_cast<QVMsgListController>(messages));
    EXPECT_TRUE(messages->hidesBottomBarWhenPushed());
    // A class nobody registered gives nothing.
    EXPECT_FALSE(router->constructViewController(router->parserPath("cratemill://message/activity")));
}

TEST_F(QVMainRouterTest, RouteDictionariesSetOnlyDeclaredPropertiesOfFittingTypes)
{
    // The properties include a text number for the integral goodsId, a number for the string
    // label, and a title declared by a superclass. They also hold an undeclared key, a view key
    // that must not load the view, and an array aimed at a boolean. viewModel is made as
    // viewModelClass and filled by the same rules.
    auto route = Value::dictionary({ { "storyboard", "RouteTest" }, { "controller", "RouteTestScreen" },
        { "properties",
            Value::dictionary({ { "goodsId", "901" }, { "label", 7 }, { "title", "详情" }, { "noSuchKey", "x" },
                { "view", "replaced?" }, { "hidesBottomBarWhenPushed", Value::array({ 1 }) } }) },
        { "viewModel", Value::dictionary({ { "name", "箱装" }, { "count", 3 } }) }, { "viewModelClass", "RouteTestViewModel" } });
    auto screen = std::dynamic_pointer_cast<RouteTestScreen>(router->constructViewController(route));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->goodsId(), 901);
    EXPECT_EQ(screen->label(), "7");
    EXPECT_EQ(screen->title(), "详情") << "declared by a superclass";
    EXPECT_FALSE(screen->hidesBottomBarWhenPushed()) << "an array does not fit a boolean: skipped";
    EXPECT_FALSE(screen->isViewLoaded()) << "nothing touched the view";
    auto model = std::dynamic_pointer_cast<RouteTestViewModel>(screen->viewModel());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name(), "箱装");
    EXPECT_EQ(model->count(), 3);

    // An unknown model class sets no model; "properties" cannot smuggle one in.
    auto unknownModel = route;
    unknownModel.set("viewModelClass", "NoSuchModel");
    // The property dictionary now also carries a viewModel key, to show that key is not applied
    // like an ordinary property when viewModelClass names no model.
    auto p = unknownModel["properties"];
    p.set("viewModel", Value::dictionary({ { "name", "x" } }));
    unknownModel.set("properties", p);
    auto second = std::dynamic_pointer_cast<RouteTestScreen>(router->constructViewController(unknownModel));
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->viewModel());

    // A screen class named as a model class gives no model either.
    auto screenAsModel = route;
    // RouteTestScreen is registered but is a screen, not a model class, so no view model is made
    // from it.
    screenAsModel.set("viewModelClass", "RouteTestScreen");
    auto third = std::dynamic_pointer_cast<RouteTestScreen>(router->constructViewController(screenAsModel));
    ASSERT_TRUE(third);
    EXPECT_FALSE(third->viewModel());

    // A view model for a screen without a viewModel property is skipped.
    auto web = router->constructViewController(Value::dictionary({ { "storyboard", "Common" }, { "controller", "QVWebViewController" },
        { "viewModel", Value::dictionary() }, { "viewModelClass", "RouteTestViewModel" } }));
    // Only the screen's type is checked: a model with no viewModel property to receive it must not
    // stop the screen from being built.
    EXPECT_TRUE(std::dynamic_pointer_cast<QVWebViewController>(web));
}

TEST_F(QVMainRouterTest, MalformedRouteDictionariesGiveNothing)
{
    // Each entry is not a dictionary, lacks a usable controller string, names a storyboard or
    // scene that is not registered, or names a class that is missing or not a view controller;
    // each one yields no screen.
    for (const auto& route : std::vector<Value> {
             Value(),
             Value("cratemill://orders"),
             Value::array({ "RouteTest" }),
             Value::dictionary({ { "storyboard", "RouteTest" } }),
             Value::dictionary({ { "storyboard", "RouteTest" }, { "controller", "" } }),
             Value::dictionary({ { "storyboard", "RouteTest" }, { "controller", 12 } }),
             Value::dictionary({ { "storyboard", "NoSuchBoard" }, { "controller", "RouteTestScreen" } }),
             Value::dictionary({ { "storyboard", "RouteTest" }, { "controller", "NoSuchScene" } }),
             Value::dictionary({ { "controller", "NoSuchClass" } }),
             // A registered class that is not a screen.
             Value::dictionary({ { "controller", "RouteTestViewModel" } }),
         })
        EXPECT_FALSE(router->constructViewController(route)) << route.dump();
    // "properties" of the wrong kind are ignored, the screen is still made.
    EXPECT_TRUE(router->constructViewController(
        Value::dictionary({ { "storyboard", "RouteTest" }, { "controller", "RouteTestScreen" }, { "properties", "goodsId=1" } })));
}

TEST_F(QVMainRouterTest, TheFirstRootIsTheShellOnlyWhenAPasswordIsStored)
{
    // Nothing is stored yet, so bootstrap picks the login root and records it as the current root
    // but leaves the window untouched.
    auto first = router->bootstrapViewController();
    EXPECT_EQ(router->currentRootIndex(), QVMainRouter::RootLoginRegister);
    EXPECT_EQ(first->title(), "QVLoginController");
    EXPECT_EQ(first, router->currentRootViewController());
    EXPECT_FALSE(window->rootViewController()) << "the caller installs the root";
    EXPECT_NE(router->bootstrapViewController(), first) << "every call builds anew";

    // After signIn the same call returns a tab shell whose four tabs are, in order, the Home,
    // Category, ShopCar and UserCenter navigation scenes.
    signIn();
    auto shell = std::dynamic_pointer_cast<ui::TabBarController>(router->bootstrapViewController());
    ASSERT_TRUE(shell);
    EXPECT_EQ(router->currentRootIndex(), QVMainRouter::RootHome);
    ASSERT_EQ(shell->viewControllers().size(), 4u);
    std::vector<std::string> titles;
    for (auto& t : shell->viewControllers())
        titles.push_back(t->title());
    EXPECT_EQ(titles, (std::vector<std::string> { "QVHomePageNavigationController", "CategoryV2Navigation", "ShopCar", "UserCenter" }));
}

TEST_F(QVMainRouterTest, RootSwitchesKeepTheControllerOfTheIndexShown)
{
    // The second call to the same index reuses the kept controller, so the login scene is built
    // only once.
    router->toLoginRegisterStoryBoard();
    router->toLoginRegisterStoryBoard();
    EXPECT_EQ(built["LoginRegister/QVLoginController"], 1);
    auto login = window->rootViewController();
    EXPECT_EQ(login, router->currentRootViewController());
    // The switch also makes the window key, so the shown root receives input.
    EXPECT_TRUE(window->isKeyWindow());

    // Something else took the window: the kept controller comes back without being rebuilt.
    window->setRootViewController(ui::ViewController::create());
    router->toLoginRegisterStoryBoard();
    EXPECT_EQ(window->rootViewController(), login);
    EXPECT_EQ(built["LoginRegister/QVLoginController"], 1);

    // Login to shell builds a fresh shell with its tabs; repeating keeps it.
    router->toHomeStoryBoard();
    auto shell = std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController());
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->viewControllers().size(), 4u);
    router->toHomeStoryBoard();
    EXPECT_EQ(window->rootViewController(), shell);
    EXPECT_EQ(built["Home/QVHomeTabBarController"], 1);

    // Back and forth builds anew each time the index changes.
    router->toLoginRegisterStoryBoard();
    EXPECT_EQ(built["LoginRegister/QVLoginController"], 2);
    router->toHomeStoryBoard();
    EXPECT_EQ(built["Home/QVHomeTabBarController"], 2);
    EXPECT_NE(window->rootViewController(), shell);
}

TEST_F(QVMainRouterTest, AnAppPathResetsTheShellToTheHomeTabAndPushesThere)
{
    auto tabs = showShell();
    ASSERT_TRUE(tabs);
    // The cart tab is selected with a pushed screen; the home tab has one too.
    auto homeExtra = ui::ViewController::create();
    // The home tab gets an extra screen and the cart tab is selected with a pushed screen, so the
    // reset can be seen touching both tabs differently.
    tab(tabs, 0)->pushViewController(homeExtra, false);
    tabs->setSelectedIndex(2);
    tab(tabs, 2)->pushViewController(ui::ViewController::create(), false);
    ASSERT_EQ(tab(tabs, 2)->viewControllers().size(), 2u);

    // The path selects tab 0 and pops the previously selected tab to its root. It pushes the
    // orders screen onto the home tab's existing stack, with the tab bar hidden as the route's
    // hidesBottomBarWhenPushed asks.
    router->fromHomeToPath("cratemill://orders/waitCheck");
    // The push animates; advancing slightly past TransitionDuration lets it finish before the
    // stacks are read.
    advance(ui::ViewController::TransitionDuration + 0.05);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(tab(tabs, 2)->viewControllers().size(), 1u) << "the selected tab went back to its root";
    auto home = tab(tabs, 0)->viewControllers();
    ASSERT_EQ(home.size(), 3u) << "pushed on top of what the home tab showed";
    EXPECT_EQ(home[1], homeExtra);
    auto orders = std::dynamic_pointer_cast<QVOrderListContainer>(home[2]);
    ASSERT_TRUE(orders);
    EXPECT_EQ(orders->oriType(), "waitCheck");
    EXPECT_TRUE(tabs->tabBar()->isHidden());

    // Unknown and malformed paths do nothing at all.
    router->fromHomeToPath("cratemill://Orders");
    router->fromHomeToPath("cratemill://unknown/1");
    // A full second passes so that any push the bad paths had queued would have landed before the
    // count is read.
    advance(1);
    EXPECT_EQ(tab(tabs, 0)->viewControllers().size(), 3u);
}

TEST_F(QVMainRouterTest, AnAppPathDismissesWhatThePresentedScreenAndAlertAndPopupsCover)
{
    auto tabs = showShell();
    ASSERT_TRUE(tabs);
    auto details = ui::ViewController::create();
    // A presented screen and a shown popup both cover the shell before the path arrives.
    ASSERT_TRUE(tabs->presentViewController(details, false));
    auto content = ui::View::create(gfx::Rect { 0, 0, 100, 100 });
    auto popup = kit::Popup::create(content);
    ASSERT_TRUE(popup->show());

    // One path closes the presented screen and every shown popup, then pushes the coupon screen
    // with actId 57 on the home tab.
    router->fromHomeToPath("cratemill://coupon/57");
    advance(ui::ViewController::TransitionDuration + 0.05);
    EXPECT_FALSE(tabs->presentedViewController());
    EXPECT_TRUE(kit::Popup::shownPopups().empty());
    auto top = std::dynamic_pointer_cast<QVGetCouponController>(tab(tabs, 0)->topViewController());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->actId(), 57);

    // A shown alert closes too.
    auto alert = ui::AlertController::create("t", "m", ui::AlertControllerStyle::Alert);
    ASSERT_TRUE(tabs->presentViewController(alert, false));
    // The presented alert is dismissed like any other presented controller before the balance
    // screen is pushed.
    router->fromHomeToPath("cratemill://balance");
    advance(ui::ViewController::TransitionDuration + 0.05);
    EXPECT_FALSE(tabs->presentedViewController());
    EXPECT_EQ(tab(tabs, 0)->topViewController()->title(), "QVBalanceController");
}

TEST_F(QVMainRouterTest, PathsThatArriveWhileTheLoginScreensShowAreDropped)
{
    router->toLoginRegisterStoryBoard();
    auto login = window->rootViewController();
    // Both calls arrive while the login root shows; after a second the login root is unchanged and
    // presents nothing.
    router->fromHomeToPath("cratemill://orders");
    router->fromHomeToWeb("https://shop.example/page");
    advance(1);
    EXPECT_EQ(window->rootViewController(), login);
    EXPECT_FALSE(login->presentedViewController());
    EXPECT_EQ(built["UserCenter/QVOrderListContainer"], 1) << "built, then dropped";
}

TEST_F(QVMainRouterTest, WebPathsOpenOnlyHttpsAddresses)
{
    // The allowed-host variable holds shop.example while webHosts is alive.
    fnd::testing::ScopedEnvironment webHosts { "CRATEMILL_WEB_ALLOWED_HOSTS", "shop.example" };
    std::vector<std::string> browser;
    // The handler records addresses instead of opening them, so the case can see which pages went
    // to the browser.
    ui::Application::sharedApplication()->setOpenURLHandler([&](const std::string& url) {
        browser.push_back(url);
        return true;
    });
    auto tabs = showShell();
    ASSERT_TRUE(tabs);
    // Rejected inputs include plain http, non-web schemes, https with no host, an address with a
    // space, the app scheme and the empty string; none pushes a screen or reaches the browser.
    for (const char* rejected : { "http://shop.example/page", "javascript:alert(1)", "file:///etc/passwd", "https://", "https:///path",
             "https://shop.example/a b", "cratemill://orders", "" }) {
        router->fromHomeToWeb(rejected);
        advance(ui::ViewController::TransitionDuration + 0.05);
        EXPECT_EQ(tab(tabs, 0)->viewControllers().size(), 1u) << rejected;
    }
    EXPECT_EQ(built["Common/QVWebViewController"], 0);
    EXPECT_TRUE(browser.empty());

    // Another host's page opens in the browser, and no screen is pushed for it.
    router->fromHomeToWeb("https://elsewhere.example/page");
    advance(ui::ViewController::TransitionDuration + 0.05);
    EXPECT_EQ(tab(tabs, 0)->viewControllers().size(), 1u);
    EXPECT_EQ(built["Common/QVWebViewController"], 0);
    EXPECT_EQ(browser, std::vector<std::string> { "https://elsewhere.example/page" });

    // Upper-case scheme letters, a port and a query do not stop an allowed host from opening
    // in-app, and the screen gets the address as written.
    router->fromHomeToWeb("HTTPS://shop.example:8443/page?x=1");
    advance(ui::ViewController::TransitionDuration + 0.05);
    auto web = std::dynamic_pointer_cast<QVWebViewController>(tab(tabs, 0)->topViewController());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->webUrl(), "HTTPS://shop.example:8443/page?x=1");
    EXPECT_TRUE(web->hidesBottomBarWhenPushed());
}

TEST_F(QVMainRouterTest, ARefusedReLoginAlertLeadsBackToTheLoginScreens)
{
    auto tabs = showShell();
    ASSERT_TRUE(tabs);
    auto content = ui::View::create(gfx::Rect { 0, 0, 100, 100 });
    ASSERT_TRUE(kit::Popup::create(content)->show());

    // The authorization-failure notification carries the server error in userInfo under "error".
    // The alert shows that error's text as its message, and shown popups are closed first.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kAuthorizedFailedNotification, {},
        Value::dictionary({ { "error", Value(fnd::Error::make(kQVServerDomain, -10000, std::string("用户名或密码错误"))) } }));
    EXPECT_TRUE(kit::Popup::shownPopups().empty());
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "用户登录失败");
    EXPECT_EQ(alert->message(), "用户名或密码错误");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "确认");
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Cancel);
    EXPECT_EQ(window->rootViewController(), tabs) << "nothing changes before the button";

    // Tapping the only, cancel-style button switches the root to the login screens; advance lets
    // that switch finish.
    ASSERT_TRUE(alert->tapAction(0, false));
    advance(1);
    EXPECT_EQ(router->currentRootIndex(), QVMainRouter::RootLoginRegister);
    EXPECT_EQ(window->rootViewController()->title(), "QVLoginController");

    // Without an error the message is empty.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kAuthorizedFailedNotification);
    auto second = shownAlert();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->message(), "");
}

TEST_F(QVMainRouterTest, ASecondVersionAlertReplacesTheFirstAndItsButtonOpensTheStorePage)
{
    std::vector<std::string> opened;
    ui::Application::sharedApplication()->setOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    auto tabs = showShell();
    ASSERT_TRUE(tabs);
    auto userInfo = Value::dictionary({ { "error", Value(fnd::Error::make(kQVServerDomain, -10004, std::string("当前版本过低，请升级app"))) } });
    // The version-failure notification shows an alert whose message is the text of the error in
    // userInfo.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kVersionFailedNotifiation, {}, userInfo);
    auto first = shownAlert();
    ASSERT_TRUE(first);
    // Posting again dismisses the first alert and presents a new one from the shell, so two
    // postings leave a single alert shown.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kVersionFailedNotifiation, {}, userInfo);
    auto second = shownAlert();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->presentingViewController()) << "the first alert is gone";
    EXPECT_EQ(second->presentingViewController(), tabs);
    EXPECT_EQ(second->message(), "当前版本过低，请升级app");
    ASSERT_EQ(second->actions().size(), 1u);
    EXPECT_EQ(second->actions()[0]->title(), "确认");

    // The button opens a store address through the application handler, and the shell stays root
    // afterwards.
    ASSERT_TRUE(second->tapAction(0, false));
    advance(1);
    ASSERT_EQ(opened.size(), 1u);
    // The expected address is picked from DeploymentSettings according to QVGlobalData's hostEnv,
    // so this check holds for either setting.
    EXPECT_EQ(opened[0], QVGlobalData::sharedObj()->hostEnv() == 2 ? DeploymentSettings::storeURL() : DeploymentSettings::betaURL());
    EXPECT_FALSE(opened[0].empty());
    EXPECT_EQ(window->rootViewController(), tabs);
}
