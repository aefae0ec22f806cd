/*
 * Drives the real home screen end to end: the Home storyboard builds the navigation controller, a
 * loopback server scripts the list, reminder and message replies, and the virtual clock moves
 * timers and animations. Screens that the home page opens are swapped for QVHomeOpenedScreen
 * through storyboard and class registration, so a test can read which scene was pushed and what it
 * was handed. Each test signs a store in or leaves it out, opens the screen, then acts through
 * taps, notifications, scroll offsets and clock advances, calling settle() after each step so
 * queued work and short animations have run before the checks. Shared singletons are reset in
 * SetUp and TearDown so one test cannot leak into the next.
 */
#include "account/QVUserViewModel.h"
#include "catalogue/QVSearchHistoryController.h"
#include "catalogue/QVSearchViewModel.h"
#include "catalogue/SearchScenes.h"
#include "core/QVBaseViewController.h"
#include "home/HomeScenes.h"
#include "home/QVHomePageActivityCell.h"
#include "home/QVHomePageCollectionCell.h"
#include "home/QVHomePageCollectionItem.h"
#include "home/QVHomePageController.h"
#include "home/QVHomePageHeaderFooterBannerView.h"
#include "home/QVMsgViewModel.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/WebImage.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "tests/ui/Screenshot.h"
#include "ui/QVHelper.h"
#include "ui/QVMainRouter.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;

// A screen that the home page opens, standing in for the real one: it keeps what it was given.
class QVHomeOpenedScreen : public QVBaseViewController {
    CM_PROPERTIES(QVHomeOpenedScreen, QVBaseViewController, (std::string, webUrl, setWebUrl));

public:
    // The constructor is protected, so create() is the only way to build one; it keeps the scene
    // name the registration was made for, which the tests compare against.
    static std::shared_ptr<QVHomeOpenedScreen> create(std::string scene)
    {
        auto s = std::shared_ptr<QVHomeOpenedScreen>(new QVHomeOpenedScreen);
        s->scene = std::move(scene);
        return s;
    }
    std::string scene;

protected:
    QVHomeOpenedScreen() = default;
};

CM_DEFINE_CLASS(QVHomeOpenedScreen)

namespace {

// Paths the loopback server answers: the home list, the activity reminder count and the message
// count.
const char* const ListPath = "/api/promotion/home/list";
const char* const RemindPath = "/api/push/activity/remind";
const char* const MsgPath = "/api/push/remind";

std::string join(const std::vector<std::string>& items)
{
    std::string text;
    for (auto& i : items)
        text += (text.empty() ? "" : ",") + i;
    return text;
}

// `end` is an end-date string such as inSeconds() returns, and `bound` fills agentBind, which
// decides whether a card shows its tag.
std::string activity(int id, bool bound, const std::string& end, const std::string& agent = "城东批发")
{
    return fnd::format(R"({"activityId":%@,"title":"活动%@","agentName":"%@","agentBind":%@,"endDate":"%@"})", id, id, agent,
        bound ? "true" : "false", end);
}

// An empty appPath or webPath leaves that key out, which the tap tests use for items with no path
// at all.
std::string tile(int id, const std::string& title, const std::string& appPath, const std::string& webPath = {})
{
    std::string t = fnd::format(R"({"itemId":%@,"title":"%@")", id, title);
    if (!appPath.empty())
        t += R"(,"appPath":")" + appPath + "\"";
    if (!webPath.empty())
        t += R"(,"webPath":")" + webPath + "\"";
    return t + "}";
}

// Every list reply built here succeeds with code 200; failures are routed as literal JSON in the
// tests.
std::string reply(const std::vector<std::string>& items)
{
    return R"({"data":{"code":200,"homeList":[)" + join(items) + "]}}";
}

std::string bannerItem(const std::vector<std::string>& content, int autoScrolling = 5)
{
    return R"({"type":"banner","autoScrolling":)" + std::to_string(autoScrolling) + R"(,"content":[)" + join(content) + "]}";
}

std::string gridItem(const std::vector<std::string>& content)
{
    return R"({"type":"shortcut","content":[)" + join(content) + "]}";
}

std::string activityItem(const std::vector<std::string>& content)
{
    return R"({"type":"activity","content":[)" + join(content) + "]}";
}

// "yyyy-MM-dd HH:mm:ss" local time, `seconds` from now on the virtual clock.
std::string inSeconds(double seconds)
{
    return QVHelper::dateToString(fnd::Date::now().dateByAddingTimeInterval(seconds));
}

