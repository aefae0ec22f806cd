/*
 * Drives the catalogue search screens inside a real window and navigation controller against the
 * fixture's loopback server, then checks the requests they send, the view state and rendered
 * pixels. SearchScreensTest builds the window and navigation stack in SetUp, and its helpers let
 * each test push a screen, type or scan, and run the simulated clock until replies are handled.
 * newRequests keeps a per-path count so each check sees only the requests made since the previous
 * one. ExtendSearchTest adds helpers for the activity screen that is opened by app path, which
 * loads its activity before it shows any list.
 */
#include "catalogue/CatalogueScenes.h"
#include "catalogue/QVExtendSearchController.h"
#include "catalogue/QVFilterController.h"
#include "catalogue/QVProductListController.h"
#include "catalogue/QVSearchController.h"
#include "catalogue/ScanBarController.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/CaptureDevice.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;
using Params = std::map<std::string, std::string>;

namespace {

// Filter payload served for every filter endpoint: the first brand has a series with two specs and
// a series with none, and the second brand has one series. This gives the panel a real brand,
// series and spec to choose.
const char* const FilterReply = R"({"data":{"code":200,"filter":[
    {"brand":"可口可乐","goodsSeriesFilters":[{"series":"经典","specList":[{"spec":"330ml"},{"spec":"500ml"}]},{"series":"零度"}]},
    {"brand":"百事","goodsSeriesFilters":[{"series":"轻怡"}]}]}})";

// Builds a promotion activity view model with the given id, whose title and agent name later show
// up as placeholder, screen title and analytics attributes. If the JSON fails to parse, value_or
// hands an empty Value to initWithInfo.
std::shared_ptr<QVPromotionActViewModel> activity(std::int64_t id)
{
    auto json = Value::parseJson(R"({"activityId":)" + std::to_string(id)
        + R"(,"title":"端午大促","remark":"满百减十","activityType":"special_offer","agentName":"华南供应"})");
    return QVBaseViewModel::initWithInfo<QVPromotionActViewModel>(json.value_or(Value()));
}

// Builds a brand view model with its category id set, so a search model made from it loads from
// the category/brand path, for example category 5 and brand 康师傅.
std::shared_ptr<QVBrandViewModel> brand(std::int64_t categoryId, const std::string& name)
{
    auto b = QVBaseViewModel::initWithInfo<QVBrandViewModel>(Value::dictionary({ { "brandName", name }, { "brandSeq", 1 } }));
    b->setCategoryId(Value(categoryId));
    return b;
}

// Compares only the red, green and blue channels, each strictly within the tolerance; alpha is
// ignored, so two colours that differ only in opacity count as near.
bool near(gfx::Color a, gfx::Color b, double tolerance = 0.02)
{
    return std::abs(a.red - b.red) < tolerance && std::abs(a.green - b.green) < tolerance && std::abs(a.blue - b.blue) < tolerance;
}

