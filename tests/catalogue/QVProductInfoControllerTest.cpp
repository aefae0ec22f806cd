/*
 * Tests the product detail screen by pushing QVProductInfoController onto a navigation stack in a
 * fresh window and checking its labels, layout constraint constants, frames, screenshots and the
 * requests the loopback server records. SetUp routes the cart save and cart list, fills the
 * web-image cache with solid pictures, and installs a shared-cart factory before any controller
 * exists. Tests open the screen either by ids through the storyboard, which fetches the goods, or
 * with a ready view model, which does not. `settle` moves the run loop and fake clock forward so
 * replies, animations and layout finish. Table-driven tests pop back to the root and drop the
 * controller between cases, so each case starts from a fresh screen.
 */
#include "cart/CartScenes.h"
#include "cart/QVShopCarController.h"
#include "cart/QVShopCarViewModel.h"
#include "catalogue/QVProductInfoController.h"
#include "catalogue/QVProductInfoScene.h"
#include "platform/foundation/Properties.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/WebImage.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/QVHelper.h"
#include "ui/QVMainRouter.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"
#include "ui/UINavigationBar+BackgroundColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// The last path segment is the user id 1024 that SetUp sets, so every add-to-cart save lands here
// and `inserts()` can read it back.
const char* const SavePath = "/api/shopping_cart/save/1024";
const char* const PictureA = "https://img.example/goods/a.png";
const char* const PictureB = "https://img.example/goods/b.png";
const char* const PictureC = "https://img.example/goods/c.png";

// Wraps a goods object in the success envelope; for example goods `{"goodsId":5}` with extra
// `"act":{...}` gives `{"data":{"code":200,"goods":{"goodsId":5},"act":{...}}}`, and an empty
// extra adds no comma.
std::string goodsReply(const std::string& goods, const std::string& extra = "")
{
    return R"({"data":{"code":200,"goods":)" + goods + (extra.empty() ? "" : "," + extra) + "}}";
}

// A special offer sold by the case of 24 bottles, with a retail price, a promotion text and a
// validity: every block shows.
const char* const SpecialOfferGoods = R"({"goodsId":5,"title":"东方树叶 乌龙茶 500ml×24","remark":"清香型乌龙茶，无糖无卡路里。\n开盖即饮，冷藏口感更佳。",
    "price":60,"discountPrice":48,"unit":"瓶","assitUnit":"箱","unitFactor":24,"salesUnit":"箱","salesUnitFactor":1,
    "retailPrice":3,"validPeriod":"12个月","agentName":"华东饮品供应","isCollected":false,
    "mainPictures":"https://img.example/goods/a.png;https://img.example/goods/b.png;https://img.example/goods/c.png"})";

// Compares only red, green and blue, each by absolute difference under the tolerance, and ignores
// alpha; screenshot pixels are blended, so exact equality would be too strict.
bool near(const gfx::Color& a, const gfx::Color& b, double tolerance = 0.03)
{
    return std::fabs(a.red - b.red) < tolerance && std::fabs(a.green - b.green) < tolerance && std::fabs(a.blue - b.blue) < tolerance;
}

