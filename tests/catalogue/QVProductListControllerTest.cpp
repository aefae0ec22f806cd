/*
 * Runs the product list controller inside a real window and navigation stack against a loopback
 * store, and checks paging, retry after a failed page, the empty view, the header's tips height,
 * row taps and favourite toasts. SetUp registers the product scenes and a detail stub, and open()
 * builds the list the way the search screens do. settle() pumps the run loop and the clock so that
 * replies, layout and animations land before each check. servePages routes the search path to
 * pages keyed by offset, so a test sets up the store before open() or before the step that
 * fetches. Tests that open more than once detach the root and drop the list between cases.
 */
#include "catalogue/ProductListScenes.h"
#include "catalogue/QVProductListCell.h"
#include "catalogue/QVProductListController.h"
#include "catalogue/QVProductListFooterView.h"
#include "catalogue/QVProductListHeaderView.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "ui/NSString+SafeFontSize.h"
#include "ui/QVMainRouter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// Stands in for the goods detail screen: it only keeps what the list sets by key.
class ProductDetailStub : public QVBaseViewController {
    // Holds only the two values the list sets on its detail screen, so that a test can read back
    // which goods and activity a tap passed on.
    CM_PROPERTIES(ProductDetailStub, QVBaseViewController,
        (std::int64_t, goodId, setGoodId),
        (std::int64_t, activityId, setActivityId));

public:
    // SetUp registers this factory for the Product storyboard's QVProductInfoController
    // identifier, so a tap on a bound row pushes one of these.
    static std::shared_ptr<ProductDetailStub> create() { return std::shared_ptr<ProductDetailStub>(new ProductDetailStub); }
};

}

CM_DEFINE_CLASS(ProductDetailStub)