// The search screens in a navigation controller in a window, against the loopback API.
class SearchScreensTest : public CatalogueFixture {
protected:
    // The fixture comes first so the server exists before any screen asks it for anything. The
    // application and analytics singletons are reset so events from earlier tests are not counted.
    // Camera access is set to authorized so the scan button's behaviour does not depend on the
    // machine. Scenes are registered before any controller is made from a storyboard.
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        kit::Analytics::sharedInstance().resetForTesting();
        kit::CaptureDevice::video().setAuthorizationStatus(kit::AuthorizationStatus::Authorized);
        registerCatalogueScenes();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        root = ui::ViewController::create();
        root->setTitle("首页");
        navigation = ui::NavigationController::create(root);
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
    }

    // Runs roughly in reverse of SetUp: banners and HUDs are removed while the window still
    // exists, the keyboard left up by submit is reset, and the root controller is detached before
    // the shared pointers are released. The four storyboards are then removed and the singletons
    // reset, and the fixture is torn down last.
    void TearDown() override
    {
        kit::BannerMessage::dismissAllNotifications();
        kit::ProgressHUD::hideAllHUDsForView(window, false);
        ui::Keyboard::shared().resetForTesting();
        window->setRootViewController(nullptr);
        navigation.reset();
        root.reset();
        window.reset();
        for (auto name : { "PromoteSales", "Search", "Category", "Product" })
            ui::Storyboard::removeStoryboard(name);
        kit::Analytics::sharedInstance().resetForTesting();
        ui::Application::sharedApplication()->resetForTesting();
        CatalogueFixture::TearDown();
    }

    // Three rounds of drain and advance of 0.5 each, 1.5 of simulated time in all, so a reply that
    // starts another request (activity, then goods, then filter) is handled within one call. The
    // last drain and layout pick up work queued by the final advance.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            drain();
            advance(0.5);
        }
        drain();
        window->layoutIfNeeded();
    }

    // Pushes without animation and, unless told otherwise, lets every request end.
    template<class Controller>
    void push(const std::shared_ptr<Controller>& controller, bool settleAfter = true)
    {
        // Pushed without animation so the screen is on top at once. The layout pass makes it load
        // and appear before any settling.
        navigation->pushViewController(controller, false);
        window->layoutIfNeeded();
        if (settleAfter)
            settle();
    }

    // EXPECT_TRUE records a failed storyboard lookup but returns nullptr, so each caller stops
    // with its own ASSERT_TRUE. The focus flag is set before the push because the screen reads it
    // when its view loads.
    std::shared_ptr<QVSearchController> openSearch(std::shared_ptr<QVSearchViewModel> model, bool focus = false)
    {
        auto search = QVBaseViewController::controllerWithViewModel<QVSearchController>(model, "Search");
        EXPECT_TRUE(search);
        if (!search)
            return nullptr;
        search->setFocusSearchFieldWhenViewDidLoad(focus);
        push(search);
        return search;
    }

    // The goods requests to that path since the last call, as parameter maps.
    std::vector<Params> newRequests(const std::string& path)
    {
        auto all = server->requestsTo(path);
        std::vector<Params> fresh;
        auto& seen = m_seen[path];
        for (std::size_t i = seen; i < all.size(); ++i)
            fresh.push_back(all[i].params);
        seen = all.size();
        return fresh;
    }

    // The text is cleared before inserting so the new text replaces what the bar showed instead of
    // being added to it. The return key submits, and settle lets the request and reply finish.
    void submit(QVSearchController& search, const std::string& text)
    {
        auto field = search.searchBar()->searchField();
        field->becomeFirstResponder();
        field->setText("");
        field->insertText(text);
        field->pressReturn();
        settle();
    }

    // Taps the filter button, settles, then advances by the slide duration so the panel's frame
    // has reached its final place before any check.
    void openPanel(const std::shared_ptr<ui::Button>& filterBtn)
    {
        filterBtn->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        settle();
        advance(QVFilterController::SlideDuration);
        window->layoutIfNeeded();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;

private:
    // Per-path count of requests already handed out by newRequests, kept across calls within one
    // test.
    std::map<std::string, std::size_t> m_seen;
};

}

