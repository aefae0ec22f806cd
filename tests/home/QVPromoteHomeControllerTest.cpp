/*
 * Tests QVPromoteHomeController inside a real window and navigation controller, with one loopback
 * server for the API and another for images. SetUp registers the scenes the screen can open, makes
 * their factories return the small classes below and installs a fresh registered user. Tests then
 * call script() to set the replies, open() to build and show the screen, and load() to trigger the
 * fetch by changing the store. settle() advances the clock and waits out image downloads. The
 * tests cover loading, the default banner, banner link routing, failure and reload, searching, the
 * search strip's colour, store changes, lazy cover loading during a flick, screenshots and the
 * minute countdown.
 */
#include "home/HomeScenes.h"
#include "home/QVPromoteHeadBannerPage.h"
#include "home/QVPromoteHomeController.h"
#include "home/QVPromoteTableCell.h"

#include "account/QVSupplierListViewModel.h"
#include "account/QVUserViewModel.h"
#include "catalogue/QVSearchHistoryController.h"
#include "catalogue/QVSearchViewModel.h"
#include "catalogue/SearchScenes.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/WebImage.h"
#include "platform/net/SessionManager.h"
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

#include <set>

using Reply = LoopbackServer::Reply;

namespace {

// Stand-ins for the screens the promotion home opens, with the properties it sets.
class FakeCouponScreen : public ui::ViewController {
    // Gives the class an actId property with setActId, so the test can read back the id the
    // controller set before pushing.
    CM_PROPERTIES(FakeCouponScreen, ui::ViewController, (std::int64_t, actId, setActId));
};
CM_DEFINE_CLASS(FakeCouponScreen)
class FakeActivityScreen : public QVBaseViewController {
    // Carries the activity id the controller sets. It derives from QVBaseViewController so the row
    // tap can also hand it a view model.
    CM_PROPERTIES(FakeActivityScreen, QVBaseViewController, (std::int64_t, activityId, setActivityId));

public:
    FakeActivityScreen() = default;
};
CM_DEFINE_CLASS(FakeActivityScreen)
class FakeWebScreen : public ui::ViewController {
    // Records the URL the controller passes to the in-app web screen.
    CM_PROPERTIES(FakeWebScreen, ui::ViewController, (std::string, webUrl, setWebUrl));
};
CM_DEFINE_CLASS(FakeWebScreen)
class FakeSearchScreen : public QVBaseViewController {
    // Declares no extra properties; the search view model is read through the base class's
    // viewModel.
    CM_PROPERTIES(FakeSearchScreen, QVBaseViewController);

public:
    FakeSearchScreen() = default;
};
CM_DEFINE_CLASS(FakeSearchScreen)

std::string png(const gfx::Color& colour) { auto d = gfx::Image::withColor(colour, { 60, 30 }, 2)->pngData(); return { d.begin(), d.end() }; }

class QVPromoteHomeControllerTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        kit::WebImage::sharedManager().resetForTesting();
        // Clearing the disk cache too means each cover must be fetched again, so request counts on
        // the image host reflect only this test.
        kit::WebImage::sharedManager().clearDisk();
        registerHomeScenes();
        registerSearchScenes();
        kit::Analytics::sharedInstance().resetForTesting();
        // Each factory returns one of the classes above, so the pushed screen can be cast and its
        // properties checked.
        ui::Storyboard::registerScene("PromoteSales", "QVGetCouponController", [] { return std::make_shared<FakeCouponScreen>(); });
        ui::Storyboard::registerScene("Search", "QVExtendSearchController", [] { return std::make_shared<FakeActivityScreen>(); });
        ui::Storyboard::registerScene("Search", "QVSearchController", [] { return std::make_shared<FakeSearchScreen>(); });
        ui::Storyboard::registerScene("Common", "QVWebViewController", [] { return std::make_shared<FakeWebScreen>(); });
        user = QVUserViewModel::create();
        // The controller reacts to this user's store id, so the user must be registered before
        // open().
        QVUserViewModel::setRegistryUser(user);
        // Every banner in these tests points at this one image.
        images->route("GET", "/img/banner.png", Reply::text(png(gfx::Color::fromHex(0x2E7DD7)), "image/png"));
        window = ui::Window::create({ 0, 0, 375, 667 });
    }
    void TearDown() override
    {
        kit::BannerMessage::dismissAllNotifications();
        // The teardown runs in order. It detaches the root screen and drops the test's references,
        // then drains pending work. Next it waits up to 10 for the image session to have no tasks,
        // so no download is still aimed at the image host when it is destroyed.
        if (window)
            window->setRootViewController(nullptr);
        window.reset();
        screen.reset();
        navigation.reset();
        drain();
        kit::WebImage::sharedManager().resetForTesting();
        dispatch::RunLoop::main().runUntil([] { return kit::WebImage::sharedManager().session()->tasks().empty(); }, 10);
        images.reset();
        QVUserViewModel::setRegistryUser(nullptr);
        ui::Application::sharedApplication()->resetForTesting();
        for (auto name : { "Search", "Common" })
            ui::Storyboard::removeStoryboard(name);
        ApiFixture::TearDown();
    }

    // Avoids a double slash when the host's base URL ends in '/', so both forms give base +
    // "/img/" + name.
    std::string imageURL(const std::string& name) const
    {
        auto base = images->baseURL();
        if (!base.empty() && base.back() == '/')
            base.pop_back();
        return base + "/img/" + name;
    }

    // n activities, covers /img/cover<i>.png, and the given banners.
    void script(int activities, const std::string& banners)
    {
        // Builds one JSON entry per activity with id 100 + i and agentBind true for even i. Each
        // entry gets its own cover URL and an end date i + 1 days plus 5 hours and 1 minute from
        // now. For example, i = 0 gives id 100, agentBind true and an end about 29 hours away.
        std::string acts;
        for (int i = 0; i < activities; ++i) {
            if (i)
                acts += ",";
            acts += R"({"activityId":)" + std::to_string(100 + i) + R"(,"title":"活动)" + std::to_string(i)
                + R"(","agentName":"华东饮品","agentBind":)" + (i % 2 ? "false" : "true") + R"(,"cover":")"
                + imageURL("cover" + std::to_string(i) + ".png") + R"(","endDate":")"
                + QVHelper::dateToString(fnd::Date::now().dateByAddingTimeInterval(86400 * (i + 1) + 3600 * 5 + 60)) + R"("})";
            // Each cover gets its own colour, with the red part 0.2 + 0.6 × i / activities, so
            // with 3 activities the values are 0.2, 0.4 and 0.6.
            images->route("GET", "/img/cover" + std::to_string(i) + ".png",
                Reply::text(png(gfx::Color(0.2 + 0.6 * i / double(activities), 0.5, 0.8)), "image/png"));
        }
        // Both routes are replaced on every call, so calling script() again changes what the next
        // load receives.
        server->route("GET", "/api/promotion/act/activities", Reply::json(R"({"data":{"code":200,"acts":[)" + acts + "]}}"));
        server->route("GET", "/api/banner/list", Reply::json(R"({"data":{"code":200,"banners":)" + banners + "}}"));
    }

    void open()
    {
        // Builds the screen the way the app does, through the router from the PromoteSales
        // storyboard.
        screen = std::dynamic_pointer_cast<QVPromoteHomeController>(QVMainRouter::initVCWithIdentifier("QVPromoteHomeController", "PromoteSales"));
        ASSERT_TRUE(screen);
        navigation = ui::NavigationController::create(screen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }

    // Signs a store in (which loads the lists) and waits for the load.
    void load()
    {
        auto model = screen->viewModel();
        bool done = false;
        // skip(1) drops the executing value delivered on subscribe, so done is set only when the
        // fetch started by the store change below finishes.
        auto d = model->fetchActivitiesCommand()->executing().skip(1).subscribeNext([&](bool running) {
            if (!running)
                done = true;
        });
        // Adding 7 makes the store id differ from before, which is what starts a load; the reload
        // test shows the same id does nothing.
        user->setStoreId(user->storeId() + 7);
        // Allows up to 600 for the fetch, then settles so the table and banners are laid out and
        // covers have loaded.
        ASSERT_TRUE(runUntil([&] { return done; }, 600));
        d->dispose();
        settle();
    }

    void settle()
    {
        // Two clock steps wrap around a drain, and up to 30 of waiting lets image downloads
        // finish. The final layout makes the table reflect the result.
        advance(1);
        drain();
        runUntil([] { return kit::WebImage::sharedManager().session()->tasks().empty(); }, 30);
        advance(1);
        window->layoutIfNeeded();
    }

    std::shared_ptr<QVPromoteHeadBannerView> header() const
    {
        // The banners live in section 0's header view, not in a row.
        return std::dynamic_pointer_cast<QVPromoteHeadBannerView>(screen->tableView()->headerViewForSection(0));
    }

    std::shared_ptr<ui::ViewController> top() const { return navigation->topViewController(); }

    // The image host: plain HTTP, as the web-image loader's own session reaches it.
    std::unique_ptr<LoopbackServer> images = std::make_unique<LoopbackServer>();
    std::shared_ptr<QVUserViewModel> user;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVPromoteHomeController> screen;
    std::shared_ptr<ui::NavigationController> navigation;
};

}

