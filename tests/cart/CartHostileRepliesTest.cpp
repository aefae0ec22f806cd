#include "cart/CartScenes.h"
#include "cart/QVShopCarController.h"
#include "cart/QVShopCarViewModel.h"
#include "orders/QVMakeOrderController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "tests/ui/HostileScreens.h"

#include <algorithm>
#include <map>

using fnd::Value;

namespace {

const char* const ListPath = "/api/v1/shopping_cart/list";
const char* const SavePath = "/api/shopping_cart/save/1024";
const char* const SubmitPath = "/api/bill/order/new";

// Supplier A: a fixed gift on line 11 and a plain line 14. Supplier B: a choice gift on line 21.
const char* const Cart = R"({"data":{"code":200,
  "agents":[{"agentCode":"A","agentName":"东方食品批发","kind":"money","needAmount":10},{"agentCode":"B","agentName":"西城饮料商行"}],
  "activities":[
    {"activityId":7,"agentCode":"A","activityTitle":"满50送杯","activityType":"sales_free","conditionType":"money","conditionAmount":50,
     "freeAmount":0,"freeGoods":[{"goodsId":901,"freeUnit":"个","title":"玻璃杯","amount":1}]},
    {"activityId":9,"agentCode":"B","activityTitle":"两箱任选","activityType":"sales_free","conditionType":"unit","conditionUnit":"箱",
     "conditionAmount":2,"freeAmount":3,"freeUnit":"包","freeGoods":[{"goodsId":951,"title":"薯片"},{"goodsId":952,"title":"坚果"}]},
    {"activityId":10,"agentCode":"B","activityType":"special_offer"}],
  "goods":[
    {"shopCartGoodId":11,"goodsId":101,"agentCode":"A","activityId":7,"amount":2,"price":30,"unit":"瓶","salesUnit":"瓶","salesUnitFactor":1,"isActivity":true,"title":"乌龙茶 500ml"},
    {"shopCartGoodId":14,"goodsId":104,"agentCode":"A","activityId":0,"amount":3,"price":1.5,"salesUnit":"包","salesUnitFactor":1,"title":"口香糖"},
    {"shopCartGoodId":21,"goodsId":201,"agentCode":"B","activityId":9,"amount":3,"price":40,"unit":"瓶","assitUnit":"箱","salesUnit":"箱",
     "unitFactor":12,"salesUnitFactor":1,"isActivity":true,"title":"橙汁 1L"},
    {"shopCartGoodId":22,"goodsId":202,"agentCode":"B","activityId":10,"amount":2,"price":1.5,"originalPrice":2,"onSale":true,"unit":"包",
     "salesUnit":"包","salesUnitFactor":1,"isActivity":true,"title":"饼干"}],
  "conditionUnit":["箱"]}})";
const char* const Addresses = R"({"data":{"code":200,"receiveInfos":[
    {"infoId":1,"storeId":42,"contacts":"王一","tel":"13800000001","address":"上海市浦东新区一号"}]}})";

// The cart and the screens after it in a window on damaged store replies.
class CartHostileReplies : public HostileScreenFixture<WindowedApiFixture> {
protected:
    void SetUp() override
    {
        HostileScreenFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        global->setUserId(1024);
        registerCartScenes();
        // The coupon chooser is another folder's: a plain screen stands in.
        ui::Storyboard::registerScene("UserCenter", "QVCouponListController", [] { return QVBaseViewController::create(); });
    }

    void TearDown() override
    {
        close();
        cart.reset();
        ui::Storyboard::removeStoryboard("ShopCar");
        ui::Storyboard::removeStoryboard("UserCenter");
        ui::Application::sharedApplication()->resetForTesting();
        HostileScreenFixture::TearDown();
    }

    std::shared_ptr<QVShopCarController> cartScreen()
    {
        cart = QVShopCarViewModel::create();
        auto screen = QVBaseViewController::controllerWithViewModel<QVShopCarController>(cart, "ShopCar");
        showInNavigation(screen);
        return screen;
    }

    // The lines the cart holds, by their cart-line ids.
    std::string lines() const
    {
        std::vector<std::int64_t> ids;
        for (auto& agent : cart->agents())
            for (auto& activity : agent->activities())
                for (auto& line : activity->products())
                    ids.push_back(line->shopCartGoodId());
        std::sort(ids.begin(), ids.end());
        std::string out;
        for (auto id : ids)
            out += std::to_string(id) + " ";
        return out;
    }

    HostileScreen screen(const std::string& name);

    std::shared_ptr<QVShopCarViewModel> cart;
};