// The colour channels are compared within 0.01, but alpha is checked against the expected value
// within 0.001, since the search strip keeps one colour and only its alpha changes with the
// offset.
bool sameColor(gfx::Color a, gfx::Color b, double alpha)
{
    return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 && std::abs(a.blue - b.blue) < 0.01
        && std::abs(a.alpha - alpha) < 0.001;
}

class QVHomePageScreenTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        kit::WebImage::sharedManager().resetForTesting();
        kit::Analytics::sharedInstance().resetForTesting();
        registerHomeScenes();
        registerSearchScenes();
        for (auto [storyboard, scene] : std::vector<std::pair<const char*, const char*>> { { "Search", "QVSearchController" },
                 { "Search", "QVExtendSearchController" }, { "Common", "QVWebViewController" },
                 { "UserCenter", "QVOrderListContainer" } }) {
            std::string name = scene;
            ui::Storyboard::registerScene(storyboard, scene, [name] { return QVHomeOpenedScreen::create(name); });
        }
        // The user is installed as the registry user, so setStoreId on this object is what the
        // home screen reacts to.
        user = QVUserViewModel::create();
        QVUserViewModel::setRegistryUser(user);
        msg = QVMsgViewModel::create();
        // The controller asks this callback for its message model, so tests can drive the badge
        // through `msg`.
        QVHomePageController::setMessageModel([this] { return msg; });
        // Zero-count replies by default, so reminder and message requests succeed unless a test
        // routes its own reply.
        server->route("GET", RemindPath, Reply::json(R"({"data":{"code":200,"newMesNum":0}})"));
        server->route("GET", MsgPath, Reply::json(R"({"data":{"code":200,"newMesNum":0}})"));
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }

    // Banners are dismissed and the root controller cleared first, so the window lets go of the
    // navigation stack before the test's own pointers are dropped; then the global registrations
    // are undone and shared state reset.
    void TearDown() override
    {
        kit::BannerMessage::dismissAllNotifications();
        if (window)
            window->setRootViewController(nullptr);
        window.reset();
        navigation.reset();
        home.reset();
        QVHomePageController::setMessageModel({});
        QVUserViewModel::setRegistryUser(nullptr);
        for (auto name : { "Home", "Search", "Common", "PromoteSales", "UserCenter" })
            ui::Storyboard::removeStoryboard(name);
        kit::WebImage::sharedManager().resetForTesting();
        ui::Application::sharedApplication()->resetForTesting();
        ApiFixture::TearDown();
    }

    void open()
    {
        // Builds the navigation controller from the Home storyboard; the home controller is its
        // top view controller and only appears once the window is given it.
        navigation = std::dynamic_pointer_cast<ui::NavigationController>(QVMainRouter::initVCWithIdentifier("QVHomePageNavigationController", "Home"));
        ASSERT_TRUE(navigation);
        home = std::dynamic_pointer_cast<QVHomePageController>(navigation->topViewController());
        ASSERT_TRUE(home);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        settle();
    }

    // Drains queued work, moves the clock one second, drains again and lays out, so requests
    // started by the first step and animations or delays under a second, such as the 0.2 s strip
    // fade, have finished before a test checks the screen.
    void settle()
    {
        drain();
        advance(1);
        drain();
        window->layoutIfNeeded();
    }

    std::size_t listRequests() { return server->requestsTo(ListPath).size(); }

    std::shared_ptr<QVHomeOpenedScreen> pushed()
    {
        return std::dynamic_pointer_cast<QVHomeOpenedScreen>(navigation->topViewController());
    }

    void backToHome()
    {
        navigation->popToRootViewController(false);
        settle();
    }

    // Row r of section 0 as the table currently shows it.
    std::shared_ptr<ui::TableViewCell> row(std::ptrdiff_t r) { return home->homeTableView()->cellForRowAtIndexPath({ 0, r }); }

    // Only this host counts as allowed for web paths while the fixture lives; as a member it is
    // set before SetUp runs, and the web path tests rely on it.
    fnd::testing::ScopedEnvironment webHosts { "CRATEMILL_WEB_ALLOWED_HOSTS", "shop.example" };
    std::shared_ptr<QVUserViewModel> user;
    std::shared_ptr<QVMsgViewModel> msg;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<QVHomePageController> home;
};