namespace {

// Carries the same text that textSearch sets, so every search made by a text-search model hits
// this route.
constexpr const char* SearchPath = "/api/goods/area/search/可乐";

// A goods object as the search replies send it.
std::string goods(std::int64_t id, bool bound = true, const std::string& agentName = "华南供应")
{
    // The bound flag becomes agentBind, and an unbound goods makes the list offer the hot line
    // instead of opening the goods; the agent name is written into the text unescaped.
    return fnd::format(R"({"goodsId":%@,"title":"商品%@","price":12.5,"discountPrice":10,)"
                       R"("agentBind":%@,"agentName":"%@","salesUnit":"箱"})",
        id, id, bound ? "true" : "false", agentName);
}

// Ids run from first to first + count - 1 under data.goodses, with code 200; for example
// pageBody(21, 20) gives goods 21 to 40.
std::string pageBody(std::int64_t first, std::int64_t count)
{
    std::string list;
    for (std::int64_t i = 0; i < count; ++i)
        list += (i ? "," : "") + goods(first + i);
    return R"({"data":{"code":200,"goodses":[)" + list + "]}}";
}

// The list embedded in a host screen of a navigation controller, in a window, against the
// loopback store; the store answers the search with pages of `pageSizes` goods by offset.
class ProductListTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        registerProductListScenes();
        ui::Storyboard::registerScene("Product", "QVProductInfoController", [] { return ProductDetailStub::create(); });
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        kit::BannerMessage::dismissAllNotifications();
        if (window) {
            kit::ProgressHUD::hideAllHUDsForView(window, false);
            window->setRootViewController(nullptr);
        }
        list.reset();
        host.reset();
        navigation.reset();
        window.reset();
        ui::Storyboard::removeStoryboard("Product");
        ui::Nib::removeNib("QVProductListHeaderView");
        ui::Nib::removeNib("QVProductListFooterView");
        ui::Application::sharedApplication()->resetForTesting();
        CatalogueFixture::TearDown();
    }

    // Pages by offset: the count of goods the store answers (a missing offset answers none).
    void servePages(std::map<std::string, int> sizes)
    {
        // The map is captured by value, so a later servePages or route call replaces this handler
        // and does not change it.
        server->route("GET", SearchPath, [sizes](const LoopbackServer::Request& request) {
            // A request with no offset parameter is treated as offset "0".
            auto offset = request.params.count("offset") ? request.params.at("offset") : std::string("0");
            auto found = sizes.find(offset);
            // Any offset not in the map answers an empty page, so servePages({}) makes every
            // search come back with no goods.
            int count = found == sizes.end() ? 0 : found->second;
            // Ids continue from the offset, so offset "20" answers goods 21 and up; std::stoll
            // throws if the offset is not a number.
            return Reply::json(pageBody(std::stoll(offset) + 1, count));
        });
    }

    std::shared_ptr<QVSearchViewModel> textSearch()
    {
        auto model = QVSearchViewModel::create();
        model->setSearchText("可乐");
        return model;
    }

    // Builds the list the way the search screens do and shows it.
    void open(std::shared_ptr<QVSearchViewModel> model, bool searching = true)
    {
        host = ui::ViewController::create();
        navigation = ui::NavigationController::create(host);
        navigation->navigationBar()->setTranslucent(false);
        // ASSERT_TRUE inside this void helper leaves only the helper, so the calling test goes on
        // and later fails on the null list.
        list = std::dynamic_pointer_cast<QVProductListController>(QVMainRouter::initVCWithIdentifier("QVProductListController", "Product"));
        ASSERT_TRUE(list);
        // Model and flag are set before the view loads; with searching false, loading the view
        // fetches nothing, and tests use that to control the first request themselves.
        list->setViewModel(std::move(model));
        list->setSearchingWhenViewDidLoad(searching);
        // Containment order: the child is added, its view is inserted, and then it is told about
        // its parent.
        host->addChildViewController(list);
        list->view()->setFrame(host->view()->bounds());
        list->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        host->view()->addSubview(list->view());
        list->didMoveToParentViewController(host);
        // Making the navigation controller the root is what loads and shows the list, and with
        // searching true this starts the first search.
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        settle();
    }

    void settle()
    {
        // Three rounds of draining and a one-second advance let a reply that queues more work, and
        // animations of under a second, finish before the final layout.
        for (int i = 0; i < 3; ++i) {
            drain();
            advance(1);
        }
        drain();
        window->layoutIfNeeded();
    }

    std::shared_ptr<ui::TableView> table() const { return list->tableView(); }
    std::size_t searches() const { return server->requestsTo(SearchPath).size(); }
    std::string lastOffset() const
    {
        auto requests = server->requestsTo(SearchPath);
        // The test uses an empty string when no search was made; params.at throws if a recorded
        // request lacks an offset.
        return requests.empty() ? "" : requests.back().params.at("offset");
    }

    void scrollToEnd()
    {
        auto t = table();
        t->layoutIfNeeded();
        // Clamped at 0, so a list shorter than the table scrolls to the top rather than to a
        // negative offset.
        double end = std::max(0.0, t->contentSize().height - t->bounds().height());
        t->setContentOffset({ 0, end });
        // The second layout brings the last rows on screen, and that is what calls willDisplayCell
        // for them.
        t->layoutIfNeeded();
    }

    std::shared_ptr<QVProductListFooterView> footer()
    {
        // Null when section 0 shows no footer or the footer is of another class.
        return std::dynamic_pointer_cast<QVProductListFooterView>(table()->footerViewForSection(0));
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<QVProductListController> list;
};