// The second argument of page matches the list sizes checked later, for example 3 products after
// the 奶粉 search.
TEST_F(SearchScreensTest, TextCodeAndFilterSearchesSendTheirRequests)
{
    server->route("GET", "/api/goods/area/search/可乐", page(1, 20));
    server->route("GET", "/api/goods/area/search/奶粉", page(31, 3));
    server->route("GET", "/api/goods/area/search/6901234567892", page(41, 1));
    server->route("GET", "/api/filter/search/可乐", Reply::json(FilterReply));
    server->route("GET", "/api/filter/search/奶粉", Reply::json(FilterReply));
    server->route("GET", "/api/filter/search/6901234567892", Reply::json(FilterReply));

    auto model = QVSearchViewModel::create();
    model->setSearchText("可乐");
    auto search = openSearch(model);
    ASSERT_TRUE(search);
    ASSERT_TRUE(search->listController());
    // The filter controller must exist right after the push; the later steps call it directly.
    ASSERT_TRUE(search->filterController()) << "made at the first appearance";
    EXPECT_EQ(search->searchBar()->text(), "可乐");
    EXPECT_EQ(search->searchBar()->placeholder(), "搜索商品、条码");
    EXPECT_EQ(navigation->topViewController()->navigationItem()->titleView(), search->searchBar());

    // One user action per step. The action must cause exactly one request to path, with exactly
    // these parameters, and must leave barText in the search bar.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string path;
        Params params; // exactly the parameters sent
        std::string barText;
    };
    // Text and code searches differ only in onlyCode; neither carries the filter's brand, series
    // or spec.
    const Params textFirstPage { { "limit", "20" }, { "offset", "0" }, { "onlyCode", "false" } };
    const Params codeFirstPage { { "limit", "20" }, { "offset", "0" }, { "onlyCode", "true" } };
    // Order matters: the third step checks that the filter chosen in the second step is dropped,
    // and the last step checks that onlyCode goes back to false after the scan.
    const std::vector<Step> steps = {
        { "the list searches the model's text at once", [] {}, "/api/goods/area/search/可乐", textFirstPage, "可乐" },
        { "a choice in the filter panel reloads with brand, series and spec",
            [&] {
                openPanel(search->filterBtn());
                // Chosen after the panel is open, as a tap in the panel would be; the step then
                // expects the panel closed again.
                search->filterController()->filterProductListWithBrand("可口可乐", "经典", "330ml");
                settle();
            },
            "/api/goods/area/search/可乐",
            { { "limit", "20" }, { "offset", "0" }, { "onlyCode", "false" }, { "brand", "可口可乐" }, { "series", "经典" }, { "spec", "330ml" } },
            "可乐" },
        { "a typed text searches without the earlier filter, trimmed",
            [&] { submit(*search, " \u3000奶粉\t"); }, "/api/goods/area/search/奶粉", textFirstPage, "奶粉" },
        { "a scanned code searches with onlyCode true",
            [&] {
                // Feeds a recognised code straight to the delegate method, the same way the
                // scanner reports one, without presenting the scanner.
                search->onScanBarControllerRecognizeCode("6901234567892");
                settle();
            },
            "/api/goods/area/search/6901234567892", codeFirstPage, "6901234567892" },
        { "a typed text after a code searches with onlyCode false",
            [&] { submit(*search, "奶粉"); }, "/api/goods/area/search/奶粉", textFirstPage, "奶粉" },
    };
    // Because newRequests counts only requests since the last step, ASSERT_EQ stops the loop at
    // the first step that sends no request or more than one. The bar text shows the trimming: the
    // ideographic space and tab around 奶粉 are gone.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        auto sent = newRequests(step.path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], step.params);
        EXPECT_EQ(search->searchBar()->text(), step.barText);
        EXPECT_FALSE(search->filterController()->isOpened()) << "every new search closes the panel";
        EXPECT_FALSE(search->searchBar()->isFirstResponder()) << "loading closes the keyboard";
    }
    // Three products, from page(31, 3): the last search replaced the earlier lists and did not add
    // to them.
    EXPECT_EQ(model->products().size(), 3u);
    EXPECT_EQ(search->viewModel(), model) << "one model for the screen's whole life";

    // Two typed searches logged, the scan not.
    std::vector<std::string> queries;
    // Only events named "search" are kept. The model's starting text and the scanned code add
    // none, so the two entries come from the two typed 奶粉 searches.
    for (auto& event : kit::Analytics::sharedInstance().events())
        if (event["event"].stringValue() == "search")
            queries.push_back(event["query"].stringValue());
    EXPECT_EQ(queries, (std::vector<std::string> { "奶粉", "奶粉" }));

    // Only blanks: the bar empties and nothing is asked.
    submit(*search, " \u3000 ");
    // Text that trims to nothing clears the bar. The empty-text path has no request at all, and
    // the model keeps its previous search text.
    EXPECT_EQ(search->searchBar()->text(), "");
    EXPECT_TRUE(server->requestsTo("/api/goods/area/search/").empty());
    EXPECT_EQ(model->searchText(), "奶粉");
}

