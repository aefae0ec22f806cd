/*
 * Drives the favourites goods screen against a loopback server: a brand list on the left comes
 * from one path, each brand's goods come from a per-brand path the first time that brand is chosen
 * and are then kept in the view model, and the chosen brand's goods fill the table on the right.
 * The fixture pushes the screen inside a navigation controller in a fresh key window, routes
 * canned JSON replies, and pumps work with drain and advance so that replies, posted work and
 * timed steps happen at chosen moments. Helpers read the shown rows back from the cells, list HUD
 * labels and post collect-status notices as dictionaries. The tests cover fetch-once caching,
 * removal of emptied brands, failures, notices, races between held replies and taps, and rendered
 * pixels.
 */
#include "catalogue/FavoritesScenes.h"
#include "catalogue/QVFavoritesGoodsesController.h"
#include "catalogue/QVFavoritesLeftTableCell.h"
#include "catalogue/QVFavoritesRightTableCell.h"
#include "catalogue/QVProductInfoViewModel.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/QVMainRouter.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

// The product detail as the favourites open it: a scene of "Product" whose ids are set by name.
class FavoritesTestDetailScreen : public ui::ViewController {
    // The favourites set goodId and activityId on the pushed scene; the last step of the deleting
    // test reads them back to see which row opened it.
    CM_PROPERTIES(FavoritesTestDetailScreen, ui::ViewController,
        (std::int64_t, goodId, setGoodId),
        (std::int64_t, activityId, setActivityId));

public:
    // The "Product" scene registered in SetUp calls this factory, so every opened detail is a
    // fresh instance of this class.
    static std::shared_ptr<FavoritesTestDetailScreen> create() { return std::shared_ptr<FavoritesTestDetailScreen>(new FavoritesTestDetailScreen); }
};
CM_DEFINE_CLASS(FavoritesTestDetailScreen)

namespace {

// The brand list endpoint; open() routes it, and the refresh-control test counts requests to it to
// see a second brand fetch.
const char* const BrandsPath = "/api/filter/collection/brand";

// The server reads paths decoded.
std::string goodsPath(const std::string& brand) { return "/api/goods/collection/" + brand; }

// Wraps each name as {"brandName":name} inside data.brand with code 200; for {"A","B"} this gives
// {"data":{"code":200,"brand":[{"brandName":"A"},{"brandName":"B"}]}}, and an empty vector gives
// an empty array.
std::string brandsReply(const std::vector<std::string>& brands)
{
    std::string list;
    for (auto& brand : brands)
        list += (list.empty() ? "" : ",") + std::string(R"({"brandName":")") + brand + "\"}";
    return R"({"data":{"code":200,"brand":[)" + list + "]}}";
}

// A favourite goods object; `extra` adds keys.
std::string goods(std::int64_t id, const std::string& brand, const std::string& extra = "")
{
    // The object is left open so extra keys can follow before the closing brace; the title embeds
    // the id, so goods 1 reads "商品1 330ml×24". An extra key may repeat a base one
    // ("isCollected":false, "price":52), and the tests expect the later value to take effect.
    std::string object = R"({"goodsId":)" + std::to_string(id) + R"(,"title":"商品)" + std::to_string(id) + R"( 330ml×24","brand":")" + brand
        + R"(","agentName":"华联供应","price":3.5,"salesUnit":"瓶","isCollected":true)";
    // An empty extra adds nothing, so no stray comma appears.
    if (!extra.empty())
        object += "," + extra;
    return object + "}";
}

// Joins whole goods objects the same way as brandsReply; an empty list yields "goodses":[], which
// the screen treats as a brand with nothing left.
std::string goodsReply(const std::vector<std::string>& list)
{
    std::string text;
    for (auto& item : list)
        text += (text.empty() ? "" : ",") + item;
    return R"({"data":{"code":200,"goodses":[)" + text + "]}}";
}

// Compares only red, green and blue, each within the tolerance; alpha is not looked at.
bool near(gfx::Color a, gfx::Color b, double tolerance = 0.02)
{
    return std::abs(a.red - b.red) < tolerance && std::abs(a.green - b.green) < tolerance && std::abs(a.blue - b.blue) < tolerance;
}

// Weights sum to 1, so white (1,1,1) gives 1.0 and black 0; the render test's gap of 0.25 is thus
// a quarter of the full range between cover pixels.
double luminance(gfx::Color c) { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue; }