TEST_F(QVPromoteHomeControllerTest, ASignedInStoreLoadsCardsUnderTheBanners)
{
    // The first banner links to a coupon through the app's own scheme; the second has no link.
    script(3, R"([{"bannerId":1,"bannerName":"领券中心","mImage":")" + imageURL("banner.png") + R"(","appPath":"cratemill://coupon/17"},
                  {"bannerId":2,"bannerName":"新品","mImage":")" + imageURL("banner.png") + R"("}])");
    open();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // -1 means no row height has been worked out yet.
    EXPECT_EQ(screen->cellHeight(), -1);
    EXPECT_EQ(screen->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
    // Opening alone loads nothing while the user has no store.
    EXPECT_TRUE(server->requestsTo("/api/promotion/act/activities").empty()) << "no store yet, no load";
    load();
    EXPECT_EQ(server->requestsTo("/api/promotion/act/activities").size(), 1u);
    EXPECT_EQ(server->requestsTo("/api/banner/list").size(), 1u);
    auto table = screen->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_FALSE(table->isHidden());
    EXPECT_TRUE(screen->emptyView()->isHidden());
    EXPECT_TRUE(screen->reloadView()->isHidden());
    EXPECT_FALSE(screen->refreshView()->isRefreshing());

    // Heights on a 375-point screen.
    EXPECT_NEAR(table->rectForRowAtIndexPath({ 0, 0 }).height(), 237.4, 1e-9);
    EXPECT_NEAR(screen->cellHeight(), 237.4, 1e-9);
    auto banners = header();
    ASSERT_TRUE(banners);
    EXPECT_DOUBLE_EQ(banners->frame().height(), 205.078125);
    EXPECT_EQ(table->delegate()->heightForFooterInSection(*table, 0), 10);
    ASSERT_TRUE(banners->list());
    ASSERT_EQ(banners->list()->size(), 2u);
    EXPECT_EQ(banners->slideView()->numberOfPages(), 2);
    EXPECT_TRUE(banners->slideView()->isWrapping());

    // Row 1 shows the second activity's view model.
    auto card = std::dynamic_pointer_cast<QVPromoteTableCell>(table->cellForRowAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->viewModel(), screen->viewModel()->promoteActivities()[1]);

    // A row opens the activity's goods.
    table->tap({ 0, 1 });
    advance(1);
    auto activity = std::dynamic_pointer_cast<FakeActivityScreen>(top());
    ASSERT_TRUE(activity);
    EXPECT_TRUE(activity->hidesBottomBarWhenPushed());
    auto search = std::dynamic_pointer_cast<QVSearchViewModel>(activity->viewModel());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->actViewModel(), screen->viewModel()->promoteActivities()[1]);
}