TEST_F(SearchScreensTest, AScreenThatTakesTheKeyboardSearchesOnlyWhenTheUserSubmits)
{
    // Both the activity list and the in-activity search are routed, so the test can show that the
    // list is not loaded when the screen opens with focus.
    server->route("GET", "/api/goods/promotion/12", page(1, 5));
    server->route("GET", "/api/goods/search/12/绿茶", page(51, 2));
    auto model = QVSearchViewModel::initWithPromotionAct(activity(12));
    auto search = openSearch(model, true);
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->searchBar()->isFirstResponder());
    EXPECT_EQ(search->searchBar()->placeholder(), "端午大促");
    // With the keyboard up at load, the list controller does not search when its view loads, so no
    // products arrive before the user submits.
    EXPECT_FALSE(search->listController()->searchingWhenViewDidLoad());
    EXPECT_TRUE(server->requests().empty() || server->requestsTo("/api/goods/promotion/12").empty());
    EXPECT_TRUE(model->products().empty());

    submit(*search, "绿茶");
    auto sent = newRequests("/api/goods/search/12/绿茶");
    ASSERT_EQ(sent.size(), 1u);
    // Searching inside an activity uses the activity's search path and also sends the text as wd,
    // along with onlyCode false.
    EXPECT_EQ(sent[0], (Params { { "limit", "20" }, { "offset", "0" }, { "wd", "绿茶" }, { "onlyCode", "false" } }));
    EXPECT_EQ(model->products().size(), 2u);
    EXPECT_EQ(model->products()[0]->activityId(), 12) << "searched inside the activity";
}

TEST_F(SearchScreensTest, ClearingTheFilterOnABrandPage)
{
    // A brand page loads from the category and brand path built from brand(5, "康师傅").
    server->route("GET", "/api/goods/area/category/5/brand/康师傅", page(1, 4));
    server->route("GET", "/api/filter/category/5/brand/康师傅", Reply::json(FilterReply));
    auto model = QVSearchViewModel::initWithBrand(brand(5, "康师傅"));
    auto search = openSearch(model);
    ASSERT_TRUE(search);
    const std::string path = "/api/goods/area/category/5/brand/康师傅";
    EXPECT_EQ(newRequests(path).size(), 1u);
    auto pathBtn = search->filterPathBtn();
    EXPECT_FALSE(pathBtn->isHidden()) << "the page's own brand is the path";
    EXPECT_EQ(pathBtn->titleForState(ui::ControlStateNormal), "康师傅");

    // Nothing chosen but the page's own brand: nothing to clear.
    pathBtn->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    EXPECT_TRUE(newRequests(path).empty());

    // A series chosen: all three choices go and the first page loads again.
    auto filter = model->filterViewModel();
    // Setting a series on the shared filter model changes the path button's title straight away,
    // with no settle.
    filter->setSelectedSeries("红烧");
    EXPECT_EQ(pathBtn->titleForState(ui::ControlStateNormal), "红烧");
    openPanel(search->filterBtn());
    ASSERT_TRUE(search->filterController()->isOpened());
    EXPECT_TRUE(search->scanBtn()->isHidden()) << "no scan button while the panel is open";
    // Tapped while the panel is open. The tap clears brand, series and spec, including the page's
    // own brand in the filter model, closes the panel and reloads the first page.
    pathBtn->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    // Lets the closing slide finish before checking that the panel is shut and the scan button is
    // back.
    advance(QVFilterController::SlideDuration);
    auto sent = newRequests(path);
    ASSERT_EQ(sent.size(), 1u);
    // The reload after clearing carries only limit and offset: no onlyCode and no filter fields.
    EXPECT_EQ(sent[0], (Params { { "limit", "20" }, { "offset", "0" } }));
    EXPECT_EQ(filter->selectedSeries(), "");
    EXPECT_EQ(filter->selectedBrand(), "");
    EXPECT_EQ(filter->selectedSpec(), "");
    EXPECT_FALSE(search->filterController()->isOpened());
    EXPECT_FALSE(search->scanBtn()->isHidden());
    EXPECT_EQ(pathBtn->titleForState(ui::ControlStateNormal), "康师傅");
}

// Only checks what the scan button presents and who its delegate is. Decoding itself is driven
// through onScanBarControllerRecognizeCode in other tests.
TEST_F(SearchScreensTest, TheScanButtonOpensTheScannerForThisScreen)
{
    server->route("GET", "/api/goods/area/search/可乐", page(1, 2));
    auto model = QVSearchViewModel::create();
    model->setSearchText("可乐");
    auto search = openSearch(model);
    ASSERT_TRUE(search);
    search->scanBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The scanner is presented with a transition, so time is advanced by its duration before
    // presentedViewController is read.
    advance(ui::ViewController::TransitionDuration);
    auto scanner = std::dynamic_pointer_cast<ScanBarController>(search->presentedViewController());
    ASSERT_TRUE(scanner);
    EXPECT_EQ(scanner->delegate(), std::dynamic_pointer_cast<ScanBarControllerDelegate>(search));
    // Dismissed and settled here so TearDown does not run with a presented controller still on
    // screen.
    search->dismissViewController(false);
    settle();
}