// Each test gets its own key window and screen, and TearDown releases them so no HUD, banner or
// scene carries into the next test.
class QVFavoritesGoodsesTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        // The base fixture runs first because the server and the drain/advance helpers used below
        // come from it.
        CatalogueFixture::SetUp();
        // Clears application-wide state a previous test may have left before scenes are
        // registered.
        ui::Application::sharedApplication()->resetForTesting();
        registerFavoritesScenes();
        // Replaces the "Product" scene so tapping an available row pushes
        // FavoritesTestDetailScreen; TearDown removes it again.
        ui::Storyboard::registerScene("Product", "QVProductInfoController", [] { return FavoritesTestDetailScreen::create(); });
        // A new window per test; open() or the failure test installs the navigation controller as
        // its root.
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        // Banners and HUDs go first, while their window still exists, so currentBanner and
        // allHUDsForView start empty in the next test.
        kit::BannerMessage::dismissAllNotifications();
        if (window) {
            // Hiding without animation leaves nothing timed behind.
            kit::ProgressHUD::hideAllHUDsForView(window, false);
            // The root is detached before the shared pointers are dropped, so the hierarchy is
            // torn down before its owners go.
            window->setRootViewController(nullptr);
        }
        screen.reset();
        navigation.reset();
        window.reset();
        // Undoes the scene override made in SetUp.
        ui::Storyboard::removeStoryboard("Product");
        ui::Application::sharedApplication()->resetForTesting();
        // The base teardown runs last, mirroring SetUp's order.
        CatalogueFixture::TearDown();
    }

    // Pushes the screen as the "me" page does; the first brand fetch starts at load.
    void open(const std::vector<std::string>& brands)
    {
        // The brand route has to exist before the screen is made, because its brand fetch starts
        // as soon as it is shown; goods routes may follow, since goods are asked for only after
        // the brand reply is handled.
        server->route("GET", BrandsPath, Reply::json(brandsReply(brands)));
        // A wrong type casts to null; ASSERT_TRUE in this void helper returns only from open(),
        // not from the test.
        screen = std::dynamic_pointer_cast<QVFavoritesGoodsesController>(
            QVMainRouter::initVCWithIdentifier("QVFavoritesGoodsesController", "Product"));
        ASSERT_TRUE(screen);
        // A plain root under the screen makes this a push like the one from the "me" page, so the
        // screen can be covered and popped back in the notices test.
        navigation = ui::NavigationController::create(ui::ViewController::create());
        // An opaque bar lays the screen's view out below the bar instead of under it.
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        // Pushed without animation so the screen appears within this call and its brand fetch
        // starts before open() returns.
        navigation->pushViewController(screen, false);
        window->layoutIfNeeded();
    }

    // Lets replies arrive and what they post run, without moving the clock.
    void arrive()
    {
        // Time stays still, so the half-second wait, the pull-down close and HUD hiding do not
        // happen; layout then brings the cells up to date.
        drain();
        window->layoutIfNeeded();
    }

    // Drains, moves the clock 2 s, then drains what those timers posted; 2 s covers the 0.5 s wait
    // before the next brand, the 0.3 s close and the heart's bounce.
    void settle()
    {
        drain();
        advance(2);
        drain();
        window->layoutIfNeeded();
    }

    std::vector<std::string> shownBrands()
    {
        std::vector<std::string> names;
        auto table = screen->leftTableView();
        // Asks the table row by row; a cell of another type yields "?", so a mismatch fails the
        // vector comparison instead of crashing.
        for (std::ptrdiff_t r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = std::dynamic_pointer_cast<QVFavoritesLeftTableCell>(table->cellForRowAtIndexPath({ 0, r }));
            names.push_back(cell ? cell->titleLab()->text() : "?");
        }
        return names;
    }

    std::vector<std::int64_t> shownGoods()
    {
        std::vector<std::int64_t> ids;
        auto table = screen->rightTableView();
        for (std::ptrdiff_t r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = std::dynamic_pointer_cast<QVFavoritesRightTableCell>(table->cellForRowAtIndexPath({ 0, r }));
            // -1 marks a row with no cell or no view model.
            ids.push_back(cell && cell->viewModel() ? cell->viewModel()->goodsId() : -1);
        }
        return ids;
    }

    std::shared_ptr<QVFavoritesRightTableCell> goodsRow(std::ptrdiff_t r)
    {
        // Lays out first so the returned cell reflects the latest data.
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<QVFavoritesRightTableCell>(screen->rightTableView()->cellForRowAtIndexPath({ 0, r }));
    }

    // Reads labels of HUDs on the window; toast checks compare whole vectors, so any extra or
    // missing HUD fails them.
    std::vector<std::string> hudTexts() const
    {
        std::vector<std::string> texts;
        for (auto& hud : kit::ProgressHUD::allHUDsForView(window))
            texts.push_back(hud->labelText());
        return texts;
    }

    // The notices test checks right after posting with only a layout pass, so it expects the
    // screen to act during the post itself.
    static void post(Value info) { fnd::NotificationCenter::defaultCenter().postNotificationName(kGoodsCollectStatusChange, {}, std::move(info)); }

    // The well-formed notice has all six keys; the notices test drops or retypes one at a time to
    // see what the screen ignores.
    static Value notice(std::int64_t goodsId, std::int64_t activityId, bool collected, bool timeout, bool invalid, const std::string& brand)
    {
        return Value::dictionary({ { "goodsId", goodsId }, { "activityId", activityId }, { "isCollected", collected },
            { "isActTimeout", timeout }, { "isGoodInvalid", invalid }, { "brand", brand } });
    }

    // Held by the fixture so TearDown can release them in a fixed order.
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<QVFavoritesGoodsesController> screen;
};

}