// Each test gets its own window, navigation stack, cart and server routes; every member is
// released in TearDown.
class QVProductInfoControllerTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        // The base fixture runs first, so `server` and `global` exist for the calls below.
        CatalogueFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        // Must match the 1024 at the end of SavePath, or save requests would not be found by
        // `inserts()`.
        global->setUserId(1024);
        // Saves succeed by default; tests that need a failure re-route this path before tapping.
        server->route("POST", SavePath, Reply::json(R"({"data":{"code":200}})"));
        // An empty cart list, for the cart screen the bar test opens.
        server->route("GET", "/api/v1/shopping_cart/list", Reply::json(R"({"data":{"code":200,"agents":[],"conditionUnit":[]}})"));
        registerProductInfoScene();
        registerCartScenes();
        cart = QVShopCarViewModel::create();
        // The lambda reads the `cart` member when it is called, not when it is set, so it returns
        // whatever cart the fixture holds at that moment.
        QVProductInfoController::setSharedCart([this] { return cart; });
        // Every picture URL is cached as a 300×300 block of pictureColour, so image views fill
        // without network and screenshots can find that colour under the clear bar.
        for (const char* url : { PictureA, PictureB, PictureC })
            kit::WebImage::sharedManager().storeImage(gfx::Image::withColor(pictureColour, { 300, 300 }), nullptr, url);
        window = ui::Window::create();
        window->makeKeyAndVisible();
        root = ui::ViewController::create();
        navigation = ui::NavigationController::create(root);
        window->setRootViewController(navigation);
        // One layout pass before any push gives the window and the bar real frames.
        window->layoutIfNeeded();
    }

    void TearDown() override
    {
        // Banners and HUDs are removed while the window still exists; the controller's own view is
        // handled on its own because the save HUD sits on it, not on the window.
        kit::BannerMessage::dismissAllNotifications();
        if (window) {
            kit::ProgressHUD::hideAllHUDsForView(window, false);
            if (controller)
                kit::ProgressHUD::hideAllHUDsForView(controller->view(), false);
            // Detaching the stack first lets the shared pointers below release the controllers.
            window->setRootViewController(nullptr);
        }
        controller.reset();
        navigation.reset();
        root.reset();
        window.reset();
        cart.reset();
        // Draining after the releases runs any callbacks still queued before the shared state is
        // cleared.
        drain();
        // An empty factory replaces the lambda that captures this fixture, so nothing can call it
        // after the fixture is gone.
        QVProductInfoController::setSharedCart({});
        kit::WebImage::sharedManager().clearMemory();
        // Both storyboards are removed so the next SetUp can register them again.
        ui::Storyboard::removeStoryboard("Product");
        ui::Storyboard::removeStoryboard("ShopCar");
        ui::Application::sharedApplication()->resetForTesting();
        CatalogueFixture::TearDown();
    }

    // The detail as the product list opens it: from the storyboard, ids set by key, pushed.
    // With `held`, the goods request is held by the test: nothing waits for it.
    void open(std::int64_t goodId, std::int64_t activityId, bool held = false)
    {
        // Built the way the product list builds it. The cast gives null if the identifier yields
        // another type. ASSERT_* in a helper only returns from the helper, so the calling test
        // keeps running after a failure here.
        controller = std::dynamic_pointer_cast<QVProductInfoController>(
            QVMainRouter::initVCWithIdentifier("QVProductInfoController", "Product"));
        ASSERT_TRUE(controller);
        // setValueForKey returns false when the key cannot be set, which fails the test here
        // instead of leaving the id at its default.
        ASSERT_TRUE(fnd::setValueForKey(*controller, "goodId", Value(goodId)));
        ASSERT_TRUE(fnd::setValueForKey(*controller, "activityId", Value(activityId)));
        navigation->pushViewController(controller, false);
        // With `held`, only queued work runs and the clock does not move, so the goods request is
        // sent but its reply stays with the test.
        if (held) {
            dispatch::RunLoop::main().runUntilIdle();
            window->layoutIfNeeded();
            return;
        }
        // Without `held`, the routed reply arrives and is shown before `open` returns.
        settle();
    }

    // The detail given a goods model that already has its id: shown without a request.
    void openWith(const std::string& goods)
    {
        // The model is parsed with its goodsId already set, so the controller shows it as it is;
        // the test at the model-with-id case checks that no goods request goes out.
        auto model = QVBaseViewModel::initWithInfo<QVProductInfoViewModel>(json(goods));
        controller = std::dynamic_pointer_cast<QVProductInfoController>(
            QVBaseViewController::controllerWithViewModel(model, "Product", "QVProductInfoController"));
        ASSERT_TRUE(controller);
        navigation->pushViewController(controller, false);
        settle();
    }

    // Drains queued work, moves the fake clock by 1 so timers and short animations fire, and
    // drains again for the work those timers queue. The second layout pass lays out whatever the
    // first one changed.
    void settle()
    {
        drain();
        advance(1);
        drain();
        window->layoutIfNeeded();
        window->layoutIfNeeded();
    }

    // Spinner-only HUDs have empty labels and are skipped, so the result holds only the texts of
    // toasts still on the window.
    std::vector<std::string> toastTexts() const
    {
        std::vector<std::string> texts;
        for (auto& hud : kit::ProgressHUD::allHUDsForView(window))
            if (!hud->labelText().empty())
                texts.push_back(hud->labelText());
        return texts;
    }

    // Null when nothing is presented or when the presented controller is not an alert.
    std::shared_ptr<ui::AlertController> shownAlert() const
    {
        return std::dynamic_pointer_cast<ui::AlertController>(navigation->presentedViewController());
    }

    // One entry per save request, in the order they arrived; each is the body's `insert` member,
    // so `items.back()[0]` is the first item of the latest save.
    std::vector<fnd::Value> inserts() const
    {
        std::vector<fnd::Value> items;
        for (auto& request : server->requestsTo(SavePath))
            items.push_back(json(request.body)["insert"]);
        return items;
    }

    // A missing outlet compares as "<no label>", so the expectation fails with a readable value
    // instead of a null dereference.
    static std::string text(const std::shared_ptr<ui::Label>& label) { return label ? label->text() : "<no label>"; }

    // Differs from white and from the cover colour, so a sampled pixel shows which layer is on
    // top.
    const gfx::Color pictureColour { 0.2, 0.6, 0.9 };
    std::shared_ptr<QVShopCarViewModel> cart;
    std::shared_ptr<QVProductInfoController> controller;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
};

}

// The goods path depends on the activity: {5,0} asks "/api/goods/5", while {5,9} asks
// "/api/goods/9/5", with the activity id first. Only the first case shows the heart.
TEST_F(QVProductInfoControllerTest, OpenedByIdsItFetchesUnderTheCoverAndShowsTheGoods)
{
    struct Case {
        std::int64_t goodId;
        std::int64_t activityId;
        const char* path;
        bool heartShown;
    };
    const Case cases[] = {
        { 5, 0, "/api/goods/5", true },
        { 5, 9, "/api/goods/9/5", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The reply is kept until `release`, so the loading state can be checked in between.
        auto gate = server->hold("GET", c.path, Reply::json(goodsReply(R"({"goodsId":5,"title":"乌龙茶"})")));
        open(c.goodId, c.activityId, true);
        // Waits until the request has reached the server, so the controller is in its loading
        // state.
        ASSERT_TRUE(gate->waitForArrival());
        dispatch::RunLoop::main().runUntilIdle();
        // Loading: the cover over the whole screen, the spinner turning, no reload view.
        auto cover = controller->coverView();
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->superview(), controller->view());
        // The cover fills the controller's whole view bounds, not just the area under the bar.
        EXPECT_EQ(cover->frame(), controller->view()->bounds());
        EXPECT_TRUE(near(cover->backgroundColor(), C2(), 0.001));
        EXPECT_TRUE(controller->progressView()->isAnimating());
        EXPECT_EQ(controller->progressView()->radius(), 20);
        EXPECT_TRUE(controller->reloadView()->isHidden());
        EXPECT_EQ(controller->viewModel()->goodsId(), 5);
        EXPECT_EQ(controller->viewModel()->activityId(), c.activityId);

        gate->release();
        settle();
        // Once shown, the cover is removed entirely, so the accessor returns null.
        EXPECT_FALSE(controller->coverView());
        EXPECT_FALSE(controller->progressView()->isAnimating());
        EXPECT_EQ(text(controller->titleLabel()), "乌龙茶");
        EXPECT_EQ(controller->collectView()->isHidden(), !c.heartShown);
        // Exactly one fetch, so the loading state starts no second request.
        EXPECT_EQ(server->requestsTo(c.path).size(), 1u);
        // Pops, settles and drops the held route, so the next case starts from a fresh controller
        // and no leftover route.
        navigation->popToRootViewController(false);
        settle();
        controller.reset();
        server->drop("GET", c.path);
    }
}