TEST_F(ProductListTest, FirstPageThenTheNextPagesWhileTheLastRowsShow)
{
    // Offsets 0, 20 and 40 answer 20, 20 and 5 goods, so the full list is 45 rows.
    servePages({ { "0", 20 }, { "20", 20 }, { "40", 5 } });
    open(textSearch());
    EXPECT_EQ(searches(), 1u);
    EXPECT_EQ(lastOffset(), "0");
    EXPECT_EQ(table()->numberOfRowsInSection(0), 20);
    EXPECT_FALSE(list->progressView()->isAnimating());
    EXPECT_TRUE(list->emptyView()->isHidden());
    EXPECT_FALSE(table()->isHidden());

    // Rows up to 14 start nothing.
    table()->scrollToRowAtIndexPath({ 0, 14 }, ui::TableViewScrollPosition::Bottom, false);
    table()->layoutIfNeeded();
    drain();
    EXPECT_EQ(searches(), 1u);

    // The last rows ask for the next page; the reply keeps the scroll position.
    scrollToEnd();
    // Taken before the reply so the check below shows that appending rows leaves the scroll
    // position unchanged.
    double offset = table()->contentOffset().y;
    // The spinner turns on as soon as the next page is asked for, before the reply is drained.
    EXPECT_TRUE(list->progressView()->isAnimating());
    settle();
    EXPECT_EQ(searches(), 2u);
    EXPECT_EQ(lastOffset(), "20");
    EXPECT_EQ(table()->numberOfRowsInSection(0), 40);
    EXPECT_EQ(table()->contentOffset().y, offset);

    scrollToEnd();
    settle();
    EXPECT_EQ(searches(), 3u);
    EXPECT_EQ(lastOffset(), "40");
    EXPECT_EQ(table()->numberOfRowsInSection(0), 45);
    // The third page held 5 goods, fewer than the 20 of a full page, so the model records that
    // there is no more data.
    EXPECT_FALSE(list->viewModel()->haveMoreData());

    // A short page was the last: the end fetches nothing more, and the footer says so.
    scrollToEnd();
    settle();
    EXPECT_EQ(searches(), 3u);
    ASSERT_TRUE(footer());
    EXPECT_EQ(footer()->state(), QVProductListFooterView::State::Finished);

    // A reload scrolls back to the top.
    list->viewModel()->fetchProductsCMD()->execute(0);
    settle();
    EXPECT_EQ(searches(), 4u);
    EXPECT_EQ(lastOffset(), "0");
    EXPECT_EQ(table()->contentOffset().y, 0);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 20);
}

TEST_F(ProductListTest, PagingTriggerFiresOnlyForTheLastFiveRowsOfAnIdleListWithMore)
{
    // fetchStatus values follow the case names: 0 is idle, 1 is a page loading and 2 is a failed
    // last page.
    struct Case {
        const char* what;
        std::ptrdiff_t row;
        bool haveMoreData;
        std::int32_t fetchStatus;
        bool fetches;
    };
    // With 20 rows, row 15 fetches nothing and row 16 does; rows 16 to 19 fetch only while more
    // data exists and nothing is loading or failed.
    const Case cases[] = {
        { "row 15 of 20", 15, true, 0, false },
        { "row 16 of 20", 16, true, 0, true },
        { "row 19 of 20", 19, true, 0, true },
        { "no more data", 19, false, 0, false },
        { "a page loading", 19, true, 1, false },
        { "the last page failed", 19, true, 2, false },
    };
    servePages({ { "0", 20 }, { "20", 20 } });
    open(textSearch(), false);
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = list->viewModel();
        // Every case starts from the same 20 rows at offset 0, so the settle that ends the
        // previous case cannot leak 40 rows into the next one.
        model->setOffset(0);
        model->applyPage(json(R"({"goodses":[)" + [] {
            std::string all;
            for (int i = 1; i <= 20; ++i)
                all += (i > 1 ? "," : "") + goods(i);
            return all;
        }() + "]}"),
            0);
        model->setHaveMoreData(c.haveMoreData);
        model->setFetchStatus(c.fetchStatus);
        auto before = searches();
        auto cell = QVProductListCell::loadFromNib();
        // Calls the display hook directly with a cell from the nib, so the case depends only on
        // the row index and the model state, not on scrolling.
        list->willDisplayCell(*table(), *cell, { 0, c.row });
        drain();
        EXPECT_EQ(searches() - before, c.fetches ? 1u : 0u);
        if (c.fetches) {
            // The next page starts after the 20 rows already shown.
            EXPECT_EQ(lastOffset(), "20");
        }
        // Lets a started fetch finish so that its reply cannot arrive during the next case.
        settle();
    }
}