TEST_F(QVFavoritesGoodsesTest, TheFirstBrandsGoodsLoadAtOnceAndEachBrandIsFetchedOnce)
{
    // Goods 2 carries both "actId":12 and "activityId":0; the row expects 12, so actId is
    // preferred.
    server->route("GET", goodsPath("可口可乐"), Reply::json(goodsReply({ goods(1, "可口可乐"), goods(2, "可口可乐", R"("actId":12,"activityId":0)") })));
    // A discountPrice of 2.8 under the price of 3.5 is the one the row shows.
    server->route("GET", goodsPath("百事"), Reply::json(goodsReply({ goods(3, "百事", R"("discountPrice":2.8)") })));
    open({ "可口可乐", "百事", "雪碧" });
    EXPECT_EQ(screen->title(), "常购商品");
    // Checked before any drain: the brand fetch started inside open().
    EXPECT_TRUE(screen->progressView()->isAnimating()) << "the spinner turns while the brands load";
    arrive();
    EXPECT_FALSE(screen->progressView()->isAnimating());
    EXPECT_EQ(shownBrands(), (std::vector<std::string> { "可口可乐", "百事", "雪碧" }));
    EXPECT_EQ(screen->currentBrand(), "可口可乐");
    EXPECT_EQ(screen->leftTableView()->indexPathForSelectedRow(), ui::IndexPath::forRow(0, 0));
    EXPECT_TRUE(screen->rightRefreshView()->isRefreshing()) << "the first brand's goods load through the pull-down view";
    // The first brand's goods load shows one HUD on the screen's view as well as the pull-down.
    EXPECT_EQ(kit::ProgressHUD::allHUDsForView(screen->view()).size(), 1u) << "and the HUD";
    // One arrive delivers the goods reply; settle lets the pull-down close and the HUD go.
    arrive();
    settle();
    EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(screen->view()).empty());
    EXPECT_EQ(server->requestsTo(goodsPath("可口可乐")).size(), 1u);
    EXPECT_EQ(shownGoods(), (std::vector<std::int64_t> { 1, 2 }));
    EXPECT_EQ(screen->goodses(), screen->viewModel()->goodsList().at("可口可乐")) << "the very list the model keeps";
    EXPECT_EQ(screen->rightTableView()->indexPathForSelectedRow(), ui::IndexPath::forRow(0, 0));

    auto first = goodsRow(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleLab()->text(), "商品1 330ml×24");
    EXPECT_EQ(first->agentLab()->text(), "华联供应");
    EXPECT_EQ(first->priceLab()->text(), "¥ 3.5");
    EXPECT_EQ(first->unitLab()->text(), "/瓶");
    EXPECT_TRUE(first->actTabView()->isHidden());
    EXPECT_FALSE(first->collectBtn()->isHidden());
    EXPECT_TRUE(first->deleteBtn()->isHidden());
    EXPECT_TRUE(first->maskView()->isHidden());
    auto second = goodsRow(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->viewModel()->activityId(), 12) << "\"actId\" wins";
    EXPECT_FALSE(second->actTabView()->isHidden());
    EXPECT_EQ(second->actTabView()->text(), " 活动商品 ");

    // Another brand: fetched on its first choice.
    screen->leftTableView()->tap({ 0, 1 });
    EXPECT_EQ(screen->currentBrand(), "百事");
    EXPECT_EQ(screen->currentIndex(), 1);
    arrive();
    settle();
    EXPECT_EQ(server->requestsTo(goodsPath("百事")).size(), 1u);
    EXPECT_EQ(shownGoods(), (std::vector<std::int64_t> { 3 }));
    EXPECT_EQ(goodsRow(0)->priceLab()->text(), "¥ 2.8") << "a lower discount price is shown";

    // Back to the first: its kept goods at once, no fetch, no HUD.
    screen->leftTableView()->tap({ 0, 0 });
    EXPECT_EQ(shownGoods(), (std::vector<std::int64_t> { 1, 2 }));
    EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(screen->view()).empty());
    EXPECT_FALSE(screen->rightRefreshView()->isRefreshing());
    settle();
    EXPECT_EQ(server->requestsTo(goodsPath("可口可乐")).size(), 1u);

    // Pulling the goods down fetches the shown brand again.
    screen->rightRefreshView()->beginRefreshing();
    arrive();
    settle();
    EXPECT_EQ(server->requestsTo(goodsPath("可口可乐")).size(), 2u);
    EXPECT_FALSE(screen->rightRefreshView()->isRefreshing());

    // A new brand list keeps the chosen brand and every kept list.
    server->route("GET", BrandsPath, Reply::json(brandsReply({ "雪碧", "可口可乐" })));
    screen->onReloadAction();
    arrive();
    settle();
    EXPECT_EQ(screen->currentBrand(), "可口可乐");
    EXPECT_EQ(screen->currentIndex(), 1);
    EXPECT_EQ(screen->leftTableView()->indexPathForSelectedRow(), ui::IndexPath::forRow(1, 0));
    EXPECT_EQ(server->requestsTo(goodsPath("可口可乐")).size(), 2u);
    EXPECT_EQ(server->requestsTo(goodsPath("雪碧")).size(), 0u);
}