TEST_F(QVProductInfoControllerTest, AFailedFetchKeepsTheCoverWithTheReloadViewAndTheReloadTriesAgain)
{
    // A server error code with a desc, so the screen goes down its failure path.
    server->route("GET", "/api/goods/5", Reply::json(R"({"data":{"code":500,"desc":"服务器忙"}})"));
    open(5, 0);
    // On failure the cover stays, with the spinner stopped and the reload view visible.
    ASSERT_TRUE(controller->coverView());
    EXPECT_FALSE(controller->progressView()->isAnimating());
    EXPECT_FALSE(controller->reloadView()->isHidden());
    auto banner = kit::BannerMessage::currentBanner();
    ASSERT_TRUE(banner);
    // Walks the banner's whole view tree, since its title and message labels can sit at any depth;
    // the banner shows a fixed title and the server's `desc`.
    auto labels = [&] {
        std::vector<std::string> texts;
        std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v))
                texts.push_back(label->text());
            for (auto& sub : v->subviews())
                walk(sub);
        };
        walk(banner);
        return texts;
    }();
    EXPECT_NE(std::find(labels.begin(), labels.end(), "请求异常"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "服务器忙"), labels.end());
    // Only direct subviews of the reload view are searched for its message.
    auto reloadTexts = [&] {
        std::vector<std::string> texts;
        for (auto& sub : controller->reloadView()->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub))
                texts.push_back(label->text());
        return texts;
    }();
    EXPECT_NE(std::find(reloadTexts.begin(), reloadTexts.end(), "网络异常，重新加载试试吧!"), reloadTexts.end());

    // Re-routed before the tap so the retry gets a success reply.
    server->route("GET", "/api/goods/5", Reply::json(goodsReply(R"({"goodsId":5,"title":"重试后的标题"})")));
    ASSERT_TRUE(controller->reloadButton());
    ASSERT_TRUE(controller->reloadButton()->tap());
    settle();
    EXPECT_FALSE(controller->coverView());
    EXPECT_EQ(text(controller->titleLabel()), "重试后的标题");
    // Two requests: the failed first fetch and the retry.
    EXPECT_EQ(server->requestsTo("/api/goods/5").size(), 2u);
}

TEST_F(QVProductInfoControllerTest, AModelWithAnIdIsShownAsItIsWithoutARequest)
{
    openWith(R"({"goodsId":77,"activityId":3,"title":"给定的商品"})");
    // The ids come from the model, not from key-value setting.
    EXPECT_EQ(controller->goodId(), 77);
    EXPECT_EQ(controller->activityId(), 3);
    EXPECT_FALSE(controller->coverView());
    EXPECT_EQ(text(controller->titleLabel()), "给定的商品");
    EXPECT_TRUE(controller->collectView()->isHidden()) << "goods of an activity have no heart";
    // `rfind(prefix, 0)` returns 0 only when the path starts with the prefix. No path may begin
    // with "/api/goods/", which also rules out the heart's requests.
    for (auto& request : server->requests())
        EXPECT_EQ(request.path.rfind("/api/goods/", 0), std::string::npos) << "no goods request: " << request.path;
}

