/*
 * Drives the filter panel controller the way a search screen embeds it, using a window, a loopback
 * server and a controllable clock. The fixture loads the panel from the "Search" storyboard, gives
 * it a view model and a recording host, and parks its view hidden one container-height above a
 * blue container. Tests open the panel, which fetches the filter list. They then tap brand rows,
 * series headers, spec rows and the reload button, and check table contents, the choice written
 * into the view model, host callbacks, and the presentation values of the slide and arrow
 * animations. Every change needs layoutIfNeeded before cells or headers are read.
 */
#include "catalogue/FilterScenes.h"
#include "catalogue/QVFilterBrandCell.h"
#include "catalogue/QVFilterController.h"
#include "catalogue/QVFilterSeriesCell.h"
#include "catalogue/QVFilterSeriesHeaderView.h"
#include "catalogue/QVFilterViewModel.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/QVMainRouter.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

using Reply = LoopbackServer::Reply;

namespace {

// The path the server is asked for when the search text is "cola", the text SetUp gives the model.
const char* const FilterPath = "/api/filter/search/cola";

// First brand: one series with two specs and one series with no specList. Second brand: one series
// with one spec.
const char* const TwoBrands = R"({"data":{"code":200,"filter":[
    {"brand":"可口可乐","goodsSeriesFilters":[
        {"series":"经典","specList":[{"spec":"330ml"},{"spec":"500ml"}]},
        {"series":"零度"}]},
    {"brand":"百事","goodsSeriesFilters":[{"series":"轻怡","specList":[{"spec":"600ml"}]}]}]}})";

const char* const OneBrand = R"({"data":{"code":200,"filter":[
    {"brand":"雪碧","goodsSeriesFilters":[{"series":"柠檬","specList":[{"spec":"1L"}]}]}]}})";

// A successful reply with an empty filter array, which the panel answers by closing.
const char* const NoBrands = R"({"data":{"code":200,"filter":[]}})";

bool near(gfx::Color a, gfx::Color b, double tolerance = 0.02)
{
    return std::abs(a.red - b.red) < tolerance && std::abs(a.green - b.green) < tolerance && std::abs(a.blue - b.blue) < tolerance;
}

// What the host heard: the panel and the choice written into the filter data at that moment.
class RecordingHost : public ui::ViewController, public QVFilterDelegate {
public:
    // The constructor is protected, so hosts exist only inside a shared_ptr, which is the form
    // setDelegate and setRootViewController take.
    static std::shared_ptr<RecordingHost> create() { return std::shared_ptr<RecordingHost>(new RecordingHost); }

    void onFilterAction(const std::shared_ptr<QVFilterController>& panel) override
    {
        auto model = panel->viewModel();
        // The choice is copied when the callback runs, so later taps cannot change an entry
        // already recorded.
        calls.emplace_back(panel.get(), model->selectedBrand(), model->selectedSeries(), model->selectedSpec());
    }

    // One entry per callback: the calling panel, then brand, series and spec as the view model
    // held them.
    std::vector<std::tuple<QVFilterController*, std::string, std::string, std::string>> calls;

protected:
    RecordingHost() = default;
};

