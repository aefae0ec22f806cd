#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/QVRefreshBottomCell.h"
#include "ui/QVRefreshBottomView.h"
#include "ui/QVRefreshView.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A scroll view whose drag a test holds: the finger goes down, moves, and is let go separately.
class HeldScrollView : public ui::ScrollView {
public:
    static std::shared_ptr<HeldScrollView> create(const gfx::Rect& frame) { return View::make<HeldScrollView>(frame); }
    void press() { beginDrag(); }
    void pullTo(double fingerY) { moveDrag({ 0, fingerY }); }
    void letGo() { endDrag({}); }

protected:
    HeldScrollView() = default;
    friend class ui::View;
};

class RefreshViewTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        scroll = HeldScrollView::create({ 0, 0, 375, 667 });
        scroll->setContentSize({ 375, 2000 });
        scroll->setBackgroundColor(gfx::Color::white());
        window->setRootView(scroll);
        auto& center = fnd::NotificationCenter::defaultCenter();
        for (const char* name : { QVRefreshView::BeginRefreshingNotification, QVRefreshView::EndRefreshingNotification })
            tokens.push_back(center.addObserverForName(name, {}, [this](const fnd::Notification& n) {
                posted.push_back(n.name == QVRefreshView::BeginRefreshingNotification ? "begin" : "end");
            }));
        refresh = QVRefreshView::refreshViewWithScrollView(scroll, [this](const std::shared_ptr<QVRefreshView>& sender) {
            handled.push_back(sender);
        });
        // A 40-point image: refreshViewHeight 66, invisible height 16.
        image = ui::ImageView::create(gfx::Rect { 0, 0, 40, 40 });
        image->setAnimationImages({ gfx::Image::withColor(gfx::Color::black()), gfx::Image::withColor(gfx::Color::white()) });
        refresh->setImageView(image);
    }
    void TearDown() override
    {
        for (auto token : tokens)
            fnd::NotificationCenter::defaultCenter().removeObserver(token);
        ui::Keyboard::shared().resetForTesting();
        window->setRootView(nullptr);
        VirtualClockFixture::TearDown();
    }

    double insetTop() const { return scroll->contentInset().top; }
    double imageX() const { return image->frame().minX(); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<HeldScrollView> scroll;
    std::shared_ptr<QVRefreshView> refresh;
    std::shared_ptr<ui::ImageView> image;
    std::vector<std::shared_ptr<QVRefreshView>> handled;
    std::vector<std::string> posted;
    std::vector<fnd::ObserverToken> tokens;
};

}

TEST_F(RefreshViewTest, CreationPutsItBehindTheContentWithItsDefaults)
{
    EXPECT_EQ(scroll->subviews().front(), refresh);
    EXPECT_TRUE(refresh->observersAdded());
    EXPECT_TRUE(refresh->clipsToBounds());
    EXPECT_EQ(refresh->width(), 375);
    EXPECT_EQ(refresh->bottomMargin(), 10);
    EXPECT_EQ(refresh->refreshViewHeight(), 66);
    EXPECT_EQ(refresh->invisibleHeight(), 16);
    EXPECT_EQ(image->tag(), QVRefreshView::ImageViewTag);
    EXPECT_EQ(image->superview(), refresh->contentView());
    EXPECT_EQ(image->frame(), gfx::Rect(0, 16, 40, 40));
    EXPECT_FALSE(refresh->isRefreshing());
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_TRUE(refresh->realEnable());

    auto bare = QVRefreshView::refreshViewWithScrollView(ui::ScrollView::create({ 0, 0, 200, 300 }));
    EXPECT_EQ(bare->width(), 200);
    EXPECT_EQ(bare->refreshViewHeight(), 68);
    EXPECT_EQ(bare->contentView()->frame().height(), 68);
}

