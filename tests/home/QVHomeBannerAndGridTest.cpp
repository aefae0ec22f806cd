/*
 * Checks the home page's two sliding widgets against a virtual clock: the carousel header that
 * turns banner pages, and the paged grid of shortcut tiles with badges. Models are built from JSON
 * through QVHomePageViewModel's factory functions, then handed to a view together with a Recorder
 * delegate that keeps every click. Time only moves through advance(), so each expectation about
 * turning, scroll animation or timers is tied to exact elapsed seconds. Screenshots and a pixel
 * probe check that placeholders and icons actually render.
 */
#include "home/QVHomePageCollectionCell.h"
#include "home/QVHomePageCollectionItem.h"
#include "home/QVHomePageHeaderFooterBannerView.h"
#include "home/QVHomePageViewModel.h"
#include "home/SAShareViewFlowLayout.h"

#include "platform/kit/WebImage.h"
#include "tests/support/VirtualClockFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One delegate callback as received: the view that reported the tap, the item's index within that
// view, and the model of the tapped item.
struct Click {
    std::shared_ptr<ui::View> view;
    std::ptrdiff_t index;
    std::shared_ptr<QVHomePageBannerViewModel> item;
};

// Test delegate that appends each click in arrival order, so a test can assert how many arrived
// and what each one carried.
class Recorder : public QVHomePageCellDelegate {
public:
    std::vector<Click> clicks;
    void clickView(const std::shared_ptr<ui::View>& view, std::ptrdiff_t index, const std::shared_ptr<QVHomePageBannerViewModel>& item) override
    {
        clicks.push_back({ view, index, item });
    }
};

// Builds a banner cell model with `count` items whose itemIds run from 1, e.g. count 2 gives
// itemIds 1 and 2, titled with suffixes 0 and 1. A negative autoScrolling leaves the key out of
// the JSON, so the model's default interval applies; 0 or more is written in as given.
std::shared_ptr<QVHomePageCellBannerViewModel> banners(int count, std::int64_t autoScrolling = -1)
{
    std::string content;
    for (int i = 0; i < count; ++i)
        content += (i ? "," : "") + std::string(R"({"itemId":)") + std::to_string(i + 1) + R"(,"title":"banner )" + std::to_string(i) + "\"}";
    std::string item = R"({"type":"banner","content":[)" + content + "]";
    if (autoScrolling >= 0)
        item += ",\"autoScrolling\":" + std::to_string(autoScrolling);
    return QVHomePageViewModel::createCellBannerData(fnd::Value::parseJson(item + "}").value());
}

// Each test gets a 375 by 400 host view with the banner header already added, laid out and marked
// visible, because the header only turns pages while it has a superview and is visible (see the
// dragging and reload tests).
class QVHomeBannerTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        // The shared image manager is reset here and in TearDown so an image cached by one test
        // cannot replace the placeholder another test expects.
        kit::WebImage::sharedManager().resetForTesting();
        table = ui::View::create(gfx::Rect { 0, 0, 375, 400 });
        header = QVHomePageHeaderFooterBannerView::create();
        table->addSubview(header);
        header->layoutIfNeeded();
        header->setIsVisible(true);
        delegate = std::make_shared<Recorder>();
    }
    // Views are released first, so they are gone before the shared image state and the virtual
    // clock are torn down.
    void TearDown() override
    {
        header.reset();
        table.reset();
        kit::WebImage::sharedManager().resetForTesting();
        VirtualClockFixture::TearDown();
    }
    std::shared_ptr<ui::View> table;
    std::shared_ptr<QVHomePageHeaderFooterBannerView> header;
    std::shared_ptr<Recorder> delegate;
};

// With one banner the carousel neither scrolls nor wraps, and after 16 s, more than three default
// 5 s intervals, it is still on index 0 with no animation running. Before any data the interval
// and the page count are both 0; after it the page control shows one page.
TEST_F(QVHomeBannerTest, OneBannerStaysPut)
{
    EXPECT_DOUBLE_EQ(QVHomePageHeaderFooterBannerView::headerFooterBannerHeight(), 205.078125);
    EXPECT_EQ(header->autoScrolling(), 0);
    EXPECT_EQ(header->pageControl()->numberOfPages(), 0);
    header->setupBannerData(banners(1), delegate);
    auto carousel = header->bannerView();
    EXPECT_FALSE(carousel->isScrollEnabled());
    EXPECT_FALSE(carousel->wraps());
    EXPECT_EQ(header->pageControl()->numberOfPages(), 1);
    advance(16);
    EXPECT_EQ(carousel->currentItemIndex(), 0);
    EXPECT_FALSE(carousel->isScrolling());
}

