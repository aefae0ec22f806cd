/*
 * Checks a product list cell bound to a product view model, plus the list's footer and header
 * views. The cell formats prices by activity type and remembers the last price, discount price and
 * type it showed, so it rewrites labels only when one of them changes. It sizes the supplier tag
 * only when the name changes, shows a heart and a spinner for collecting, and follows
 * collect-state posts for its own goods. The fixture registers the product scenes and loads a
 * fresh cell from its nib before each test, then removes them afterwards. The footer test checks
 * how its state follows a search model.
 */
#include "catalogue/ProductListScenes.h"
#include "catalogue/QVProductListCell.h"
#include "catalogue/QVProductListFooterView.h"
#include "catalogue/QVProductListHeaderView.h"
#include "platform/foundation/StringUtils.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "tests/catalogue/CatalogueFixture.h"

#include <gtest/gtest.h>

#include <string>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

class ProductListCellTest : public CatalogueFixture {
protected:
    // The scenes are registered before loading, so the cell's nib is available.
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        registerProductListScenes();
        cell = QVProductListCell::loadFromNib();
    }

    // The cell is released before its storyboard and nibs are removed, leaving the next test to
    // register them again.
    void TearDown() override
    {
        cell.reset();
        ui::Storyboard::removeStoryboard("Product");
        ui::Nib::removeNib("QVProductListHeaderView");
        ui::Nib::removeNib("QVProductListFooterView");
        CatalogueFixture::TearDown();
    }

    static std::shared_ptr<QVProductInfoViewModel> goods(const std::string& fields)
    {
        return QVBaseViewModel::initWithInfo<QVProductInfoViewModel>(json("{" + fields + "}"));
    }

    // agentBind is true and an agent name is set, so prices and the supplier tag are shown; each
    // %@ takes the next argument.
    static std::shared_ptr<QVProductInfoViewModel> bound(double price, double discountPrice, const std::string& type,
        std::int64_t goodsId = 1)
    {
        return goods(fnd::format(R"("goodsId":%@,"title":"可乐","agentBind":true,"agentName":"华南供应","price":%@,)"
                                 R"("discountPrice":%@,"activityType":"%@")",
            goodsId, price, discountPrice, type));
    }

    // What the regular-price label shows, and whether it is struck through in 12 points.
    struct SecondPrice {
        std::string text;
        bool struck { false };
        double size { 0 };
    };
    // Reads the style from the first attributed run. With no attributed text, the result reports
    // not struck and size 0.
    SecondPrice secondPrice() const
    {
        SecondPrice result;
        auto& label = *cell->price2Lab();
        result.text = label.text();
        if (label.attributedText() && !label.attributedText()->runs().empty()) {
            auto& attributes = label.attributedText()->runs().front().attributes;
            result.struck = attributes.strikethrough;
            result.size = attributes.font ? attributes.font->pointSize() : 0;
        }
        return result;
    }

    // Posts with an empty object, like the model's own posts.
    void post(Value info) { fnd::NotificationCenter::defaultCenter().postNotificationName(kGoodsCollectStatusChange, {}, info); }

    std::shared_ptr<QVProductListCell> cell;
};