TEST_F(QVFavoritesGoodsesTest, ABrandWhoseGoodsComeBackEmptyLeavesAndTheNextLoadsHalfASecondLater)
{
    server->route("GET", goodsPath("可口可乐"), Reply::json(goodsReply({})));
    server->route("GET", goodsPath("百事"), Reply::json(goodsReply({ goods(3, "百事") })));
    open({ "可口可乐", "百事" });
    // One arrive handles the brand reply and the next the empty goods reply.
    arrive();
    arrive();
    EXPECT_EQ(server->requestsTo(goodsPath("可口可乐")).size(), 1u);
    EXPECT_EQ(shownBrands(), (std::vector<std::string> { "百事" })) << "the empty brand's row goes at once";
    EXPECT_EQ(screen->currentBrand(), "百事");
    EXPECT_FALSE(screen->viewModel()->goodsList().contains("可口可乐"));
    auto& updates = screen->leftTableView()->recordedUpdates();
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.back().kind, ui::TableViewUpdate::Kind::DeleteRows);
    EXPECT_EQ(updates.back().animation, ui::TableViewRowAnimation::Left);

    // 0.4 s is short of the half second, so the next brand is not yet asked for; the extra 0.15 s
    // takes it to 0.55 s.
    advance(0.4);
    arrive();
    EXPECT_EQ(server->requestsTo(goodsPath("百事")).size(), 0u) << "not before half a second";
    advance(0.15);
    arrive();
    // The second arrive lets the request started by the timer reach the server.
    arrive();
    EXPECT_EQ(server->requestsTo(goodsPath("百事")).size(), 1u);
    settle();
    EXPECT_EQ(shownGoods(), (std::vector<std::int64_t> { 3 }));

    // The only brand coming back empty leaves the empty view.
    server->route("GET", goodsPath("百事"), Reply::json(goodsReply({})));
    screen->rightRefreshView()->beginRefreshing();
    arrive();
    settle();
    EXPECT_TRUE(shownBrands().empty());
    // currentBrand tests false once no brand is left.
    EXPECT_FALSE(screen->currentBrand());
    EXPECT_FALSE(screen->emptyView()->isHidden());
    EXPECT_DOUBLE_EQ(screen->emptyView()->alpha(), 1);
    EXPECT_TRUE(screen->rightTableView()->isHidden()) << "the goods table hides under the empty view";
}

TEST_F(QVFavoritesGoodsesTest, AStoreWithoutFavouritesShowsTheEmptyView)
{
    // An empty brand list leaves no brand to fetch, so no goods request is expected.
    open({});
    arrive();
    settle();
    EXPECT_FALSE(screen->emptyView()->isHidden());
    EXPECT_TRUE(screen->reloadView()->isHidden());
    EXPECT_TRUE(screen->rightTableView()->isHidden());
    EXPECT_EQ(screen->leftTableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(screen->currentBrand());
    EXPECT_TRUE(server->requestsTo("/api/goods/collection/").empty());
    // Only checks that an image of the empty state was produced.
    auto image = renderScreenshot(*window, "favorites_empty");
    ASSERT_TRUE(image);
}

TEST_F(QVFavoritesGoodsesTest, FailedFetchesShowTheReloadViewAndBanners)
{
    // The brand fetch fails with status 500 and an empty JSON body.
    server->route("GET", BrandsPath, Reply::json("{}", 500));
    screen = std::dynamic_pointer_cast<QVFavoritesGoodsesController>(QVMainRouter::initVCWithIdentifier("QVFavoritesGoodsesController", "Product"));
    ASSERT_TRUE(screen);
    // Here the screen is the navigation root rather than pushed, and its load is still expected to
    // start once laid out.
    navigation = ui::NavigationController::create(screen);
    window->setRootViewController(navigation);
    window->layoutIfNeeded();
    arrive();
    settle();
    EXPECT_FALSE(screen->reloadView()->isHidden());
    EXPECT_TRUE(screen->emptyView()->isHidden());
    EXPECT_TRUE(screen->rightTableView()->isHidden());
    EXPECT_FALSE(screen->leftRefreshCtl()->isRefreshing());
    auto banner = kit::BannerMessage::currentBanner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title(), "请求异常");
    // The brand failure's banner has a non-empty subtitle; the goods failure's banner later has
    // none.
    EXPECT_TRUE(banner->subtitle() && !banner->subtitle()->empty());
    kit::BannerMessage::dismissAllNotifications();

    server->route("GET", BrandsPath, Reply::json(brandsReply({ "百事" })));
    server->route("GET", goodsPath("百事"), Reply::json("{}", 500));
    ui::Button* button = nullptr;
    // Takes the reload button from the reload view's subviews (the last Button found) and fires
    // touch-up-inside as a tap would.
    for (auto& view : screen->reloadView()->subviews())
        if (auto b = std::dynamic_pointer_cast<ui::Button>(view))
            button = b.get();
    ASSERT_TRUE(button);
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Two arrives: one for the new brand list, one for the failing goods reply.
    arrive();
    arrive();
    settle();
    EXPECT_TRUE(screen->reloadView()->isHidden());
    EXPECT_FALSE(screen->rightTableView()->isHidden());
    EXPECT_EQ(shownBrands(), (std::vector<std::string> { "百事" }));
    EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(screen->view()).empty());
    EXPECT_FALSE(screen->rightRefreshView()->isRefreshing());
    banner = kit::BannerMessage::currentBanner();
    ASSERT_TRUE(banner) << "the goods failure's banner";
    EXPECT_FALSE(banner->subtitle() && !banner->subtitle()->empty());
    EXPECT_EQ(shownBrands(), (std::vector<std::string> { "百事" })) << "a failed goods fetch removes nothing";
}