TEST_F(RefreshViewTest, TheImageDecidesTheHeight)
{
    struct Case {
        double imageHeight, refreshViewHeight;
    };
    const Case cases[] = { { 40, 66 }, { 50, 70 }, { 44, 66 }, { 44.5, 64.5 }, { 0, 66 } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.imageHeight);
        auto view = QVRefreshView::refreshViewWithScrollView(ui::ScrollView::create({ 0, 0, 320, 480 }));
        view->setImageView(ui::ImageView::create(gfx::Rect { 0, 0, 30, c.imageHeight }));
        EXPECT_EQ(view->refreshViewHeight(), c.refreshViewHeight);
        EXPECT_EQ(view->invisibleHeight(), c.refreshViewHeight - 10 - c.imageHeight);
    }
    refresh->setBottomMargin(5);
    EXPECT_EQ(refresh->invisibleHeight(), 21);
    EXPECT_EQ(image->frame().minY(), 21);
    refresh->setRefreshViewHeight(80);
    EXPECT_EQ(refresh->invisibleHeight(), 35);
    EXPECT_EQ(refresh->contentView()->frame().height(), 80);
}

TEST_F(RefreshViewTest, ThePullIsFollowedAndTheImageDrivesInFromTheLeft)
{
    struct Case {
        double offset;
        double imageX;
    };
    // Finger up but short of the threshold: the view covers the opened area.
    const Case cases[] = {
        { -10, -40 },                               // shallower than the invisible height
        { -16, -40 },                               // exactly the invisible height
        { -41, 0.5 * (375 + 40) / 2 - 40 },         // half way: r = 25 / 50
        { -65.5, 0.99 * (375 + 40) / 2 - 40 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.offset);
        scroll->setContentOffset({ 0, c.offset });
        EXPECT_EQ(refresh->frame(), gfx::Rect(0, c.offset, 375, -c.offset));
        EXPECT_NEAR(imageX(), c.imageX, 1e-9);
        EXPECT_FALSE(refresh->isRefreshing());
    }
    EXPECT_TRUE(handled.empty()) << "a release a fraction short starts nothing";

    // While the finger stays down the view follows even far past the threshold, image centred.
    scroll->setContentOffset({ 0, 0 });
    scroll->press();
    scroll->pullTo(400);
    double offset = scroll->contentOffset().y;
    ASSERT_LT(offset, -100);
    EXPECT_FALSE(refresh->isRefreshing());
    EXPECT_EQ(refresh->frame(), gfx::Rect(0, offset, 375, -offset));
    EXPECT_EQ(imageX(), (375 - 40) / 2.0);
    // The image keeps its distance from the content's edge: 12 points, as set in the area's
    // first 68-point height (refreshViewHeight changes leave the content view alone).
    EXPECT_NEAR(image->frame().maxY(), -offset - 12, 1e-9);
}

TEST_F(RefreshViewTest, LettingGoAtExactlyTheHeightStartsARefresh)
{
    scroll->setContentOffset({ 0, -66 });
    EXPECT_TRUE(refresh->isRefreshing());
    EXPECT_EQ(insetTop(), 66);
    EXPECT_EQ(posted, std::vector<std::string>({ "begin" }));
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled.front(), refresh);
    EXPECT_EQ(refresh->frame(), gfx::Rect(0, -66, 375, 66));
    EXPECT_TRUE(image->isAnimating());
    EXPECT_EQ(imageX(), (375 - 40) / 2.0);
    EXPECT_FALSE(refresh->triggered()) << "only beginRefreshing marks a trigger";
}