// List requests traced: none while no store is signed in; 1 on store 7, which fails and shows the
// reload view and an error banner; 2 when the network returns after that failure; still 2 when it
// returns with the list showing; 3 on the invitation notification; still 3 on signing out with
// store 0; 4 on store 9; still 4 for store 9 again; 5 from onReloadAction, failing once more; and
// 6 from the reload view's button, whose empty list brings back the empty notice.
TEST_F(QVHomePageScreenTest, EmptyAndFailureStatesAndEveryReloadTrigger)
{
    server->route("GET", ListPath, Reply::json(R"({"data":{"code":500,"desc":"系统繁忙"}})"));
    open();
    EXPECT_EQ(listRequests(), 0u) << "no store signed in: no load";
    EXPECT_FALSE(home->emptyView()->isHidden()) << "before the first reply the empty notice fades in";
    EXPECT_DOUBLE_EQ(home->emptyView()->alpha(), 1);
    EXPECT_TRUE(home->reloadView()->isHidden());
    EXPECT_DOUBLE_EQ(home->searchTopSpace()->constant(), 0);
    EXPECT_DOUBLE_EQ(home->homeTableTopSpace()->constant(), 0);
    EXPECT_DOUBLE_EQ(home->homeTableBottomSpace()->constant(), 0);
    auto empty = renderScreenshot(*window, "home-empty");
    ASSERT_TRUE(empty);

    user->setStoreId(7);
    settle();
    EXPECT_EQ(listRequests(), 1u) << "a store signing in loads the list";
    EXPECT_FALSE(home->reloadView()->isHidden());
    EXPECT_TRUE(home->homeTableView()->isHidden());
    EXPECT_TRUE(home->emptyView()->isHidden());
    EXPECT_FALSE(home->refreshView()->isRefreshing());
    auto banner = kit::BannerMessage::currentBanner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title(), "系统繁忙");
    EXPECT_EQ(banner->type(), kit::BannerMessage::Type::Error);
    auto failure = renderScreenshot(*window, "home-failure");
    ASSERT_TRUE(failure);
    kit::BannerMessage::dismissAllNotifications();

    // The network coming back after a failure reloads; the reply with rows replaces the notice.
    server->route("GET", ListPath, Reply::json(reply({ gridItem({ tile(1, "收藏", "cratemill://favorites") }) })));
    fnd::NotificationCenter::defaultCenter().postNotificationName("kNetworkReachable");
    settle();
    EXPECT_EQ(listRequests(), 2u);
    EXPECT_TRUE(home->reloadView()->isHidden());
    EXPECT_FALSE(home->homeTableView()->isHidden());
    EXPECT_TRUE(home->emptyView()->isHidden());
    EXPECT_EQ(home->homeTableView()->numberOfRowsInSection(0), 1);

    // While the list shows, the network coming back does not reload.
    fnd::NotificationCenter::defaultCenter().postNotificationName("kNetworkReachable");
    settle();
    EXPECT_EQ(listRequests(), 2u);

    fnd::NotificationCenter::defaultCenter().postNotificationName("kInvitedSuccessNotification");
    settle();
    EXPECT_EQ(listRequests(), 3u) << "a bound supplier reloads";

    user->setStoreId(0);
    settle();
    EXPECT_EQ(listRequests(), 3u) << "signing out does not reload";
    user->setStoreId(9);
    settle();
    EXPECT_EQ(listRequests(), 4u);
    user->setStoreId(9);
    settle();
    EXPECT_EQ(listRequests(), 4u) << "the same store again does not reload";

    // The reload button.
    server->route("GET", ListPath, Reply::json(R"({"data":{"code":500,"desc":"系统繁忙"}})"));
    home->onReloadAction();
    settle();
    ASSERT_FALSE(home->reloadView()->isHidden());
    server->route("GET", ListPath, Reply::json(reply({})));
    // The button is found among the reload view's subviews by type; if there were several, the
    // last one would win.
    std::shared_ptr<ui::Button> button;
    for (auto& v : home->reloadView()->subviews())
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v))
            button = b;
    ASSERT_TRUE(button);
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    EXPECT_EQ(listRequests(), 6u);
    EXPECT_TRUE(home->reloadView()->isHidden());
    EXPECT_FALSE(home->emptyView()->isHidden()) << "an empty list shows the empty notice";
}