TEST_F(QVFavoritesGoodsesTest, TheBrandRefreshControlIsMadeAndEndedButPlacedNowhere)
{
    open({ "百事" });
    // Routed after open() but before any drain, so it is in place when the goods request goes out.
    server->route("GET", goodsPath("百事"), Reply::json(goodsReply({ goods(3, "百事") })));
    arrive();
    settle();
    auto control = screen->leftRefreshCtl();
    ASSERT_TRUE(control);
    // The control exists, but the screen never adds it to a view.
    EXPECT_FALSE(control->superview());
    EXPECT_TRUE(near(control->tintColor(), C4()));
    EXPECT_EQ(control->frame(), gfx::Rect(0, 0, 20, 20));
    // Pulling it runs the brand fetch again, giving two requests to the brand path in total.
    control->pullToRefresh();
    EXPECT_TRUE(control->isRefreshing());
    EXPECT_FALSE(control->isEnabled()) << "disabled while its Command runs";
    arrive();
    settle();
    EXPECT_EQ(server->requestsTo(BrandsPath).size(), 2u);
    EXPECT_FALSE(control->isRefreshing());
    EXPECT_TRUE(control->isEnabled());
}

TEST_F(QVFavoritesGoodsesTest, DeletingUnavailableGoodsDropsTheirRowAndTheEmptiedBrand)
{
    server->route("GET", goodsPath("可口可乐"), Reply::json(goodsReply({ goods(1, "可口可乐") })));
    // Goods 4 is in an ended activity and goods 5 is off the shelf; both get the veil and a delete
    // button.
    server->route("GET", goodsPath("百事"),
        Reply::json(goodsReply({ goods(3, "百事"), goods(4, "百事", R"("activityId":5,"isActTimeout":true)"),
            goods(5, "百事", R"("isGoodInvalid":true)") })));
    open({ "可口可乐", "百事" });
    arrive();
    settle();
    screen->leftTableView()->tap({ 0, 1 });
    arrive();
    settle();
    ASSERT_EQ(shownGoods(), (std::vector<std::int64_t> { 3, 4, 5 }));

    auto ended = goodsRow(1);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->statusLab()->text(), "活动已结束");
    EXPECT_FALSE(ended->maskView()->isHidden());
    EXPECT_TRUE(ended->collectBtn()->isHidden());
    EXPECT_FALSE(ended->deleteBtn()->isHidden());
    // The cover of an unavailable row is drawn at alpha 0.8.
    EXPECT_DOUBLE_EQ(ended->coverImageView()->alpha(), 0.8);

    // Tapping unavailable goods opens nothing; available goods open the detail.
    screen->rightTableView()->tap({ 0, 1 });
    EXPECT_EQ(navigation->topViewController(), screen);

    // The delete button removes the favourite; the row goes at once (to the right).
    server->route("GET", "/api/goods/collection/4/cancel", Reply::json(R"({"data":{"code":200}})"));
    ASSERT_TRUE(ended->deleteBtn()->tap());
    // The button is disabled until the cancel finishes, so a second tap sends nothing.
    EXPECT_FALSE(ended->deleteBtn()->isEnabled()) << "no second tap while it runs";
    arrive();
    auto requests = server->requestsTo("/api/goods/collection/4/cancel");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].params["actId"], "5");
    EXPECT_EQ(shownGoods(), (std::vector<std::int64_t> { 3, 5 }));
    // The last recorded table update removed the row with the right-hand animation.
    EXPECT_EQ(screen->rightTableView()->recordedUpdates().back().animation, ui::TableViewRowAnimation::Right);
    EXPECT_EQ(hudTexts(), (std::vector<std::string> { "已从常购商品中移除" }));
    settle();

    // Removing available goods keeps their row, with an empty heart.
    server->route("GET", "/api/goods/collection/3/cancel", Reply::json(R"({"data":{"code":200}})"));
    // Cancelling available goods keeps the row and only swaps the heart to the empty icon.
    ASSERT_TRUE(goodsRow(0)->collectBtn()->tap());
    arrive();
    EXPECT_EQ(shownGoods(), (std::vector<std::int64_t> { 3, 5 }));
    EXPECT_EQ(goodsRow(0)->collectBtn()->imageForState(ui::ControlStateNormal), gfx::Image::named("HeartEmptyIcon_S"));
    EXPECT_EQ(hudTexts(), (std::vector<std::string> { "已从常购商品中移除" }));
    settle();

    // The last unavailable goods of a brand: the brand goes, and the brand above is chosen.
    server->route("GET", "/api/goods/collection/5/cancel", Reply::json(R"({"data":{"code":200}})"));
    // The notice marks goods 3 off the shelf and no longer a favourite while the screen is
    // visible, so row 3 goes and only 5 stays.
    post(notice(3, 0, false, false, true, "百事")); // a stale post about goods 3 as off the shelf
    arrive();
    EXPECT_EQ(shownGoods(), (std::vector<std::int64_t> { 5 }));
    settle();
    // Deleting 5 empties its brand, so the brand row goes, the brand above is chosen, and its kept
    // goods show without a new fetch.
    ASSERT_TRUE(goodsRow(0)->deleteBtn()->tap());
    arrive();
    settle();
    EXPECT_EQ(shownBrands(), (std::vector<std::string> { "可口可乐" }));
    EXPECT_EQ(screen->currentBrand(), "可口可乐");
    EXPECT_EQ(shownGoods(), (std::vector<std::int64_t> { 1 })) << "kept goods, shown at once";
    EXPECT_EQ(server->requestsTo(goodsPath("可口可乐")).size(), 1u);

    // An available row opens the product detail with its ids.
    screen->rightTableView()->tap({ 0, 0 });
    auto detail = std::dynamic_pointer_cast<FavoritesTestDetailScreen>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->goodId(), 1);
    EXPECT_EQ(detail->activityId(), 0);
}

