/*
 * Tests QVPromoteHeadBannerView as built from its interface file under a virtual clock. The
 * fixture resets the shared web-image manager, instantiates the view and lays it out at 375 points
 * wide. The tests then check the background and strip setup, whether the strip wraps for each
 * banner count, and that taps go to the delegate. They also cover local images versus downloads,
 * page reuse, when a new list resets the page, and a screenshot of the default banner.
 */
#include "home/QVPromoteBannerViewModel.h"
#include "home/QVPromoteHeadBannerPage.h"
#include "home/QVPromoteHeadBannerView.h"

#include "platform/kit/WebImage.h"
#include "platform/ui/Nib.h"
#include "tests/support/VirtualClockFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One recorded delegate call: the page index and the banner that was tapped.
struct Click {
    std::int64_t index;
    std::shared_ptr<QVPromoteBannerViewModel> item;
};

// Keeps every click in arrival order, so a test can compare the first and second taps.
class ClickRecorder : public QVPromoteHeadBannerDelegate {
public:
    std::vector<Click> clicks;
    void didClickPageAtIndex(QVPromoteHeadBannerView&, std::int64_t index, const std::shared_ptr<QVPromoteBannerViewModel>& item) override
    {
        clicks.push_back({ index, item });
    }
};

// Builds a banner through initWithInfo with a fixed bannerId of 7 and a webPath made from the
// name. An empty local leaves localImageName unset, and an empty url leaves no image URL, so
// passing both empty gives a banner with neither.
std::shared_ptr<QVPromoteBannerViewModel> banner(const std::string& name, const std::string& url, const std::string& local = {})
{
    auto info = fnd::Value::dictionary({ { "bannerId", 7 }, { "bannerName", name }, { "webPath", "https://shop.example.com/" + name } });
    if (!local.empty())
        info.set("localImageName", local);
    auto model = QVBaseViewModel::initWithInfo<QVPromoteBannerViewModel>(info);
    if (!url.empty())
        model->setImageUrl(url);
    return model;
}

class QVPromoteHeadBannerViewTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        // Resets here and in TearDown so that cached images and view-to-URL bindings from another
        // test cannot affect imageURLForView checks.
        kit::WebImage::sharedManager().resetForTesting();
        QVPromoteHeadBannerView::registerNib();
        auto objects = ui::Nib::nibWithName("QVPromoteHeadBannerView")->instantiateWithOwner();
        // The interface file must yield exactly one top-level object, and it must be the banner
        // view.
        ASSERT_EQ(objects.size(), 1u);
        header = std::dynamic_pointer_cast<QVPromoteHeadBannerView>(objects[0]);
        ASSERT_TRUE(header);
        // The height is 375 × 35 / 64 = 205.078125, the same header height the home controller
        // test expects.
        header->setFrame({ 0, 0, 375, 375 * 35 / 64.0 });
        header->layoutIfNeeded();
    }
    void TearDown() override
    {
        kit::WebImage::sharedManager().resetForTesting();
        VirtualClockFixture::TearDown();
    }

    std::shared_ptr<ui::ImageView> coverOfPage(int index)
    {
        // Returns null when the page at that index is not currently visible or is not a
        // QVPromoteHeadBannerPage.
        auto page = std::dynamic_pointer_cast<QVPromoteHeadBannerPage>(header->slideView()->visiblePageAtIndex(index));
        return page ? page->coverImageView() : nullptr;
    }

    std::shared_ptr<QVPromoteHeadBannerView> header;
    // Owned by the fixture and handed to setupBannerData by every test that loads data.
    std::shared_ptr<ClickRecorder> delegate = std::make_shared<ClickRecorder>();
};

}

TEST_F(QVPromoteHeadBannerViewTest, SetUpFromTheInterfaceFileWithBackgroundStripAndDots)
{
    auto slide = header->slideView();
    ASSERT_TRUE(slide);
    ASSERT_TRUE(header->backgroundImageView());
    // The background shows the named BannerBG asset, and the next line makes sure that asset
    // actually loaded.
    EXPECT_EQ(header->backgroundImageView()->image(), gfx::Image::named("BannerBG"));
    ASSERT_TRUE(header->backgroundImageView()->image());
    EXPECT_EQ(header->backgroundImageView()->frame(), header->bounds());
    EXPECT_EQ(slide->frame(), header->bounds());
    auto& subviews = header->subviews();
    // Subviews are ordered back to front, so the background's iterator coming first means it is
    // drawn under the strip.
    auto background = std::find(subviews.begin(), subviews.end(), header->backgroundImageView());
    auto strip = std::find(subviews.begin(), subviews.end(), std::static_pointer_cast<ui::View>(slide));
    EXPECT_LT(background, strip) << "the strip lies above the background";
    EXPECT_TRUE(slide->infiniteScrolling());
    EXPECT_EQ(slide->pageControl()->currentPageIndicatorTintColor(), C7());
    EXPECT_EQ(slide->pageControl()->pageIndicatorTintColor(), C4());
}