TEST_F(QVPromoteHomeControllerTest, NoBannersShowTheDefaultBannerThatOpensNothing)
{
    // An empty banner list makes the header use the controller's defaultBannerList. That list
    // holds one banner with the local image BannerBG, which does not wrap, downloads nothing and
    // pushes nothing when tapped.
    script(1, "[]");
    open();
    load();
    auto banners = header();
    ASSERT_TRUE(banners);
    EXPECT_EQ(banners->list(), screen->defaultBannerList());
    ASSERT_EQ(banners->list()->size(), 1u);
    EXPECT_EQ((*banners->list())[0]->localImageName(), std::optional<std::string>("BannerBG"));
    EXPECT_FALSE(banners->slideView()->isWrapping());
    auto page = std::dynamic_pointer_cast<QVPromoteHeadBannerPage>(banners->slideView()->visiblePageAtIndex(0));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->coverImageView()->image(), gfx::Image::named("BannerBG"));
    EXPECT_EQ(kit::WebImage::sharedManager().imageURLForView(page->coverImageView()), std::nullopt);
    banners->slideView()->tapGestureRecognizer()->simulateTap();
    advance(1);
    EXPECT_EQ(top(), screen);
}

TEST_F(QVPromoteHomeControllerTest, BannerPathsOpenOnlyOurOwnScreens)
{
    // The allowed-hosts variable is set only for this test's scope. It decides which https hosts
    // open in the in-app web screen.
    fnd::testing::ScopedEnvironment webHosts { "CRATEMILL_WEB_ALLOWED_HOSTS", "shop.example.com" };
    std::vector<std::string> browser;
    // Captures URLs handed to the system so they can be checked instead of leaving the app.
    ui::Application::sharedApplication()->setOpenURLHandler([&](const std::string& url) {
        browser.push_back(url);
        return true;
    });
    script(1, "[]");
    open();
    struct Case {
        const char* appPath;
        const char* webPath;
        const char* opens; // "coupon", "activity", "web", "browser" or "" for nothing
        std::int64_t id;
    };
    // Each row gives a link and the screen it should open. The scheme and first segment match
    // without regard to case, a non-numeric id becomes 0 and extra segments are ignored. A coupon
    // or activity link without an id opens nothing. An app path the screen does not handle opens
    // nothing, even when a web path is also set. An https link to an allowed host opens in the
    // app, one to another host goes to the browser, and http, javascript, file or empty links open
    // nothing.
    const Case cases[] = {
        { "cratemill://coupon/17", "", "coupon", 17 },
        { "CRATEMILL://Coupon/17", "", "coupon", 17 },
        { "cratemill://coupon/abc", "", "coupon", 0 },
        { "cratemill://coupon/23/more", "", "coupon", 23 },
        { "cratemill://activity/42", "", "activity", 42 },
        { "cratemill://activity", "", "", 0 },
        { "cratemill://coupon", "", "", 0 },
        { "cratemill://orders", "https://shop.example.com/a", "", 0 },
        { "cratemill://mycoupons", "", "", 0 },
        { "other://coupon/17", "", "", 0 },
        { "", "https://shop.example.com/a", "web", 0 },
        { "", "https://elsewhere.example/a", "browser", 0 },
        { "", "http://shop.example.com/a", "", 0 },
        { "", "javascript:alert(1)", "", 0 },
        { "", "file:///etc/passwd", "", 0 },
        { "", "", "", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.appPath) + " | " + c.webPath);
        // Returning to the root first means top() shows only what this case opened.
        navigation->popToRootViewController(false);
        advance(1);
        auto banner = QVPromoteBannerViewModel::create();
        banner->setBannerName(std::string("领券中心"));
        if (*c.appPath)
            banner->setAppPath(std::string(c.appPath));
        if (*c.webPath)
            banner->setWebPath(std::string(c.webPath));
        browser.clear();
        // Calls the delegate method directly with a fresh banner, so no banner data has to be
        // loaded.
        screen->didClickPageAtIndex(*header(), 0, banner);
        advance(1);
        std::string opens = c.opens;
        // Only the browser case may reach the system handler, and it must pass the exact web path.
        EXPECT_EQ(browser, opens == "browser" ? std::vector<std::string> { c.webPath } : std::vector<std::string> {});
        if (opens.empty() || opens == "browser") {
            EXPECT_EQ(top(), screen);
            continue;
        }
        auto shown = top();
        ASSERT_NE(shown, screen);
        EXPECT_TRUE(shown->hidesBottomBarWhenPushed());
        if (opens == "coupon") {
            auto coupon = std::dynamic_pointer_cast<FakeCouponScreen>(shown);
            ASSERT_TRUE(coupon);
            EXPECT_EQ(coupon->actId(), c.id);
            // The pushed screen's title is the banner's name.
            EXPECT_EQ(coupon->title(), "领券中心");
        } else if (opens == "activity") {
            auto activity = std::dynamic_pointer_cast<FakeActivityScreen>(shown);
            ASSERT_TRUE(activity);
            EXPECT_EQ(activity->activityId(), c.id);
            EXPECT_EQ(activity->title(), "领券中心");
        } else {
            auto web = std::dynamic_pointer_cast<FakeWebScreen>(shown);
            ASSERT_TRUE(web);
            EXPECT_EQ(web->webUrl(), c.webPath);
        }
    }
}