TEST_F(RefreshViewTest, APullRefreshEndsAndClosesOnTheClock)
{
    scroll->press();
    scroll->pullTo(400);
    scroll->letGo();
    // The bounce-back's first step is still past the threshold: the refresh begins and the
    // content settles with the area open.
    advance(2);
    EXPECT_TRUE(refresh->isRefreshing());
    EXPECT_EQ(handled.size(), 1u);
    EXPECT_EQ(insetTop(), 66);
    EXPECT_EQ(scroll->contentOffset().y, -66);
    EXPECT_EQ(refresh->frame(), gfx::Rect(0, -66, 375, 66));
    EXPECT_TRUE(image->isAnimating());

    refresh->endRefreshing();
    refresh->endRefreshing(); // a second end inside the delay changes nothing
    advance(0.29);
    EXPECT_TRUE(refresh->isRefreshing());
    EXPECT_EQ(insetTop(), 66);
    advance(0.02);
    EXPECT_FALSE(refresh->isRefreshing());
    EXPECT_TRUE(refresh->closing());
    EXPECT_EQ(insetTop(), 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_FALSE(image->isAnimating());
    EXPECT_EQ(imageX(), 375) << "driven out to the right";
    EXPECT_EQ(posted, std::vector<std::string>({ "begin" }));
    advance(0.5);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(refresh->closing());
    EXPECT_EQ(imageX(), -40) << "parked on the left";
    EXPECT_EQ(posted, std::vector<std::string>({ "begin", "end" }));
    EXPECT_EQ(insetTop(), 0) << "the inset came back exactly once";
    EXPECT_EQ(handled.size(), 1u);
}

TEST_F(RefreshViewTest, BeginRefreshingFromCodeRunsOnceUntilTheCycleEnds)
{
    refresh->beginRefreshing();
    EXPECT_TRUE(refresh->triggered());
    EXPECT_TRUE(refresh->isRefreshing());
    EXPECT_EQ(insetTop(), 66);
    refresh->beginRefreshing();
    EXPECT_EQ(handled.size(), 1u);
    EXPECT_EQ(posted, std::vector<std::string>({ "begin" }));
    refresh->endRefreshing();
    advance(1);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(refresh->triggered());
    EXPECT_EQ(posted, std::vector<std::string>({ "begin", "end" }));
    refresh->endRefreshing(); // not refreshing: nothing
    advance(1);
    EXPECT_EQ(posted.size(), 2u);
    EXPECT_EQ(insetTop(), 0);
}

// A refresh begun in code leaves the list as a pull does: at its top with the area open above
// it, wherever the list was scrolled to; its end closes the area over the top of the list.
TEST_F(RefreshViewTest, ARefreshBegunInCodeOpensTheAreaAboveTheTopOfTheList)
{
    struct Case {
        const char* what;
        double insetTop;
        double offset;
    };
    const Case cases[] = {
        { "at the top", 0, 0 },
        { "scrolled", 0, 600 },
        { "scrolled to the end", 0, 2000 - 667 },
        { "below a bar, at the top", 64, -64 },
        { "below a bar, scrolled", 64, 300 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scroll->setContentInset({ c.insetTop, 0, 0, 0 });
        scroll->setContentOffset({ 0, c.offset });
        refresh->beginRefreshing();
        ASSERT_TRUE(refresh->isRefreshing());
        EXPECT_EQ(insetTop(), c.insetTop + 66);
        EXPECT_EQ(scroll->contentOffset().y, -(c.insetTop + 66)) << "the list at its top below the open area";
        EXPECT_EQ(refresh->frame(), gfx::Rect(0, -66, 375, 66));
        EXPECT_TRUE(image->isAnimating());
        advance(1);
        EXPECT_EQ(scroll->contentOffset().y, -(c.insetTop + 66)) << "and it stays there";
        refresh->endRefreshing();
        advance(1);
        dispatch::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(refresh->isRefreshing());
        EXPECT_EQ(insetTop(), c.insetTop);
        EXPECT_EQ(scroll->contentOffset().y, -c.insetTop) << "closed over the top of the list";
    }
    EXPECT_EQ(handled.size(), std::size(cases));
}

namespace {

// A plain list of one titled section: its header stays pinned below the top inset.
class TitledList final : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t) override { return 40; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("row", path);
        cell->textLabel()->setText("记录 " + std::to_string(path.row + 1));
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, std::ptrdiff_t) override { return "最近交易记录"; }
};

}