// Each row gives a goods object and the exact texts and constants the screen must show. Worked row
// one: the case price 48 over unitFactor 24 gives 2 per bottle, so a retail price of 3 gives a
// profit of 1 and a margin of 1/3, shown as 33.33%. Row five sells by the bottle, so 4 is the
// cost: 6−4=2 and 2/6 gives 33.33%.
TEST_F(QVProductInfoControllerTest, EveryTextBlockFollowsTheModelLetterForLetter)
{
    struct Case {
        const char* name;
        const char* goods;
        const char* title;
        const char* price;
        const char* unit;
        const char* saleUnit;
        const char* promotionType;
        const char* promotionRemark;
        double promotionBottom, promotionTop, promotionBkTop;
        const char* originalPrice; // "" for an empty list price
        const char* describe;
        const char* agent;
        bool retailShown;
        const char* retail;
        const char* grossProfit;
        const char* profitMargin;
        double validHeight;
        const char* packSize; // texts set by the case (others stay empty)
        const char* beforeDate;
        double packSizeRowTop;
    };
    // Row four has a profit of 48/24 = 2 against a retail price of 2, which is zero, and row two
    // has no retail price; both hide the retail block. Without a sales unit the units fall back to
    // 件 (row three). A type without a remark (row two) sets all three promotion constants to 0.
    const Case cases[] = {
        { "special offer sold by the case",
            R"({"goodsId":1,"title":"乌龙茶","remark":"清香","price":60,"discountPrice":48,"activityType":"special_offer",
                "activityRemark":"周末特价","unit":"瓶","assitUnit":"箱","unitFactor":24,"salesUnit":"箱","salesUnitFactor":1,
                "retailPrice":3,"validPeriod":"12个月","agentName":"华东饮品供应"})",
            "乌龙茶", "48", "/ 箱", "x1箱", "特价", "周末特价", 15, 25, 10, "¥60", "清香", "供应商　　：华东饮品供应", true,
            "建议零售价：￥3/瓶", "毛利　　　：￥1/瓶", "毛利率　　：33.33%", 111, "商品规格　：24瓶/箱", "有效期　　：12个月", 17 },
        { "special offer of 12 at 9.5 by the bottle",
            R"({"goodsId":2,"title":"可乐","price":12,"discountPrice":9.5,"activityType":"special_offer","salesUnit":"瓶",
                "salesUnitFactor":6,"agentName":"西城饮料"})",
            "可乐", "9.5", "/ 瓶", "x6瓶", "特价", "", 0, 0, 0, "¥12", "", "供应商　　：西城饮料", false, "", "", "", 39, "", "", 17 },
        { "gift activity without a sales unit",
            R"({"goodsId":3,"title":"饼干","price":2.5,"discountPrice":1,"activityType":"sales_free","activityRemark":"买十送一",
                "salesUnitFactor":10,"unitFactor":1,"validPeriod":"6个月"})",
            "饼干", "2.5", "/ 件", "x10件", "满赠", "买十送一", 15, 25, 10, "", "", "供应商　　：", false, "", "", "", 80, "",
            "保质期　　：6个月", -18 },
        { "retail price equal to the unit price",
            R"({"goodsId":4,"title":"矿泉水","price":48,"unit":"瓶","assitUnit":"箱","unitFactor":24,"salesUnit":"箱",
                "salesUnitFactor":1,"retailPrice":2,"agentName":"A"})",
            "矿泉水", "48", "/ 箱", "x1箱", "", "", 0, 0, 0, "", "", "供应商　　：A", false, "", "", "", 80, "商品规格　：24瓶/箱", "",
            17 },
        { "sold by the bottle, retail price per bottle",
            R"({"goodsId":6,"title":"橙汁","price":4,"unit":"瓶","assitUnit":"箱","unitFactor":12,"salesUnit":"瓶",
                "salesUnitFactor":12,"retailPrice":6,"activityType":"normal"})",
            "橙汁", "4", "/ 瓶", "x12瓶", "", "", 0, 0, 0, "", "", "供应商　　：", true, "建议零售价：￥6/瓶", "毛利　　　：￥2/瓶",
            "毛利率　　：33.33%", 80, "商品规格　：12瓶/箱", "", 17 },
    };
    // Rows with both a pack size and a date get 111, rows with one get 80, and the row with
    // neither gets 39. The date row's label changes and the pack-size row top becomes −18 only
    // when unitFactor is 1 and a validity is given (row three).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openWith(c.goods);
        EXPECT_EQ(text(controller->titleLabel()), c.title);
        EXPECT_EQ(text(controller->priceLabel()), c.price);
        EXPECT_EQ(text(controller->unitLabel()), c.unit);
        EXPECT_EQ(text(controller->saleUnitLabel()), c.saleUnit);
        EXPECT_EQ(text(controller->promotionTypeLabel()), c.promotionType);
        EXPECT_EQ(text(controller->promotionRemarkLabel()), c.promotionRemark);
        EXPECT_EQ(controller->promotionViewBottomConstraint()->constant(), c.promotionBottom);
        EXPECT_EQ(controller->promotionViewTopConstraint()->constant(), c.promotionTop);
        EXPECT_EQ(controller->promotionViewBkTopConstraint()->constant(), c.promotionBkTop);

        // The attributed text must exist even when empty; attributes are read only when there is a
        // first character to read them from.
        const auto& original = controller->originalPriceLabel()->attributedText();
        ASSERT_TRUE(original);
        EXPECT_EQ(original->string(), c.originalPrice);
        if (!original->isEmpty()) {
            auto look = original->attributesAt(0);
            EXPECT_TRUE(look.strikethrough);
            EXPECT_EQ(look.font, F3());
        }
        const auto& describe = controller->describeLabel()->attributedText();
        ASSERT_TRUE(describe);
        EXPECT_EQ(describe->string(), c.describe);
        ASSERT_TRUE(describe->paragraphStyle());
        EXPECT_EQ(describe->paragraphStyle()->lineSpacing, 5);

        // The agent label keeps its prefix even when the agent name is missing (rows three and
        // five).
        EXPECT_EQ(text(controller->agentNameLabel()), c.agent);
        EXPECT_EQ(controller->retailPriceHeightConstraint()->constant(), c.retailShown ? 111 : 0);
        EXPECT_EQ(controller->retailPriceTopConstraint()->constant(), c.retailShown ? 10 : 0);
        EXPECT_EQ(text(controller->retailPriceLabel()), c.retail);
        EXPECT_EQ(text(controller->grossProfitLabel()), c.grossProfit);
        EXPECT_EQ(text(controller->profitMarginLabel()), c.profitMargin);
        EXPECT_EQ(controller->validPeriodHeightConstraint()->constant(), c.validHeight);
        EXPECT_EQ(controller->validPeriodTopConstraint()->constant(), 10);
        EXPECT_EQ(text(controller->packSizeLabel()), c.packSize);
        EXPECT_EQ(text(controller->beforeDateLabel()), c.beforeDate);
        EXPECT_EQ(controller->packSizeTopConstraint()->constant(), c.packSizeRowTop);
        // The blocks take the heights the constants give them.
        EXPECT_EQ(controller->retailView()->frame().height(), c.retailShown ? 111 : 0);
        EXPECT_EQ(controller->packSizeView()->frame().height(), c.validHeight);
        // Each row pops and drops its controller before the next row opens a new one.
        navigation->popToRootViewController(false);
        settle();
        controller.reset();
    }
}