// The panel made as the search screens make it: from the "Search" storyboard, over a container
// of the host's view, hidden above it.
class QVFilterControllerTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // The application is reset before the scenes are registered, so the storyboard lookup
        // below finds this test's registration.
        ui::Application::sharedApplication()->resetForTesting();
        registerFilterScenes();
        window = ui::Window::create();
        window->makeKeyAndVisible();

        host = RecordingHost::create();
        window->setRootViewController(host);
        window->layoutIfNeeded();
        // The goods list's place: blue, so that the panel's cover shows in pixels.
        container = ui::View::create({ 0, 108, 375, 559 });
        container->setBackgroundColor(C12());
        container->setClipsToBounds(true);
        host->view()->addSubview(container);

        model = QVFilterViewModel::create();
        model->setSearchText("cola");
        // If the storyboard yields no QVFilterController, the ASSERT returns from SetUp and the
        // test body never runs.
        panel = std::dynamic_pointer_cast<QVFilterController>(QVMainRouter::initVCWithIdentifier("QVFilterController", "Search"));
        ASSERT_TRUE(panel);
        panel->setDelegate(host);
        panel->setViewModel(model);
        host->addChildViewController(panel);
        auto bounds = container->bounds();
        // y is -559, exactly one container height above, which is where the slide starts and ends.
        panel->view()->setFrame({ bounds.x(), -bounds.height(), bounds.width(), bounds.height() });
        container->addSubview(panel->view());
        panel->view()->setHidden(true);
        window->layoutIfNeeded();
    }

    void TearDown() override
    {
        // The window drops the host first, then each held pointer is released, before the
        // storyboard and nib are unregistered for the next test.
        if (window)
            window->setRootViewController(nullptr);
        panel.reset();
        host.reset();
        container.reset();
        window.reset();
        ui::Storyboard::removeStoryboard("Search");
        ui::Nib::removeNib("QVFilterSeriesHeaderView");
        ui::Application::sharedApplication()->resetForTesting();
        CatalogueFixture::TearDown();
    }

    // Runs queued work, then advances the clock one second, which outlasts the slide and the arrow
    // turn, then runs the work their completions queued.
    void settle()
    {
        drain();
        advance(1);
        drain();
        window->layoutIfNeeded();
    }

    // Routes the reply before opening, because an opening that needs data starts the request at
    // once.
    void open(const char* reply = TwoBrands)
    {
        server->route("GET", FilterPath, Reply::json(reply));
        panel->openFilterView(true);
        settle();
    }

    std::shared_ptr<QVFilterSeriesHeaderView> header(std::ptrdiff_t section)
    {
        // Headers exist only after layout, so the table is laid out before it is asked for one.
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<QVFilterSeriesHeaderView>(panel->seriesTableView()->headerViewForSection(section));
    }

    // A finger on the header's tappable area.
    void tapHeader(std::ptrdiff_t section)
    {
        auto view = header(section);
        ASSERT_TRUE(view) << "section " << section;
        auto content = view->contentView();
        ASSERT_TRUE(content);
        ASSERT_FALSE(content->gestureRecognizers().empty());
        // The header's first recognizer is taken to be its tap. The test fails here if it is not a
        // TapGestureRecognizer or the simulated tap does not fire.
        auto tap = std::dynamic_pointer_cast<ui::TapGestureRecognizer>(content->gestureRecognizers().front());
        ASSERT_TRUE(tap && tap->simulateTap());
        // Half a second covers the fifth-of-a-second arrow turn the tap starts.
        advance(0.5);
        window->layoutIfNeeded();
    }

    std::vector<std::string> sectionTitles()
    {
        std::vector<std::string> titles;
        auto data = panel->collapsableTableData();
        for (auto& item : data)
            titles.push_back(std::dynamic_pointer_cast<QVFilterSeriesModel>(item)->sectionTitle());
        return titles;
    }

    std::shared_ptr<ui::Button> reloadButton()
    {
        // Returns the first Button among the reload view's direct subviews, or nullptr when there
        // is none.
        for (auto& view : panel->reloadView()->subviews()) {
            if (auto button = std::dynamic_pointer_cast<ui::Button>(view))
                return button;
        }
        return nullptr;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RecordingHost> host;
    std::shared_ptr<ui::View> container;
    std::shared_ptr<QVFilterViewModel> model;
    std::shared_ptr<QVFilterController> panel;
};

}

