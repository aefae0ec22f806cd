/*
 * Screenshot tests for the product list page. Each test builds the page from the "Product"
 * storyboard, binds a search view model and fills in its goods straight from JSON instead of
 * searching. Rows with a normal price, a special offer, an activity and an unbound agent are
 * compared, along with the footer's three states and the empty view. SetUp stores a solid red
 * image in the web image cache under `Thumb`, and every goods object uses that URL, so covers show
 * it without a download. `struckThrough` finds a strikethrough by scanning pixel rows of the
 * rendered label at scale 2.
 */
#include "catalogue/ProductListScenes.h"
#include "catalogue/QVProductListCell.h"
#include "catalogue/QVProductListController.h"
#include "catalogue/QVProductListFooterView.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/WebImage.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/QVMainRouter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* Thumb = "https://img.example.com/goods/cola.png";

// One goods object; `extra` adds or replaces fields.
std::string goodsObject(int id, const std::string& title, const std::string& extra)
{
    // The base object ends with a comma, so `extra` must be non-empty for valid JSON. A key given
    // again in `extra`, like agentName, appears a second time after the one here.
    return fnd::format(R"({"goodsId":%@,"title":"%@","agentName":"华南食品供应链","salesUnit":"箱","thumb":"%@",)", id, title, Thumb)
        + extra + "}";
}

// The product list in a navigation controller (as the search screens hold it) from fixture data.
class ProductListScreenshotTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        registerProductListScenes();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        // A picture already loaded: red can over a light field.
        auto picture = gfx::Image::withColor(gfx::Color::fromHex(0xD83A34), { 90, 90 }, 2);
        kit::WebImage::sharedManager().storeImage(picture, nullptr, Thumb);
    }

    void TearDown() override
    {
        if (window)
            window->setRootViewController(nullptr);
        list.reset();
        window.reset();
        ui::Storyboard::removeStoryboard("Product");
        ui::Nib::removeNib("QVProductListHeaderView");
        ui::Nib::removeNib("QVProductListFooterView");
        ui::Application::sharedApplication()->resetForTesting();
        CatalogueFixture::TearDown();
    }

    void show(const std::shared_ptr<QVSearchViewModel>& model, const std::string& goodses)
    {
        list = std::dynamic_pointer_cast<QVProductListController>(QVMainRouter::initVCWithIdentifier("QVProductListController", "Product"));
        ASSERT_TRUE(list);
        list->setViewModel(model);
        // Keeps the page from starting a search of its own when it loads.
        list->setSearchingWhenViewDidLoad(false);
        list->setTitle(std::string("商品列表"));
        auto navigation = ui::NavigationController::create(list);
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        // The goods as they stand (a search would give them its own activity).
        QVSearchViewModel::Products products;
        // Wrapped in brackets, so an empty `goodses` gives an empty array and no products.
        auto items = json("[" + goodses + "]");
        for (auto& item : items.items())
            products.push_back(QVBaseViewModel::initWithInfo<QVProductInfoViewModel>(item));
        model->setProducts(products);
        // With no more data and no fetch status set, the footer shows its finished state.
        model->setHaveMoreData(false);
        list->tableView()->reloadData();
        window->layoutIfNeeded();
        // A simulated second passes between the two layout passes.
        advance(1);
        window->layoutIfNeeded();
    }

    static std::string fourKinds()
    {
        // Four goods in order: normal; special offer with a discount and collected; an activity
        // (activityId 12, sales_free); and unbound (agentBind false, with agentName given again).
        return goodsObject(1, "可口可乐 330ml 听装 24听整箱", R"("agentBind":true,"price":52,"discountPrice":0,"activityType":"normal")") + ","
            + goodsObject(2, "农夫山泉 饮用天然水 550ml×24瓶", R"("agentBind":true,"isCollected":true,"price":36.5,"discountPrice":29.9,"activityType":"special_offer")")
            + "," + goodsObject(3, "康师傅 红烧牛肉面 五连包", R"("agentBind":true,"activityId":12,"price":15,"discountPrice":0,"activityType":"sales_free")")
            + "," + goodsObject(4, "统一 冰红茶 500ml×15瓶", R"("agentBind":false,"agentName":"华东饮品","price":30,"activityType":"normal")");
    }

    // Whether some pixel row crosses the label's text with ink from end to end (a strikethrough
    // does; glyphs alone leave gaps between characters).
    static bool struckThrough(const std::shared_ptr<gfx::Image>& image, ui::Label& label)
    {
        auto text = label.convertRectToView(label.textRectForBounds(label.bounds()), nullptr);
        // Label coordinates times 2 give pixels, and the span shrinks inward by one pixel at each
        // end. For text from x 10.3 to 60.2, x0 = ceil(20.6)+1 = 22 and x1 = floor(120.4)-1 = 119,
        // so 97 pixels are checked.
        int x0 = int(std::ceil(text.x() * 2)) + 1, x1 = int(std::floor(text.maxX() * 2)) - 1;
        for (int y = int(text.y() * 2); y < int(text.maxY() * 2); ++y) {
            int inked = 0;
            for (int x = x0; x < x1; ++x) {
                auto c = image->colorAt(x, y);
                // Ink means every channel is below 0.8.
                if (c.red < 0.8 && c.green < 0.8 && c.blue < 0.8)
                    ++inked;
            }
            // At least 95% of the span must be inked: with 97 pixels that is 97*95/100 = 92, in
            // integer division. An empty or inverted span never matches.
            if (x1 > x0 && inked >= (x1 - x0) * 95 / 100)
                return true;
        }
        return false;
    }

    std::shared_ptr<QVProductListCell> row(std::ptrdiff_t index)
    {
        return std::dynamic_pointer_cast<QVProductListCell>(list->tableView()->cellForRowAtIndexPath({ 0, index }));
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVProductListController> list;
};