TEST_F(QVProductInfoControllerTest, TextsFollowLaterChangesAndThePackSizeRowGoesBackToItsPlace)
{
    // unitFactor 1 with a validity is the case that pulls the pack-size row up to −18.
    openWith(R"({"goodsId":8,"title":"饼干","price":5,"unitFactor":1,"validPeriod":"6个月","remark":"旧说明"})");
    auto model = controller->viewModel();
    ASSERT_EQ(controller->packSizeTopConstraint()->constant(), -18);
    // The pulled-up position, to compare with after the row gets its gap back.
    const double pulledUp = controller->packSizeLabel()->frame().y();

    // Leaving the shelf-life case gives the row its gap back, whichever case comes next.
    model->setUnitFactor(24);
    window->layoutIfNeeded();
    EXPECT_EQ(controller->packSizeTopConstraint()->constant(), 17);
    // With no unit or assist unit in the model, both units in the pack size fall back to 件.
    EXPECT_EQ(text(controller->packSizeLabel()), "商品规格　：24件/箱");
    EXPECT_EQ(text(controller->beforeDateLabel()), "有效期　　：6个月");
    EXPECT_EQ(controller->validPeriodHeightConstraint()->constant(), 111);
    EXPECT_GT(controller->packSizeLabel()->frame().y(), pulledUp);
    EXPECT_GE(controller->packSizeLabel()->frame().y(), controller->agentNameLabel()->frame().maxY())
        << "the rows no longer overlap";
    model->setUnitFactor(1);
    // Going back to 1 pulls the row up again; clearing the validity then gives it back its gap,
    // since the shelf-life case needs a validity.
    EXPECT_EQ(controller->packSizeTopConstraint()->constant(), -18);
    model->setValidPeriod("");
    EXPECT_EQ(controller->packSizeTopConstraint()->constant(), 17);
    // 39 is the height the row table gives when neither text is set.
    EXPECT_EQ(controller->validPeriodHeightConstraint()->constant(), 39);

    // Every block follows its fields.
    model->setActivityType("special_offer");
    model->setDiscountPrice(3.456);
    // 3.456 is shown to two decimals, "3.46".
    EXPECT_EQ(text(controller->priceLabel()), "3.46");
    EXPECT_EQ(controller->originalPriceLabel()->attributedText()->string(), "¥5");
    // Going back to a normal type shows the list price and empties the struck-through original
    // price.
    model->setActivityType("normal");
    EXPECT_EQ(text(controller->priceLabel()), "5");
    EXPECT_TRUE(controller->originalPriceLabel()->attributedText()->isEmpty());
    model->setActivityRemark("新活动");
    // A non-empty remark alone gives the promotion block its 25 top gap; an empty one takes it
    // away again.
    EXPECT_EQ(controller->promotionViewTopConstraint()->constant(), 25);
    model->setActivityRemark("");
    EXPECT_EQ(controller->promotionViewTopConstraint()->constant(), 0);
    // A missing remark gives an empty but still attributed description.
    model->setRemark(std::nullopt);
    EXPECT_EQ(controller->describeLabel()->attributedText()->string(), "");
    model->setSalesUnit(std::string("盒"));
    model->setSalesUnitFactor(4);
    // The unit label and the x-count label both follow sales unit and factor.
    EXPECT_EQ(text(controller->unitLabel()), "/ 盒");
    EXPECT_EQ(text(controller->saleUnitLabel()), "x4盒");
    model->setAgentName(std::string("新供应商"));
    EXPECT_EQ(text(controller->agentNameLabel()), "供应商　　：新供应商");
}