// Only the reminder tile of the first grid gets the count and becomes actRemindViewModel; the same
// path in a later grid stays at 0, and a single count request serves the whole load.
TEST_F(QVHomePageScreenTest, TheReminderShortcutCarriesTheReminderCount)
{
    server->route("GET", RemindPath, Reply::json(R"({"data":{"code":200,"newMesNum":5}})"));
    server->route("GET", ListPath,
        Reply::json(reply({ gridItem({ tile(1, "订单", "cratemill://orders"), tile(2, "活动提醒", "cratemill://message/activity") }),
            activityItem({ activity(3, true, inSeconds(7200)) }), gridItem({ tile(4, "活动提醒", "cratemill://message/activity") }) })));
    user->setStoreId(7);
    open();
    auto list = home->viewModel()->homePageList();
    ASSERT_EQ(list.size(), 3u);
    auto first = std::static_pointer_cast<QVHomePageCellShortcutViewModel>(list[0]);
    auto second = std::static_pointer_cast<QVHomePageCellShortcutViewModel>(list[2]);
    EXPECT_EQ(home->actRemindViewModel(), first->content()[1]);
    EXPECT_EQ(first->content()[1]->badgeCount(), 5u);
    EXPECT_EQ(second->content()[0]->badgeCount(), 0u) << "only the first grid's reminder tile";
    EXPECT_EQ(server->requestsTo(RemindPath).size(), 1u);
    auto grid = std::dynamic_pointer_cast<QVHomePageCollectionCell>(row(0));
    ASSERT_TRUE(grid);
    auto reminder = std::dynamic_pointer_cast<QVHomePageCollectionItem>(grid->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->badgeLab()->text(), "5");
    EXPECT_FALSE(reminder->badgeLab()->isHidden());

    // A later count shows at once on the tile.
    server->route("GET", RemindPath, Reply::json(R"({"data":{"code":200,"newMesNum":2}})"));
    // With initialisation marked complete, viewWillAppear asks for the count again, and the new
    // value reaches the visible tile without reloading the list.
    global->setIsInitComplete(true);
    home->viewWillAppear(false);
    settle();
    EXPECT_EQ(reminder->badgeLab()->text(), "2");

    // A list without the reminder shortcut asks for no count.
    server->route("GET", ListPath, Reply::json(reply({ gridItem({ tile(1, "订单", "cratemill://orders") }) })));
    auto before = server->requestsTo(RemindPath).size();
    home->onReloadAction();
    settle();
    EXPECT_FALSE(home->actRemindViewModel());
    EXPECT_EQ(server->requestsTo(RemindPath).size(), before);
}

