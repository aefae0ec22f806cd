/*
 * Runs each catalogue screen through the hostile-reply walk inside a window, with one
 * parameterised case per screen name. SetUp resets the shared application, analytics and web-image
 * singletons, sets user 1024, registers the catalogue, product and cart scenes, and installs a
 * fresh cart as the one the product detail reads. TearDown closes the screen and undoes these
 * steps in reverse. It also removes the storyboards and nibs by name, so the next case registers
 * them again. `screen` turns a name into a HostileScreen that holds the stock replies to route,
 * how to open the screen, and optional hooks to read its text, refresh it, act on it, spot its
 * failure notice and check the requests it sent. The test hands that description to walk.
 */
#include "cart/CartScenes.h"
#include "cart/QVShopCarViewModel.h"
#include "catalogue/CatalogueScenes.h"
#include "catalogue/QVCategoryController.h"
#include "catalogue/QVCategoryV2Controller.h"
#include "catalogue/QVExtendSearchController.h"
#include "catalogue/QVFavoritesGoodsesController.h"
#include "catalogue/QVProductInfoController.h"
#include "catalogue/QVProductInfoScene.h"
#include "catalogue/QVSearchController.h"
#include "core/QVGlobalData.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Properties.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/CaptureDevice.h"
#include "platform/kit/WebImage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "tests/ui/HostileScreens.h"
#include "ui/NumberView.h"
#include "ui/QVHelper.h"
#include "ui/QVMainRouter.h"

using fnd::Value;

namespace {

// The trailing 1024 matches the user id set in SetUp, so the detail's cart saves are counted here.
const char* const SavePath = "/api/shopping_cart/save/1024";
// Two parent categories: the first has a brand and a child category with its own brand, and the
// second has empty lists, so both nested and empty arrays are in the stock reply.
const char* const Tree = R"({"data":{"code":200,"parentCategories":[
    {"categoryId":1,"title":"酒水饮料","brands":[{"brandName":"可口可乐","picture":"","brandSeq":1}],
     "childCategories":[{"categoryId":11,"title":"碳酸饮料","brands":[{"brandName":"百事","picture":"","brandSeq":2}]}]},
    {"categoryId":2,"title":"休闲零食","brands":[],"childCategories":[]}]}})";
// Flat list for the older category page: one category with two brands and one with none.
const char* const Categories = R"({"data":{"code":200,"categories":[
    {"categoryId":11,"seq":1,"title":"酒水饮料","brands":[{"brandName":"可口可乐","picture":"","brandSeq":1},{"brandName":"百事","picture":"","brandSeq":2}]},
    {"categoryId":12,"seq":2,"title":"休闲零食","brands":[]}]}})";
// Two goods shared by the search, brand, activity and favourites screens. The first carries a
// discount and an activity, while the second has activityId 0 and is already collected.
const char* const Goodses = R"({"data":{"code":200,"goodses":[
    {"goodsId":1,"title":"可口可乐 330ml×24","price":2.5,"discountPrice":2,"activityId":9,"activityType":"special_offer","activityRemark":"限时特价",
     "salesUnit":"箱","agentName":"华东供应","thumb":"","isCollected":false},
    {"goodsId":2,"title":"百事 500ml","price":3,"activityId":0,"salesUnit":"瓶","agentName":"华东供应","isCollected":true}]}})";
// Brand, series and spec levels. One series has specs, one has none, and the second brand has a
// single series.
const char* const Filter = R"({"data":{"code":200,"filter":[
    {"brand":"可口可乐","goodsSeriesFilters":[{"series":"经典","specList":[{"spec":"330ml"},{"spec":"500ml"}]},{"series":"零度"}]},
    {"brand":"百事","goodsSeriesFilters":[{"series":"轻怡"}]}]}})";
// Goods 5 matches the goodId the detail is opened with and the id the check expects. mainPictures
// holds two URLs joined by a semicolon.
const char* const Goods = R"({"data":{"code":200,"goods":{"goodsId":5,"title":"东方树叶 乌龙茶 500ml×24","remark":"清香型乌龙茶，无糖无卡路里。",
    "price":60,"discountPrice":48,"unit":"瓶","assitUnit":"箱","unitFactor":24,"salesUnit":"箱","salesUnitFactor":1,
    "retailPrice":3,"validPeriod":"12个月","agentName":"华东饮品供应","isCollected":false,"activityType":"special_offer",
    "mainPictures":"https://img.example/goods/a.png;https://img.example/goods/b.png"}}})";