// A list scrolled down that begins a refresh in code (as a screen does when something it shows
// changed elsewhere) shows its section header right above its first row, below the open area.
TEST_F(RefreshViewTest, AScrolledListRefreshedInCodeShowsItsHeaderAboveTheFirstRow)
{
    auto table = ui::TableView::create({ 0, 0, 375, 667 });
    table->registerClassForCellReuseIdentifier(
        [](const std::string& id) { return ui::TableViewCell::create(ui::TableViewCellStyle::Default, id); }, "row");
    auto list = std::make_shared<TitledList>();
    table->setDataSource(list);
    table->setDelegate(list);
    window->setRootView(table);
    table->reloadData();
    auto pull = QVRefreshView::refreshViewWithScrollView(table);
    pull->setImageView(ui::ImageView::create(gfx::Image::named("Pull_Loading")));
    table->layoutIfNeeded();
    table->setContentOffset({ 0, 500 });
    table->layoutIfNeeded();

    pull->beginRefreshing();
    table->reloadData(); // the refreshed rows arrive
    advance(QVRefreshView::EndDelay);
    table->layoutIfNeeded();
    auto shot = renderScreenshot(*window, "QVRefreshView-scrolled-list-refreshed-in-code");
    ASSERT_TRUE(shot);
    auto header = table->headerViewForSection(0);
    auto first = table->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(header);
    ASSERT_TRUE(first) << "the first row is in view";
    auto headerRect = header->convertRectToView(header->bounds(), nullptr);
    auto firstRect = first->convertRectToView(first->bounds(), nullptr);
    EXPECT_EQ(headerRect.minY(), pull->refreshViewHeight()) << "right below the open area";
    EXPECT_EQ(headerRect.maxY(), firstRect.minY()) << "right above the first row";
    // And drawn there while the area opens: the header's band, not a row or the open area.
    auto band = pixelAt(shot, 5, headerRect.midY());
    EXPECT_FALSE(band.isClose(pixelAt(shot, 5, firstRect.midY()), 0.01));
    EXPECT_FALSE(band.isClose(pixelAt(shot, 5, 30), 0.01));

    pull->endRefreshing();
    advance(1);
    dispatch::RunLoop::main().runUntilIdle();
    table->layoutIfNeeded();
    header = table->headerViewForSection(0);
    first = table->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(header);
    ASSERT_TRUE(first);
    EXPECT_EQ(header->convertRectToView(header->bounds(), nullptr).minY(), 0);
    EXPECT_EQ(first->convertRectToView(first->bounds(), nullptr).minY(), header->frame().height());

    // Scrolled down again while a refresh runs: once it ends the header is pinned at the top
    // again, not the closed area's height lower.
    pull->beginRefreshing();
    table->setContentOffset({ 0, 500 });
    pull->endRefreshing();
    advance(1);
    dispatch::RunLoop::main().runUntilIdle();
    table->layoutIfNeeded();
    ASSERT_EQ(table->contentInset().top, 0);
    ASSERT_EQ(table->contentOffset().y, 500);
    header = table->headerViewForSection(0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->convertRectToView(header->bounds(), nullptr).minY(), 0);
    window->setRootView(scroll);
}

TEST_F(RefreshViewTest, AKeyboardResetsARunningRefreshWithoutNotice)
{
    refresh->beginRefreshing();
    ASSERT_EQ(insetTop(), 66);
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.postNotificationName(ui::Keyboard::WillShowNotification);
    EXPECT_TRUE(refresh->keyBoardShow());
    EXPECT_FALSE(refresh->realEnable());
    EXPECT_TRUE(refresh->isHidden());
    EXPECT_FALSE(refresh->observersAdded());
    EXPECT_FALSE(refresh->isRefreshing());
    EXPECT_EQ(insetTop(), 0);
    refresh->endRefreshing();
    advance(1);
    EXPECT_EQ(posted, std::vector<std::string>({ "begin" })) << "no end notification";
    EXPECT_EQ(insetTop(), 0);

    // Hidden and not observing: pulls do nothing.
    scroll->setContentOffset({ 0, -100 });
    EXPECT_FALSE(refresh->isRefreshing());
    refresh->setEnabled(false);
    center.postNotificationName(ui::Keyboard::DidHideNotification);
    EXPECT_FALSE(refresh->realEnable()) << "the screen's wish counts once the keyboard is gone";
    refresh->setEnabled(true);
    EXPECT_TRUE(refresh->realEnable());
    EXPECT_FALSE(refresh->isHidden());
    EXPECT_TRUE(refresh->observersAdded());
}