TEST_F(QVPromoteHomeControllerTest, AFailureShowsTheReloadNoticeAndTheNetworkComingBackReloads)
{
    script(2, "[]");
    // Only the banner list fails; that alone is enough to show the reload notice.
    server->route("GET", "/api/banner/list", Reply::json(R"({"data":{"code":500,"desc":"服务繁忙"}})"));
    open();
    // Reachability before any failure reloads nothing.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kNetworkReachable);
    EXPECT_TRUE(server->requestsTo("/api/banner/list").empty());
    load();
    EXPECT_FALSE(screen->reloadView()->isHidden());
    EXPECT_TRUE(screen->tableView()->isHidden());
    EXPECT_TRUE(screen->emptyView()->isHidden());
    // The failure also shows an error-type banner message.
    ASSERT_TRUE(kit::BannerMessage::currentBanner());
    EXPECT_EQ(kit::BannerMessage::currentBanner()->type(), kit::BannerMessage::Type::Error);

    // Restores the successful replies, then posts reachability; waits up to 60 for the reload
    // notice to go away.
    script(2, "[]");
    fnd::NotificationCenter::defaultCenter().postNotificationName(kNetworkReachable);
    settle();
    ASSERT_TRUE(runUntil([&] { return screen->reloadView()->isHidden(); }, 60));
    settle();
    EXPECT_FALSE(screen->tableView()->isHidden());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(server->requestsTo("/api/banner/list").size(), 2u);
    // Once the list shows, reachability no longer reloads.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kNetworkReachable);
    settle();
    EXPECT_EQ(server->requestsTo("/api/banner/list").size(), 2u) << "no reload while the list shows";

    // A successful invite reloads even though the list is showing.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kInvitedSuccessNotification);
    settle();
    EXPECT_EQ(server->requestsTo("/api/banner/list").size(), 3u) << "a bound supplier reloads";

    // Activities come back empty, so a manual reload shows the empty notice instead of the table.
    server->route("GET", "/api/promotion/act/activities", Reply::json(R"({"data":{"code":200,"acts":[]}})"));
    screen->onReloadAction();
    settle();
    EXPECT_FALSE(screen->emptyView()->isHidden()) << "no activities: the empty notice";
}