namespace {

// Paths for activity 305, the id inside the app path that openByAppPath opens.
const char* const ActPath = "/api/promotion/act/305";
const char* const ActGoodsPath = "/api/goods/promotion/305";

// A successful activity reply. Its title and agent name are expected later as the screen title and
// the analytics attributes.
Reply actReply()
{
    return Reply::json(R"({"data":{"code":200,"act":{"activityId":305,"title":"夏日饮品节","remark":"满200减20","activityType":"sales_free","agentName":"华东供应"}}})");
}

class ExtendSearchTest : public SearchScreensTest {
protected:
    // Resolves the app path to a page and expects an activity screen for id 305. With settleAfter
    // false the screen is pushed without settling, so callers can watch it before the activity
    // reply is handled.
    std::shared_ptr<QVExtendSearchController> openByAppPath(bool settleAfter = true)
    {
        auto page = QVHelper::createOpenPageWithAppPath("cratemill://activity/305");
        auto screen = std::dynamic_pointer_cast<QVExtendSearchController>(page.controller);
        EXPECT_TRUE(screen);
        if (!screen)
            return nullptr;
        EXPECT_EQ(screen->activityId(), 305);
        push(screen, settleAfter);
        return screen;
    }

    // Label texts of every HUD on the window, which is how toasts are read.
    std::vector<std::string> hudTexts() const
    {
        std::vector<std::string> texts;
        for (auto& hud : kit::ProgressHUD::allHUDsForView(window))
            texts.push_back(hud->labelText());
        return texts;
    }

    // Attributes of the custom analytics events named Activity, one per activity screen that logs.
    std::vector<Value> activityEvents() const
    {
        std::vector<Value> found;
        for (auto& event : kit::Analytics::sharedInstance().events())
            if (event["event"].stringValue() == "custom" && event["name"].stringValue() == "Activity")
                found.push_back(event["attributes"]);
        return found;
    }

    // A screen whose cover was never created counts as not covered, as happens with a ready model.
    bool covered(const QVExtendSearchController& screen) const { return screen.loadActView() && !screen.loadActView()->isHidden(); }
    // Counts the reload view as shown only if it exists, is not hidden and is almost fully opaque,
    // so a partly transparent view does not count.
    bool reloadShown(const QVExtendSearchController& screen) const
    {
        return screen.reloadActView() && !screen.reloadActView()->isHidden() && screen.reloadActView()->alpha() > 0.99;
    }
    // The first button among the reload view's direct subviews, or nullptr if there is none.
    std::shared_ptr<ui::Button> reloadButton(const QVExtendSearchController& screen) const
    {
        for (auto& view : screen.reloadActView()->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(view))
                return button;
        return nullptr;
    }
};

}