// The catalogue screens in a window on damaged store replies.
class CatalogueHostileReplies : public HostileScreenFixture<WindowedApiFixture> {
protected:
    void SetUp() override
    {
        // The base runs first so the window and server exist before the singletons are reset and
        // the scenes are registered.
        HostileScreenFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        kit::Analytics::sharedInstance().resetForTesting();
        kit::WebImage::sharedManager().resetForTesting();
        kit::CaptureDevice::video().setAuthorizationStatus(kit::AuthorizationStatus::Authorized);
        global->setUserId(1024);
        registerCatalogueScenes();
        registerProductInfoScene();
        registerCartScenes();
        cart = QVShopCarViewModel::create();
        // The lambda reads `cart` when it is called, not when it is set. TearDown clears it before
        // resetting `cart`.
        QVProductInfoController::setSharedCart([this] { return cart; });
        // Lets work queued during registration finish before a case opens its screen.
        dispatch::RunLoop::main().runUntilIdle();
    }

    void TearDown() override
    {
        // Closing first takes the screens down before the cart, storyboards and nibs they use are
        // removed.
        close();
        QVProductInfoController::setSharedCart({});
        cart.reset();
        for (auto name : { "Category", "Search", "Product", "PromoteSales", "ShopCar" })
            ui::Storyboard::removeStoryboard(name);
        for (auto name : { "QVCategoryV2HeaderCell", "QVProductListHeaderView", "QVProductListFooterView", "QVFilterSeriesHeaderView" })
            ui::Nib::removeNib(name);
        kit::WebImage::sharedManager().resetForTesting();
        kit::Analytics::sharedInstance().resetForTesting();
        ui::Application::sharedApplication()->resetForTesting();
        HostileScreenFixture::TearDown();
    }

    // A search screen pushed above a plain root, as the home and category pages push it.
    std::shared_ptr<ui::ViewController> search(std::shared_ptr<QVSearchViewModel> model)
    {
        return pushInNavigation(QVBaseViewController::controllerWithViewModel<QVSearchController>(std::move(model), "Search"));
    }

    static void openFilter(const std::shared_ptr<ui::ViewController>& vc)
    {
        // Only a search controller has the filter button, so any other controller is left alone.
        if (auto screen = std::dynamic_pointer_cast<QVSearchController>(vc))
            screen->filterBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }

    HostileScreen screen(const std::string& name);

    std::shared_ptr<QVShopCarViewModel> cart;
    // Number of cart saves already recorded when the detail was last opened. The check ignores
    // earlier ones.
    std::size_t insertsBefore { 0 };
};