TEST_F(QVPromoteHomeControllerTest, TheSearchFieldOpensTheHistoryWhoseTextStartsASearch)
{
    script(1, "[]");
    open();
    auto field = screen->searchTF();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->leftViewMode(), ui::TextFieldViewMode::Always);
    // Returning false keeps the field from editing; instead the screen presents the search history
    // controller.
    EXPECT_FALSE(screen->shouldBeginEditing(*field)) << "the field itself never edits";
    auto history = std::dynamic_pointer_cast<QVSearchHistoryController>(screen->presentedViewController());
    ASSERT_TRUE(history);
    ASSERT_TRUE(history->searchHandler());
    // Only an ideographic space and a space: trimming leaves nothing, so no search opens.
    history->searchHandler()("\u3000 ");
    advance(1);
    EXPECT_EQ(top(), screen) << "blanks search nothing";
    // Surrounding spaces are trimmed before the search screen gets the text. The same trimmed text
    // is logged as the analytics query.
    history->searchHandler()("  可乐 ");
    advance(1);
    auto search = std::dynamic_pointer_cast<FakeSearchScreen>(top());
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->hidesBottomBarWhenPushed());
    auto model = std::dynamic_pointer_cast<QVSearchViewModel>(search->viewModel());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->searchText(), "可乐");
    ASSERT_FALSE(kit::Analytics::sharedInstance().events().empty());
    EXPECT_EQ(kit::Analytics::sharedInstance().events().back()["query"].stringValue(), "可乐");
}