// The list holds one head banner with an https web path, six tiles covering app paths, the support
// path and several web paths, and one unbound activity card, so each kind of tap can be checked
// for what it pushes, presents and logs.
TEST_F(QVHomePageScreenTest, TapsOpenActivitiesAppPathsAndOnlyHttpsWebPaths)
{
    server->route("GET", ListPath,
        Reply::json(reply({ bannerItem({ tile(1, "春季", "", "https://shop.example/spring") }),
            gridItem({ tile(2, "订单", "cratemill://orders"), tile(3, "客服", "cratemill://support/4005550199"),
                tile(4, "", "cratemill://unknown", "https://shop.example/x"), tile(5, "网页", "", "http://shop.example/plain"),
                tile(6, "脚本", "", "javascript:alert(1)"), tile(7, "没有路径", "") }),
            activityItem({ activity(8, false, inSeconds(7200)) }) })));
    user->setStoreId(7);
    open();
    // A reference to the analytics container, so it sees every event logged after this line.
    auto& events = kit::Analytics::sharedInstance().events();
    auto grid = std::static_pointer_cast<QVHomePageCellShortcutViewModel>(home->viewModel()->homePageList()[0]);
    auto head = home->viewModel()->headBannerData();
    ASSERT_TRUE(head);

    // The head banner's https web path opens the web page screen.
    auto header = std::dynamic_pointer_cast<QVHomePageHeaderFooterBannerView>(home->homeTableView()->headerViewForSection(0));
    ASSERT_TRUE(header);
    header->bannerView()->tapCurrentItem();
    settle();
    auto web = pushed();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->scene, "QVWebViewController");
    EXPECT_EQ(web->webUrl(), "https://shop.example/spring");
    EXPECT_TRUE(web->hidesBottomBarWhenPushed());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["name"].stringValue(), "Banner");
    EXPECT_EQ(events.back()["attributes"]["itemName"].stringValue(), "春季");
    backToHome();

    // An app path opens our own screen, titled after the item.
    home->clickView(nullptr, 0, grid->content()[0]);
    settle();
    ASSERT_TRUE(pushed());
    EXPECT_EQ(pushed()->scene, "QVOrderListContainer");
    EXPECT_EQ(pushed()->title(), "订单");
    EXPECT_EQ(events.back()["name"].stringValue(), "Shortcut");
    EXPECT_EQ(events.back()["attributes"]["itemName"].stringValue(), "订单");
    backToHome();

    // The support path shows its alert on the home page.
    home->clickView(nullptr, 1, grid->content()[1]);
    settle();
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(home->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "客服热线");
    home->dismissViewController(false);
    settle();

    // An app path that opens nothing does nothing, even with a web path; no title, no event.
    auto eventCount = events.size();
    // Indexes 2 to 5 are tiles 4 to 7: an unknown app path with a web path, a plain http web path,
    // a javascript address and no path at all. Three are titled and log an event even though
    // nothing opens; tile 4 has an empty title and logs none, hence eventCount + 3.
    for (std::size_t i : { 2u, 3u, 4u, 5u }) {
        SCOPED_TRACE(i);
        home->clickView(nullptr, std::ptrdiff_t(i), grid->content()[i]);
        settle();
        EXPECT_EQ(navigation->viewControllers().size(), 1u) << "only https addresses open";
        EXPECT_FALSE(home->presentedViewController());
    }
    EXPECT_EQ(events.size(), eventCount + 3) << "the untitled item logs nothing";

    // An activity card opens the activity's goods.
    home->homeTableView()->tap({ 0, 1 });
    settle();
    auto goods = pushed();
    ASSERT_TRUE(goods);
    EXPECT_EQ(goods->scene, "QVExtendSearchController");
    auto search = std::dynamic_pointer_cast<QVSearchViewModel>(goods->viewModel());
    ASSERT_TRUE(search);
    auto card = std::static_pointer_cast<QVHomePageCellActivityViewModel>(home->viewModel()->homePageList()[1]);
    ASSERT_TRUE(search->actViewModel());
    EXPECT_EQ(search->actViewModel()->activityId(), 8);
    backToHome();

    // A grid row itself opens nothing.
    home->homeTableView()->tap({ 0, 0 });
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// Only https addresses on the allowed host push the web screen, and host matching ignores case and
// a trailing dot. Any other https host, including one that starts with the allowed name or puts it
// after a backslash and an @, goes to the browser through the application's URL handler instead.
// An address with a broken host or plain http goes nowhere.
TEST_F(QVHomePageScreenTest, AWebPathOfAnotherHostOpensTheBrowserAndPushesNothing)
{
    std::vector<std::string> browser;
    ui::Application::sharedApplication()->setOpenURLHandler([&](const std::string& url) {
        browser.push_back(url);
        return true;
    });
    user->setStoreId(7);
    open();
    struct Case {
        const char* webPath;
        bool screen;
        bool toBrowser;
    };
    const Case cases[] = {
        { "https://shop.example/spring", true, false },
        { "https://SHOP.example./spring", true, false },
        { "https://elsewhere.example/offer", false, true },
        { "https://shop.example.elsewhere.example/", false, true },
        { "https://elsewhere.example\\@shop.example/", false, true },
        { "https://[shop.example/", false, false },
        { "http://shop.example/plain", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.webPath);
        browser.clear();
        // The item is built directly rather than from a list, so only its title and webPath are
        // set.
        auto item = QVHomePageBannerViewModel::create();
        item->setTitle(std::string("网页"));
        item->setWebPath(std::string(c.webPath));
        home->clickView(nullptr, 0, item);
        settle();
        if (c.screen) {
            ASSERT_TRUE(pushed());
            EXPECT_EQ(pushed()->scene, "QVWebViewController");
            EXPECT_EQ(pushed()->webUrl(), c.webPath);
            backToHome();
        } else {
            EXPECT_EQ(navigation->viewControllers().size(), 1u) << "no screen is pushed";
        }
        EXPECT_EQ(browser, c.toBrowser ? std::vector<std::string> { c.webPath } : std::vector<std::string> {});
    }
}