TEST_F(ProductListTest, AFailedPageIsFetchedAgainOnlyByTheNextDrag)
{
    struct Case {
        const char* what;
        bool firstPageFails;
        const char* retriedOffset;
    };
    const Case cases[] = {
        { "failed first page: a drag reloads", true, "0" },
        { "failed next page: a drag asks the same page", false, "20" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        servePages({ { "0", 20 } });
        // When the first page is to fail, the list is opened without a search so that the failing
        // reply is its first one.
        open(textSearch(), !c.firstPageFails);
        // From here on, every search gets a code 500 refusal whose desc the banner shows.
        server->route("GET", SearchPath, Reply::json(R"({"data":{"code":500,"desc":"系统繁忙"}})"));
        if (c.firstPageFails)
            list->viewModel()->fetchProductsCMD()->execute(0);
        else
            scrollToEnd();
        drain();
        window->layoutIfNeeded();
        auto model = list->viewModel();
        ASSERT_EQ(model->fetchStatus(), QVSearchViewModel::FetchFailed);
        auto banner = kit::BannerMessage::currentBanner();
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->title(), "请求异常");
        EXPECT_EQ(banner->subtitle(), std::optional<std::string>("系统繁忙"));
        EXPECT_TRUE(list->emptyView()->isHidden());
        EXPECT_FALSE(list->progressView()->isAnimating());
        // A failed first page leaves no rows; a failed next page keeps the 20 rows already loaded
        // and shows the footer in its error state.
        EXPECT_EQ(table()->numberOfRowsInSection(0), c.firstPageFails ? 0 : 20);
        if (!c.firstPageFails) {
            ASSERT_TRUE(footer());
            EXPECT_EQ(footer()->state(), QVProductListFooterView::State::Error);
        }

        // Showing the end again fetches nothing; a drag (whatever its speed) repeats the page.
        auto before = searches();
        // In the failed state, showing the last rows again does not start a fetch.
        scrollToEnd();
        drain();
        EXPECT_EQ(searches(), before);
        // The store answers normally again before the drag, so the retried page succeeds and the
        // status goes back to idle.
        servePages({ { "0", 20 }, { "20", 20 } });
        // A drag with a high velocity still gives exactly one retry; the retry asks for offset 0
        // after a failed first page and for offset 20 after a failed next page.
        table()->dragBy(0, 30, { 0, 800 });
        settle();
        EXPECT_EQ(searches(), before + 1);
        EXPECT_EQ(lastOffset(), c.retriedOffset);
        EXPECT_EQ(model->fetchStatus(), QVSearchViewModel::FetchIdle);

        // In any other state a drag fetches nothing.
        before = searches();
        // Once the status is idle, a drag fetches nothing.
        table()->dragBy(0, 10);
        settle();
        EXPECT_EQ(searches(), before);
        kit::BannerMessage::dismissAllNotifications();
        // Detaching the root and dropping the list lets the next case's open() start from a fresh
        // stack.
        window->setRootViewController(nullptr);
        list.reset();
        settle();
    }
}

TEST_F(ProductListTest, ASearchWithoutGoodsFadesInTheEmptyViewAndTheNextFetchHidesIt)
{
    // With no offsets mapped, every search answers an empty page.
    servePages({});
    open(textSearch(), false);
    // Before any fetch: the list shows, the empty view does not.
    EXPECT_TRUE(list->emptyView()->isHidden());
    EXPECT_FALSE(table()->isHidden());

    list->viewModel()->fetchProductsCMD()->execute(0);
    drain();
    auto empty = list->emptyView();
    EXPECT_FALSE(empty->isHidden());
    EXPECT_TRUE(table()->isHidden());
    // The empty view fades in over about 0.4 seconds: opacity 0 at once, about half after 0.2 s,
    // and full after 0.41 s.
    EXPECT_NEAR(empty->layer()->presentation().opacity, 0, 0.01);
    advance(0.2);
    EXPECT_NEAR(empty->layer()->presentation().opacity, 0.5, 0.15);
    advance(0.21);
    EXPECT_NEAR(empty->layer()->presentation().opacity, 1, 0.01);
    // The empty view's picture and title.
    bool titled = false;
    for (auto& sub : empty->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub))
            titled = titled || label->text() == "暂无结果";
    EXPECT_TRUE(titled);

    // The store holds this three-goods reply until release, so the test can check the screen while
    // the request is in flight.
    auto gate = server->hold("GET", SearchPath, Reply::json(pageBody(1, 3)));
    list->viewModel()->fetchProductsCMD()->execute(0);
    ASSERT_TRUE(gate->waitForArrival());
    // Runs queued main-thread work without moving the clock, so the checks see the state before
    // the reply.
    dispatch::RunLoop::main().runUntilIdle();
    // Starting a fetch hides the empty view and shows the table and spinner again at once, before
    // any goods arrive.
    EXPECT_TRUE(empty->isHidden());
    EXPECT_FALSE(table()->isHidden());
    EXPECT_TRUE(list->progressView()->isAnimating());
    gate->release();
    settle();
    EXPECT_TRUE(empty->isHidden());
    EXPECT_EQ(table()->numberOfRowsInSection(0), 3);
    EXPECT_FALSE(list->progressView()->isAnimating());
}