// One content view holds one image per picture side by side. For 3 pictures in a container of
// width w, the images sit at x = 0, w and 2w, and the content size is 3w. The dots show only from
// two pictures on.
TEST_F(QVProductInfoControllerTest, PicturesFillAStripOfPagesWithDotsFromTwoOn)
{
    struct Case {
        const char* pictures;
        std::size_t count;
        bool dotsShown;
    };
    const Case cases[] = {
        { R"("https://img.example/goods/a.png")", 1, false },
        { R"("https://img.example/goods/a.png;https://img.example/goods/b.png;https://img.example/goods/c.png")", 3, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        openWith(std::string(R"({"goodsId":9,"title":"图","mainPictures":)") + c.pictures + "}");
        // Container bounds give the size of one page; the whole strip geometry is checked against
        // it.
        auto container = controller->productImageContainer();
        const gfx::Size one = container->bounds().size;
        ASSERT_GT(one.width, 0);
        auto content = controller->picturesContentView();
        ASSERT_TRUE(content);
        // The page view holds a single content view; images go inside it, not straight into the
        // scroll view.
        EXPECT_EQ(controller->productImagePageView()->subviews().size(), 1u);
        EXPECT_EQ(content->frame(), gfx::Rect(0, 0, one.width * double(c.count), one.height));
        EXPECT_EQ(controller->productImagePageView()->contentSize(), gfx::Size(one.width * double(c.count), one.height));
        ASSERT_EQ(content->subviews().size(), c.count);
        for (std::size_t i = 0; i < c.count; ++i) {
            auto image = std::dynamic_pointer_cast<ui::ImageView>(content->subviews()[i]);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->frame(), gfx::Rect(one.width * double(i), 0, one.width, one.height));
            EXPECT_EQ(image->contentMode(), ui::ContentMode::ScaleAspectFit);
            EXPECT_TRUE(image->image()) << "from the web-image cache";
        }
        auto dots = controller->pageControl();
        EXPECT_EQ(dots->numberOfPages(), int(c.count));
        EXPECT_EQ(dots->isHidden(), !c.dotsShown);
        if (c.dotsShown) {
            EXPECT_EQ(dots->pageIndicatorTintColor(), C4());
            EXPECT_EQ(dots->currentPageIndicatorTintColor(), C7());
            // The dots scroll the strip; the strip moves the dots.
            // A tap on the dots' right half steps to the next page.
            const gfx::Point right = dots->convertPointToView({ dots->bounds().width() - 10, 10 }, window);
            window->tap(right);
            EXPECT_EQ(dots->currentPage(), 1);
            // The scroll to the page is animated, so the clock moves before the offset is read.
            advance(1);
            drain();
            EXPECT_EQ(controller->productImagePageView()->contentOffset().x, one.width);
            // The page is the offset divided by the width, rounded down: 2w+10 gives 2 and w−1
            // gives 0, where rounding to nearest would give 1.
            controller->productImagePageView()->setContentOffset({ one.width * 2 + 10, 0 });
            EXPECT_EQ(dots->currentPage(), 2);
            controller->productImagePageView()->setContentOffset({ one.width - 1, 0 });
            EXPECT_EQ(dots->currentPage(), 0);
        }
        // New pictures replace the old ones.
        controller->viewModel()->setMainPictures({ PictureB, PictureC });
        EXPECT_EQ(controller->productImagePageView()->subviews().size(), 1u);
        EXPECT_EQ(controller->picturesContentView()->subviews().size(), 2u);
        EXPECT_FALSE(dots->isHidden());
        // Each case pops and drops its controller so the next one builds a fresh strip.
        navigation->popToRootViewController(false);
        settle();
        controller.reset();
    }
}

TEST_F(QVProductInfoControllerTest, TheBarIsClearOverThePicturesAndWhiteFromSixtyFourPointsDown)
{
    openWith(SpecialOfferGoods);
    auto bar = navigation->navigationBar();
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(bar->isTranslucent());
    auto page = controller->scrollView();
    ASSERT_TRUE(page);
    // The view starts at y 0, under the bar, so the pictures show through it while it is clear.
    EXPECT_EQ(controller->view()->frame().y(), 0) << "the page runs under the bar";

    struct Case {
        double offset;
        bool white; // else the picture shows through
        const char* cartIcon;
        const char* backIcon;
        bool hairline;
    };
    // The overlay alpha is min(1, offset/64): 0 gives 0, 31 gives about 0.48, 32 gives 0.5 and 64
    // or 200 give 1. Icons and hairline switch at 32, so 31 and 32 bracket that step. The last row
    // returns to 0 to show that the bar goes back too.
    const Case cases[] = {
        { 0, false, "blackShopCarBtn", "blackBackBtn", false },
        { 31, false, "blackShopCarBtn", "blackBackBtn", false },
        { 32, false, "shopCar", "productBackBtn", true },
        { 64, true, "shopCar", "productBackBtn", true },
        { 200, true, "shopCar", "productBackBtn", true },
        { 0, false, "blackShopCarBtn", "blackBackBtn", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        page->setContentOffset({ 0, c.offset });
        window->layoutIfNeeded();
        EXPECT_EQ(controller->shopCarBtn()->iconImage(), gfx::Image::named(c.cartIcon));
        EXPECT_EQ(controller->backBtn()->iconImage(), gfx::Image::named(c.backIcon));
        EXPECT_EQ(bar->hairlineImageView()->isHidden(), !c.hairline);
        auto overlay = navigationBarBackgroundOverlay(bar);
        ASSERT_TRUE(overlay);
        EXPECT_NEAR(overlay->backgroundColor().alpha, std::min(1.0, c.offset / 64), 1e-9);
        // Pixels are sampled only when fully clear or fully white, since between those the colour
        // is a blend.
        if (c.offset == 0 || c.offset >= 64) {
            auto image = renderScreenshot(*window, "product-detail-bar-" + std::to_string(int(c.offset)));
            // A point of the bar away from its buttons: the picture's colour while clear.
            const gfx::Color seen = pixelAt(image, 187, 50);
            if (c.white)
                EXPECT_TRUE(near(seen, gfx::Color::white())) << seen.red << " " << seen.green << " " << seen.blue;
            else
                EXPECT_TRUE(near(seen, pictureColour)) << seen.red << " " << seen.green << " " << seen.blue;
        }
    }

    // Leaving for the cart: the bar turns opaque white with its hairline, and the page no longer
    // moves it.
    ASSERT_TRUE(controller->shopCarBtn()->btn()->tap());
    settle();
    auto shown = std::dynamic_pointer_cast<QVShopCarController>(navigation->topViewController());
    ASSERT_TRUE(shown);
    EXPECT_FALSE(bar->isTranslucent());
    EXPECT_FALSE(bar->hairlineImageView()->isHidden());
    EXPECT_EQ(navigationBarBackgroundOverlay(bar)->backgroundColor(), gfx::Color::white());
    page->setContentOffset({ 0, 0 });
    EXPECT_EQ(navigationBarBackgroundOverlay(bar)->backgroundColor(), gfx::Color::white());

    // Back on the detail, the page drives the bar again.
    navigation->popViewController(false);
    settle();
    EXPECT_TRUE(bar->isTranslucent());
    EXPECT_EQ(navigationBarBackgroundOverlay(bar)->backgroundColor().alpha, 0);
    // The back button pops to the root controller.
    ASSERT_TRUE(controller->backBtn()->btn()->tap());
    settle();
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(QVProductInfoControllerTest, TheAddButtonWaitsWhileTheKeyboardIsUp)
{
    openWith(R"({"goodsId":12,"title":"水","price":2,"salesUnitFactor":1})");
    // While the quantity field is editing and the keyboard is up, the add button is disabled and a
    // tap sends nothing and shows no HUD.
    auto field = controller->numberView()->numtextField();
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(controller->commitBtn()->isEnabled());
    controller->commitBtn()->tap();
    settle();
    EXPECT_TRUE(inserts().empty());
    EXPECT_FALSE(kit::ProgressHUD::HUDForView(controller->view()));

    // Ending editing enables the button again, and the next tap sends one save.
    field->resignFirstResponder();
    EXPECT_TRUE(controller->commitBtn()->isEnabled());
    ASSERT_TRUE(controller->commitBtn()->tap());
    settle();
    EXPECT_EQ(inserts().size(), 1u);
}

// The amount sent is quantity × salesUnitFactor, with a factor of zero, below zero or missing
// counting as 1. So 3×12 gives 36, while quantity 4 with factor 0 gives 4 and quantity 2 with
// factor −2 gives 2.
TEST_F(QVProductInfoControllerTest, TheAmountSentIsTheQuantityTimesTheSalesUnitFactor)
{
    struct Case {
        const char* name;
        const char* factor; // JSON member, or "" for none
        std::int64_t quantity;
        std::int64_t amount;
    };
    const Case cases[] = {
        { "three steps of twelve", R"("salesUnitFactor":12)", 3, 36 },
        { "one step of one", R"("salesUnitFactor":1)", 1, 1 },
        { "a factor of 0 counts as 1", R"("salesUnitFactor":0)", 4, 4 },
        { "a negative factor counts as 1", R"("salesUnitFactor":-2)", 2, 2 },
        { "no factor counts as 1", "", 5, 5 },
    };
    // The server keeps requests across cases, so the expected count grows by one per case.
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string goods = R"({"goodsId":21,"activityId":0,"title":"可乐","price":3)";
        if (*c.factor)
            goods += std::string(",") + c.factor;
        openWith(goods + "}");
        // Every screen starts with quantity 1, a minimum and step of 1, and a maximum of 9999.
        EXPECT_EQ(controller->numberView()->number(), 1);
        EXPECT_EQ(controller->numberView()->minNumber(), 1);
        EXPECT_EQ(controller->numberView()->minAddNum(), 1);
        EXPECT_EQ(controller->numberView()->maxNumber(), 9999);
        controller->numberView()->setNumber(c.quantity);
        ASSERT_TRUE(controller->commitBtn()->tap());
        // Checked before `settle`, while the save reply is still on its way.
        EXPECT_TRUE(kit::ProgressHUD::HUDForView(controller->view())) << "a HUD while the cart saves";
        settle();
        auto items = inserts();
        ASSERT_EQ(items.size(), ++sent);
        const auto& item = items.back()[0];
        EXPECT_EQ(item["amount"].integerValue(), c.amount);
        EXPECT_EQ(item["goodsId"].integerValue(), 21);
        EXPECT_EQ(item["activityId"].integerValue(), 0);
        EXPECT_FALSE(kit::ProgressHUD::HUDForView(controller->view()));
        EXPECT_EQ(toastTexts(), std::vector<std::string> { "成功加入购物车" });
        // A successful add leaves the chosen quantity in place.
        EXPECT_EQ(controller->numberView()->number(), c.quantity);
        // Lets the success toast go away so the next case's `toastTexts()` sees only its own.
        advance(2);
        drain();
        navigation->popToRootViewController(false);
        settle();
        controller.reset();
    }
}

TEST_F(QVProductInfoControllerTest, NoQuantityAFailedSaveAndAMissingCartEachShowTheirAlert)
{
    openWith(R"({"goodsId":22,"title":"可乐","price":3,"salesUnitFactor":6})");
    // A quantity of 0 stops the add before any request, with a one-button alert and an empty
    // message.
    controller->numberView()->setNumber(0);
    ASSERT_TRUE(controller->commitBtn()->tap());
    settle();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "请选择商品数量");
    EXPECT_EQ(alert->message(), "");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "确定");
    EXPECT_TRUE(inserts().empty());
    alert->dismissViewController(false);
    settle();

    // A failing save shows the server's `desc` as the alert message and removes the HUD.
    server->route("POST", SavePath, Reply::json(R"({"data":{"code":40001,"desc":"商品库存不足"}})"));
    controller->numberView()->setNumber(2);
    ASSERT_TRUE(controller->commitBtn()->tap());
    settle();
    EXPECT_FALSE(kit::ProgressHUD::HUDForView(controller->view()));
    alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "加入购物车失败");
    EXPECT_EQ(alert->message(), "商品库存不足");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "确定");
    EXPECT_EQ(controller->numberView()->number(), 2) << "the quantity stays";
    alert->dismissViewController(false);
    settle();
}