TEST_F(QVPromoteHeadBannerViewTest, WrapsFromTwoBannersOnAndTapsReportTheBanner)
{
    struct Case {
        int count;
        bool wraps;
    };
    // One banner must not wrap; two or more must.
    for (auto c : { Case { 1, false }, Case { 2, true }, Case { 3, true } }) {
        SCOPED_TRACE(c.count);
        auto list = std::make_shared<QVPromoteHeadBannerView::List>();
        for (int i = 0; i < c.count; ++i)
            list->push_back(banner("b" + std::to_string(i), "https://img.example.com/" + std::to_string(i) + ".png"));
        header->setupBannerData(list, delegate);
        auto slide = header->slideView();
        EXPECT_EQ(header->list(), list);
        EXPECT_EQ(slide->numberOfPages(), c.count);
        EXPECT_EQ(slide->isWrapping(), c.wraps);
        EXPECT_EQ(slide->currentPageIndex(), 0);

        delegate->clicks.clear();
        slide->tapGestureRecognizer()->simulateTap();
        // Dragging 300 points right from page 0 goes back a page. With wrapping that lands on the
        // last banner; without it the strip springs back to 0. advance(2) lets the scroll finish
        // on the virtual clock.
        slide->scrollView()->dragBy(300, 0, {}); // back from the first banner
        advance(2);
        EXPECT_EQ(slide->currentPageIndex(), c.wraps ? c.count - 1 : 0);
        slide->tapGestureRecognizer()->simulateTap();
        // The first tap was on page 0 and the second is on wherever the drag settled, so both the
        // index and the banner must match that page.
        ASSERT_EQ(delegate->clicks.size(), 2u);
        EXPECT_EQ(delegate->clicks[0].index, 0);
        EXPECT_EQ(delegate->clicks[0].item, (*list)[0]);
        EXPECT_EQ(delegate->clicks[1].index, slide->currentPageIndex());
        EXPECT_EQ(delegate->clicks[1].item, (*list)[std::size_t(slide->currentPageIndex())]);
    }
}

TEST_F(QVPromoteHeadBannerViewTest, ALocalImageShowsWithoutADownloadAndOthersLoadOverThePlaceholder)
{
    // The second banner has no URL, only the local name BannerBG.
    auto list = std::make_shared<QVPromoteHeadBannerView::List>(QVPromoteHeadBannerView::List {
        banner("web", "https://img.example.com/a.png"), banner("default", "", "BannerBG") });
    header->setupBannerData(list, delegate);
    auto web = coverOfPage(0);
    ASSERT_TRUE(web);
    // A URL banner's cover is bound to its download and shows the placeholder until the image
    // arrives.
    EXPECT_EQ(kit::WebImage::sharedManager().imageURLForView(web), std::optional<std::string>("https://img.example.com/a.png"));
    EXPECT_EQ(web->image(), gfx::Image::named("BannerPlaceHolder"));
    EXPECT_EQ(web->contentMode(), ui::ContentMode::ScaleToFill);

    // Scrolls without animation, so page 1 is in place at once.
    header->slideView()->scrollToPageAtIndex(1, false);
    auto local = coverOfPage(1);
    ASSERT_TRUE(local);
    // The cover view from page 0 is reused, so setting the local image must also drop the URL
    // binding left from page 0. The next check expects no binding.
    EXPECT_EQ(local, web) << "the page scrolled out of sight is used again";
    EXPECT_EQ(kit::WebImage::sharedManager().imageURLForView(local), std::nullopt) << "no download for a local image";
    ASSERT_TRUE(local->image());
    EXPECT_EQ(local->image(), gfx::Image::named("BannerBG"));
}

TEST_F(QVPromoteHeadBannerViewTest, TheSameListKeepsItsPageAndANewListStartsAtTheFirst)
{
    auto list = std::make_shared<QVPromoteHeadBannerView::List>();
    for (int i = 0; i < 3; ++i)
        list->push_back(banner("b" + std::to_string(i), "https://img.example.com/" + std::to_string(i) + ".png"));
    header->setupBannerData(list, delegate);
    header->slideView()->scrollToPageAtIndex(2, false);
    auto other = std::make_shared<ClickRecorder>();
    // The same list pointer keeps the current page, but the delegate is still replaced.
    header->setupBannerData(list, other);
    EXPECT_EQ(header->slideView()->currentPageIndex(), 2);
    EXPECT_EQ(header->delegate(), other) << "the delegate is kept either way";

    // The copy has equal contents but is a different shared object. Only identity decides whether
    // the page resets.
    auto copy = std::make_shared<QVPromoteHeadBannerView::List>(*list);
    header->setupBannerData(copy, delegate);
    EXPECT_EQ(header->slideView()->currentPageIndex(), 0) << "an equal but new list starts over";
    EXPECT_EQ(header->list(), copy);
}

TEST_F(QVPromoteHeadBannerViewTest, ScreenshotOfTheDefaultBanner)
{
    // A nameless banner with only the local BannerBG image, built like the controller's default
    // banner.
    auto list = std::make_shared<QVPromoteHeadBannerView::List>(QVPromoteHeadBannerView::List { banner("", "", "BannerBG") });
    header->setupBannerData(list, delegate);
    auto image = renderScreenshot(*header, "promote-head-banner-default");
    ASSERT_TRUE(image);
    // The default banner's own picture: the red backdrop.
    auto corner = pixelAt(image, 4, 4);
    EXPECT_GT(corner.red, corner.green + 0.3);
    EXPECT_GT(corner.red, corner.blue + 0.3);
}