TEST_F(QVPromoteHomeControllerTest, TheSearchStripColoursInAsTheListScrolls)
{
    script(12, "[]");
    open();
    load();
    auto table = screen->tableView();
    struct Case {
        double y;
        double alpha;
    };
    // The expected alphas fit 0.9 × y / 140, held at 0.9: 70 gives 0.45, 14 gives 0.09 and 200
    // stays at 0.9. Going back to 0 after 200 shows the colour follows the offset both ways. The
    // hue stays C7 and the view's own alpha stays 1 throughout.
    for (auto c : { Case { 70, 0.45 }, Case { 200, 0.9 }, Case { 0, 0 }, Case { 14, 0.09 } }) {
        table->setContentOffset({ 0, c.y });
        EXPECT_NEAR(screen->searchView()->backgroundColor().alpha, c.alpha, 1e-9) << c.y;
        EXPECT_EQ(screen->searchView()->backgroundColor().withAlpha(1), C7());
        EXPECT_EQ(screen->searchView()->alpha(), 1);
    }

    // Pulled past the top: clear while at rest, faded out while refreshing, back on the way down.
    table->setContentOffset({ 0, -20 });
    EXPECT_NEAR(screen->searchView()->backgroundColor().alpha, 0, 1e-9);
    EXPECT_EQ(screen->searchView()->alpha(), 1);
    screen->refreshView()->beginRefreshing();
    ASSERT_TRUE(screen->refreshView()->isRefreshing());
    table->setContentOffset({ 0, -30 });
    // While refreshing, pulling further sets the view's alpha to 0. After SearchFadeDuration the
    // layer's presented opacity has also reached 0.
    EXPECT_EQ(screen->searchView()->alpha(), 0);
    advance(QVPromoteHomeController::SearchFadeDuration);
    EXPECT_NEAR(screen->searchView()->layer()->presentation().opacity, 0, 1e-9);
    settle();
    // Scrolling back down to 70 restores full view alpha and the same 0.45 colour alpha as before.
    table->setContentOffset({ 0, 70 });
    EXPECT_EQ(screen->searchView()->alpha(), 1);
    EXPECT_NEAR(screen->searchView()->backgroundColor().alpha, 0.45, 1e-9);
}

TEST_F(QVPromoteHomeControllerTest, OnlyANewNonZeroStoreReloads)
{
    script(2, "[]");
    open();
    load();
    ASSERT_EQ(server->requestsTo("/api/banner/list").size(), 1u);
    // Setting the same store id again does not reload.
    user->setStoreId(user->storeId());
    settle();
    EXPECT_EQ(server->requestsTo("/api/banner/list").size(), 1u) << "the same store again";
    // A store id of 0 does not reload either; only the change to 99 does.
    user->setStoreId(0);
    settle();
    EXPECT_EQ(server->requestsTo("/api/banner/list").size(), 1u) << "signed out";
    user->setStoreId(99);
    settle();
    EXPECT_EQ(server->requestsTo("/api/banner/list").size(), 2u);
}