TEST_F(ProductListScreenshotTest, NormalSpecialOfferActivityAndUnboundRows)
{
    auto model = QVSearchViewModel::create();
    show(model, fourKinds());
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 4);
    auto image = renderScreenshot(*window, "product-list-rows");
    ASSERT_TRUE(image);

    auto special = row(1);
    auto normal = row(0);
    ASSERT_TRUE(special && normal);
    // `price2Lab` holds the "price" field (36.5) and not discountPrice, and it is drawn struck
    // through.
    EXPECT_EQ(special->price2Lab()->text(), "¥ 36.5");
    EXPECT_TRUE(struckThrough(image, *special->price2Lab()));
    EXPECT_FALSE(struckThrough(image, *normal->priceLab()));
    EXPECT_FALSE(struckThrough(image, *special->priceLab()));

    // The loaded picture of the first row shows its red; the heart of the unbound row does not show.
    auto cover = normal->coverImageView()->convertRectToView(normal->coverImageView()->bounds(), nullptr);
    auto red = pixelAt(image, cover.midX(), cover.midY());
    EXPECT_GT(red.red, 0.7);
    EXPECT_LT(red.green, 0.4);
    // The activity row's heart is hidden as well as the unbound row's, while the special-offer
    // row's shows.
    EXPECT_TRUE(row(3)->collectView()->isHidden());
    EXPECT_TRUE(row(2)->collectView()->isHidden());
    EXPECT_FALSE(special->collectView()->isHidden());
}

TEST_F(ProductListScreenshotTest, ActivityListWithItsRemarkAndEveryFooterState)
{
    auto activity = QVBaseViewModel::initWithInfo<QVPromotionActViewModel>(
        json(R"({"activityId":12,"title":"端午大促","remark":"活动期间全场特价商品满200元减20元，每家门店限购十箱，售完即止。","activityType":"special_offer"})"));
    // A model built from an activity, whose remark the page shows.
    auto model = QVSearchViewModel::initWithPromotionAct(activity);
    std::string goodses;
    for (int i = 0; i < 3; ++i)
        goodses += (i ? "," : "") + goodsObject(20 + i, "特价 雪碧 2L×6瓶", R"("agentBind":true,"activityId":12,"price":42,"discountPrice":35.8,"activityType":"special_offer")");
    show(model, goodses);

    struct Case {
        const char* name;
        bool haveMoreData;
        std::int32_t fetchStatus;
        QVProductListFooterView::State state;
    };
    using S = QVProductListFooterView::State;
    // The footer follows two model fields: more data with status 0 shows loading, no more data
    // shows finished, and more data with status 2 shows error.
    const Case cases[] = {
        { "product-list-footer-loading", true, 0, S::Loading },
        { "product-list-footer-finished", false, 0, S::Finished },
        { "product-list-footer-error", true, 2, S::Error },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->setHaveMoreData(c.haveMoreData);
        model->setFetchStatus(c.fetchStatus);
        window->layoutIfNeeded();
        auto footer = std::dynamic_pointer_cast<QVProductListFooterView>(list->tableView()->footerViewForSection(0));
        ASSERT_TRUE(footer);
        EXPECT_EQ(footer->state(), c.state);
        auto image = renderScreenshot(*window, c.name);
        ASSERT_TRUE(image);
        // The first row's strikethrough survives every footer change.
        EXPECT_TRUE(struckThrough(image, *row(0)->price2Lab()));
    }
}

TEST_F(ProductListScreenshotTest, EmptyResult)
{
    auto model = QVSearchViewModel::create();
    show(model, "");
    // The empty view replaces the table, which is hidden.
    list->showEmptyView();
    advance(1);
    window->layoutIfNeeded();
    auto image = renderScreenshot(*window, "product-list-empty");
    ASSERT_TRUE(image);
    EXPECT_TRUE(list->tableView()->isHidden());
    // The picture's grey lines sit above the middle of the list's view.
    auto area = list->emptyView()->convertRectToView(list->emptyView()->bounds(), nullptr);
    bool drawn = false;
    // A 100 by 60 point area above the middle of the empty view is scanned. One pixel with red
    // between 0.6 and 0.85 is enough.
    for (double y = area.midY() - 60; y < area.midY(); y += 1)
        for (double x = area.midX() - 50; x < area.midX() + 50; x += 1) {
            auto c = pixelAt(image, x, y);
            drawn = drawn || (c.red < 0.85 && c.red > 0.6);
        }
    EXPECT_TRUE(drawn);
}

}