TEST_F(ExtendSearchTest, ByAppPathFailuresAndReload)
{
    struct Case {
        const char* what;
        std::function<void()> route;
        std::vector<std::string> toasts;
        bool reload;
    };
    // Only code 41001 shows the reply's desc as a toast and offers no reload. Another error code,
    // or a dropped request, shows the reload view and no toast.
    const Case cases[] = {
        { "the activity refused with 41001",
            [&] { server->route("GET", ActPath, Reply::json(R"({"data":{"code":41001,"desc":"活动已结束"}})")); },
            { "活动已结束" }, false },
        { "another refusal", [&] { server->route("GET", ActPath, Reply::json(R"({"data":{"code":41002,"desc":"活动未开始"}})")); },
            {}, true },
        { "a network failure", [&] { server->drop("GET", ActPath); }, {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.route();
        // Not settled, so the single drain below handles the reply while its toast is still up.
        // The 0.5 advance then stays within the toast's second.
        auto screen = openByAppPath(false);
        ASSERT_TRUE(screen);
        // The toast lasts a second: read it as soon as the reply is in.
        drain();
        EXPECT_EQ(hudTexts(), c.toasts);
        advance(0.5);
        window->layoutIfNeeded();
        // Exactly one activity request per case; the earlier cases' requests were already counted
        // by newRequests.
        EXPECT_EQ(newRequests(ActPath).size(), 1u);
        EXPECT_TRUE(covered(*screen)) << "the grey cover stays";
        EXPECT_FALSE(screen->loadActProgress()->isAnimating());
        EXPECT_EQ(reloadShown(*screen), c.reload);
        // With no activity there is no view model and no list, and the goods path is never asked.
        EXPECT_FALSE(screen->viewModel());
        EXPECT_FALSE(screen->listController());
        EXPECT_TRUE(server->requestsTo(ActGoodsPath).empty());
        // Until the activity has loaded the search and filter buttons do nothing.
        screen->searchBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        screen->filterBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        settle();
        EXPECT_EQ(navigation->topViewController(), screen);
        EXPECT_FALSE(screen->filterController());
        EXPECT_TRUE(activityEvents().empty());

        // HUDs are cleared and the screen popped so the next case opens a fresh screen with an
        // empty window.
        kit::ProgressHUD::hideAllHUDsForView(window, false);
        navigation->popViewController(false);
        settle();
    }
}

TEST_F(ExtendSearchTest, TheReloadButtonSpinsUntilTheActivityLoadsThenTheListAndPanelArePlaced)
{
    server->drop("GET", ActPath);
    auto screen = openByAppPath();
    ASSERT_TRUE(screen);
    advance(0.5);
    ASSERT_TRUE(reloadShown(*screen));
    auto button = reloadButton(*screen);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), "   重新加载   ");

    // The server holds the reply until release, so the screen can be checked while the reload
    // request is still pending.
    auto gate = server->hold("GET", ActPath, actReply());
    server->route("GET", ActGoodsPath, page(1, 6));
    server->route("GET", "/api/filter/promotion/305", Reply::json(FilterReply));
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(gate->waitForArrival());
    // Runs queued main-loop work without advancing the clock, showing the state while the request
    // is in flight: reload view hidden, spinner running, cover still up.
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(screen->reloadActView()->isHidden());
    EXPECT_TRUE(screen->loadActProgress()->isAnimating());
    EXPECT_TRUE(covered(*screen));

    gate->release();
    settle();
    EXPECT_FALSE(covered(*screen));
    EXPECT_FALSE(screen->loadActProgress()->isAnimating());
    ASSERT_TRUE(screen->viewModel());
    // The view model built after loading uses the same activity view model as the screen, and the
    // title comes from the loaded activity.
    EXPECT_EQ(screen->viewModel()->actViewModel(), screen->actViewModel());
    EXPECT_EQ(screen->title(), "夏日饮品节");
    ASSERT_TRUE(screen->listController());
    ASSERT_TRUE(screen->filterController());
    // The filter controller exists but its panel starts hidden.
    EXPECT_TRUE(screen->filterController()->view()->isHidden());
    auto sent = server->requestsTo(ActGoodsPath);
    ASSERT_EQ(sent.size(), 1u);
    // Like the clear on the brand page, the activity's first page sends only limit and offset.
    EXPECT_EQ(sent[0].params, (Params { { "limit", "20" }, { "offset", "0" } }));
    auto goods = screen->viewModel()->products();
    ASSERT_EQ(goods.size(), 6u);
    EXPECT_EQ(goods[0]->activityId(), 305);
    EXPECT_EQ(goods[0]->activityType(), "sales_free");
    // One Activity event, with the supplier and activity name from actReply as attributes.
    EXPECT_EQ(activityEvents(), (std::vector<Value> { Value::dictionary({ { "供应商", "华东供应" }, { "活动", "夏日饮品节" } }) }));
}