TEST_F(QVPromoteHomeControllerTest, AFlickedListLoadsCoversOnlyWhereItComesToRest)
{
    script(40, "[]");
    open();
    load();
    auto table = screen->tableView();
    // Rows whose cover was requested from the image host.
    auto requested = [&] {
        std::set<int> rows;
        for (int i = 0; i < 40; ++i)
            if (!images->requestsTo("/img/cover" + std::to_string(i) + ".png").empty())
                rows.insert(i);
        return rows;
    };
    auto visibleRows = [&] {
        std::set<int> rows;
        for (auto& path : table->indexPathsForVisibleRows())
            rows.insert(int(path.row));
        return rows;
    };
    auto before = visibleRows();
    ASSERT_FALSE(before.empty());
    // After the first load, exactly the visible rows' covers have been requested.
    EXPECT_EQ(requested(), before);

    // A 200-point drag up with a fast upward velocity starts deceleration. The controller records
    // the rect where the list will stop.
    table->dragBy(0, -200, { 0, -4000 });
    ASSERT_TRUE(screen->targetRect());
    EXPECT_TRUE(table->isDecelerating());
    window->layoutIfNeeded();
    // Rows brought in by the drag itself, before deceleration, may load their covers.
    auto underFinger = visibleRows(); // rows the finger itself brought in may load
    std::set<int> passed;
    // Steps the deceleration at 60 frames a second and records every row seen on the way.
    while (table->isDecelerating()) {
        advance(1.0 / 60);
        window->layoutIfNeeded();
        for (int row : visibleRows())
            passed.insert(row);
    }
    settle();
    EXPECT_FALSE(screen->targetRect());
    auto rest = visibleRows();
    ASSERT_FALSE(rest.empty());
    // The list must come to rest more than 3 rows past the last row the drag brought in.
    EXPECT_GT(*rest.begin(), *underFinger.rbegin() + 3) << "the flick went far";
    std::set<int> flownPast;
    // Rows seen only during deceleration: not at the start, not under the finger and not at rest.
    for (int row : passed)
        if (!before.count(row) && !underFinger.count(row) && !rest.count(row))
            flownPast.insert(row);
    EXPECT_GE(flownPast.size(), 3u) << "rows went by in between";
    auto asked = requested();
    for (int row : flownPast)
        EXPECT_FALSE(asked.count(row)) << "row " << row << " was only flown past";
    for (int row : rest)
        EXPECT_TRUE(asked.count(row)) << "row " << row << " is where the list came to rest";
    // No cover was requested for any row outside the start, under-finger and resting sets.
    for (int row : asked)
        EXPECT_TRUE(before.count(row) || underFinger.count(row) || rest.count(row)) << row;
    for (auto& cell : table->visibleCells()) {
        auto card = std::dynamic_pointer_cast<QVPromoteTableCell>(cell);
        ASSERT_TRUE(card);
        // Each card at rest has its image view bound to its own activity's cover URL.
        EXPECT_EQ(kit::WebImage::sharedManager().imageURLForView(card->contentImageView()), card->viewModel()->cover());
    }
}

TEST_F(QVPromoteHomeControllerTest, ScreenshotsWithBannersAndWithTheDefaultBanner)
{
    script(3, R"([{"bannerId":1,"bannerName":"领券中心","mImage":")" + imageURL("banner.png") + R"("},
                  {"bannerId":2,"bannerName":"新品","mImage":")" + imageURL("banner.png") + R"("}])");
    open();
    load();
    auto withBanners = renderScreenshot(*window, "promote-home-banners");
    ASSERT_TRUE(withBanners);
    // This point lies inside the banner header, so it must have the downloaded banner's colour.
    auto bannerPixel = pixelAt(withBanners, 100, 120);
    EXPECT_EQ(bannerPixel, gfx::Color::fromHex(0x2E7DD7)) << "the downloaded banner fills the header";

    script(2, "[]");
    screen->onReloadAction();
    settle();
    ASSERT_EQ(header()->list(), screen->defaultBannerList());
    auto withDefault = renderScreenshot(*window, "promote-home-default-banner");
    ASSERT_TRUE(withDefault);
    // With the default banner the same point shows neither the downloaded colour nor plain white.
    EXPECT_NE(pixelAt(withDefault, 100, 120), gfx::Color::fromHex(0x2E7DD7));
    EXPECT_NE(pixelAt(withDefault, 100, 120), gfx::Color::white());
}