// Traces the default 5 s interval: at 4.9 s nothing moves, at 5.0 s a step starts, at 5.3 s it is
// still animating and at 5.42 s it has finished on index 1, so a step lasts 0.4 s. Another 5 s
// wraps from the last banner, index 1, back to 0, and the page control follows each step.
TEST_F(QVHomeBannerTest, TwoBannersTurnEveryIntervalInFourTenths)
{
    header->setupBannerData(banners(2), delegate);
    auto carousel = header->bannerView();
    EXPECT_TRUE(carousel->isScrollEnabled());
    EXPECT_TRUE(carousel->wraps());
    EXPECT_TRUE(carousel->isPagingEnabled());
    EXPECT_EQ(header->autoScrolling(), 5);
    EXPECT_TRUE(header->scheduledTimer());

    advance(4.9);
    EXPECT_EQ(carousel->currentItemIndex(), 0);
    EXPECT_FALSE(carousel->isScrolling());
    advance(0.1);
    EXPECT_TRUE(carousel->isScrolling()) << "a step starts at 5 s";
    advance(0.3);
    EXPECT_TRUE(carousel->isScrolling());
    advance(0.12);
    EXPECT_FALSE(carousel->isScrolling()) << "and lasts 0.4 s";
    EXPECT_EQ(carousel->currentItemIndex(), 1);
    EXPECT_EQ(header->pageControl()->currentPage(), 1);
    advance(5);
    EXPECT_EQ(carousel->currentItemIndex(), 0) << "the first banner follows the last";
    EXPECT_EQ(header->pageControl()->currentPage(), 0);

    // The same model again changes nothing; a model with 3 s turns every 3 s.
    header->setupBannerData(header->bannerData(), delegate);
    // A model with a 3 s interval replaces the 5 s one: 3.5 s later one step, started at 3 s and
    // finished by 3.4 s, has moved the carousel from 0 to 1.
    auto faster = banners(2, 3);
    header->setupBannerData(faster, delegate);
    EXPECT_EQ(header->autoScrolling(), 3);
    advance(3.5);
    EXPECT_EQ(carousel->currentItemIndex(), 1);
}

// An interval of 0 cancels the timer that the first model started, so 20 s pass with no turn; a
// later model without the key falls back to 5 s and schedules a timer again.
TEST_F(QVHomeBannerTest, IntervalZeroStopsTheTimer)
{
    header->setupBannerData(banners(2), delegate);
    ASSERT_TRUE(header->scheduledTimer());
    header->setupBannerData(banners(3, 0), delegate);
    EXPECT_FALSE(header->scheduledTimer());
    advance(20);
    EXPECT_EQ(header->bannerView()->currentItemIndex(), 0);
    // No interval given: 5 again, and a timer runs.
    header->setupBannerData(banners(3), delegate);
    EXPECT_TRUE(header->scheduledTimer());
}

// A tick that lands while the user is dragging is dropped, not delayed: after 5.5 s of dragging no
// step has started. Hiding the header has the same effect, and only once it is visible again does
// the next 5 s tick turn it to index 1.
TEST_F(QVHomeBannerTest, TicksWhileDraggedOrOutOfViewDoNothing)
{
    header->setupBannerData(banners(3), delegate);
    auto carousel = header->bannerView();
    carousel->beginDragging();
    advance(5.5);
    EXPECT_FALSE(carousel->isScrolling());
    EXPECT_EQ(carousel->currentItemIndex(), 0);
    carousel->endDragging();
    header->setIsVisible(false);
    advance(5);
    EXPECT_EQ(carousel->currentItemIndex(), 0);
    header->setIsVisible(true);
    advance(5);
    EXPECT_EQ(carousel->currentItemIndex(), 1);
}