// Tapping the field never starts editing: becomeFirstResponder returns false and the history
// screen is presented instead, carrying the handler that receives the chosen text.
TEST_F(QVHomePageScreenTest, SearchOpensTheHistoryAndThenTheResults)
{
    open();
    EXPECT_FALSE(home->searchTF()->becomeFirstResponder()) << "the field never edits";
    settle();
    auto history = std::dynamic_pointer_cast<QVSearchHistoryController>(home->presentedViewController());
    ASSERT_TRUE(history);
    ASSERT_TRUE(history->searchHandler());

    // Blanks open nothing.
    history->searchHandler()("   ");
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    home->dismissViewController(false);
    settle();

    // The text the history hands back opens the text search for it, trimmed.
    history->searchHandler()("  可乐 ");
    settle();
    auto results = pushed();
    ASSERT_TRUE(results);
    EXPECT_EQ(results->scene, "QVSearchController");
    EXPECT_TRUE(results->hidesBottomBarWhenPushed());
    auto search = std::dynamic_pointer_cast<QVSearchViewModel>(results->viewModel());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->searchText(), "可乐");
    auto& events = kit::Analytics::sharedInstance().events();
    ASSERT_FALSE(events.empty());
    // The analytics event records the trimmed query, not the text as typed.
    EXPECT_EQ(events.back()["event"].stringValue(), "search");
    EXPECT_EQ(events.back()["query"].stringValue(), "可乐");
}

// The strip's colour alpha is 0.9 × y / 140, clamped to 0 below zero and to 0.9 from 140 on: 70
// gives 0.45 and 14 gives 0.09, while the view's own alpha stays 1. The offsets are not in order,
// so each one sets the colour afresh rather than stepping from the last.
TEST_F(QVHomePageScreenTest, TheSearchStripTakesColourAsTheListScrolls)
{
    open();
    struct Case {
        double y;
        double alpha;
    };
    const Case cases[] = { { 0, 0 }, { 70, 0.45 }, { 140, 0.9 }, { 200, 0.9 }, { 14, 0.09 }, { -30, 0 } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.y);
        home->updateSearchViewForOffset(c.y);
        EXPECT_TRUE(sameColor(home->searchView()->backgroundColor(), C7(), c.alpha));
        EXPECT_DOUBLE_EQ(home->searchView()->alpha(), 1);
    }
    // Pulled down while refreshing: the strip fades out in 0.2 s and keeps its colour.
    home->updateSearchViewForOffset(100);
    home->refreshView()->beginRefreshing();
    home->updateSearchViewForOffset(-40);
    EXPECT_DOUBLE_EQ(home->searchView()->alpha(), 0);
    // The colour from offset 100 stays at 0.9 × 100 / 140 ≈ 0.643 while only the view alpha drops
    // to 0; settle then lets the fade finish.
    EXPECT_TRUE(sameColor(home->searchView()->backgroundColor(), C7(), 0.9 * 100 / 140));
    settle();
}

// The end lies 10830 s ahead; after open's settle and 60 s more the label moves from three hours
// to 2 h 59 min. 120 s in the background and 60 s under the search screen pass without an update;
// when home appears again 243 s have passed in all, leaving 10587 s, which shows as 2 h 56 min.
TEST_F(QVHomePageScreenTest, TheMinuteTimerCountsTheVisibleCardsDownWhileShown)
{
    server->route("GET", ListPath, Reply::json(reply({ activityItem({ activity(1, true, inSeconds(3 * 3600 + 30)) }) })));
    user->setStoreId(7);
    open();
    auto card = std::dynamic_pointer_cast<QVHomePageActivityCell>(row(0));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->timeLab()->text(), "剩3小时");
    EXPECT_TRUE(home->isAppearView());

    advance(60);
    drain();
    EXPECT_EQ(card->timeLab()->text(), "剩2小时59分");

    // Not active: ticks do nothing.
    ui::Application::sharedApplication()->setApplicationState(ui::ApplicationState::Background);
    advance(120);
    drain();
    EXPECT_EQ(card->timeLab()->text(), "剩2小时59分");
    ui::Application::sharedApplication()->setApplicationState(ui::ApplicationState::Active);

    // Covered by another screen: nothing either, until it shows again.
    home->onSearchAction("水");
    settle();
    EXPECT_FALSE(home->isAppearView());
    advance(60);
    drain();
    EXPECT_EQ(card->timeLab()->text(), "剩2小时59分");
    backToHome();
    EXPECT_EQ(card->timeLab()->text(), "剩2小时56分") << "appearing counts down at once";

    // The timer ends with the screen.
    std::weak_ptr<QVHomePageController> weak = home;
    window->setRootViewController(nullptr);
    navigation.reset();
    home.reset();
    settle();
    EXPECT_TRUE(weak.expired());
    advance(120);
}