TEST_F(ExtendSearchTest, AReadyModelShowsTheListAtOnceAndSearchesOpenAboveIt)
{
    server->route("GET", "/api/goods/promotion/12", page(1, 8));
    server->route("GET", "/api/goods/search/12/6901234567892", page(90, 1));
    server->route("GET", "/api/filter/promotion/12", Reply::json(FilterReply));
    auto model = QVSearchViewModel::initWithPromotionAct(activity(12));
    auto screen = QVBaseViewController::controllerWithViewModel<QVExtendSearchController>(model, "Search");
    ASSERT_TRUE(screen);
    push(screen);
    // A screen given a ready model never builds the cover and never asks for the activity; the
    // title and analytics come straight from the model's activity.
    EXPECT_FALSE(screen->loadActView()) << "no cover";
    EXPECT_TRUE(server->requestsTo("/api/promotion/act/12").empty()) << "no activity request";
    EXPECT_EQ(screen->title(), "端午大促");
    EXPECT_EQ(activityEvents(), (std::vector<Value> { Value::dictionary({ { "供应商", "华南供应" }, { "活动", "端午大促" } }) }));
    ASSERT_TRUE(screen->filterController()) << "made at the first appearance";
    EXPECT_EQ(newRequests("/api/goods/promotion/12").size(), 1u);
    EXPECT_EQ(model->products().size(), 8u);

    // Clearing the filter always reloads the first page.
    screen->filterPathBtn()->setHidden(false);
    screen->onCancelFilterAction();
    settle();
    auto sent = newRequests("/api/goods/promotion/12");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Params { { "limit", "20" }, { "offset", "0" } }));

    // A scanned code opens a search screen that searches it inside the activity.
    screen->onScanBarControllerRecognizeCode("6901234567892");
    settle();
    auto search = std::dynamic_pointer_cast<QVSearchController>(navigation->topViewController());
    ASSERT_TRUE(search);
    EXPECT_NE(search->viewModel(), model);
    EXPECT_EQ(search->viewModel()->actViewModel(), model->actViewModel());
    EXPECT_EQ(search->searchBar()->placeholder(), "端午大促");
    EXPECT_EQ(search->searchBar()->text(), "6901234567892");
    auto code = server->requestsTo("/api/goods/search/12/6901234567892");
    ASSERT_EQ(code.size(), 1u);
    EXPECT_EQ(code[0].params,
        (Params { { "limit", "20" }, { "offset", "0" }, { "wd", "6901234567892" }, { "onlyCode", "true" } }));

    // Back: the activity's list is as it was.
    navigation->popViewController(false);
    settle();
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(model->products().size(), 8u);
    EXPECT_TRUE(newRequests("/api/goods/promotion/12").empty());
    EXPECT_EQ(activityEvents().size(), 1u) << "logged once per screen";

    // The search button opens a search screen with the keyboard up and no search yet.
    screen->searchBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    search = std::dynamic_pointer_cast<QVSearchController>(navigation->topViewController());
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->focusSearchFieldWhenViewDidLoad());
    EXPECT_TRUE(search->searchBar()->isFirstResponder());
    EXPECT_EQ(search->searchBar()->text(), "");
    EXPECT_TRUE(search->viewModel()->products().empty());
}