TEST_F(RefreshViewTest, AnEndOnItsWayIsDroppedByAReset)
{
    refresh->beginRefreshing();
    refresh->endRefreshing();
    refresh->setEnabled(false);
    EXPECT_EQ(insetTop(), 0);
    advance(1);
    EXPECT_EQ(insetTop(), 0) << "the delayed end does not take the inset back a second time";
    EXPECT_EQ(posted, std::vector<std::string>({ "begin" }));
}

TEST_F(RefreshViewTest, TheWidthFollowsTheScrollView)
{
    scroll->setContentOffset({ 0, -30 });
    scroll->setFrame({ 0, 0, 320, 667 });
    EXPECT_EQ(refresh->width(), 320);
    EXPECT_EQ(refresh->frame(), gfx::Rect(0, -30, 320, 30));
    scroll->setCenter({ 200, 400 });
    EXPECT_EQ(refresh->frame(), gfx::Rect(0, -30, 320, 30));
}

TEST_F(RefreshViewTest, RendersThePulledAreaWithTheTruck)
{
    refresh->setBackgroundColor(gfx::Color(236 / 255.0, 236 / 255.0, 236 / 255.0));
    auto truck = ui::ImageView::create(gfx::Image::named("Pull_Loading"));
    ASSERT_TRUE(truck->image());
    refresh->setImageView(truck);
    auto label = ui::View::create({ 0, 0, 375, 44 });
    label->setBackgroundColor(gfx::Color::fromHex(0x2F7BE0));
    scroll->addSubview(label);
    scroll->press();
    scroll->pullTo(180);
    auto shot = renderScreenshot(*window, "QVRefreshView-pulled");
    ASSERT_TRUE(shot);
    double top = -scroll->contentOffset().y;
    EXPECT_TRUE(pixelAt(shot, 5, 2).isClose(gfx::Color(236 / 255.0, 236 / 255.0, 236 / 255.0), 0.02));
    bool truckSeen = false;
    for (double x = 0; x < 375; x += 1)
        truckSeen |= pixelAt(shot, x, top - 32).blue > 0.7 && pixelAt(shot, x, top - 32).red < 0.4;
    EXPECT_TRUE(truckSeen);
    scroll->letGo();
    advance(2);
    renderScreenshot(*window, "QVRefreshView-refreshing");
}

// The paging row.

TEST(RefreshBottomCellTest, TheSpinnerRunsWhenMadeAndAgainAfterReuse)
{
    auto cell = QVRefreshBottomCell::create();
    EXPECT_EQ(cell->reuseIdentifier(), "QVRefreshBottomCell");
    auto spinner = cell->activityIndicatorView();
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->activityIndicatorViewStyle(), ui::ActivityIndicatorView::Style::Gray);
    EXPECT_TRUE(spinner->isAnimating());
    cell->setFrame({ 0, 0, 375, 44 });
    cell->layoutIfNeeded();
    EXPECT_EQ(spinner->superview(), cell->contentView());
    EXPECT_EQ(spinner->center(), cell->contentView()->bounds().center());
    spinner->stopAnimating();
    cell->prepareForReuse();
    EXPECT_TRUE(spinner->isAnimating());
}

namespace {

// A paged list as screens build it: items plus one paging row while the total is larger.
class PagedList final : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int loaded { 20 };
    int total { 45 };
    std::vector<bool> pageRequests;
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t) override { return loaded + (total > loaded ? 1 : 0); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        if (path.row == loaded)
            return table.dequeueReusableCellWithIdentifier("QVRefreshBottomCell", path);
        auto cell = table.dequeueReusableCellWithIdentifier("row", path);
        cell->textLabel()->setText("商品 " + std::to_string(path.row + 1));
        return cell;
    }
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) override
    {
        if (dynamic_cast<QVRefreshBottomCell*>(&cell))
            pageRequests.push_back(false);
    }
};

}