TEST_F(ProductListTest, TheHeaderTakesTheRemarkHeightOrNoRoom)
{
    auto activity = [](const std::string& remark) {
        // The remark is spliced into the JSON as it is, so it must not contain quotes.
        return QVBaseViewModel::initWithInfo<QVPromotionActViewModel>(
            json(R"({"activityId":12,"title":"端午大促","remark":")" + remark + R"(","activityType":"special_offer"})"));
    };
    auto font = gfx::Font::systemFontOfSize(14);
    // Height of one line of 14-point system text, rounded up; the expected header height is built
    // from it.
    double oneLine = std::ceil(safeSizeWithFont("满", font).height);
    struct Case {
        const char* what;
        std::shared_ptr<QVPromotionActViewModel> act;
        int lines;
    };
    const Case cases[] = {
        { "no activity", nullptr, 0 },
        { "an empty remark", activity(""), 0 },
        { "one line", activity("满百减十"), 1 },
        { "three lines", activity("满一百元减十元，满二百元减三十元，满三百元减五十元，满五百元减一百元，"
                                  "活动商品不与其他优惠同享，每家门店限购十箱，售完即止，以实际到货为准。"), 3 },
    };
    // An activity search asks the activity's own goods path, so every activity case gets two goods
    // here.
    server->route("GET", "/api/goods/promotion/12", Reply::json(pageBody(1, 2)));
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = c.act ? QVSearchViewModel::initWithPromotionAct(c.act) : textSearch();
        servePages({ { "0", 2 } });
        open(model);
        auto height = list->tipsHeight();
        auto header = table()->rectForHeaderInSection(0).height();
        if (c.lines == 0) {
            // Without a remark to show, tipsHeight is the smallest positive double rather than 0,
            // and the table gives the header no height.
            EXPECT_EQ(height, std::numeric_limits<double>::min());
            EXPECT_NEAR(header, 0, 1e-9);
        } else {
            // Expected height is lines × one line + 10, within one point per line; if one line is
            // 17, three lines give 61, accepted from 58 to 64.
            EXPECT_NEAR(height, c.lines * oneLine + 10, c.lines);
            EXPECT_NEAR(header, height, 1e-9);
            auto shown = std::dynamic_pointer_cast<QVProductListHeaderView>(table()->headerViewForSection(0));
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->tipsLab()->text(), *c.act->remark());
        }
        window->setRootViewController(nullptr);
        list.reset();
        settle();
    }
}

TEST_F(ProductListTest, TapsOpenBoundGoodsAndOfferTheHotLineForOthers)
{
    // Goods of an activity search carry the activity's id.
    server->route("GET", "/api/goods/promotion/3",
        Reply::json(R"({"data":{"code":200,"goodses":[)" + goods(7) + "," + goods(8, false, "华东供应") + "]}}"));
    open(QVSearchViewModel::initWithPromotionAct(
        QVBaseViewModel::initWithInfo<QVPromotionActViewModel>(json(R"({"activityId":3,"title":"端午大促","activityType":"special_offer"})"))));
    ASSERT_EQ(table()->numberOfRowsInSection(0), 2);

    // A tap on the unbound row pushes nothing, clears the selection and shows an alert that names
    // the row's supplier and the hot line.
    table()->tap({ 0, 1 });
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(table()->indexPathForSelectedRow());
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(navigation->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "抱歉，您还未与“华东供应”供应商进行绑定，在此之前您还不能下单。有任何问题请联系：400-555-0199");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "呼叫");
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Destructive);
    EXPECT_EQ(alert->actions()[1]->title(), "确定");
    EXPECT_EQ(alert->actions()[1]->style(), ui::AlertActionStyle::Default);
    std::vector<std::string> opened;
    // Records each URL the app is asked to open, so the test sees the dial request without leaving
    // the app.
    ui::Application::sharedApplication()->setOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    alert->tapAction(0);
    settle();
    // The call action opens a tel URL that holds the hot line's digits with the hyphens removed,
    // and then dismisses the alert.
    EXPECT_EQ(opened, std::vector<std::string>({ "tel://4005550199" }));
    EXPECT_EQ(navigation->presentedViewController(), nullptr);

    table()->tap({ 0, 1 });
    settle();
    alert = std::dynamic_pointer_cast<ui::AlertController>(navigation->presentedViewController());
    ASSERT_TRUE(alert);
    // The confirm action only closes the alert: nothing is opened and nothing is pushed.
    alert->tapAction(1);
    settle();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    table()->tap({ 0, 0 });
    settle();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto detail = std::dynamic_pointer_cast<ProductDetailStub>(navigation->viewControllers().back());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->goodId(), 7);
    // A bound row pushes the Product storyboard's detail scene, which receives both the goods id
    // and the id of the searched activity.
    EXPECT_EQ(detail->activityId(), 3);
    EXPECT_EQ(detail->storyboard()->name(), "Product");
}