TEST_F(QVFavoritesGoodsesTest, NoticesShowOnlyWhileVisibleAndOnlyWhenWellFormed)
{
    server->route("GET", goodsPath("百事"),
        Reply::json(goodsReply({ goods(3, "百事"), goods(4, "百事", R"("activityId":5,"isActTimeout":true)") })));
    open({ "百事" });
    arrive();
    settle();
    ASSERT_EQ(shownGoods(), (std::vector<std::int64_t> { 3, 4 }));

    struct Case {
        const char* what;
        Value info;
        std::vector<std::string> toasts;
        std::vector<std::int64_t> rows;
    };
    // The well-formed notice that, at the end of this test, removes row 4.
    auto ended = [] { return notice(4, 5, false, true, false, "百事"); };
    // Builds a new dictionary from the six keys, leaving out the one named.
    auto without = [&](const char* key) {
        auto info = ended();
        Value copy = Value::dictionary({});
        for (auto& name : { "goodsId", "activityId", "isCollected", "isActTimeout", "isGoodInvalid", "brand" })
            if (std::string(name) != key)
                copy.set(name, info[name]);
        return copy;
    };
    // Replaces one key's value, e.g. a brand given as the number 7.
    auto with = [&](const char* key, Value value) {
        auto info = ended();
        info.set(key, std::move(value));
        return info;
    };
    // Malformed notices change nothing; well-formed ones that do not make the row unavailable
    // (another activity, added again, removed while valid) only show a toast and keep rows 3 and
    // 4.
    std::vector<Case> cases {
        { "an error", Value::dictionary({ { "error", Value(fnd::Error::make("kQVServerDomain", 500, std::string("服务器开小差了"))) } }), { "服务器开小差了" }, { 3, 4 } },
        { "an error that is no error", Value::dictionary({ { "error", "oops" } }), {}, { 3, 4 } },
        { "not a dictionary", Value("goods"), {}, { 3, 4 } },
        { "no brand", without("brand"), {}, { 3, 4 } },
        { "a brand that is no text", with("brand", Value(7)), {}, { 3, 4 } },
        { "a goods id that is text", with("goodsId", Value("4")), {}, { 3, 4 } },
        { "no favourite flag", without("isCollected"), {}, { 3, 4 } },
        { "no ended flag", without("isActTimeout"), {}, { 3, 4 } },
        { "another activity", notice(4, 6, false, true, false, "百事"), { "已从常购商品中移除" }, { 3, 4 } },
        { "added again", notice(4, 5, true, true, false, "百事"), { "已加入常购商品" }, { 3, 4 } },
        { "removed while valid", notice(3, 0, false, false, false, "百事"), { "已从常购商品中移除" }, { 3, 4 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        post(c.info);
        window->layoutIfNeeded();
        // The settle at the end of each case lets the toast go, so the next case starts with no
        // HUD.
        EXPECT_EQ(hudTexts(), c.toasts);
        EXPECT_EQ(shownGoods(), c.rows);
        EXPECT_EQ(shownBrands(), (std::vector<std::string> { "百事" }));
        settle();
    }

    // Not on screen: nothing shows and nothing goes.
    navigation->pushViewController(ui::ViewController::create(), false);
    window->layoutIfNeeded();
    EXPECT_FALSE(screen->isAppearView());
    post(ended());
    EXPECT_TRUE(hudTexts().empty());
    // The kept list keeps both goods, not only the table.
    EXPECT_EQ(screen->goodses()->size(), 2u);
    navigation->popViewController(false);
    window->layoutIfNeeded();
    EXPECT_TRUE(screen->isAppearView());
    post(ended());
    EXPECT_EQ(shownGoods(), (std::vector<std::int64_t> { 3 }));
}

TEST_F(QVFavoritesGoodsesTest, AGoodsReplyBelongsToTheBrandItWasAskedFor)
{
    // The first brand's goods are on their way when the user chooses the second brand.
    auto first = server->hold("GET", goodsPath("可口可乐"), Reply::json(goodsReply({ goods(1, "可口可乐") })));
    auto second = server->hold("GET", goodsPath("百事"), Reply::json(goodsReply({ goods(3, "百事") })));
    auto third = server->hold("GET", goodsPath("雪碧"), Reply::json(goodsReply({})));
    open({ "可口可乐", "百事", "雪碧" });
    // runUntil pumps work until the three brand rows are shown.
    ASSERT_TRUE(runUntil([&] { return screen->leftTableView()->numberOfRowsInSection(0) == 3; }));
    ASSERT_TRUE(first->waitForArrival());
    screen->leftTableView()->tap({ 0, 1 });
    EXPECT_EQ(screen->currentBrand(), "百事");
    dispatch::RunLoop::main().runUntilIdle();
    // While the first goods fetch is outstanding, the newly chosen brand is not asked for.
    EXPECT_EQ(server->requestsTo(goodsPath("百事")).size(), 0u) << "one goods fetch at a time";

    // The first brand's reply is kept for the first brand and not shown; the chosen brand's goods
    // are asked for as soon as that fetch has ended.
    first->release();
    ASSERT_TRUE(runUntil([&] { return screen->viewModel()->goodsList().contains("可口可乐"); }));
    dispatch::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(second->waitForArrival());
    dispatch::RunLoop::main().runUntilIdle();
    window->layoutIfNeeded();
    EXPECT_TRUE(shownGoods().empty()) << "the first brand's goods are not shown as the second's";
    EXPECT_EQ(shownBrands(), (std::vector<std::string> { "可口可乐", "百事", "雪碧" }));
    EXPECT_EQ(screen->currentBrand(), "百事");
    second->release();
    ASSERT_TRUE(runUntil([&] { return screen->viewModel()->goodsList().contains("百事"); }));
    arrive();
    settle();
    EXPECT_EQ(shownGoods(), (std::vector<std::int64_t> { 3 }));
    EXPECT_EQ(server->requestsTo(goodsPath("百事")).size(), 1u) << "fetched once";

    // A brand left while its goods load and whose goods come back empty is removed alone; the
    // goods shown stay.
    screen->leftTableView()->tap({ 0, 2 });
    ASSERT_TRUE(third->waitForArrival());
    dispatch::RunLoop::main().runUntilIdle();
    screen->leftTableView()->tap({ 0, 0 });
    EXPECT_EQ(shownGoods(), (std::vector<std::int64_t> { 1 }));
    // The empty reply removes only the third brand's row; the first brand stays chosen at index 0
    // with its goods.
    third->release();
    ASSERT_TRUE(runUntil([&] { return screen->leftTableView()->numberOfRowsInSection(0) == 2; }));
    arrive();
    settle();
    EXPECT_EQ(shownBrands(), (std::vector<std::string> { "可口可乐", "百事" }));
    EXPECT_EQ(screen->currentBrand(), "可口可乐");
    EXPECT_EQ(screen->currentIndex(), 0);
    EXPECT_EQ(shownGoods(), (std::vector<std::int64_t> { 1 }));
    EXPECT_EQ(server->requestsTo(goodsPath("可口可乐")).size(), 1u);
    EXPECT_EQ(server->requestsTo(goodsPath("雪碧")).size(), 1u);
}

TEST_F(QVFavoritesGoodsesTest, ABrandChosenWhileThePullDownViewClosesStillLoads)
{
    // After the second brand's goods arrive the pull-down view closes (0.3 s, then its animation);
    // the third brand is chosen at some point of that.
    const double afters[] = { 0, 0.2, 0.35, 1 };
    for (double after : afters) {
        SCOPED_TRACE(after);
        // Routes are set again each round because open() builds a new screen that fetches from
        // scratch.
        server->route("GET", goodsPath("可口可乐"), Reply::json(goodsReply({ goods(1, "可口可乐") })));
        server->route("GET", goodsPath("百事"), Reply::json(goodsReply({ goods(3, "百事") })));
        server->route("GET", goodsPath("雪碧"), Reply::json(goodsReply({ goods(5, "雪碧") })));
        open({ "可口可乐", "百事", "雪碧" });
        arrive();
        settle();
        screen->leftTableView()->tap({ 0, 1 });
        arrive();
        ASSERT_EQ(shownGoods(), (std::vector<std::int64_t> { 3 }));
        advance(after);
        // Requests pile up over the rounds, so the count is taken from this point.
        auto before = server->requestsTo(goodsPath("雪碧")).size();
        screen->leftTableView()->tap({ 0, 2 });
        arrive();
        settle();
        EXPECT_EQ(server->requestsTo(goodsPath("雪碧")).size(), before + 1);
        EXPECT_EQ(shownGoods(), (std::vector<std::int64_t> { 5 }));
        EXPECT_EQ(screen->currentBrand(), "雪碧");
        EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(screen->view()).empty());
        EXPECT_FALSE(screen->rightRefreshView()->isRefreshing());
    }
}

TEST_F(QVFavoritesGoodsesTest, OnlyTheLastChosenBrandsGoodsShow)
{
    server->route("GET", goodsPath("可口可乐"), Reply::json(goodsReply({ goods(1, "可口可乐") })));
    server->route("GET", goodsPath("百事"), Reply::json(goodsReply({ goods(3, "百事") })));
    // Held so the third brand's reply arrives only after the user has gone back to the first
    // brand.
    auto third = server->hold("GET", goodsPath("雪碧"), Reply::json(goodsReply({ goods(5, "雪碧") })));
    open({ "可口可乐", "百事", "雪碧" });
    arrive();
    settle();
    screen->leftTableView()->tap({ 0, 1 });
    arrive();
    ASSERT_EQ(shownGoods(), (std::vector<std::int64_t> { 3 }));
    // The third brand while the view closes, then at once back to the first, whose goods are kept.
    screen->leftTableView()->tap({ 0, 2 });
    ASSERT_TRUE(third->waitForArrival());
    screen->leftTableView()->tap({ 0, 0 });
    EXPECT_EQ(shownGoods(), (std::vector<std::int64_t> { 1 }));
    third->release();
    // The late reply is stored for the third brand, but the first brand stays chosen with its
    // goods.
    ASSERT_TRUE(runUntil([&] { return screen->viewModel()->goodsList().contains("雪碧"); }));
    arrive();
    settle();
    EXPECT_EQ(screen->currentBrand(), "可口可乐");
    EXPECT_EQ(shownGoods(), (std::vector<std::int64_t> { 1 }));
}

TEST_F(QVFavoritesGoodsesTest, TheHeartOfNoLongerValidGoodsWarnsAndSendsNothing)
{
    server->route("GET", goodsPath("百事"),
        Reply::json(goodsReply({ goods(3, "百事", R"("isCollected":false,"isActTimeout":true)") })));
    open({ "百事" });
    arrive();
    settle();
    auto row = goodsRow(0);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->collectBtn()->isHidden()) << "an activity flag without an activity shows the heart";
    EXPECT_TRUE(row->statusLab()->isHidden());
    // Calling the action directly shows a warning banner and sends no add request.
    row->onCollectAction();
    auto banner = kit::BannerMessage::currentBanner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title(), "该商品已失效");
    EXPECT_EQ(banner->type(), kit::BannerMessage::Type::Warning);
    arrive();
    EXPECT_TRUE(server->requestsTo("/api/goods/collection/3/add").empty());
}