TEST_F(QVFilterControllerTest, OpeningFetchesWhenAskedAndSlidesTheAnimatedPanelInAndOut)
{
    EXPECT_FALSE(panel->isOpened());
    // The constant the storyboard set is zeroed when the view loads, so the frame alone places the
    // panel.
    EXPECT_DOUBLE_EQ(panel->viewTopCons()->constant(), 0) << "the top constraint is cleared at load";
    std::vector<bool> opened;
    // The first false is the current value, delivered at subscription.
    auto watch = panel->isOpenedSignal().subscribeNext([&](bool value) { opened.push_back(value); });

    server->route("GET", FilterPath, Reply::json(TwoBrands));
    panel->openFilterView(true);
    EXPECT_TRUE(panel->isOpened());
    EXPECT_FALSE(panel->view()->isHidden());
    // The view's frame jumps to the open position at once, while the layer's presentation still
    // starts at -559 and animates down.
    EXPECT_DOUBLE_EQ(panel->view()->frame().y(), 0) << "the model frame is the open one at once";
    EXPECT_DOUBLE_EQ(panel->view()->layer()->presentation().frame().y(), -559) << "it starts above the container";
    // While the request runs, the spinner turns and both the content and the path strip are
    // hidden.
    EXPECT_TRUE(panel->progressView()->isAnimating());
    EXPECT_TRUE(panel->contentView()->isHidden()) << "loading: content hidden";
    EXPECT_TRUE(panel->pathView()->isHidden());
    settle();
    EXPECT_DOUBLE_EQ(panel->view()->layer()->presentation().frame().y(), 0);
    EXPECT_EQ(server->requestsTo(FilterPath).size(), 1u);
    EXPECT_FALSE(panel->progressView()->isAnimating());
    EXPECT_FALSE(panel->contentView()->isHidden());
    EXPECT_FALSE(panel->pathView()->isHidden());
    EXPECT_TRUE(panel->reloadView()->isHidden());

    // The new list: the first brand marked and its series shown, all closed.
    auto brands = panel->brandTableView();
    ASSERT_EQ(brands->numberOfRowsInSection(0), 2);
    // The first row is marked without a tap, and only that row's picker image is visible.
    EXPECT_EQ(brands->indexPathForSelectedRow(), ui::IndexPath::forRow(0, 0));
    auto first = std::dynamic_pointer_cast<QVFilterBrandCell>(brands->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleLab()->text(), "可口可乐");
    EXPECT_FALSE(first->pickerImageView()->isHidden());
    auto second = std::dynamic_pointer_cast<QVFilterBrandCell>(brands->cellForRowAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->pickerImageView()->isHidden());
    // Each brand's series list begins with the all-series entry, followed by the reply's series in
    // order.
    EXPECT_EQ(sectionTitles(), (std::vector<std::string> { "所有系列", "经典", "零度" }));
    EXPECT_EQ(panel->seriesTableView()->numberOfSections(), 3);
    for (std::ptrdiff_t s = 0; s < 3; ++s)
        EXPECT_EQ(panel->seriesTableView()->numberOfRowsInSection(s), 0);

    // Opening an open panel does nothing.
    panel->openFilterView(true);
    settle();
    EXPECT_EQ(server->requestsTo(FilterPath).size(), 1u);

    panel->closeFilterView(true);
    EXPECT_FALSE(panel->isOpened());
    EXPECT_FALSE(panel->view()->isHidden()) << "hidden only at the end of the slide";
    // After 0.1 s the presentation lies strictly between the open position and the parked one, so
    // the close is animated, not a jump.
    advance(0.1);
    EXPECT_LT(panel->view()->layer()->presentation().frame().y(), 0);
    EXPECT_GT(panel->view()->layer()->presentation().frame().y(), -559);
    settle();
    EXPECT_TRUE(panel->view()->isHidden());
    // At the end of the slide the frame is back at -559 and the view is hidden.
    EXPECT_DOUBLE_EQ(panel->view()->frame().y(), -559);
    panel->closeFilterView(true);
    // false at subscription, true on the first open, false on the first close. The repeated open
    // and close add nothing.
    EXPECT_EQ(opened, (std::vector<bool> { false, true, false })) << "closing a closed panel changes nothing";

    // The same search text: the kept list shows without a fetch; a new text fetches again.
    open();
    EXPECT_EQ(server->requestsTo(FilterPath).size(), 1u);
    EXPECT_FALSE(panel->view()->isHidden());
    panel->closeFilterView(true);
    settle();
    // A new text raises needFetchData, so this opening requests the pepsi path once and rebuilds
    // the sections.
    model->setSearchText("pepsi");
    server->route("GET", "/api/filter/search/pepsi", Reply::json(OneBrand));
    panel->openFilterView(true);
    settle();
    EXPECT_EQ(server->requestsTo("/api/filter/search/pepsi").size(), 1u);
    EXPECT_EQ(sectionTitles(), (std::vector<std::string> { "所有系列", "柠檬" }));
    watch->dispose();
}