TEST_F(ProductListTest, FavouriteNoticesShowToastsOnlyWhileTheListIsShown)
{
    servePages({ { "0", 2 } });
    open(textSearch());
    // Posts with an empty object, so the list reacts to the user info alone.
    auto post = [](Value info) { fnd::NotificationCenter::defaultCenter().postNotificationName(kGoodsCollectStatusChange, {}, info); };
    auto toasts = [&] {
        std::vector<std::string> texts;
        // A toast is a progress HUD on the window; its label text is what the user sees.
        for (auto& hud : kit::ProgressHUD::allHUDsForView(window))
            texts.push_back(hud->labelText());
        return texts;
    };
    struct Case {
        const char* what;
        Value info;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        { "added", Value::dictionary({ { "goodsId", 1 }, { "activityId", 0 }, { "isCollected", true } }), { "已加入常购商品" } },
        { "removed", Value::dictionary({ { "goodsId", 1 }, { "activityId", 0 }, { "isCollected", false } }), { "已从常购商品中移除" } },
        { "failed", Value::dictionary({ { "error", Value(fnd::Error::make("net", 1, std::string("收藏失败"))) } }), { "收藏失败" } },
        { "not a goods post", Value("x"), {} },
        { "no flag", Value::dictionary({ { "goodsId", 1 }, { "activityId", 0 } }), {} },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        post(c.info);
        EXPECT_EQ(toasts(), c.shown);
        // HUDs are removed without animation, so the next case sees only its own toast.
        kit::ProgressHUD::hideAllHUDsForView(window, false);
        settle();
    }

    // Under a pushed screen the list says nothing.
    table()->tap({ 0, 0 });
    settle();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_FALSE(list->isAppearView());
    post(cases[0].info);
    EXPECT_TRUE(toasts().empty());
    navigation->popViewController(false);
    settle();
    EXPECT_TRUE(list->isAppearView());
    post(cases[0].info);
    EXPECT_EQ(toasts(), std::vector<std::string>({ "已加入常购商品" }));
}

TEST_F(ProductListTest, AListMadeWithoutAModelMakesOneAndFetchesWhenAsked)
{
    auto made = std::dynamic_pointer_cast<QVProductListController>(QVMainRouter::initVCWithIdentifier("QVProductListController", "Product"));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->searchingWhenViewDidLoad());
    // A list from the storyboard has no model and searching on by default; turning searching off
    // keeps the load below from fetching.
    EXPECT_FALSE(made->viewModel());
    made->setSearchingWhenViewDidLoad(false);
    // Loading the view is what creates the model, left idle because searching is off.
    made->view();
    ASSERT_TRUE(made->viewModel());
    EXPECT_EQ(made->viewModel()->fetchStatus(), QVSearchViewModel::FetchIdle);
    ASSERT_TRUE(made->progressView());
    EXPECT_EQ(made->progressView()->superview(), made->progressContainer());
    // The spinner sits inside its container with a radius of half the container's width.
    EXPECT_EQ(made->progressView()->radius(), made->progressContainer()->bounds().width() / 2);
    EXPECT_FALSE(made->progressView()->isAnimating());
}

}