TEST_F(QVPromoteHomeControllerTest, TheMinuteTimerCountsTheVisibleCardsDownWhileTheScreenShows)
{
    // The end is 3630 seconds away, which is 60.5 minutes. The label starts at the one-hour text,
    // and the first tick, one MinuteInterval later, brings it below an hour.
    auto end = QVHelper::dateToString(fnd::Date::now().dateByAddingTimeInterval(3630));
    server->route("GET", "/api/promotion/act/activities",
        Reply::json(R"({"data":{"code":200,"acts":[{"activityId":1,"title":"限时","agentName":"华东饮品","endDate":")" + end + R"("}]}})"));
    server->route("GET", "/api/banner/list", Reply::json(R"({"data":{"code":200,"banners":[]}})"));
    open();
    load();
    EXPECT_TRUE(screen->isAppearView());
    auto card = std::dynamic_pointer_cast<QVPromoteTableCell>(screen->tableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(card);
    auto label = card->timeLab();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "剩1小时");
    // Advancing 3 short of a MinuteInterval and then allowing up to 5 more puts the first tick
    // inside the window.
    advance(QVPromoteHomeController::MinuteInterval - 3);
    EXPECT_TRUE(runUntil([&] { return label->text() == "剩59分钟"; }, 5)) << label->text();

    // Hidden behind another screen, the text stands still.
    navigation->pushViewController(ui::ViewController::create(), false);
    EXPECT_FALSE(screen->isAppearView());
    auto shown = label->text();
    advance(QVPromoteHomeController::MinuteInterval * 3);
    drain();
    EXPECT_EQ(label->text(), shown);

    // Shown again but with the application inactive: still no counting.
    navigation->popViewController(false);
    EXPECT_TRUE(screen->isAppearView());
    // Back on screen but with the application inactive, ticks still change nothing.
    ui::Application::sharedApplication()->setApplicationState(ui::ApplicationState::Inactive);
    shown = label->text();
    advance(QVPromoteHomeController::MinuteInterval * 2);
    drain();
    EXPECT_EQ(label->text(), shown);
    ui::Application::sharedApplication()->setApplicationState(ui::ApplicationState::Active);
    // Once the application is active again, the next tick changes the text.
    advance(QVPromoteHomeController::MinuteInterval);
    EXPECT_TRUE(runUntil([&] { return label->text() != shown; }, 5)) << "active again: the next tick counts";
}

TEST_F(QVPromoteHomeControllerTest, TheOfferedSearchBarSearchesItsTrimmedTextAndClearsBlanks)
{
    script(1, "[]");
    open();
    // The search bar exists only after initSearchBar is called.
    EXPECT_FALSE(screen->searchBar()) << "the screen does not make it itself";
    screen->initSearchBar();
    auto bar = screen->searchBar();
    ASSERT_TRUE(bar);
    // initSearchBar puts the bar in the navigation item's title view, with the screen as its
    // delegate.
    EXPECT_EQ(screen->navigationItem()->titleView(), bar);
    EXPECT_EQ(bar->placeholder(), std::optional<std::string>("搜索商品、条码"));
    EXPECT_EQ(bar->searchBarStyle(), ui::SearchBarStyle::Minimal);
    EXPECT_EQ(bar->delegate(), std::static_pointer_cast<ui::SearchBarDelegate>(screen));

    // Text of only whitespace is cleared to empty and no search opens.
    bar->setText(" \t ");
    screen->searchBarSearchButtonClicked(*bar);
    advance(1);
    EXPECT_EQ(bar->text(), "");
    EXPECT_EQ(top(), screen);
    // The surrounding spaces are trimmed before the search screen gets the text.
    bar->setText(" 雪碧 ");
    screen->searchBarSearchButtonClicked(*bar);
    advance(1);
    auto search = std::dynamic_pointer_cast<FakeSearchScreen>(top());
    ASSERT_TRUE(search);
    EXPECT_EQ(std::dynamic_pointer_cast<QVSearchViewModel>(search->viewModel())->searchText(), "雪碧");
}