TEST_F(QVFavoritesGoodsesTest, TheHeartBouncesWhenItsGoodsAreAdded)
{
    server->route("GET", goodsPath("百事"), Reply::json(goodsReply({ goods(3, "百事", R"("isCollected":false)") })));
    open({ "百事" });
    arrive();
    settle();
    auto row = goodsRow(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->collectBtn()->imageForState(ui::ControlStateNormal), gfx::Image::named("HeartEmptyIcon_S"));
    // After the add succeeds the heart is filled and the view model marks the goods collected.
    server->route("GET", "/api/goods/collection/3/add", Reply::json(R"({"data":{"code":200}})"));
    ASSERT_TRUE(row->collectBtn()->tap());
    arrive();
    EXPECT_EQ(server->requestsTo("/api/goods/collection/3/add").size(), 1u);
    EXPECT_EQ(row->collectBtn()->imageForState(ui::ControlStateNormal), gfx::Image::named("HeartIcon_S"));
    EXPECT_TRUE(row->viewModel()->isCollected());
    advance(0.15);
    // transform.a is the horizontal scale; at 0.15 s the heart is at 1.3.
    EXPECT_NEAR(row->collectBtn()->layer()->presentation().transform.a, 1.3, 0.01) << "at its largest after 0.15 s";
    advance(0.1);
    drain();
    // By 0.26 s, after draining what the animation posted, the scale is back to 1.0.
    advance(0.01);
    EXPECT_NEAR(row->collectBtn()->layer()->presentation().transform.a, 1.0, 0.01);
}