TEST_F(SearchScreensTest, ScreenshotTheFilterPanelCoversTheListOnlyWhileOpen)
{
    server->route("GET", "/api/goods/area/search/可乐", page(1, 6));
    server->route("GET", "/api/filter/search/可乐", Reply::json(FilterReply));
    auto model = QVSearchViewModel::create();
    model->setSearchText("可乐");
    auto search = openSearch(model);
    ASSERT_TRUE(search);
    openPanel(search->filterBtn());
    // A choice in the panel closes it. Settling and advancing by the slide duration let the close
    // finish before the closed state is checked.
    search->filterController()->filterProductListWithBrand("可口可乐", "经典", "330ml");
    settle();
    advance(QVFilterController::SlideDuration);
    window->layoutIfNeeded();
    auto pathBtn = search->filterPathBtn();
    EXPECT_FALSE(pathBtn->isHidden());
    // The path title joins brand, series and spec with ">", and the closed panel shows the
    // filterExpand image on the filter button.
    EXPECT_EQ(pathBtn->titleForState(ui::ControlStateNormal), "可口可乐>经典>330ml");
    EXPECT_EQ(search->filterBtn()->imageForState(ui::ControlStateNormal), gfx::Image::named("filterExpand"));
    EXPECT_FALSE(search->scanBtn()->isHidden());

    auto container = search->containerView();
    auto panel = search->filterController()->view();
    // The container's frame in window coordinates, so the probe point can be read from
    // whole-window screenshots.
    auto frame = container->convertRectToView(container->bounds(), nullptr);
    // A point in the list's white margin left of the rows, where the open panel lists its brands.
    gfx::Point probe { frame.x() + 8, frame.y() + frame.height() - 60 };
    auto closed = renderScreenshot(*window, "search-filter-closed");
    ASSERT_TRUE(closed);
    EXPECT_TRUE(panel->isHidden());

    openPanel(search->filterBtn());
    ASSERT_TRUE(search->filterController()->isOpened());
    // While open, the panel starts at the container's top and is as tall as the container.
    EXPECT_DOUBLE_EQ(panel->frame().y(), 0);
    EXPECT_DOUBLE_EQ(panel->frame().height(), container->bounds().height());
    EXPECT_EQ(search->filterBtn()->imageForState(ui::ControlStateNormal), gfx::Image::named("filterContract"));
    EXPECT_TRUE(search->scanBtn()->isHidden());
    auto open = renderScreenshot(*window, "search-filter-open");
    ASSERT_TRUE(open);
    // The panel rendered alone gives the colour it draws at the probe, converted into the panel's
    // own coordinates below.
    auto alone = render::renderToImage(*panel);
    ASSERT_TRUE(alone);
    auto local = panel->convertPointFromView(probe, nullptr);
    // The open screenshot matches the panel's own pixel at the probe and differs from the closed
    // screenshot there, so the panel covers the list only while it is open.
    EXPECT_TRUE(near(pixelAt(open, probe.x, probe.y), pixelAt(alone, local.x, local.y))) << "the panel covers the list while open";
    EXPECT_FALSE(near(pixelAt(open, probe.x, probe.y), pixelAt(closed, probe.x, probe.y))) << "and only then";
    // The header stays above the panel in both states.
    auto header = search->headerView()->convertRectToView(search->headerView()->bounds(), nullptr);
    // A pixel 5 points inside the header is the same in both screenshots, so the panel never draws
    // over the header.
    EXPECT_TRUE(near(pixelAt(open, header.x() + 5, header.y() + 5), pixelAt(closed, header.x() + 5, header.y() + 5)));
}

TEST_F(ExtendSearchTest, ScreenshotsLoadingFailedAndLoaded)
{
    // Code 500 is neither success nor 41001, so once released it leads to the reload view. It is
    // held first so the loading state can be captured.
    auto gate = server->hold("GET", ActPath, Reply::json(R"({"data":{"code":500,"desc":"x"}})"));
    auto screen = openByAppPath(false);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(gate->waitForArrival());
    window->layoutIfNeeded();
    auto loading = renderScreenshot(*window, "activity-loading");
    ASSERT_TRUE(loading);
    EXPECT_TRUE(screen->loadActProgress()->isAnimating());
    auto cover = screen->loadActView()->convertRectToView(screen->loadActView()->bounds(), nullptr);
    // The cover fills the screen's view exactly, compared in window coordinates. Its pixel is
    // checked against C2 from the shared colour helpers.
    EXPECT_EQ(cover, screen->view()->convertRectToView(screen->view()->bounds(), nullptr)) << "the cover fills the screen";
    EXPECT_TRUE(near(pixelAt(loading, cover.x() + 10, cover.y() + 10), C2()));
    gate->release();
    settle();

    ASSERT_TRUE(reloadShown(*screen));
    // When the reload view shows, the spinner is hidden rather than just stopped.
    EXPECT_TRUE(screen->loadActProgress()->isHidden()) << "no spinner over the reload view";
    auto failed = renderScreenshot(*window, "activity-failed");
    ASSERT_TRUE(failed);

    // The routes are switched to success before the reload tap, so one settle loads the activity,
    // its goods and its filter, and the cover is gone for the last screenshot.
    server->route("GET", ActPath, actReply());
    server->route("GET", ActGoodsPath, page(1, 6));
    server->route("GET", "/api/filter/promotion/305", Reply::json(FilterReply));
    reloadButton(*screen)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    ASSERT_FALSE(covered(*screen));
    auto loaded = renderScreenshot(*window, "activity-loaded");
    ASSERT_TRUE(loaded);
}