// An unknown name yields a HostileScreen with only its name set.
HostileScreen CatalogueHostileReplies::screen(const std::string& name)
{
    HostileScreen s;
    s.name = name;
    auto texts = [](const std::shared_ptr<ui::ViewController>& vc) { return visibleTexts(vc->view()); };
    // A supplier binding reloads the category pages.
    auto bound = [](const std::shared_ptr<ui::ViewController>&) {
        fnd::NotificationCenter::defaultCenter().postNotificationName(kInvitedSuccessNotification);
    };
    // False for any controller that is not a category page, and false when the reload view is
    // missing or hidden.
    auto reloadShown = [](const std::shared_ptr<ui::ViewController>& vc) {
        auto page = std::dynamic_pointer_cast<QVCategoryPageController>(vc);
        return page && page->reloadView() && !page->reloadView()->isHidden();
    };
    // A reload notice with its button.
    auto reloadOffered = [](const std::shared_ptr<ui::ViewController>& vc) { return visibleTexts(vc->view()).find("重新加载") != std::string::npos; };

    if (name == "CategoryTree") {
        s.replies.add("GET", "/api/v2/category", Tree);
        s.open = [this]() -> std::shared_ptr<ui::ViewController> {
            // The tree opens inside its own storyboard navigation controller, which becomes the
            // window's root and is laid out at once. The page under test is its top controller.
            navigation = std::dynamic_pointer_cast<ui::NavigationController>(QVMainRouter::initVCWithIdentifier("CategoryV2Navigation", "Category"));
            navigation->navigationBar()->setTranslucent(false);
            window->setRootViewController(navigation);
            window->layoutIfNeeded();
            return navigation->topViewController();
        };
        s.shown = texts;
        // Refreshing posts the invitation-success notification that the page reloads on.
        s.refresh = bound;
        s.failureShown = reloadShown;
        // A failed load hides the table and the grid behind the reload notice (the model keeps them).
        s.failureEmpties = true;
    } else if (name == "CategoryList") {
        s.replies.add("GET", "/api/area/category", Categories);
        s.open = [this] { return showInNavigation(QVMainRouter::initVCWithIdentifier("QVCategoryController", "Category")); };
        s.shown = texts;
        s.refresh = bound;
        s.failureShown = reloadShown;
        // A failed load hides the table and the grid behind the reload notice (the model keeps them).
        s.failureEmpties = true;
    } else if (name == "TextSearch") {
        // The goods of a text search, and the filter panel opened on them.
        s.replies.add("GET", "/api/goods/area/search/可乐", Goodses);
        // The query text in both paths is the one set on the model in open.
        s.replies.add("GET", "/api/filter/search/可乐", Filter);
        s.open = [this] {
            auto model = QVSearchViewModel::create();
            model->setSearchText("可乐");
            return search(model);
        };
        s.act = openFilter;
    } else if (name == "BrandGoods") {
        s.replies.add("GET", "/api/goods/area/category/5/brand/康师傅", Goodses);
        s.replies.add("GET", "/api/filter/category/5/brand/康师傅", Filter);
        s.open = [this] {
            // Category 5 and the brand name 康师傅 are what the goods and filter paths above are
            // built from.
            auto brand = QVBaseViewModel::initWithInfo<QVBrandViewModel>(Value::dictionary({ { "brandName", "康师傅" }, { "brandSeq", 1 } }));
            brand->setCategoryId(Value(5));
            return search(QVSearchViewModel::initWithBrand(brand));
        };
        s.act = openFilter;
    } else if (name == "ActivityGoods") {
        s.replies.add("GET", "/api/promotion/act/305", R"({"data":{"code":200,"act":{"activityId":305,"title":"夏日饮品节","remark":"满200减20",)"
                                                       R"("activityType":"sales_free","agentName":"华东供应"}}})");
        s.replies.add("GET", "/api/goods/promotion/305", Goodses);
        s.replies.add("GET", "/api/filter/promotion/305", Filter);
        // Opened through the app path, so activity 305 must match the three routes above.
        s.open = [this] { return pushInNavigation(QVHelper::createOpenPageWithAppPath("cratemill://activity/305").controller); };
        s.failureShown = reloadOffered;
    } else if (name == "ProductDetail") {
        // The detail as the product list opens it; two cases go into the cart.
        s.replies.add("GET", "/api/goods/5", Goods);
        s.replies.add("POST", SavePath, R"({"data":{"code":200}})");
        s.open = [this] {
            // Re-taken on every open, so saves from an earlier open in the same walk never count
            // against this one.
            insertsBefore = server->requestsTo(SavePath).size();
            // An empty cart list keeps the cart's own load from adding items.
            server->route("GET", "/api/v1/shopping_cart/list", LoopbackServer::Reply::json(R"({"data":{"code":200,"agents":[],"conditionUnit":[]}})"));
            auto detail = QVMainRouter::initVCWithIdentifier("QVProductInfoController", "Product");
            // Set by key, as the product list sets them: goods 5 with no activity.
            fnd::setValueForKey(*detail, "goodId", Value(5));
            fnd::setValueForKey(*detail, "activityId", Value(0));
            return pushInNavigation(detail);
        };
        s.act = [](const std::shared_ptr<ui::ViewController>& vc) {
            auto detail = std::dynamic_pointer_cast<QVProductInfoController>(vc);
            // When a reply leaves the commit button disabled, nothing is entered, and the check
            // finds no new saves.
            if (!detail->commitBtn()->isEnabled())
                return;
            detail->numberView()->setNumber(2);
            detail->commitBtn()->tap();
        };
        s.failureShown = [](const std::shared_ptr<ui::ViewController>& vc) {
            auto reload = std::dynamic_pointer_cast<QVProductInfoController>(vc)->reloadView();
            return reload && !reload->isHidden();
        };
        // Whatever the reply says, what goes into the cart is the goods that was opened, two cases.
        s.check = [this](const std::shared_ptr<ui::ViewController>&, const hostile::Variant&) {
            std::string wrong;
            auto saves = server->requestsTo(SavePath);
            // For example, with insertsBefore at 3 and four saves recorded, only the save at index
            // 3 is read.
            for (auto i = insertsBefore; i < saves.size(); ++i) {
                auto body = json(saves[i].body);
                // Each inserted item must be goods 5 with amount 2. Otherwise its dump, cut to 120
                // characters, is appended, so an empty result means every item matched.
                for (auto& item : body["insert"].items())
                    if (item["goodsId"] != Value(5) || item["amount"] != Value(2))
                        wrong += "inserted " + item.dump().substr(0, 120) + " ";
            }
            return wrong;
        };
    } else if (name == "Favourites") {
        // The goods route is for 可口可乐, the first brand in the brand reply.
        s.replies.add("GET", "/api/filter/collection/brand", R"({"data":{"code":200,"brand":[{"brandName":"可口可乐"},{"brandName":"百事"}]}})");
        s.replies.add("GET", "/api/goods/collection/可口可乐", Goodses);
        s.open = [this] { return pushInNavigation(QVMainRouter::initVCWithIdentifier("QVFavoritesGoodsesController", "Product")); };
        s.failureShown = reloadOffered;
    }
    return s;
}

}

TEST_P(CatalogueHostileReplies, TheScreenTakesTheDamage)
{
    // The first element of the parameter is the screen name.
    walk(screen(std::get<0>(GetParam())));
}

// hostileCases expands each name into its cases, and hostileCaseName names them.
INSTANTIATE_TEST_SUITE_P(Screens, CatalogueHostileReplies,
    hostileCases({ "CategoryTree", "CategoryList", "TextSearch", "BrandGoods", "ActivityGoods", "ProductDetail", "Favourites" }),
    hostileCaseName);