HostileScreen CartHostileReplies::screen(const std::string& name)
{
    HostileScreen s;
    s.name = name;
    // The cart is saved whenever its screen is left. What it writes back came from the damaged
    // reply: a line may go back only as the server had it (the operator changed nothing), so
    // that a damaged reply never overwrites the stored cart.
    auto savedAsStored = [this](const std::shared_ptr<ui::ViewController>&, const hostile::Variant&) {
        const std::map<std::int64_t, std::int64_t> stored { { 11, 2 }, { 14, 3 }, { 21, 3 }, { 22, 2 } };
        auto before = server->requestsTo(SavePath).size();
        if (navigation->topViewController() == navigation->viewControllers().front())
            navigation->pushViewController(ui::ViewController::create(), false);
        drain();
        dispatch::RunLoop::main().runUntilIdle();
        std::string wrong;
        auto saves = server->requestsTo(SavePath);
        for (auto i = before; i < saves.size(); ++i) {
            auto body = json(saves[i].body);
            for (auto& item : body["update"].items()) {
                auto line = stored.find(item["id"].integerValue());
                if (line == stored.end() || item["amount"] != Value(line->second))
                    wrong += "saved " + item.dump().substr(0, 120) + " ";
            }
        }
        return wrong;
    };

    if (name == "Cart") {
        s.replies.add("GET", ListPath, Cart);
        s.replies.add("POST", SavePath, R"({"data":{"code":200}})");
        s.open = [this] { return cartScreen(); };
        s.shown = [](const std::shared_ptr<ui::ViewController>& vc) { return visibleTexts(vc->view()); };
        s.refresh = [](const std::shared_ptr<ui::ViewController>& vc) { std::dynamic_pointer_cast<QVShopCarController>(vc)->refreshView()->beginRefreshing(); };
        s.failureShown = [](const std::shared_ptr<ui::ViewController>& vc) {
            return !std::dynamic_pointer_cast<QVShopCarController>(vc)->reloadView()->isHidden();
        };
        s.check = savedAsStored;
        // A failed load leaves the cart empty, with the reload notice, so that nothing stale is
        // saved from it.
        s.failureEmpties = true;
    } else if (name == "CartPay") {
        // The operator pays for the whole cart as it came: the gift chooser or the confirmation
        // opens on the damaged lines.
        s.replies.add("GET", ListPath, Cart);
        s.open = [this] {
            server->route("GET", "/api/store/receiveInfos", LoopbackServer::Reply::json(Addresses));
            return cartScreen();
        };
        s.act = [this](const std::shared_ptr<ui::ViewController>& vc) {
            auto screen = std::dynamic_pointer_cast<QVShopCarController>(vc);
            if (!cart->allSelectedToPay())
                screen->selectedAllToPayBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            screen->payBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        };
        s.check = savedAsStored;
        s.mayClose = true;
    } else if (name == "ConfirmOrder") {
        // The cart came in whole; the confirmation's address book, coupon count and submission
        // are damaged. The cart drops only lines of bills the reply names as created.
        s.replies.add("GET", "/api/store/receiveInfos", Addresses);
        s.replies.add("GET", "/api/coupon/remind/184.5", R"({"data":{"code":200,"count":3}})");
        s.replies.add("POST", SubmitPath, R"({"data":{"code":200,"billIds":{}}})");
        s.open = [this]() -> std::shared_ptr<ui::ViewController> {
            server->route("GET", ListPath, LoopbackServer::Reply::json(Cart));
            server->route("POST", SavePath, LoopbackServer::Reply::json(R"({"data":{"code":200}})"));
            cart = QVShopCarViewModel::create();
            if (!finish(receive(cart->loadShopCar()->execute(Value()))))
                return nullptr;
            auto order = cart->makeOrder();
            return pushInNavigation(QVBaseViewController::controllerWithViewModel<QVMakeOrderController>(order, "ShopCar"));
        };
        s.act = [this](const std::shared_ptr<ui::ViewController>& vc) {
            std::dynamic_pointer_cast<QVMakeOrderController>(vc)->commitBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            settleWatching();
            if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(navigation->presentedViewController()))
                alert->tapAction(0, false);
        };
        s.check = [this](const std::shared_ptr<ui::ViewController>&, const hostile::Variant&) {
            // The submission's reply never names a bill: every line stays.
            return lines() == "11 14 21 22 " ? std::string() : "the cart holds " + lines();
        };
        s.mayClose = true;
    }
    return s;
}

}

TEST_P(CartHostileReplies, TheScreenTakesTheDamage)
{
    walk(screen(std::get<0>(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Screens, CartHostileReplies, hostileCases({ "Cart", "CartPay", "ConfirmOrder" }), hostileCaseName);