TEST_F(QVFilterControllerTest, HeadersAndSpecRowsWriteTheChoiceAndTellTheHost)
{
    open();
    ASSERT_EQ(sectionTitles().size(), 3u);
    auto series = panel->seriesTableView();

    // The header of another series only opens or closes it.
    auto classic = header(1);
    ASSERT_TRUE(classic);
    EXPECT_EQ(classic->sectionTitleLab()->text(), "经典");
    EXPECT_FALSE(classic->directImageView()->isHidden());
    EXPECT_TRUE(classic->emptyImageView()->isHidden());
    // atan2(b, a) reads the rotation angle from the affine transform; an absolute value of π means
    // the closed arrow is turned half a turn.
    EXPECT_NEAR(std::abs(std::atan2(classic->directImageView()->transform().b, classic->directImageView()->transform().a)), M_PI, 1e-9)
        << "a closed section's arrow is turned half-way";
    // Opening a series only expands it: three rows appear (the all-specs row and the two specs),
    // and the host hears nothing.
    tapHeader(1);
    EXPECT_TRUE(host->calls.empty());
    ASSERT_EQ(series->numberOfRowsInSection(1), 3);
    EXPECT_TRUE(panel->seriesAtSection(1)->isExpan());
    // The identity transform is the open arrow's position.
    EXPECT_TRUE(header(1)->directImageView()->transform().isIdentity());
    std::vector<std::string> rows;
    for (std::ptrdiff_t r = 0; r < 3; ++r) {
        auto cell = std::dynamic_pointer_cast<QVFilterSeriesCell>(series->cellForRowAtIndexPath({ 1, r }));
        ASSERT_TRUE(cell);
        rows.push_back(cell->titleLab()->text());
    }
    EXPECT_EQ(rows, (std::vector<std::string> { "所有规格", "330ml", "500ml" }));

    // "所有系列" has no specs: the empty mark instead of the arrow. A series the reply
    // lists without specs still offers "所有规格".
    auto all = header(0);
    ASSERT_TRUE(all);
    // The all-series section has no rows, so its header shows the empty mark in place of the
    // arrow.
    EXPECT_TRUE(all->emptySection());
    EXPECT_TRUE(all->directImageView()->isHidden());
    EXPECT_FALSE(all->emptyImageView()->isHidden());
    auto zero = header(2);
    ASSERT_TRUE(zero);
    EXPECT_FALSE(zero->emptySection());
    // Section 2 came without a specList yet opens to one row, the all-specs row, and closes again
    // on a second tap.
    tapHeader(2);
    EXPECT_EQ(series->numberOfRowsInSection(2), 1);
    EXPECT_TRUE(host->calls.empty());
    tapHeader(2);
    EXPECT_EQ(series->numberOfRowsInSection(2), 0);

    struct Case {
        const char* what;
        std::function<void()> act;
        std::string brand, seriesName, spec, path;
    };
    // Each action must produce exactly one host callback. The path joins the non-empty parts of
    // the choice with ">".
    std::vector<Case> cases {
        { "all series header", [&] {
             tapHeader(0);
             EXPECT_EQ(series->numberOfRowsInSection(0), 0) << "opening an empty series adds no rows";
         },
            "可口可乐", "", "", "可口可乐" },
        { "all specs row", [&] { series->tap({ 1, 0 }); }, "可口可乐", "经典", "", "可口可乐>经典" },
        { "a spec row", [&] { series->tap({ 1, 2 }); }, "可口可乐", "经典", "500ml", "可口可乐>经典>500ml" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing before each action makes the size check count only that action's callbacks.
        host->calls.clear();
        c.act();
        ASSERT_EQ(host->calls.size(), 1u);
        auto& [who, brand, seriesName, spec] = host->calls.front();
        EXPECT_EQ(who, panel.get());
        EXPECT_EQ(brand, c.brand);
        EXPECT_EQ(seriesName, c.seriesName);
        EXPECT_EQ(spec, c.spec);
        EXPECT_EQ(model->filterPath(), c.path);
        EXPECT_EQ(panel->pathLab()->text(), c.path);
        EXPECT_TRUE(panel->pathLab()->isHidden()) << "the path label stays hidden";
        // A tapped spec row is deselected, so no row stays highlighted.
        EXPECT_FALSE(series->indexPathForSelectedRow()) << "a spec row does not stay selected";
    }

    // Another brand shows its series at once, without a fetch or a choice.
    host->calls.clear();
    // Selecting the second brand only sets brandIndex to 1 and swaps in its cached series: no
    // request and no callback.
    panel->brandTableView()->tap({ 0, 1 });
    window->layoutIfNeeded();
    EXPECT_EQ(panel->brandIndex(), 1);
    EXPECT_EQ(panel->brandTableView()->indexPathForSelectedRow(), ui::IndexPath::forRow(1, 0));
    EXPECT_EQ(sectionTitles(), (std::vector<std::string> { "所有系列", "轻怡" }));
    EXPECT_EQ(series->numberOfSections(), 2);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(server->requestsTo(FilterPath).size(), 1u);
    tapHeader(0);
    ASSERT_EQ(host->calls.size(), 1u);
    // Tapping the all-series header now writes the second brand into the choice.
    EXPECT_EQ(std::get<1>(host->calls.front()), "百事");

    // Back on the first brand its open series is still open.
    panel->brandTableView()->tap({ 0, 0 });
    window->layoutIfNeeded();
    EXPECT_EQ(series->numberOfRowsInSection(1), 3);
}

TEST_F(QVFilterControllerTest, TheArrowTurnsOverAFifthOfASecondAndAQuickSecondTapEndsTheTurn)
{
    open();
    auto view = header(1);
    ASSERT_TRUE(view);
    // The transform jumps to the open value at once, while the layer animates toward it.
    view->openAnimated(true);
    EXPECT_TRUE(view->isRotating());
    EXPECT_TRUE(view->directImageView()->transform().isIdentity()) << "the model value at once";
    // At 0.1 s of the 0.2 s turn, the linear turn is half done: about π/2, within 0.05.
    advance(0.1);
    auto halfway = view->directImageView()->layer()->presentation().transform;
    EXPECT_NEAR(std::abs(std::atan2(halfway.b, halfway.a)), M_PI / 2, 0.05) << "linear: half-way after half the time";
    // A turn asked for while one runs ends it and sets the end position at once.
    view->closeAnimated(true);
    EXPECT_FALSE(view->isRotating());
    EXPECT_FALSE(view->directImageView()->layer()->hasAnimations());
    EXPECT_NEAR(std::abs(std::atan2(view->directImageView()->transform().b, view->directImageView()->transform().a)), M_PI, 1e-9);
    view->openAnimated(true);
    // 0.25 s outlasts the 0.2 s turn; drain then runs the completion that clears isRotating.
    advance(0.25);
    drain();
    EXPECT_FALSE(view->isRotating());
    EXPECT_TRUE(view->directImageView()->transform().isIdentity());
}

TEST_F(QVFilterControllerTest, AFailedFetchShowsTheReloadViewWhoseButtonFetchesAgain)
{
    // An HTTP 500 with an empty object body, so no filter list can be built.
    server->route("GET", FilterPath, Reply::json("{}", 500));
    panel->openFilterView(true);
    settle();
    EXPECT_FALSE(panel->reloadView()->isHidden());
    EXPECT_DOUBLE_EQ(panel->reloadView()->alpha(), 1);
    EXPECT_TRUE(panel->contentView()->isHidden());
    EXPECT_TRUE(panel->pathView()->isHidden());
    EXPECT_FALSE(panel->progressView()->isAnimating());
    // The failure leaves needFetchData set and keeps the panel open; only the reload view is
    // shown.
    EXPECT_TRUE(model->needFetchData());
    EXPECT_TRUE(panel->isOpened()) << "a failure keeps the panel open";

    auto button = reloadButton();
    ASSERT_TRUE(button);
    server->route("GET", FilterPath, Reply::json(TwoBrands));
    // The reload button fetches again. In the same call it hides the reload view and starts the
    // spinner, before any reply arrives.
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(panel->reloadView()->isHidden()) << "hidden while the lists load";
    EXPECT_TRUE(panel->progressView()->isAnimating());
    settle();
    EXPECT_EQ(server->requestsTo(FilterPath).size(), 2u);
    EXPECT_TRUE(panel->reloadView()->isHidden());
    EXPECT_FALSE(panel->contentView()->isHidden());
    EXPECT_EQ(panel->brandTableView()->numberOfRowsInSection(0), 2);

    // After a failure the next opening fetches again as well.
    server->route("GET", FilterPath, Reply::json("{}", 500));
    // The success just cleared the flag, so it is set by hand to force the next opening to fetch.
    model->setNeedFetchData(true);
    panel->closeFilterView(true);
    settle();
    // The third request, which fails and leaves the flag set.
    panel->openFilterView(true);
    settle();
    EXPECT_EQ(server->requestsTo(FilterPath).size(), 3u);
    panel->closeFilterView(true);
    settle();
    // Because that failure kept the flag, this plain close and reopen makes a fourth request.
    panel->openFilterView(true);
    settle();
    EXPECT_EQ(server->requestsTo(FilterPath).size(), 4u);
}

TEST_F(QVFilterControllerTest, AReplyWithoutBrandsClosesThePanel)
{
    // An empty brand list counts as a successful fetch, so the flag is cleared, yet the panel
    // closes and hides itself.
    open(NoBrands);
    EXPECT_FALSE(panel->isOpened());
    EXPECT_TRUE(panel->view()->isHidden());
    EXPECT_FALSE(model->needFetchData());
    EXPECT_EQ(panel->brandTableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(panel->seriesTableView()->numberOfSections(), 0);
}

TEST_F(QVFilterControllerTest, AShorterNewListIsNeverReadPastItsEnd)
{
    open();
    // The second brand is selected, so the index names a row the one-brand list below lacks.
    panel->brandTableView()->tap({ 0, 1 });
    window->layoutIfNeeded();
    ASSERT_EQ(panel->brandIndex(), 1);

    // A new list of one brand: the series table is scrolled and laid out while the index still
    // names the second brand; it reads as no brand until the index goes back to the first.
    std::vector<std::size_t> sectionsSeen;
    // Subscribed after the panel's own observer, so this callback sees the sections the panel
    // built for the new list.
    auto watch = model->filterListSignal().subscribeNext([&](const QVFilterViewModel::FilterList&) {
        sectionsSeen.push_back(panel->collapsableTableData().size());
    });
    // Drops any value delivered at subscription, leaving only what the reload produces.
    sectionsSeen.clear();
    model->setSearchText("pepsi");
    server->route("GET", "/api/filter/search/pepsi", Reply::json(OneBrand));
    // Fetches for the new text directly, with no close and reopen.
    panel->onReloadAction();
    settle();
    EXPECT_EQ(panel->brandIndex(), 0);
    EXPECT_EQ(sectionTitles(), (std::vector<std::string> { "所有系列", "柠檬" }));
    EXPECT_EQ(panel->brandTableView()->indexPathForSelectedRow(), ui::IndexPath::forRow(0, 0));
    // One delivery, and by then the series data already shows the one brand's two sections.
    EXPECT_EQ(sectionsSeen, (std::vector<std::size_t> { 2 }));
    watch->dispose();

    // An index outside the list, however it came, shows no series and picks nothing.
    panel->setBrandIndex(5);
    window->layoutIfNeeded();
    EXPECT_EQ(panel->seriesTableView()->numberOfSections(), 0);
    EXPECT_FALSE(panel->seriesAtSection(0));
    host->calls.clear();
    // Calling the header handler directly with no series behind the section writes no choice and
    // calls no host.
    panel->didSelectHeaderAtSection(*panel->seriesTableView(), 0);
    EXPECT_TRUE(host->calls.empty());
    // -1 is also outside the list and likewise leaves the series data empty.
    panel->setBrandIndex(-1);
    EXPECT_TRUE(panel->collapsableTableData().empty());
}

TEST_F(QVFilterControllerTest, RendersTheOpenPanelWithTheMarkedBrandAndAnOpenSeries)
{
    open();
    tapHeader(1);
    settle();
    auto image = renderScreenshot(*host->view(), "filter_panel_open");
    ASSERT_TRUE(image);
    // Rows are 44 high below the 8-point strip; the panel's container starts at 108.
    double firstRowY = 108 + 8 + 22;
    double secondRowY = 108 + 8 + 44 + 22;
    EXPECT_TRUE(near(pixelAt(image, 100, firstRowY), gfx::Color(0.96, 0.96, 0.96))) << "the marked brand's background";
    EXPECT_TRUE(near(pixelAt(image, 100, secondRowY), C2())) << "another brand's background";
    // y 608 lies inside the container (108 to 667), where the open panel's own background replaces
    // the blue.
    EXPECT_TRUE(near(pixelAt(image, 300, 108 + 500), C0())) << "open, the panel covers the list";

    panel->closeFilterView(true);
    settle();
    auto closed = renderScreenshot(*host->view(), "filter_panel_closed");
    ASSERT_TRUE(closed);
    // Once the panel has slid out and hidden, the blue container shows even over the brand rows.
    EXPECT_TRUE(near(pixelAt(closed, 100, firstRowY), C12())) << "closed, the panel covers nothing";
    EXPECT_TRUE(near(pixelAt(closed, 300, 108 + 500), C12()));

    server->route("GET", FilterPath, Reply::json("{}", 500));
    model->setNeedFetchData(true);
    panel->openFilterView(true);
    settle();
    // Only checks that the failed state renders; its pixels are not compared.
    ASSERT_TRUE(renderScreenshot(*host->view(), "filter_panel_failed"));
}