TEST_F(QVHomePageScreenTest, TheMessageBadgeFollowsTheMessageModel)
{
    open();
    auto badge = home->msgBadge();
    ASSERT_TRUE(badge);
    EXPECT_FALSE(badge->haveBadge());
    // The badge is placed 24 points right of and 2 points below the message button's origin.
    EXPECT_DOUBLE_EQ(badge->frame().x(), home->msgBtn()->frame().x() + 24);
    EXPECT_DOUBLE_EQ(badge->frame().y(), home->msgBtn()->frame().y() + 2);
    EXPECT_EQ(server->requestsTo(MsgPath).size(), 0u);

    server->route("GET", MsgPath, Reply::json(R"({"data":{"code":200,"newMesNum":3}})"));
    // Marking initialisation complete starts the session's one message check; setHaveMsg(false) on
    // the model then hides the badge at once.
    global->setIsInitComplete(true);
    settle();
    EXPECT_EQ(server->requestsTo(MsgPath).size(), 1u) << "the session's start checks for messages";
    EXPECT_TRUE(badge->haveBadge());
    msg->setHaveMsg(false);
    EXPECT_FALSE(badge->haveBadge());

    // The message button opens the message list (made by its class name), without the tab bar.
    fnd::ClassRegistry::shared().registerClass("QVMsgListController", [] { return QVHomeOpenedScreen::create("QVMsgListController"); });
    home->msgBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    auto list = pushed();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->scene, "QVMsgListController");
    EXPECT_TRUE(list->hidesBottomBarWhenPushed());
}

// A signed-in store, scripted on the loopback server: the home tab shows its banners, a grid
// whose reminder tile carries the count, cards for bound and unbound suppliers, and the message
// badge.
TEST_F(QVHomePageScreenTest, ASignedInStoreSeesItsHomeTab)
{
    // Six tiles, one for each placeholder kind, with the reminder at index 3; six tiles make the
    // grid row 159 high, the same as five.
    std::vector<std::string> tiles { tile(1, "我的收藏", "cratemill://favorites"), tile(2, "我的订单", "cratemill://orders"),
        tile(3, "优惠券", "cratemill://mycoupons"), tile(4, "活动提醒", "cratemill://message/activity"),
        tile(5, "我的余额", "cratemill://balance"), tile(6, "客服", "cratemill://support/4005550199") };
    // The first card ends 6 days and 100 s ahead and the second 26 h and 120 s ahead; the labels
    // checked below show only days for the first and days with hours for the second, so leftover
    // seconds and minutes are dropped.
    server->route("GET", ListPath,
        Reply::json(reply({ bannerItem({ tile(10, "春季", "", "https://shop.example/a"), tile(11, "夏季", "", "https://shop.example/b") }),
            gridItem(tiles),
            activityItem({ activity(21, true, inSeconds(6 * 86400 + 100), "鲜果供应"), activity(22, false, inSeconds(26 * 3600 + 120), "城东副食品批发部"),
                activity(23, true, inSeconds(200)) }) })));
    server->route("GET", RemindPath, Reply::json(R"({"data":{"code":200,"newMesNum":12}})"));
    server->route("GET", MsgPath, Reply::json(R"({"data":{"code":200,"newMesNum":1}})"));
    signIn("13800000000", "secret");
    global->setIsInitComplete(true);
    user->setStoreId(42);
    open();

    auto header = std::dynamic_pointer_cast<QVHomePageHeaderFooterBannerView>(home->homeTableView()->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->bannerView()->numberOfItems(), 2u);
    EXPECT_EQ(header->pageControl()->numberOfPages(), 2);
    EXPECT_TRUE(header->isVisible());
    // The header was laid out visible, so the default 5 s tick has turned it to index 1 by 5.5 s.
    advance(5.5);
    EXPECT_EQ(header->bannerView()->currentItemIndex(), 1) << "the banners turn";

    auto grid = std::dynamic_pointer_cast<QVHomePageCollectionCell>(row(0));
    ASSERT_TRUE(grid);
    EXPECT_DOUBLE_EQ(grid->frame().height(), 159);
    auto reminder = std::dynamic_pointer_cast<QVHomePageCollectionItem>(grid->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(3, 0)));
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->titleLab()->text(), "活动提醒");
    EXPECT_EQ(reminder->badgeLab()->text(), "12");
    EXPECT_FALSE(reminder->badgeLab()->isHidden());

    auto bound = std::dynamic_pointer_cast<QVHomePageActivityCell>(row(1));
    auto unbound = std::dynamic_pointer_cast<QVHomePageActivityCell>(row(2));
    ASSERT_TRUE(bound && unbound);
    EXPECT_TRUE(bound->tagLab()->isHidden());
    EXPECT_EQ(bound->timeLab()->text(), "剩6天");
    EXPECT_FALSE(unbound->tagLab()->isHidden());
    EXPECT_EQ(unbound->agentLab()->text(), "城东副食品批发部");
    EXPECT_EQ(unbound->timeLab()->text(), "剩1天2小时");
    // The bound card hides its tag and gives its centre content a top space of 10; the unbound
    // card shows the tag and uses 0.
    EXPECT_DOUBLE_EQ(bound->centerTopSpace()->constant(), 10);
    EXPECT_DOUBLE_EQ(unbound->centerTopSpace()->constant(), 0);

    EXPECT_TRUE(home->msgBadge()->haveBadge());
    EXPECT_FALSE(home->msgBadge()->isHidden());

    auto full = renderScreenshot(*window, "home-full-list");
    ASSERT_TRUE(full);
    // The banner placeholder (pale red) fills the header under the clear strip.
    auto headerPixel = pixelAt(full, 30, 150);
    EXPECT_GT(headerPixel.red, 0.9);
    EXPECT_LT(headerPixel.blue, 0.92);

    // Scrolled so that the strip is half coloured.
    home->homeTableView()->setContentOffset({ 0, 78 });
    window->layoutIfNeeded();
    // At offset 78 the strip's alpha is 78 / 140 × 0.9 ≈ 0.501.
    EXPECT_TRUE(sameColor(home->searchView()->backgroundColor(), C7(), 78.0 / 140 * 0.9));
    auto scrolled = renderScreenshot(*window, "home-full-list-scrolled");
    ASSERT_TRUE(scrolled);
}

}