TEST_F(RefreshViewTest, ThePagingRowAsTheLastRowOfAPagedList)
{
    auto table = ui::TableView::create({ 0, 0, 375, 667 });
    table->registerClassForCellReuseIdentifier([](const std::string& id) { return QVRefreshBottomCell::create(id); }, "QVRefreshBottomCell");
    table->registerClassForCellReuseIdentifier(
        [](const std::string& id) { return ui::TableViewCell::create(ui::TableViewCellStyle::Default, id); }, "row");
    auto list = std::make_shared<PagedList>();
    table->setDataSource(list);
    table->setDelegate(list);
    window->setRootView(table);
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 21);
    table->scrollToRowAtIndexPath({ 0, 20 }, ui::TableViewScrollPosition::Bottom, false);
    table->layoutIfNeeded();
    EXPECT_EQ(list->pageRequests, std::vector<bool>({ false }));
    auto paging = std::dynamic_pointer_cast<QVRefreshBottomCell>(table->cellForRowAtIndexPath({ 0, 20 }));
    ASSERT_TRUE(paging);
    EXPECT_TRUE(paging->activityIndicatorView()->isAnimating());
    renderScreenshot(*window, "QVRefreshBottomCell");
    list->loaded = 45;
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 45);
    window->setRootView(scroll);
}

// The pull-up load-more view.

TEST_F(RefreshViewTest, TheLoadMoreViewLoadsAfterAReleasePastTheThreshold)
{
    auto list = ui::ScrollView::create({ 0, 0, 375, 600 });
    window->setRootView(list);
    auto more = QVRefreshBottomView::refreshViewWithScrollView(list);
    list->setContentSize({ 375, 1000 });
    EXPECT_EQ(more->frame(), gfx::Rect(0, 1000, 375, 68));
    EXPECT_EQ(list->subviews().front(), more);
    std::vector<fnd::Value> inputs;
    auto command = QVRefreshBottomView::RefreshCommand::create([&](const fnd::Value& input) {
        inputs.push_back(input);
        return rx::Signal<fnd::Value>::empty();
    });
    more->setRefreshCommand(command);
    more->setUserInfo(fnd::Value("next"));

    // Statuses seen while the finger is down stay idle.
    std::vector<std::int64_t> whileDown;
    auto watch = list->rx_contentOffset().subscribeNext([&](const gfx::Point&) {
        auto state = list->panGestureRecognizer()->state();
        if (state == ui::GestureRecognizerState::Began || state == ui::GestureRecognizerState::Changed)
            whileDown.push_back(more->status());
    });

    // A short pull (less than 88 past the end) loads nothing.
    const double end = 1000 - list->frame().height();
    list->setContentOffset({ 0, end });
    list->simulatePan({ { 0, -20 }, { 0, -60 }, { 0, -80 } }, 0.1);
    advance(3);
    EXPECT_EQ(more->status(), 0);
    EXPECT_TRUE(inputs.empty());
    EXPECT_EQ(list->contentOffset().y, end);

    list->simulatePan({ { 0, -100 }, { 0, -200 }, { 0, -300 } }, 0.1);
    advance(3);
    EXPECT_FALSE(whileDown.empty());
    for (auto status : whileDown)
        EXPECT_EQ(status, 0);
    EXPECT_EQ(more->status(), QVRefreshBottomView::StatusLoading);
    EXPECT_TRUE(more->refreshing());
    EXPECT_EQ(inputs, std::vector<fnd::Value>({ fnd::Value("next") }));
    EXPECT_EQ(list->contentInset().bottom, 68);
    EXPECT_EQ(list->contentOffset().y, end + 68) << "the bounce settles with the load-more view shown";
    EXPECT_TRUE(more->indicatorView()->isAnimating());
    renderScreenshot(*window, "QVRefreshBottomView");

    more->endRefreshing();
    EXPECT_EQ(more->status(), 0);
    EXPECT_FALSE(more->refreshing());
    EXPECT_EQ(list->contentInset().bottom, 0);
    EXPECT_FALSE(more->indicatorView()->isAnimating());
    more->endRefreshing();
    EXPECT_EQ(list->contentInset().bottom, 0);
    watch->dispose();
    window->setRootView(scroll);
}