TEST_F(QVFavoritesGoodsesTest, RendersAvailableEndedAndOffTheShelfFavouritesWithTheVeil)
{
    // Goods 1 shows a discount below its price in its own unit; 2 is an activity item; 4 has
    // ended; 5 is off the shelf with an empty unit.
    server->route("GET", goodsPath("可口可乐"),
        Reply::json(goodsReply({ goods(1, "可口可乐", R"("price":52,"discountPrice":48.5,"salesUnit":"箱")"),
            goods(2, "可口可乐", R"("actId":12)"), goods(4, "可口可乐", R"("activityId":5,"isActTimeout":true)"),
            goods(5, "可口可乐", R"("isGoodInvalid":true,"salesUnit":"")") })));
    open({ "可口可乐", "百事", "雪碧" });
    arrive();
    settle();
    auto image = renderScreenshot(*window, "favorites_goods");
    ASSERT_TRUE(image);
    auto right = screen->rightTableView();
    auto origin = right->convertPointToView({ 0, 0 }, window);
    // Takes a point 80 points right and down from each row's top-left, in window coordinates, as a
    // point inside its cover.
    auto coverPoint = [&](std::ptrdiff_t row) {
        auto rect = right->rectForRowAtIndexPath({ 0, row });
        return gfx::Point { origin.x + 10 + 70, origin.y + rect.y() + 10 + 70 };
    };
    auto available = pixelAt(image, coverPoint(0).x, coverPoint(0).y);
    auto endedPixel = pixelAt(image, coverPoint(2).x, coverPoint(2).y);
    auto offShelf = pixelAt(image, coverPoint(3).x, coverPoint(3).y);
    // The veiled covers must be at least 0.25 darker in luminance than the available one.
    EXPECT_GT(luminance(available) - luminance(endedPixel), 0.25) << "the veil darkens an ended item's picture";
    EXPECT_GT(luminance(available) - luminance(offShelf), 0.25) << "and an item off the shelf";
    auto left = screen->leftTableView();
    auto leftOrigin = left->convertPointToView({ 0, 0 }, window);
    // Heights 25 and 75 land in the first and second brand rows; the chosen one is drawn in C2,
    // another in C0.
    EXPECT_TRUE(near(pixelAt(image, leftOrigin.x + 10, leftOrigin.y + 25), C2())) << "the chosen brand";
    EXPECT_TRUE(near(pixelAt(image, leftOrigin.x + 10, leftOrigin.y + 75), C0())) << "another brand";
    // An empty sales unit shows a fallback unit instead.
    EXPECT_EQ(goodsRow(3)->unitLab()->text(), "/件");
    EXPECT_EQ(goodsRow(3)->statusLab()->text(), "商品已下架");
}