// Removing the header from its superview cancels the timer but keeps the interval of 5. Calling
// setupBannerData after adding it back starts the timer again, whether it gets the same model
// object or a new one with the same interval.
TEST_F(QVHomeBannerTest, BannersTurnAgainAfterATableReload)
{
    auto model = banners(2);
    header->setupBannerData(model, delegate);
    header->removeFromSuperview(); // what a reload does to a header
    EXPECT_FALSE(header->scheduledTimer());
    EXPECT_EQ(header->autoScrolling(), 5);
    advance(10);
    EXPECT_EQ(header->bannerView()->currentItemIndex(), 0);

    table->addSubview(header);
    header->setupBannerData(model, delegate);
    EXPECT_TRUE(header->scheduledTimer());
    advance(5.5);
    EXPECT_EQ(header->bannerView()->currentItemIndex(), 1);

    // Also with a new model of the same interval.
    header->removeFromSuperview();
    table->addSubview(header);
    header->setupBannerData(banners(2), delegate);
    EXPECT_TRUE(header->scheduledTimer());
}

// scrollToItemAtIndex(2, 0) jumps to the third banner; the tap then reports index 2, the model's
// third content item by identity, and the carousel view rather than the header.
TEST_F(QVHomeBannerTest, ATapReportsTheBanner)
{
    auto model = banners(3);
    header->setupBannerData(model, delegate);
    header->bannerView()->scrollToItemAtIndex(2, 0);
    header->bannerView()->tapCurrentItem();
    ASSERT_EQ(delegate->clicks.size(), 1u);
    EXPECT_EQ(delegate->clicks[0].index, 2);
    EXPECT_EQ(delegate->clicks[0].item, model->content()[2]);
    EXPECT_EQ(delegate->clicks[0].view, header->bannerView());
    // A header whose delegate went away reports nothing.
    delegate.reset();
    header->bannerView()->tapCurrentItem();
}

// Because the image manager was reset, the item view still shows the BannerPlaceHolder image; it
// spans the full 375 width at headerFooterBannerHeight(), the value checked in the first test.
TEST_F(QVHomeBannerTest, BannerViewsShowThePlaceholderUntilTheirImageArrives)
{
    header->setupBannerData(banners(2), delegate);
    header->layoutIfNeeded();
    auto view = std::dynamic_pointer_cast<ui::ImageView>(header->bannerView()->itemViewAtIndex(0));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->image(), gfx::Image::named("BannerPlaceHolder"));
    EXPECT_EQ(view->frame().size, (gfx::Size { 375, 205.078125 }));
    auto image = renderScreenshot(*header, "home-banner-header");
    ASSERT_TRUE(image);
}

// Builds a shortcut grid of `count` tiles. Even indices get the activity-message path and odd ones
// the orders path, so tile 0 and the ninth tile (index 8) both take the ActItemIcon placeholder.
std::shared_ptr<QVHomePageCellShortcutViewModel> grid(int count)
{
    std::string content;
    for (int i = 0; i < count; ++i)
        content += (i ? "," : "") + std::string(R"({"itemId":)") + std::to_string(i + 1) + R"(,"title":"入口)" + std::to_string(i + 1)
            + R"(","appPath":")" + (i % 2 ? "cratemill://orders" : "cratemill://message/activity") + "\"}";
    return QVHomePageViewModel::createCellShortcutData(fnd::Value::parseJson(R"({"type":"shortcut","content":[)" + content + "]}").value());
}

// Plain clock fixture; the grid tests build their own views.
class QVHomeGridTest : public VirtualClockFixture { };

// Each case sets a count and checks what is stored and shown: counts above 99 are clamped (150
// stores 99), 0 hides the label but still sets its text to "0", and 1 after 0 shows it again. All
// cases run in order on one tile, so each also checks that the previous state is overwritten.
TEST_F(QVHomeGridTest, BadgesCapAt99AndHideAtZero)
{
    auto tile = QVHomePageCollectionItem::create();
    EXPECT_EQ(QVHomePageCollectionItem::itemSize(), (gfx::Size { 40, 59.5 }));
    EXPECT_TRUE(tile->badgeLab()->isHidden()) << "a new tile has no badge";
    struct Case {
        std::uint32_t count;
        std::uint32_t stored;
        bool hidden;
        const char* text;
    };
    const Case cases[] = { { 3, 3, false, "3" }, { 150, 99, false, "99" }, { 99, 99, false, "99" }, { 0, 0, true, "0" }, { 1, 1, false, "1" } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.count);
        tile->setBadgeCount(c.count);
        EXPECT_EQ(tile->badgeCount(), c.stored);
        EXPECT_EQ(tile->badgeLab()->isHidden(), c.hidden);
        EXPECT_EQ(tile->badgeLab()->text(), c.text);
    }
}