TEST_F(QVProductInfoControllerTest, WithoutACartAtSetUpTheTapTakesTheRegistrysCartOrSaysItIsNotReady)
{
    std::shared_ptr<QVShopCarViewModel> later;
    // The factory returns `later`, which is still null, so the screen takes no cart when it is set
    // up.
    QVProductInfoController::setSharedCart([&later] { return later; });
    openWith(R"({"goodsId":23,"title":"可乐","price":3,"salesUnitFactor":2})");
    EXPECT_FALSE(controller->shopCarViewModel());

    // With no cart, a tap shows the not-ready alert and sends no save and no HUD.
    ASSERT_TRUE(controller->commitBtn()->tap());
    settle();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "加入购物车失败");
    EXPECT_EQ(alert->message(), "购物车尚未就绪，请稍后再试");
    EXPECT_TRUE(inserts().empty());
    EXPECT_FALSE(kit::ProgressHUD::HUDForView(controller->view()));
    alert->dismissViewController(false);
    settle();

    // The user's details arrive: the next tap adds through the cart the registry now holds.
    later = QVShopCarViewModel::create();
    ASSERT_TRUE(controller->commitBtn()->tap());
    settle();
    EXPECT_EQ(controller->shopCarViewModel(), later);
    ASSERT_EQ(inserts().size(), 1u);
    EXPECT_EQ(inserts()[0][0]["amount"].integerValue(), 2);
    EXPECT_EQ(toastTexts(), std::vector<std::string> { "成功加入购物车" });
    EXPECT_TRUE(controller->shopCarBtn()->haveBadge()) << "the dot follows that cart";
}