TEST_F(ProductListCellTest, PricesFollowTheActivityType)
{
    struct Case {
        const char* what;
        double price, discountPrice;
        const char* type;
        std::string shown;
        std::string second;
        bool struck;
    };
    // Prices show as "¥ " with at most two decimals, so 3.456 shows as "¥ 3.46". A second price
    // appears only for special_offer below the regular price, where the discount is shown and the
    // regular price is struck through at 12 points. An unknown type shows like normal.
    const Case cases[] = {
        { "normal", 12.5, 10, "normal", "¥ 12.5", "", false },
        { "special offer below the price", 12.5, 9.9, "special_offer", "¥ 9.9", "¥ 12.5", true },
        { "special offer at the price", 12, 12, "special_offer", "¥ 12", "", false },
        { "special offer above the price", 12, 13, "special_offer", "¥ 13", "", false },
        { "buy and get free", 3.456, 1, "sales_free", "¥ 3.46", "", false },
        { "an unknown type", 7, 1, "clearance", "¥ 7", "", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh cell for each case, because a reused one skips the rewrite when the values match
        // its cache.
        cell = QVProductListCell::loadFromNib();
        cell->bindViewModel(bound(c.price, c.discountPrice, c.type));
        EXPECT_EQ(cell->priceLab()->text(), c.shown);
        auto second = secondPrice();
        EXPECT_EQ(second.text, c.second);
        EXPECT_EQ(second.struck, c.struck);
        if (c.struck) {
            EXPECT_EQ(second.size, 12);
        }
        EXPECT_FALSE(cell->priceLab()->isHidden());
        EXPECT_FALSE(cell->unitLab()->isHidden());
        // The cell keeps the values it last showed.
        EXPECT_EQ(cell->price(), c.price);
        EXPECT_EQ(cell->discountPrice(), c.discountPrice);
        EXPECT_EQ(cell->activityType(), c.type);
    }
}

TEST_F(ProductListCellTest, TheRowRewritesPricesOnlyWhenTheyDifferFromWhatItLastShowed)
{
    cell->bindViewModel(bound(12.5, 9.9, "special_offer", 1));
    ASSERT_EQ(cell->priceLab()->text(), "¥ 9.9");
    // Marks that only a rewrite removes.
    cell->priceLab()->setText("mark");
    cell->price2Lab()->setText("mark2");

    // Reused for other goods at the same prices: untouched.
    cell->prepareForReuse();
    // Same three values for other goods, so the price labels keep their marks while the title is
    // still set.
    cell->bindViewModel(bound(12.5, 9.9, "special_offer", 2));
    EXPECT_EQ(cell->priceLab()->text(), "mark");
    EXPECT_EQ(cell->price2Lab()->text(), "mark2");
    EXPECT_EQ(cell->titleLab()->text(), "可乐");

    // Goods of an unbound supplier hide the prices and leave the cache as it was.
    cell->prepareForReuse();
    // An unbound supplier hides both prices and the unit without touching the cache, which still
    // holds 12.5, 9.9 and special_offer.
    cell->bindViewModel(goods(R"("goodsId":3,"title":"雪碧","agentBind":false,"agentName":"华东供应","price":3,"discountPrice":2,)"
                              R"("activityType":"normal")"));
    EXPECT_TRUE(cell->priceLab()->isHidden());
    EXPECT_TRUE(cell->price2Lab()->isHidden());
    EXPECT_TRUE(cell->unitLab()->isHidden());
    EXPECT_EQ(cell->price(), 12.5);
    EXPECT_EQ(cell->discountPrice(), 9.9);
    EXPECT_EQ(cell->activityType(), "special_offer");

    // Back to the cached prices: shown again, still untouched.
    cell->prepareForReuse();
    // The values match the cache, so the labels reappear still marked.
    cell->bindViewModel(bound(12.5, 9.9, "special_offer", 4));
    EXPECT_FALSE(cell->priceLab()->isHidden());
    EXPECT_EQ(cell->priceLab()->text(), "mark");

    // Each of the three values alone makes a rewrite.
    struct Case {
        const char* what;
        double price, discountPrice;
        const char* type;
        const char* shown;
    };
    // Cases run in order, and each changes one value from what the previous case left. For
    // example, the second keeps price 13 and moves the discount from 9.9 to 9.5.
    const Case cases[] = {
        { "another price", 13, 9.9, "special_offer", "¥ 9.9" },
        { "another discount price", 13, 9.5, "special_offer", "¥ 9.5" },
        { "another activity type", 13, 9.5, "normal", "¥ 13" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The label is re-marked so each case proves its own rewrite.
        cell->priceLab()->setText("mark");
        cell->prepareForReuse();
        cell->bindViewModel(bound(c.price, c.discountPrice, c.type));
        EXPECT_EQ(cell->priceLab()->text(), c.shown);
    }
}

TEST_F(ProductListCellTest, TheSupplierTagIsMeasuredOnlyWhenItsTextChanges)
{
    cell->bindViewModel(bound(1, 1, "normal"));
    EXPECT_FALSE(cell->agentLab()->isHidden());
    EXPECT_EQ(cell->agentLab()->text(), "华南供应");
    // The width limit is 300 and the measured width is rounded up to a whole number. The tag's
    // width constraint is that width plus 10.
    auto measured = QVProductListCell::safeSizeWithString("华南供应", cell->agentLab()->font(), 300);
    EXPECT_GT(measured.width, 30);
    EXPECT_EQ(measured.width, std::ceil(measured.width));
    EXPECT_EQ(cell->agentWidthCons()->constant(), measured.width + 10);

    // The same name leaves the width alone.
    cell->agentWidthCons()->setConstant(77);
    cell->bindViewModel(bound(2, 2, "normal", 2));
    EXPECT_EQ(cell->agentWidthCons()->constant(), 77);

    // A longer name is measured, at most 300 wide.
    cell->bindViewModel(goods(R"("goodsId":5,"agentBind":true,"agentName":"一家名字非常非常长的供应商有限公司华南分公司第一配送中心第二仓库第三号门")"));
    EXPECT_GT(cell->agentWidthCons()->constant(), measured.width + 10);
    // Even a very long name stays within 300 plus the padding of 10.
    EXPECT_LE(cell->agentWidthCons()->constant(), 310);

    struct Case {
        const char* what;
        const char* fields;
    };
    const Case cases[] = {
        { "empty name", R"("goodsId":6,"agentBind":true,"agentName":"")" },
        { "missing name", R"("goodsId":7,"agentBind":true)" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Binding a named model first makes each case go from a shown tag to a hidden one.
        cell->bindViewModel(bound(1, 1, "normal"));
        cell->bindViewModel(goods(c.fields));
        EXPECT_TRUE(cell->agentLab()->isHidden());
        EXPECT_EQ(cell->agentLab()->text(), "");
        // Picture, heart and prices still show.
        EXPECT_FALSE(cell->collectView()->isHidden());
        EXPECT_FALSE(cell->priceLab()->isHidden());
        EXPECT_TRUE(cell->coverImageView()->image());
    }
}

TEST_F(ProductListCellTest, UnitTitleAndPlaceholder)
{
    struct Case {
        const char* fields;
        const char* unit;
        const char* title;
    };
    // The unit shows as "/" plus salesUnit, falling back to "/件" when that is empty or missing. A
    // missing title shows as empty, and the cover shows the placeholder image.
    const Case cases[] = {
        { R"("goodsId":1,"agentBind":true,"salesUnit":"箱","title":"可乐")", "/箱", "可乐" },
        { R"("goodsId":1,"agentBind":true,"salesUnit":"")", "/件", "" },
        { R"("goodsId":1,"agentBind":true)", "/件", "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fields);
        cell->bindViewModel(goods(c.fields));
        EXPECT_EQ(cell->unitLab()->text(), c.unit);
        EXPECT_EQ(cell->titleLab()->text(), c.title);
        EXPECT_EQ(cell->coverImageView()->image(), gfx::Image::named("ProductListPlaceholder"));
    }
}

TEST_F(ProductListCellTest, TheHeartShowsOnlyForBoundGoodsOutsideActivities)
{
    struct Case {
        const char* what;
        const char* fields;
        bool heartShown;
        const char* image;
    };
    // The heart shows only for bound goods with activityId 0. Its image depends on isCollected.
    const Case cases[] = {
        { "bound, not collected", R"("goodsId":1,"agentBind":true,"isCollected":false)", true, "HeartEmptyIcon" },
        { "bound, collected", R"("goodsId":1,"agentBind":true,"isCollected":true)", true, "HeartIcon" },
        { "activity goods", R"("goodsId":1,"agentBind":true,"activityId":4)", false, nullptr },
        { "unbound supplier", R"("goodsId":1,"agentBind":false)", false, nullptr },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh cell, so a heart hidden by one case does not carry into the next.
        cell = QVProductListCell::loadFromNib();
        cell->bindViewModel(goods(c.fields));
        EXPECT_EQ(!cell->collectView()->isHidden(), c.heartShown);
        if (c.image) {
            EXPECT_EQ(cell->collectBtn()->imageForState(ui::ControlStateNormal), gfx::Image::named(c.image));
        }
    }
}

TEST_F(ProductListCellTest, TheSpinnerTakesTheHeartsPlaceWhileARequestRunsAndTheHeartPops)
{
    auto model = bound(1, 1, "normal", 31);
    cell->bindViewModel(model);
    EXPECT_FALSE(cell->collectBtn()->isHidden());
    EXPECT_TRUE(cell->collectIndicator()->isHidden());

    auto gate = server->hold("GET", "/api/goods/collection/31/add", Reply::json(R"({"data":{"code":200}})"));
    // The tap sends the add request, and while the gate holds it the spinner takes the button's
    // place.
    cell->collectBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(cell->collectIndicator()->isAnimating());
    EXPECT_FALSE(cell->collectIndicator()->isHidden());
    EXPECT_TRUE(cell->collectBtn()->isHidden());
    ASSERT_TRUE(gate->waitForArrival());
    gate->release();
    runUntil([&] { return model->isCollected(); }, 60);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(cell->collectIndicator()->isAnimating());
    EXPECT_FALSE(cell->collectBtn()->isHidden());
    EXPECT_EQ(cell->collectBtn()->imageForState(ui::ControlStateNormal), gfx::Image::named("HeartIcon"));
    // The pop: up to 1.3 over 0.15 s, back over 0.1 s.
    EXPECT_EQ(cell->collectBtn()->transform(), gfx::AffineTransform::scaling(1.3, 1.3));
    advance(0.075);
    double halfway = cell->collectBtn()->layer()->presentation().transform.a;
    EXPECT_GT(halfway, 1.05);
    EXPECT_LT(halfway, 1.3);
    advance(0.08);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cell->collectBtn()->transform(), gfx::AffineTransform::identity());
    advance(0.11);
    EXPECT_NEAR(cell->collectBtn()->layer()->presentation().transform.a, 1, 1e-9);
}

TEST_F(ProductListCellTest, FavouriteNoticesChangeOnlyTheirOwnGoods)
{
    auto model = bound(1, 1, "normal", 31);
    cell->bindViewModel(model);
    auto heart = [&] { return cell->collectBtn()->imageForState(ui::ControlStateNormal); };
    struct Case {
        const char* what;
        Value info;
        const char* image;
        bool pops;
    };
    // Cases share the cell and run in order. Only a post matching goods 31 with activity 0 changes
    // the heart, and only collecting pops it.
    const Case cases[] = {
        { "other goods", Value::dictionary({ { "goodsId", 32 }, { "activityId", 0 }, { "isCollected", true } }), "HeartEmptyIcon", false },
        { "same goods, other activity", Value::dictionary({ { "goodsId", 31 }, { "activityId", 5 }, { "isCollected", true } }),
            "HeartEmptyIcon", false },
        { "an error", Value::dictionary({ { "error", Value(fnd::Error::make("net", 1, std::string("x"))) } }), "HeartEmptyIcon", false },
        { "collected", Value::dictionary({ { "goodsId", 31 }, { "activityId", 0 }, { "isCollected", true } }), "HeartIcon", true },
        { "removed", Value::dictionary({ { "goodsId", 31 }, { "activityId", 0 }, { "isCollected", false } }), "HeartEmptyIcon", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        post(c.info);
        EXPECT_EQ(heart(), gfx::Image::named(c.image));
        EXPECT_EQ(cell->collectBtn()->transform() != gfx::AffineTransform::identity(), c.pops);
        // Lets the pop finish before the next case checks the transform.
        advance(1);
        dispatch::RunLoop::main().runUntilIdle();
    }
    // Posts change only the cell; the model's flag is untouched.
    EXPECT_FALSE(model->isCollected());
}

TEST_F(ProductListCellTest, FooterStatesFollowTheModel)
{
    struct Case {
        bool haveMoreData;
        std::int32_t fetchStatus;
        bool products;
        QVProductListFooterView::State state;
    };
    using S = QVProductListFooterView::State;
    // Fetch status 2 gives Error. Otherwise, no products with more data gives None. Status 0 gives
    // Finished with products and no more data, Loading with products and more data, and None with
    // no products. Any other status gives Loading.
    const Case cases[] = {
        { false, 0, false, S::None },
        { false, 0, true, S::Finished },
        { true, 2, false, S::Error },
        { false, 2, true, S::Error },
        { true, 0, false, S::None },
        { true, 1, false, S::None },
        { true, 0, true, S::Loading },
        { true, 1, true, S::Loading },
        { false, 1, false, S::Loading },
        { false, 1, true, S::Loading },
        { false, 7, true, S::Loading },
    };
    auto footer = QVProductListFooterView::loadFromNib();
    ASSERT_TRUE(footer);
    auto model = QVSearchViewModel::create();
    footer->bindViewModel(model);
    auto one = QVProductInfoViewModel::create();
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.haveMoreData << " " << c.fetchStatus << " " << c.products);
        model->setProducts(c.products ? QVSearchViewModel::Products { one } : QVSearchViewModel::Products {});
        // The state is read on each change of either value.
        model->setFetchStatus(99);
        model->setFetchStatus(c.fetchStatus);
        model->setHaveMoreData(!c.haveMoreData);
        model->setHaveMoreData(c.haveMoreData);
        EXPECT_EQ(footer->state(), c.state);
        EXPECT_EQ(!footer->loadingView()->isHidden(), c.state == S::Loading);
        EXPECT_EQ(!footer->finishView()->isHidden(), c.state == S::Finished);
        EXPECT_EQ(!footer->errorView()->isHidden(), c.state == S::Error);
    }

    // Reused, the footer no longer follows the old model, which it never kept alive.
    footer->prepareForReuse();
    model->setFetchStatus(2);
    EXPECT_NE(footer->state(), S::Error);
    std::weak_ptr<QVSearchViewModel> weakModel = model;
    // Rebinding and then dropping the model proves the footer holds it only weakly.
    footer->bindViewModel(model);
    model.reset();
    EXPECT_TRUE(weakModel.expired());
}

TEST_F(ProductListCellTest, HeaderTipsReachTheLabelWhenEverItConnects)
{
    auto header = QVProductListHeaderView::create();
    header->setTips("满百减十");
    auto label = ui::Label::create();
    // Connecting the label pushes the tips already set. Setting the same tips again leaves the
    // label untouched, and new tips rewrite it.
    header->setTipsLab(label);
    EXPECT_EQ(label->text(), "满百减十");
    label->setText("mark");
    header->setTips("满百减十");
    EXPECT_EQ(label->text(), "mark");
    header->setTips("满二百减三十");
    EXPECT_EQ(label->text(), "满二百减三十");

    // A nib-loaded header has its tips label connected.
    auto fromNib = QVProductListHeaderView::loadFromNib();
    ASSERT_TRUE(fromNib);
    ASSERT_TRUE(fromNib->tipsLab());
    fromNib->setTips("促销");
    EXPECT_EQ(fromNib->tipsLab()->text(), "促销");
}

}