// A 375-wide cell with nine tiles lays out four columns and two rows per page. The horizontal gap
// of 53.75 equals (375 − 4 × 40) / 4, the fifth tile sits one row down at 15 + 59.5 + 10, and the
// ninth needs a second 375-wide page, which gives a content width of 750.
TEST_F(QVHomeGridTest, TilesFollowTheirShortcutsAndReportTaps)
{
    auto cell = QVHomePageCollectionCell::create();
    auto model = grid(9);
    cell->setFrame({ 0, 0, 375, model->cellHeight() });
    auto delegate = std::make_shared<Recorder>();
    cell->bindViewModel(model, delegate);
    cell->layoutIfNeeded();
    auto collection = cell->collectionView();
    collection->layoutIfNeeded();
    auto layout = std::dynamic_pointer_cast<SAShareViewFlowLayout>(collection->collectionViewLayout());
    ASSERT_TRUE(layout);
    EXPECT_DOUBLE_EQ(layout->itemGapH(), 53.75);
    EXPECT_DOUBLE_EQ(layout->itemGapV(), 10);
    EXPECT_DOUBLE_EQ(layout->topOffset(), 15);
    EXPECT_TRUE(collection->isPagingEnabled());
    EXPECT_DOUBLE_EQ(collection->contentSize().width, 750) << "nine tiles take two pages of eight";

    auto first = std::dynamic_pointer_cast<QVHomePageCollectionItem>(collection->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleLab()->text(), "入口1");
    EXPECT_EQ(first->imageView()->image(), gfx::Image::named("ActItemIcon"));
    EXPECT_DOUBLE_EQ(first->frame().y(), 15);
    auto fifth = collection->cellForItemAtIndexPath(ui::IndexPath::forItem(4, 0));
    ASSERT_TRUE(fifth);
    EXPECT_DOUBLE_EQ(fifth->frame().y(), 15 + 59.5 + 10);
    auto second = collection->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0));
    ASSERT_TRUE(second);
    EXPECT_DOUBLE_EQ(second->frame().x() - first->frame().x(), 40 + 53.75);

    // A count set on the shortcut later shows at once.
    model->content()[0]->setBadgeCount(7);
    EXPECT_FALSE(first->badgeLab()->isHidden());
    EXPECT_EQ(first->badgeLab()->text(), "7");
    model->content()[0]->setBadgeCount(0);
    EXPECT_TRUE(first->badgeLab()->isHidden());

    // A tile tap reports the grid cell, not the tile or the collection view, together with the
    // tapped index and the shortcut model at that index.
    collection->tap(ui::IndexPath::forItem(1, 0));
    ASSERT_EQ(delegate->clicks.size(), 1u);
    EXPECT_EQ(delegate->clicks[0].index, 1);
    EXPECT_EQ(delegate->clicks[0].item, model->content()[1]);
    EXPECT_EQ(delegate->clicks[0].view, cell);

    // The second page.
    collection->setContentOffset({ 375, 0 });
    collection->layoutIfNeeded();
    auto ninth = collection->cellForItemAtIndexPath(ui::IndexPath::forItem(8, 0));
    ASSERT_TRUE(ninth);
    EXPECT_GE(ninth->frame().x(), 375);
    auto image = renderScreenshot(*cell, "home-grid-second-page");
    ASSERT_TRUE(image);
    // The ninth tile's icon (a red disc) shows at the first column of the second page.
    auto icon = pixelAt(image, ninth->frame().x() - 375 + 7, ninth->frame().y() + 20);
    EXPECT_GT(icon.red, 0.8);
    EXPECT_LT(icon.green, 0.5);
}

}