TEST_F(QVProductInfoControllerTest, TheCartDotFollowsTheCartTakenAtSetUp)
{
    // The badge follows the cart taken at set-up, and it changes as soon as that cart changes.
    cart->setHaveProduct(true);
    openWith(R"({"goodsId":24,"title":"可乐"})");
    EXPECT_TRUE(controller->shopCarBtn()->haveBadge());
    cart->setHaveProduct(false);
    EXPECT_FALSE(controller->shopCarBtn()->haveBadge());
    auto other = QVShopCarViewModel::create();
    // Replacing the factory after set-up does not change which cart the badge follows.
    QVProductInfoController::setSharedCart([other] { return other; });
    other->setHaveProduct(true);
    EXPECT_FALSE(controller->shopCarBtn()->haveBadge()) << "a cart made after set-up is not followed";
}

TEST_F(QVProductInfoControllerTest, TheHeartAddsAndRemovesWithASpinnerWhileItsRequestRuns)
{
    // Goods with no activity show the heart, empty while not collected.
    openWith(R"({"goodsId":31,"activityId":0,"title":"薯片","isCollected":false})");
    auto heart = controller->collectionBtn();
    EXPECT_FALSE(controller->collectView()->isHidden());
    EXPECT_EQ(heart->imageForState(ui::ControlStateNormal), gfx::Image::named("HeartEmptyIcon"));
    EXPECT_TRUE(controller->indicatorView()->isHidden());

    // Holding the add request shows the spinner in the heart's place until the reply comes.
    auto gate = server->hold("GET", "/api/goods/collection/31/add", Reply::json(R"({"data":{"code":200}})"));
    ASSERT_TRUE(heart->tap());
    ASSERT_TRUE(gate->waitForArrival());
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(heart->isHidden());
    EXPECT_FALSE(controller->indicatorView()->isHidden());
    EXPECT_TRUE(controller->indicatorView()->isAnimating());
    gate->release();
    drain();
    window->layoutIfNeeded();
    EXPECT_FALSE(heart->isHidden());
    EXPECT_TRUE(controller->indicatorView()->isHidden());
    EXPECT_FALSE(controller->indicatorView()->isAnimating());
    // A success fills the heart and shows the add toast.
    EXPECT_EQ(heart->imageForState(ui::ControlStateNormal), gfx::Image::named("HeartIcon"));
    EXPECT_EQ(toastTexts(), std::vector<std::string> { "已加入常购商品" });
    // The pop: up to 1.3 in 0.15 s, then back to 1.
    EXPECT_DOUBLE_EQ(heart->transform().a, 1.3);
    advance(0.2);
    drain();
    EXPECT_DOUBLE_EQ(heart->transform().a, 1.0);
    // Lets the toast go away before the next tap checks toasts.
    advance(2);
    drain();

    // A collected heart sends the cancel request instead of the add request.
    server->route("GET", "/api/goods/collection/31/cancel", Reply::json(R"({"data":{"code":200}})"));
    ASSERT_TRUE(heart->tap());
    settle();
    EXPECT_EQ(heart->imageForState(ui::ControlStateNormal), gfx::Image::named("HeartEmptyIcon"));
    EXPECT_EQ(toastTexts(), std::vector<std::string> { "已从常购商品中移除" });
    advance(2);
    drain();

    // A failure changes nothing here.
    server->route("GET", "/api/goods/collection/31/add", Reply::json(R"({"data":{"code":500,"desc":"失败"}})"));
    ASSERT_TRUE(heart->tap());
    settle();
    EXPECT_EQ(heart->imageForState(ui::ControlStateNormal), gfx::Image::named("HeartEmptyIcon"));
    EXPECT_FALSE(heart->isHidden());
    EXPECT_EQ(server->requestsTo("/api/goods/collection/31/add").size(), 2u);
}

TEST_F(QVProductInfoControllerTest, ScreensLoadingAndASpecialOfferWithItsRetailBlock)
{
    // The reply adds an `act` member next to the goods through goodsReply's extra argument.
    auto gate = server->hold("GET", "/api/goods/5", Reply::json(goodsReply(SpecialOfferGoods,
        R"("act":{"activityId":0,"activityType":"special_offer","remark":"周末特价，整箱再减五元","title":"周末特价"})")));
    open(5, 0, true);
    ASSERT_TRUE(gate->waitForArrival());
    dispatch::RunLoop::main().runUntilIdle();
    window->layoutIfNeeded();
    auto loading = renderScreenshot(*window, "product-detail-loading");
    ASSERT_TRUE(loading);
    // A point in the page body samples the cover while loading.
    EXPECT_TRUE(near(pixelAt(loading, 30, 400), C2())) << "the cover hides the page";

    gate->release();
    settle();
    // The cart gets a product so the shown screenshot includes the cart dot.
    cart->setHaveProduct(true);
    window->layoutIfNeeded();
    auto shown = renderScreenshot(*window, "product-detail-special-offer");
    ASSERT_TRUE(shown);
    EXPECT_FALSE(controller->coverView());
    EXPECT_EQ(text(controller->retailPriceLabel()), "建议零售价：￥3/瓶");
    EXPECT_EQ(controller->retailView()->frame().height(), 111);

    // Scrolled down, the rows below the card and the white bar.
    controller->scrollView()->setContentOffset({ 0, 330 });
    window->layoutIfNeeded();
    auto scrolled = renderScreenshot(*window, "product-detail-special-offer-scrolled");
    ASSERT_TRUE(scrolled);
    EXPECT_TRUE(near(pixelAt(scrolled, 187, 50), gfx::Color::white()));
}