namespace {

// The first banner becomes the header, while the banner after the grid becomes row 1, a plain
// QVHomeTableCell with a red content view at the default banner height. Six cards alternate
// between bound and unbound to make the list long enough to scroll the header out of sight.
TEST_F(QVHomePageScreenTest, RowsAndTheHeaderKnowWhetherTheyAreInSight)
{
    std::vector<std::string> cards;
    for (int i = 0; i < 6; ++i)
        cards.push_back(activity(30 + i, i % 2 == 0, inSeconds(3600 * (i + 2))));
    server->route("GET", ListPath,
        Reply::json(reply({ bannerItem({ tile(1, "头图", "", "https://shop.example/a"), tile(2, "二", "", "https://shop.example/b") }),
            gridItem({ tile(3, "订单", "cratemill://orders") }), bannerItem({ tile(4, "横幅", "") }), activityItem(cards) })));
    user->setStoreId(7);
    open();
    auto table = home->homeTableView();
    // A banner after the first row is a plain red row.
    auto plain = row(1);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->reuseIdentifier(), "QVHomeTableCell");
    EXPECT_EQ(plain->contentView()->backgroundColor(), gfx::Color(1, 0, 0));
    EXPECT_DOUBLE_EQ(plain->frame().height(), 205.078125);

    auto header = std::dynamic_pointer_cast<QVHomePageHeaderFooterBannerView>(table->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isVisible());
    auto grid = std::dynamic_pointer_cast<QVHomePageBaseCell>(row(0));
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->isVisible());

    // Scrolled far down: the header and the grid leave the table, and the banners stop turning.
    table->setContentOffset({ 0, 900 });
    window->layoutIfNeeded();
    EXPECT_FALSE(header->isVisible());
    EXPECT_FALSE(grid->isVisible());
    auto before = header->bannerView()->currentItemIndex();
    advance(11);
    EXPECT_EQ(header->bannerView()->currentItemIndex(), before);

    // Back at the top the header shows again and the banners turn again.
    table->setContentOffset({ 0, 0 });
    window->layoutIfNeeded();
    // The header is fetched again because the table may hand back a different view after scrolling
    // back; that view has to be visible, have a timer and turn within 5.5 s.
    auto again = std::dynamic_pointer_cast<QVHomePageHeaderFooterBannerView>(table->headerViewForSection(0));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isVisible());
    EXPECT_TRUE(again->scheduledTimer());
    auto shown = again->bannerView()->currentItemIndex();
    advance(5.5);
    EXPECT_NE(again->bannerView()->currentItemIndex(), shown);

    // The table's own check of its headers agrees.
    again->setIsVisible(false);
    // checkVisibleSections works out visibility from the table itself, so it overrides a false set
    // by hand on a header that is in sight.
    table->checkVisibleSections();
    EXPECT_TRUE(again->isVisible());
}

}
