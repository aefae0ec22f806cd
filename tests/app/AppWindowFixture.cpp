/*
 * Drives the whole application in a window for interface tests: it scripts a loopback store world,
 * launches and signs in, finds and taps screens, checks layout rules and types text. With a
 * render::WindowHost it sends real SDL mouse, key, wheel and text events and pumps them; without
 * one it calls the window's tap and insertText directly, and each helper picks a path by whether
 * host is set. settle() after each action drains queued work and moves time so animations end
 * before checks run. The layout checks all start from shown(), the screen the user sees, and judge
 * labels by where their text is drawn. Input-method state is kept in m_inputMethod and is changed
 * only through the text-input calls set in launch().
 */
#include "tests/app/AppWindowFixture.h"

#include "platform/foundation/StringUtils.h"
#include "platform/kit/KeyboardManager.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextInputOrder.h"
#include "platform/ui/TextView.h"
#include "tests/ui/Screenshot.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TextField.h"

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// Where a label's text is drawn in the label: as wide as the text (at most the label), placed
// by its alignment.
gfx::Rect drawnTextRect(const ui::Label& label)
{
    // Starts from the label's text rect and narrows it to the fitted text width, capped at the
    // rect; for example a 100-wide rect holding 40 points of centred text gives x = midX - 20,
    // width 40.
    auto rect = label.textRectForBounds(label.bounds());
    double width = std::min(rect.width(), label.sizeThatFits({ rect.width(), rect.height() }).width);
    double x = rect.minX();
    switch (label.textAlignment()) {
    case gfx::TextAlignment::Center:
        x = rect.midX() - width / 2;
        break;
    case gfx::TextAlignment::Right:
        x = rect.maxX() - width;
        break;
    default:
        break;
    }
    return { x, rect.minY(), width, rect.height() };
}

// Wraps extra JSON fields in the success envelope: ok(R"("newMesNum":0)") gives
// {"data":{"code":200,"newMesNum":0}}, and ok("") gives {"data":{"code":200}} with no stray comma.
Reply ok(const std::string& fields) { return Reply::json(R"({"data":{"code":200)" + (fields.empty() ? "" : "," + fields) + "}}"); }

std::string shortcut(int id, const std::string& title, const std::string& appPath)
{
    // One home shortcut object; %@ is the format placeholder for each argument in turn.
    return fnd::format(R"({"itemId":%@,"title":"%@","appPath":"%@"})", id, title, appPath);
}

// A cart with two agents, one activity bound to agent A and four goods split between the agents;
// it is spliced into ok() as raw fields.
const char* const Cart = R"("agents":[{"agentCode":"A","agentName":"东方食品批发","kind":"money","needAmount":50},
            {"agentCode":"B","agentName":"西城饮料商行"}],
  "activities":[
    {"activityId":7,"agentCode":"A","activityTitle":"满50送杯","activityType":"sales_free","conditionType":"money","conditionAmount":50,
     "freeAmount":0,"freeGoods":[{"goodsId":901,"freeUnit":"个","title":"玻璃杯","amount":1}]}],
  "goods":[
    {"shopCartGoodId":11,"goodsId":101,"agentCode":"A","activityId":7,"amount":2,"price":30,"unit":"瓶","salesUnit":"瓶","salesUnitFactor":1,"isActivity":true,"title":"乌龙茶 500ml"},
    {"shopCartGoodId":14,"goodsId":104,"agentCode":"A","activityId":0,"amount":3,"price":1,"salesUnitFactor":1,"title":"口香糖"},
    {"shopCartGoodId":21,"goodsId":201,"agentCode":"B","activityId":0,"amount":3,"price":40,"unit":"瓶","salesUnit":"箱","salesUnitFactor":1,"title":"橙汁 1L"},
    {"shopCartGoodId":22,"goodsId":202,"agentCode":"B","activityId":0,"amount":2,"price":1.5,"unit":"包","salesUnit":"包","salesUnitFactor":1,"title":"饼干"}],
  "conditionUnit":[])";

std::string goods(int id, const std::string& title, const std::string& brand)
{
    // Every item has the same price, agent and sales unit; only id, title and brand differ.
    return fnd::format(R"({"goodsId":%@,"title":"%@","brand":"%@","price":12.5,"agentBind":true,"agentCode":"A","agentName":"东方食品批发",)"
                       R"("salesUnit":"箱","salesUnitFactor":1,"activityId":0})",
        id, title, brand);
}

std::string goodsList(const std::string& brand)
{
    std::string list;
    // Builds ids 301 to 308 with titles of the brand plus a numbered suffix, joined by commas and
    // with no leading comma; total is fixed at 8 to match.
    for (int i = 1; i <= 8; ++i)
        list += (i > 1 ? "," : "") + goods(300 + i, brand + " 商品" + std::to_string(i), brand);
    return R"("total":8,"goodses":[)" + list + "]";
}

std::string bill(int id, const std::string& status, const std::string& payStatus)
{
    // The code, the total and the sale day all follow from id: bill(2, ...) totals 52, which
    // matches the total of the bill detail route below.
    return fnd::format(R"({"billId":%@,"agentName":"东方食品批发","code":"DD2016050%@","total":%@,"saleDate":"2016-05-0%@ 10:00:00",)"
                       R"("status":"%@","payStatus":"%@"})",
        id, id, 50 + id, id, status, payStatus);
}

std::string coupon(int id, int useStatus, const std::string& name, double full, double minus)
{
    // useStatus 0 for every coupon the world hands out; full and minus set the threshold and the
    // discount.
    return fnd::format(R"({"couponId":%@,"useStatus":%@,"couponName":"%@","full":%@,"minus":%@,)"
                       R"("startTime":"2016-05-01 00:00:00","endTime":"2030-06-01 00:00:00"})",
        id, useStatus, name, full, minus);
}

}

// Routes every store API the screens call to fixed answers, so whole-application cases run against
// a known world without the demo store program.
void scriptStoreWorld(LoopbackServer& server)
{
    // The token answer sets the SESSION cookie that later requests carry.
    server.route("POST", "/api/auth/token", Reply::json(R"({"data":{"code":200,"user":{"storeId":4242}}})").setCookie("SESSION", "s-9"));
    server.route("GET", "/api/auth/userInfo",
        ok(R"("user":{"storeId":4242,"initStatus":1,"isInfoComplete":true,"mobile":"13800000000","storeName":"老王便利店"})"));
    server.route("GET", "/api/store/info", ok(R"("store":{"title":"老王便利店","address":"上海市浦东新区一号","contacts":"王一","tel":"13800000001"})"));
    server.route("GET", "/api/client/lastVersion", ok(R"("version":"0.0.1")"));

    // Home: a banner of two pictures (the second a web page), a grid of shortcuts to every app path, an activity card.
    std::string shortcuts = shortcut(1, "优惠券", "cratemill://mycoupons") + "," + shortcut(2, "我的订单", "cratemill://orders") + ","
        + shortcut(3, "常购商品", "cratemill://favorites") + "," + shortcut(4, "我的余额", "cratemill://balance") + ","
        + shortcut(5, "活动提醒", "cratemill://message/activity") + "," + shortcut(6, "领券中心", "cratemill://coupon/5") + ","
        + shortcut(7, "客服热线", "cratemill://support/4008001234") + "," + shortcut(8, "待审核", "cratemill://orders/waitCheck");
    // The banner's second picture points at this server's own /notice page, so its address uses
    // the server's base URL.
    server.route("GET", "/api/promotion/home/list",
        ok(R"("homeList":[{"type":"banner","autoScrolling":0,"content":[{"itemId":20,"title":"夏季饮品","appPath":"cratemill://activity/3"},)"
            + fnd::format(R"({"itemId":21,"title":"门店公告","webPath":"%@notice"}]},)", server.baseURL()) + R"({"type":"shortcut","content":[)"
            + shortcuts + R"(]},{"type":"activity","content":[{"activityId":3,"title":"夏季饮品节","agentName":"东方食品批发","agentBind":true,)"
                          R"("endDate":"2030-06-01 00:00:00"}]}])"));
    server.route("GET", "/api/push/activity/remind", ok(R"("newMesNum":0)"));
    server.route("GET", "/api/push/remind", ok(R"("newMesNum":0)"));

    // Catalogue.
    server.route("GET", "/api/v2/category",
        ok(R"("parentCategories":[{"categoryId":1,"title":"酒水饮料","brands":[{"brandName":"青岛","picture":"","brandSeq":1},)"
           R"({"brandName":"雪花","picture":"","brandSeq":2},{"brandName":"燕京","picture":"","brandSeq":3},{"brandName":"百威","picture":"","brandSeq":4}],)"
           R"("childCategories":[{"categoryId":11,"title":"啤酒","brands":[{"brandName":"青岛","picture":"","brandSeq":1}]},)"
           R"({"categoryId":12,"title":"白酒","brands":[{"brandName":"茅台","picture":"","brandSeq":1}]}]},)"
           R"({"categoryId":2,"title":"休闲零食","brands":[{"brandName":"乐事","picture":"","brandSeq":1}],"childCategories":[]},)"
           R"({"categoryId":3,"title":"粮油调味","brands":[{"brandName":"金龙鱼","picture":"","brandSeq":1}],"childCategories":[]}])"));
    server.route("GET", "/api/area/category", ok(R"("categories":[{"categoryId":1,"seq":1,"title":"酒水饮料","brands":[{"brandName":"青岛","picture":"","brandSeq":1}]}])"));
    // Prefix routes answer any id or query under the path with the same eight goods, named after
    // the brand given.
    server.routePrefix("GET", "/api/goods/area/category/", [](const LoopbackServer::Request&) { return ok(goodsList("青岛")); });
    server.routePrefix("GET", "/api/goods/area/search/", [](const LoopbackServer::Request&) { return ok(goodsList("搜索")); });
    server.routePrefix("GET", "/api/goods/promotion/", [](const LoopbackServer::Request&) { return ok(goodsList("活动")); });
    server.routePrefix("GET", "/api/filter/", [](const LoopbackServer::Request&) {
        return ok(R"("filter":[{"brand":"青岛","goodsSeriesFilters":[{"series":"经典","specList":[{"spec":"330ml"},{"spec":"500ml"}]}]}])");
    });
    server.route("GET", "/api/filter/collection/brand", ok(R"("brand":[{"brandName":"青岛"},{"brandName":"雪花"}])"));
    server.routePrefix("GET", "/api/goods/collection/", [](const LoopbackServer::Request&) { return ok(goodsList("常购")); });
    server.routePrefix("GET", "/api/goods/", [](const LoopbackServer::Request&) { return ok(R"("goods":)" + goods(301, "青岛啤酒 330ml×24", "青岛")); });
    server.route("GET", "/api/promotion/act/activities",
        ok(R"("acts":[{"activityId":3,"title":"夏季饮品节","agentName":"东方食品批发","agentBind":true,"endDate":"2030-06-01 00:00:00"}])"));
    server.routePrefix("GET", "/api/promotion/act/", [](const LoopbackServer::Request&) {
        return ok(R"("act":{"activityId":3,"title":"夏季饮品节","agentName":"东方食品批发","agentBind":true,"endDate":"2030-06-01 00:00:00"})");
    });
    // The notice page of the banner's second picture, served from the allowed host.
    server.route("GET", "/notice",
        Reply::text("<html><head><title>门店公告</title><meta name='viewport' content='width=device-width'></head>"
                    "<body style='margin:16px;font-size:16px'><h3>端午节配送安排</h3><p>6月9日至11日照常配送，请提前一天下单。</p></body></html>",
            "text/html; charset=utf-8"));
    server.route("GET", "/api/banner/list", ok(R"("banners":[{"itemId":30,"title":"新品上市","appPath":"cratemill://activity/3"}])"));

    // Cart and ordering.
    server.route("GET", "/api/v1/shopping_cart/list", ok(Cart));
    server.routePrefix("POST", "/api/shopping_cart/save/", [](const LoopbackServer::Request&) { return ok(""); });
    server.route("GET", "/api/store/receiveInfos",
        ok(R"("receiveInfos":[{"infoId":1,"storeId":4242,"contacts":"王一","tel":"13800000001","address":"上海市浦东新区一号","isDefault":true}])"));
    server.route("GET", "/api/bill/agent/limit", ok(R"("limits":[])"));
    server.routePrefix("GET", "/api/coupon/remind/", [](const LoopbackServer::Request&) { return ok(R"("count":2)"); });
    server.route("GET", "/api/coupon/list",
        ok(R"("total":3,"coupons":[)" + coupon(1, 0, "饮料满100减10", 100, 10) + "," + coupon(2, 0, "零食满50减5", 50, 5) + ","
            + coupon(3, 0, "全场满200减30", 200, 30) + "]"));
    server.route("GET", "/api/store/agents", ok(R"("agents":[{"agentCode":"A","agentName":"东方食品批发","bind":true}])"));

    // Bills.
    std::string bills = bill(1, "submit", "wait") + "," + bill(2, "approve", "wait") + "," + bill(3, "finish", "success");
    // Each bill list filter answers with the same three bills.
    for (auto key : { "all", "waitCheck", "checked", "finish" })
        server.route("GET", "/api/bill/main/list/" + std::string(key), ok(R"("total":3,"bills":[)" + bills + "]"));
    server.route("GET", "/api/bill/list", ok(R"("total":3,"bills":[)" + bills + "]"));
    // The approved bill is paid on the payment page of the same server: its "确认支付" answers
    // with a redirect to the result address, and the bill is paid from then on.
    auto paid = std::make_shared<std::atomic<bool>>(false);
    // Reads the shared paid flag, so bill 2 reports "wait" until the confirm page has been fetched
    // and "success" afterwards.
    server.routePrefix("GET", "/api/bill/status/", [paid](const LoopbackServer::Request&) {
        return ok(std::string(R"("status":"approve","payStatus":")") + (*paid ? "success" : "wait") + "\"");
    });
    // The pay URL points back at this server, so the payment page loads in the in-app web view.
    server.route("POST", "/api/pay/gopay/2", ok(R"("payUrl":")" + server.baseURL() + R"(pay/2")"));
    server.route("GET", "/pay/2",
        Reply::text("<html><head><title>支付</title></head><body style='margin:0'><a id='pay' href='/pay/2/confirm' "
                    "style='display:block;height:80px;line-height:80px;text-align:center;color:#fff;background:#2a6'>确认支付</a></body></html>",
            "text/html; charset=utf-8"));
    server.route("GET", "/pay/2/confirm", [paid](const LoopbackServer::Request&) {
        *paid = true;
        // The 302 sends the web view to an app-scheme address carrying the result and the bill id,
        // which the application handles as the end of payment.
        return Reply::text("", "text/plain", 302).header("Location", "cratemill://onBillPayResult?success=true&billId=2");
    });
    server.routePrefix("GET", "/api/bill/", [](const LoopbackServer::Request&) {
        return ok(R"("bill":{"main":{"billId":2,"agentName":"东方食品批发","code":"DD20160502","total":52,"saleDate":"2016-05-03 08:00:00",)"
                  R"("status":"approve","payStatus":"wait","remark":"请下午送货","receiveContactor":"王一","receiveTel":"13800000001",)"
                  R"("receiveAddress":"上海市浦东新区一号"},"details":[{"goodsId":1,"title":"康师傅冰红茶 500ml","price":2.5,"dAmount":12,)"
                  R"("salesUnit":"瓶"},{"goodsId":2,"title":"可口可乐 330ml*24","price":26,"dAmount":1,"salesUnit":"箱"}]})");
    });

    // Balance.
    server.route("GET", "/api/balance/remind", ok(R"("useCash":115.5,"useCouponNum":3,"allCouponNum":5)"));
    server.route("GET", "/api/balance/daybook",
        ok(R"("total":2,"limitMoney":50,"useCash":115.5,"dayBook":[{"type":"withdrawals","money":20,"outIn":1,"status":"apply",)"
           R"("creationDate":"2016-05-02 10:20:30","accountType":"微信","accountNum":"wx_1"},)"
           R"({"type":"return_cash","money":35.5,"outIn":0,"creationDate":"2016-04-21 08:00:00"}])"));
    server.route("POST", "/api/balance/apply", ok(""));

    // Messages.
    server.route("GET", "/api/push/list",
        ok(R"("total":2,"messages":[{"id":1,"title":"订单已审核","content":"您的订单DD20160502已通过审核，请留意收货。",)"
           R"("createTime":"2016-05-02 10:00:00","isRead":false},{"id":2,"title":"余额到账","content":"返现35.5元已到账。",)"
           R"("createTime":"2016-04-21 08:00:00","isRead":true}])"));
    server.routePrefix("POST", "/api/push/read/", [](const LoopbackServer::Request&) { return ok(""); });
}

void AppWindowFixture::SetUp()
{
    AppFixture::SetUp();
}

void AppWindowFixture::TearDown()
{
    // Clears the observers recordVisits() installed and destroys the window host before AppFixture
    // tears down the delegate and its window.
    ui::ViewController::setWillAppearObserver(nullptr);
    ui::setNibInstantiationObserver(nullptr);
    host.reset();
    kit::KeyboardManager::sharedManager().resetForTesting();
    AppFixture::TearDown();
}

// firstStart chooses between the intro and the login path; inSdlWindow decides whether a real SDL
// window and its event path are used.
void AppWindowFixture::launch(bool firstStart, bool inSdlWindow)
{
    QVGlobalData::resetForTesting();
    global = QVGlobalData::sharedObj();
    // The intro flag is set explicitly instead of being read from storage, so either kind of start
    // can be chosen whatever an earlier case stored.
    global->setIsShowIntro(firstStart);
    delegate = AppDelegate::create();
    // No-op update actions, so update checks cannot change what the screens show.
    delegate->setUpdateActionsForTesting({ [] { }, [] { } });
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
    if (inSdlWindow) {
        // The host renders the delegate's window; on failure lastError() says why.
        host = render::WindowHost::create(window());
        ASSERT_TRUE(host) << render::WindowHost::lastError();
        // SDL's calls, with the input method they drive.
        auto inputMethod = m_inputMethod;
        *inputMethod = {};
        // The three calls are start, stop and set rectangle. The first two keep inputMethod->on
        // equal to SDL's text-input state, and stop also drops any unfinished composition, which
        // startComposing() and pressSpace() read.
        host->setTextInputCalls({
            [inputMethod] {
                SDL_StartTextInput();
                inputMethod->on = true;
            },
            [inputMethod] {
                SDL_StopTextInput();
                inputMethod->on = false;
                inputMethod->composition.clear();
            },
            [](const gfx::Rect& rect) {
                SDL_Rect sdlRect { int(rect.x()), int(rect.y()), int(rect.width()), int(rect.height()) };
                SDL_SetTextInputRect(&sdlRect);
            },
        });
    }
}

// Signs in through the login screen with a fixed account number and the given password, by real
// keys when hosted and by insertText otherwise.
void AppWindowFixture::launchSignedIn(bool inSdlWindow, const std::string& password)
{
    launch(false, inSdlWindow);
    // An assertion failing inside launch() returns only from launch, so the case stops here.
    if (HasFatalFailure())
        return;
    settle();
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root());
    ASSERT_TRUE(navigation);
    auto login = std::dynamic_pointer_cast<QVLoginController>(navigation->topViewController());
    ASSERT_TRUE(login);
    tap(login->accountTF());
    if (host)
        type("13800000000");
    else
        login->accountTF()->insertText("13800000000");
    tap(login->passwdTF());
    if (host)
        type(password);
    else
        login->passwdTF()->insertText(password);
    tap(login->loginBtn());
    // On a failure the demo store's log is printed when that store is in use.
    ASSERT_TRUE(runUntil([&] { return shell() != nullptr; }, 60)) << (demoStore ? demoStore->log() : std::string());
    ASSERT_TRUE(runUntil([&] { return global->isInitComplete(); }, 60));
    settle();
}

// Follows presented controllers, then a tab controller's selected child, then a navigation
// controller's top, until none applies; a controller that reports itself as presented stops the
// walk instead of looping.
std::shared_ptr<ui::ViewController> AppWindowFixture::shown() const
{
    auto vc = root();
    while (vc) {
        if (auto presented = vc->presentedViewController(); presented && presented != vc) {
            vc = presented;
            continue;
        }
        if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(vc)) {
            vc = tabs->selectedViewController();
            continue;
        }
        if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(vc)) {
            vc = navigation->topViewController();
            continue;
        }
        break;
    }
    return vc;
}

// Null when nothing is shown or the shown screen is not in a navigation stack.
std::shared_ptr<ui::NavigationController> AppWindowFixture::shownNavigation() const
{
    auto top = shown();
    return top ? top->navigationController() : nullptr;
}

// Three rounds of draining queued work and advancing one second let chained animations and delayed
// calls finish; a last drain, an SDL pump when hosted and a layout pass bring frames up to date.
void AppWindowFixture::settle()
{
    for (int i = 0; i < 3; ++i) {
        drain();
        advance(1);
    }
    drain();
    if (host)
        pump();
    window()->layoutIfNeeded();
}

// Taps the centre of the part of the view inside the window, so a partly off-screen view is still
// hit; a view wholly outside fails the case.
void AppWindowFixture::tap(const std::shared_ptr<ui::View>& view)
{
    ASSERT_TRUE(view);
    auto window = this->window();
    window->layoutIfNeeded();
    auto rect = view->convertRectToView(view->bounds(), nullptr).intersection(window->bounds());
    ASSERT_FALSE(rect.isEmpty()) << "the view is outside the window";
    if (host)
        click(rect.center());
    else
        window->tap(rect.center());
    settle();
}

// Searches depth-first, last subview first, which reaches the front-most of overlapping views
// first. It skips hidden or nearly transparent subtrees and takes the first label whose text
// matches exactly and whose frame reaches into the window.
std::shared_ptr<ui::Label> AppWindowFixture::findLabel(const std::string& text, const std::shared_ptr<ui::View>& under) const
{
    std::shared_ptr<ui::Label> found;
    std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& view) {
        // Once a label is found, every remaining branch returns at once.
        if (found || view->isHidden() || view->alpha() < 0.01)
            return;
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && label->text() == text) {
            auto rect = label->convertRectToView(label->bounds(), nullptr);
            if (!rect.intersection(window()->bounds()).isEmpty()) {
                found = label;
                return;
            }
        }
        auto subviews = view->subviews();
        for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
            walk(*it);
    };
    walk(under ? under : std::static_pointer_cast<ui::View>(window()));
    return found;
}

// Lays the window out first so the label search sees current frames.
void AppWindowFixture::tapText(const std::string& text)
{
    window()->layoutIfNeeded();
    auto label = findLabel(text);
    ASSERT_TRUE(label) << "no label \"" << text << "\" on screen";
    tap(label);
}

// Prefers the bar's own back button and falls back to the first bar button view when the top item
// has left items; the case fails if the bar is hidden or neither exists.
void AppWindowFixture::tapBack()
{
    auto navigation = shownNavigation();
    ASSERT_TRUE(navigation);
    ASSERT_FALSE(navigation->isNavigationBarHidden());
    auto& bar = navigation->navigationBar();
    auto back = bar->backButtonView();
    // A screen may put its own back item at the left of the bar.
    if (!back && bar->topItem() && !bar->topItem()->leftBarButtonItems().empty() && !bar->barButtonViews().empty())
        back = bar->barButtonViews().front();
    ASSERT_TRUE(back) << "no way back on the bar";
    tap(back);
}

void AppWindowFixture::tapTab(std::size_t index)
{
    auto tabs = shell();
    ASSERT_TRUE(tabs);
    ASSERT_FALSE(tabs->tabBar()->isHidden());
    // at() stops the case with an exception on an index past the tab items.
    tap(tabs->tabBar()->itemViews().at(index));
}

// Renders the window to an image and writes it as app-<name>.png only when
// CRATEMILL_SCREENSHOT_DIR is set; the image is returned either way.
std::shared_ptr<gfx::Image> AppWindowFixture::shot(const std::string& name)
{
    window()->layoutIfNeeded();
    auto image = render::renderToImage(*window());
    if (const char* dir = std::getenv("CRATEMILL_SCREENSHOT_DIR"); dir && image)
        image->writePNG(std::string(dir) + "/app-" + name + ".png");
    return image;
}

namespace {

// Whether a navigation bar draws a backdrop: a screen may make its bar clear (a background image
// with nothing in it and no coloured layer of its own), so that its picture shows through.
bool drawsBackdrop(const ui::NavigationBar& bar)
{
    // A bar with no background image draws its default backdrop.
    auto& image = bar.backgroundImage();
    if (!image || image->pixelWidth() == 0)
        return true;
    // An image counts as empty when its centre pixel is nearly transparent (alpha up to 0.01).
    if (image->colorAt(image->pixelWidth() / 2, image->pixelHeight() / 2).alpha > 0.01)
        return true;
    // A visible subview with a coloured background, at most one point narrower than the bar, also
    // counts as a backdrop.
    for (auto& layer : bar.subviews())
        if (!layer->isHidden() && layer->alpha() > 0.01 && layer->backgroundColor().alpha > 0.01 && layer->bounds().width() >= bar.bounds().width() - 1)
            return true;
    return false;
}

}

// Returns the lowest y that bars fixed at the top of the window reach. It starts at the status bar
// height when that is counted and shown, then extends over the navigation bar of the shown stack
// and over navigation bars inside the screen's own view.
double AppWindowFixture::topCover(bool countStatusBar) const
{
    double cover = !countStatusBar || ui::ViewController::isStatusBarHidden(*window()) ? 0 : ui::NavigationBar::StatusBarHeight;
    auto consider = [&](const std::shared_ptr<ui::View>& bar) {
        // A clear bar covers only where its items are, and those belong to the bar.
        if (auto navigationBar = std::dynamic_pointer_cast<ui::NavigationBar>(bar); navigationBar && !drawsBackdrop(*navigationBar))
            return;
        auto rect = bar->convertRectToView(bar->bounds(), nullptr);
        // Only bars that start at the top edge (within half a point) and end below the current
        // cover extend it; a bar lower down covers nothing above the content.
        if (rect.minY() <= 0.5 && rect.maxY() > cover)
            cover = rect.maxY();
    };
    auto top = shown();
    if (auto navigation = top ? top->navigationController() : nullptr;
        navigation && !navigation->isNavigationBarHidden() && !navigation->navigationBar()->isHidden())
        consider(navigation->navigationBar());
    // Bars a screen keeps in its own view.
    std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& view) {
        // Stops at the first navigation bar on each branch and does not look inside it, since its
        // subviews are the bar's own items.
        if (view->isHidden() || view->alpha() < 0.01)
            return;
        if (std::dynamic_pointer_cast<ui::NavigationBar>(view)) {
            consider(view);
            return;
        }
        for (auto& sub : view->subviews())
            walk(sub);
    };
    if (top)
        walk(top->view());
    return cover;
}

// The window height, or the top of the shell's tab bar when that bar is visible and nothing is
// presented over the root's top screen, because a presented screen hides the tab bar.
double AppWindowFixture::bottomCover() const
{
    double top = window()->bounds().height();
    if (auto tabs = shell(); tabs && !tabs->tabBar()->isHidden() && !::topViewController(root())->presentingViewController()) {
        auto rect = tabs->tabBar()->convertRectToView(tabs->tabBar()->bounds(), nullptr);
        top = std::min(top, rect.minY());
    }
    return top;
}

// Fails when the view's window frame starts above the top cover or ends below the bottom cover,
// with 0.01 allowed for rounding.
void AppWindowFixture::expectUncovered(const std::shared_ptr<ui::View>& view, const std::string& what) const
{
    ASSERT_TRUE(view) << what;
    window()->layoutIfNeeded();
    auto rect = view->convertRectToView(view->bounds(), nullptr);
    EXPECT_GE(rect.minY() + 0.01, topCover()) << what << " starts under the top bars: y " << rect.minY() << ", bars end at " << topCover();
    EXPECT_LE(rect.maxY() - 0.01, bottomCover()) << what << " ends under the tab bar: bottom " << rect.maxY() << ", bar at " << bottomCover();
}

// Collects the non-empty texts of visible labels under the view (or the whole window), parents
// before their children and subviews in their own order.
std::vector<std::string> AppWindowFixture::labelTexts(const std::shared_ptr<ui::View>& under) const
{
    std::vector<std::string> texts;
    std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& view) {
        if (view->isHidden() || view->alpha() < 0.01)
            return;
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && !label->text().empty())
            texts.push_back(label->text());
        for (auto& sub : view->subviews())
            walk(sub);
    };
    walk(under ? under : std::static_pointer_cast<ui::View>(window()));
    return texts;
}

// Walks the shown screen for drawn text and pictures and fails for each one that lies under the
// top bars or the tab bar. underTheStatusBarByDesign leaves the status bar out of the top cover
// for screens meant to draw beneath it.
void AppWindowFixture::expectNothingUnderTheBars(const std::string& screen, bool underTheStatusBarByDesign) const
{
    auto top = shown();
    ASSERT_TRUE(top) << screen;
    window()->layoutIfNeeded();
    double barsEnd = topCover(!underTheStatusBarByDesign);
    double barsStart = bottomCover();
    auto windowRect = window()->bounds();
    std::function<void(const std::shared_ptr<ui::View>&, gfx::Rect, const ui::ScrollView*)> walk =
        [&](const std::shared_ptr<ui::View>& view, gfx::Rect clip, const ui::ScrollView* scroll) {
            // A bar of the screen's own holds its title and items: they are the bar.
            if (view->isHidden() || view->alpha() < 0.01 || std::dynamic_pointer_cast<ui::NavigationBar>(view))
                return;
            // The whole view's frame is the default; labels and image views replace it with the
            // rectangle they actually draw.
            auto rect = view->convertRectToView(view->bounds(), nullptr);
            bool shows = false;
            std::string what = view->className();
            // Judged where the text or the picture is drawn, not by the whole view.
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && !label->text().empty()) {
                shows = true;
                what += " \"" + label->text() + "\"";
                rect = label->convertRectToView(drawnTextRect(*label), nullptr);
            } else if (auto image = std::dynamic_pointer_cast<ui::ImageView>(view); image && image->image()) {
                shows = true;
                // A picture is judged by where its content mode places the image, clipped to the
                // view only when the view clips.
                auto drawn = ui::contentRect(image->contentMode(), image->image()->size(), image->bounds());
                if (image->clipsToBounds())
                    drawn = drawn.intersection(image->bounds());
                rect = image->convertRectToView(drawn, nullptr);
            }
            // Only the part left after every clipping ancestor counts, and slivers half a point
            // high or less are ignored.
            auto visible = rect.intersection(clip);
            if (shows && !visible.isEmpty() && visible.height() > 0.5) {
                if (scroll) {
                    // Where it lies with its list at rest at the top.
                    double shift = scroll->contentOffset().y + scroll->contentInset().top;
                    auto scrollRect = scroll->convertRectToView(scroll->bounds(), nullptr);
                    double atTop = rect.minY() + shift;
                    if (atTop < barsEnd - 0.5 && atTop + rect.height() > scrollRect.minY())
                        ADD_FAILURE() << screen << ": " << what << " at y " << atTop << " (list at its top) lies under the bars ending at "
                                      << barsEnd;
                } else {
                    if (visible.minY() < barsEnd - 0.5)
                        ADD_FAILURE() << screen << ": " << what << " at " << rect.minX() << "," << rect.minY() << " " << rect.width() << "x"
                                      << rect.height() << " lies under the bars ending at " << barsEnd;
                    if (visible.maxY() > barsStart + 0.5)
                        ADD_FAILURE() << screen << ": " << what << " at " << rect.minX() << "," << rect.minY() << " " << rect.width() << "x"
                                      << rect.height() << " lies under the tab bar from " << barsStart;
                }
            }
            // Clipping narrows for descendants only, after this view itself has been judged.
            if (view->clipsToBounds())
                clip = clip.intersection(view->convertRectToView(view->bounds(), nullptr));
            // The nearest enclosing scroll view is passed down, so nested content is judged by the
            // innermost list.
            auto inner = dynamic_cast<const ui::ScrollView*>(view.get());
            for (auto& sub : view->subviews())
                walk(sub, clip, inner ? inner : scroll);
        };
    walk(top->view(), windowRect, nullptr);
}

namespace {

// Class name, the text when the view is a label, and the rectangle, for failure messages.
std::string describe(const ui::View& view, const gfx::Rect& rect)
{
    std::string what = view.className();
    if (auto label = dynamic_cast<const ui::Label*>(&view))
        what += " \"" + label->text() + "\"";
    return what + " at " + fnd::format("%@,%@ %@x%@", rect.minX(), rect.minY(), rect.width(), rect.height());
}

// Visible labels with text under the view, with their frame in the window clipped by every
// clipping view above them; a text that an opaque view drawn after it covers wholly is not seen.
std::vector<std::pair<std::shared_ptr<ui::Label>, gfx::Rect>> visibleTexts(const std::shared_ptr<ui::View>& root, const gfx::Rect& windowRect)
{
    // A label's drawn text rect clipped to its clipping ancestors, with its place in the drawing
    // order.
    struct Seen {
        std::shared_ptr<ui::Label> label;
        gfx::Rect rect;
        std::size_t order;
    };
    // A view that fills its rect with an opaque colour at full alpha, clipped the same way.
    struct Cover {
        std::shared_ptr<ui::View> view;
        gfx::Rect rect;
        std::size_t order;
    };
    std::vector<Seen> texts;
    std::vector<Cover> covers;
    std::size_t order = 0;
    std::function<void(const std::shared_ptr<ui::View>&, gfx::Rect)> walk = [&](const std::shared_ptr<ui::View>& view, gfx::Rect clip) {
        if (view->isHidden() || view->alpha() < 0.01)
            return;
        // Pre-order count: a larger order means drawn later, on top of views with a smaller order.
        ++order;
        auto rect = view->convertRectToView(view->bounds(), nullptr);
        if (view->backgroundColor().isOpaque() && view->alpha() >= 1.0)
            covers.push_back({ view, rect.intersection(clip), order });
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && !label->text().empty()) {
            // Where the text itself is drawn, not the whole label.
            auto drawn = label->convertRectToView(drawnTextRect(*label), nullptr).intersection(clip);
            if (!drawn.isEmpty() && drawn.width() > 0.5 && drawn.height() > 0.5)
                texts.push_back({ label, drawn, order });
        }
        if (view->clipsToBounds())
            clip = clip.intersection(rect);
        for (auto& sub : view->subviews())
            walk(sub, clip);
    };
    walk(root, windowRect);
    std::vector<std::pair<std::shared_ptr<ui::Label>, gfx::Rect>> seen;
    for (auto& text : texts) {
        // A text is hidden only by a cover drawn after it, not one that contains the label, whose
        // rect holds the whole text rect; partly covered text still counts as seen.
        bool covered = std::any_of(covers.begin(), covers.end(), [&](const Cover& cover) {
            return cover.order > text.order && !text.label->isDescendantOfView(cover.view.get()) && cover.rect.contains(text.rect);
        });
        if (!covered)
            seen.emplace_back(text.label, text.rect);
    }
    return seen;
}

}

// Fails for each pair of visible texts on the shown screen and its navigation bar that overlap by
// more than one point each way, and for each multi-line label not tall enough for its text.
void AppWindowFixture::expectTextsClear(const std::string& screen) const
{
    auto top = shown();
    ASSERT_TRUE(top) << screen;
    window()->layoutIfNeeded();
    // The screen itself and the bars over it.
    std::vector<std::shared_ptr<ui::View>> roots { top->view() };
    // Bar texts are gathered with the screen's, so a title that runs into the content is caught
    // too.
    if (auto navigation = top->navigationController(); navigation && !navigation->isNavigationBarHidden())
        roots.push_back(navigation->navigationBar());
    std::vector<std::pair<std::shared_ptr<ui::Label>, gfx::Rect>> texts;
    for (auto& root : roots)
        for (auto& text : visibleTexts(root, window()->bounds()))
            texts.push_back(text);
    // Each pair is compared once, by taking j from i + 1.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto& [label, rect] = texts[i];
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            auto overlap = rect.intersection(texts[j].second);
            if (!overlap.isEmpty() && overlap.width() > 1 && overlap.height() > 1)
                ADD_FAILURE() << screen << ": " << describe(*label, rect) << " overlaps " << describe(*texts[j].first, texts[j].second);
        }
        // A label that may take more lines is as high as its text.
        if (label->numberOfLines() != 1) {
            // Asks for the text's height at the label's width with almost no height limit.
            auto needed = label->sizeThatFits({ label->bounds().width(), 1e6 });
            int lines = label->numberOfLines();
            double lineHeight = label->font().lineHeight();
            // With a line limit, the height wanted is that of at most that many lines: two lines
            // of 17 points with 51 points needed gives 34, so a label 30 high is cut. With 0 lines
            // the whole text must fit, and one point of slack is allowed.
            double wanted = lines > 0 ? std::min(needed.height, lines * lineHeight) : needed.height;
            if (wanted > label->bounds().height() + 1)
                ADD_FAILURE() << screen << ": " << describe(*label, rect) << " is cut: its text takes " << wanted << " points of height";
        }
    }
}

// Checks that a pushed or presented screen has a way back, either the named view, which must be
// visible and in the window, or a control on a navigation bar. Root screens of a stack and alerts
// need none.
void AppWindowFixture::expectAWayBack(const std::string& screen, const std::shared_ptr<ui::View>& namedWayBack) const
{
    auto top = shown();
    ASSERT_TRUE(top) << screen;
    window()->layoutIfNeeded();
    if (namedWayBack) {
        EXPECT_TRUE(!namedWayBack->isHidden() && namedWayBack->window() && !inWindow(*namedWayBack).intersection(window()->bounds()).isEmpty())
            << screen << ": its way back " << namedWayBack->className() << " is not shown";
        return;
    }
    auto navigation = top->navigationController();
    // Pushed means the screen is in a navigation stack but is not its first controller.
    bool pushed = navigation && !navigation->viewControllers().empty() && navigation->viewControllers().front() != top;
    // Presented is checked only when the screen is not pushed, and counts both a screen presented
    // itself and one whose navigation controller was presented.
    bool presented = !pushed && (top->presentingViewController() || (navigation && navigation->presentingViewController()));
    if (!pushed && !presented)
        return;
    if (std::dynamic_pointer_cast<ui::AlertController>(top))
        return;
    std::shared_ptr<ui::NavigationBar> bar;
    if (navigation && !navigation->isNavigationBarHidden() && !navigation->navigationBar()->isHidden())
        bar = navigation->navigationBar();
    // A presented screen may keep a bar of its own.
    std::function<void(const std::shared_ptr<ui::View>&)> ownBar = [&](const std::shared_ptr<ui::View>& view) {
        if (bar || view->isHidden())
            return;
        if (auto found = std::dynamic_pointer_cast<ui::NavigationBar>(view)) {
            bar = found;
            return;
        }
        for (auto& sub : view->subviews())
            ownBar(sub);
    };
    // A presented screen without a visible stack bar may carry its own bar; the first visible one
    // found depth-first is used.
    if (!bar && presented)
        ownBar(top->view());
    ASSERT_TRUE(bar) << screen << ": " << (pushed ? "pushed" : "presented") << " without a bar and with no way back named";
    // A back button counts only for pushed screens. Left items always count, and right items count
    // for presented ones, where they serve as the close button.
    bool back = pushed && bar->backButtonView() != nullptr;
    if (!back && bar->topItem())
        back = !bar->topItem()->leftBarButtonItems().empty() || (presented && !bar->topItem()->rightBarButtonItems().empty());
    EXPECT_TRUE(back) << screen << ": no back button nor an item of its own on the bar "
                      << describe(*bar, inWindow(*bar));
}

// Substring match, case-sensitive, over every visible text in the window and not only the shown
// screen, so any label containing one of these words fails.
void AppWindowFixture::expectNoEnglishPlatformText(const std::string& screen) const
{
    // What a platform says when nobody gave it a text of the system's language.
    static const std::vector<std::string> english { "Back", "Cancel", "OK", "Done", "Edit", "Save", "Skip", "Loading", "Search", "Close",
        "couldn", "could not", "The operation", "The request", "Error" };
    for (auto& [label, rect] : visibleTexts(window(), window()->bounds()))
        for (auto& word : english)
            if (label->text().find(word) != std::string::npos)
                ADD_FAILURE() << screen << ": English platform text in " << describe(*label, rect);
}

// Records each appearing storyboard screen as a pair of board name and identifier, and each nib
// name as it is instantiated. The observers capture the shared containers, not the fixture, and
// TearDown removes them.
void AppWindowFixture::recordVisits()
{
    auto scenes = m_visitedScenes;
    ui::ViewController::setWillAppearObserver([scenes](ui::ViewController& controller) {
        if (auto board = controller.storyboard())
            scenes->emplace(board->name(), controller.storyboardIdentifier());
    });
    auto nibs = m_visitedNibs;
    ui::setNibInstantiationObserver([nibs](const std::string& name) { nibs->insert(name); });
}

// Does nothing without a host. Otherwise it delivers queued SDL events, drains the work they
// queued and lays out, then runs syncTextInput last, after the events are handled.
void AppWindowFixture::pump()
{
    if (!host)
        return;
    host->pumpEvents();
    drain();
    window()->layoutIfNeeded();
    host->syncTextInput();
}

void AppWindowFixture::push(const SDL_Event& event)
{
    // SDL_PushEvent takes a non-const pointer, hence the copy; it returns 1 when the event was
    // queued.
    SDL_Event copy = event;
    ASSERT_EQ(SDL_PushEvent(&copy), 1);
}

SDL_Event AppWindowFixture::mouse(Uint32 type, gfx::Point p) const
{
    // Points are converted to window pixels by the host, then rounded to the integers SDL events
    // carry.
    gfx::Rect pixels = host->windowPixelsForRect({ p.x, p.y, 0, 0 });
    SDL_Event e {};
    e.type = type;
    // Motion events report the left button held, so a sequence of them between down and up reads
    // as a drag.
    if (type == SDL_MOUSEMOTION) {
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = int(std::lround(pixels.x()));
        e.motion.y = int(std::lround(pixels.y()));
        return e;
    }
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = int(std::lround(pixels.x()));
    e.button.y = int(std::lround(pixels.y()));
    return e;
}

// Both button events are queued before the pump, so down and up are handled in one pass.
void AppWindowFixture::click(gfx::Point p)
{
    push(mouse(SDL_MOUSEBUTTONDOWN, p));
    push(mouse(SDL_MOUSEBUTTONUP, p));
    pump();
}

// Clicks the view's centre and requires that the view be in a window; unlike tap() it does not
// settle afterwards.
void AppWindowFixture::clickOn(const std::shared_ptr<ui::View>& view)
{
    ASSERT_TRUE(view && view->window());
    click(view->convertPointToView({ view->bounds().width() / 2, view->bounds().height() / 2 }, nullptr));
}

void AppWindowFixture::drag(gfx::Point from, gfx::Point to)
{
    push(mouse(SDL_MOUSEBUTTONDOWN, from));
    // Ten evenly spaced motion steps, the last one at the end point: from x 0 to 100 gives x 10,
    // 20, …, 100.
    for (int step = 1; step <= 10; ++step)
        push(mouse(SDL_MOUSEMOTION, { from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10 }));
    push(mouse(SDL_MOUSEBUTTONUP, to));
    pump();
}

namespace {

// Whether the first responder takes its text from keys, not from an input method.
bool typesWithKeys(const std::shared_ptr<ui::Responder>& responder)
{
    // A responder that accepts text but does not allow an input method is fed key events, not
    // text-input events.
    return responder && responder->acceptsTextInput() && !responder->allowsInputMethod();
}

// The key of an ASCII character on a US keyboard: its scan code, its key code and whether shift
// is held.
struct UsKey {
    // SDL_SCANCODE_UNKNOWN marks a character no US key types.
    SDL_Scancode scancode { SDL_SCANCODE_UNKNOWN };
    SDL_Keycode sym { SDLK_UNKNOWN };
    bool shift { false };
};

// Uppercase letters map to the lowercase key code with shift; for example 'C' gives scan code A+2,
// key 'c' and shift.
UsKey usKeyFor(char c)
{
    if (c >= 'a' && c <= 'z')
        return { SDL_Scancode(SDL_SCANCODE_A + (c - 'a')), c, false };
    if (c >= 'A' && c <= 'Z')
        return { SDL_Scancode(SDL_SCANCODE_A + (c - 'A')), c - 'A' + 'a', true };
    if (c >= '1' && c <= '9')
        return { SDL_Scancode(SDL_SCANCODE_1 + (c - '1')), c, false };
    // The two strings line up with codes by index, and shifted has no entry for space: '?' is at
    // index 10 of shifted, so it gives the slash key with sym '/' and shift.
    static const std::string unshifted = "0-=[]\\;',./` ";
    static const std::string shifted = ")_+{}|:\"<>?~";
    static const SDL_Scancode codes[] = { SDL_SCANCODE_0, SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS, SDL_SCANCODE_LEFTBRACKET,
        SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_COMMA,
        SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH, SDL_SCANCODE_GRAVE, SDL_SCANCODE_SPACE };
    if (auto at = unshifted.find(c); at != std::string::npos)
        return { codes[at], unshifted[at], false };
    if (auto at = shifted.find(c); at != std::string::npos)
        return { codes[at], unshifted[at], true };
    // The shifted symbols of 1 to 9: '!' is the 1 key with shift. ')' was already matched as the
    // shifted 0.
    static const std::string shiftedDigits = "!@#$%^&*(";
    if (auto at = shiftedDigits.find(c); at != std::string::npos)
        return { SDL_Scancode(SDL_SCANCODE_1 + at), SDL_Keycode('1' + at), true };
    return {};
}

}

// Queues one key-down per character and pumps once at the end; a character without a US key fails
// the case.
void AppWindowFixture::typeKeys(const std::string& text)
{
    for (char c : text) {
        UsKey key = usKeyFor(c);
        // Key-downs carry no key-up and no text event, so the application sees key presses only.
        ASSERT_NE(key.scancode, SDL_SCANCODE_UNKNOWN) << "no key on a US keyboard types " << c;
        SDL_Event e {};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = key.scancode;
        e.key.keysym.sym = key.sym;
        e.key.keysym.mod = key.shift ? KMOD_LSHIFT : KMOD_NONE;
        push(e);
    }
    pump();
}

// Delivers committed text by the route the first responder takes: key events for key-only fields,
// otherwise SDL text-input events.
void AppWindowFixture::type(const std::string& committed)
{
    if (typesWithKeys(window()->firstResponder())) {
        typeKeys(committed);
        return;
    }
    std::size_t at = 0;
    while (at < committed.size()) {
        // A text event holds up to 31 bytes plus the terminating zero that the zeroed event
        // already has.
        std::size_t end = std::min(committed.size(), at + 31);
        // Moves the cut back to the first byte of a UTF-8 character so no character is split: 36
        // bytes of three-byte characters first cut at 31, a continuation byte, back to 30, sending
        // 10 characters and then 6 bytes.
        while (end < committed.size() && (static_cast<unsigned char>(committed[end]) & 0xC0) == 0x80)
            --end;
        SDL_Event e {};
        e.type = SDL_TEXTINPUT;
        std::memcpy(e.text.text, committed.data() + at, end - at);
        push(e);
        at = end;
    }
    pump();
}

// Sends the composition one letter longer each time with the cursor at its end, checks the
// responder's marked text, then commits the chosen text, which must clear the marked text.
void AppWindowFixture::compose(const std::string& pinyin, const std::string& committed)
{
    for (std::size_t n = 1; n <= pinyin.size(); ++n) {
        SDL_Event e {};
        e.type = SDL_TEXTEDITING;
        // snprintf truncates to the event's text buffer, so a composition longer than it arrives
        // cut short.
        std::snprintf(e.edit.text, sizeof(e.edit.text), "%s", pinyin.substr(0, n).c_str());
        e.edit.start = int(n);
        push(e);
    }
    pump();
    auto responder = window()->firstResponder();
    ASSERT_TRUE(responder);
    EXPECT_EQ(responder->markedText(), pinyin);
    // Only the first composition in a case is captured, after 0.3 seconds for hints to settle.
    if (!m_composingShown) {
        advance(0.3);
        pump();
        renderScreenshot(*window(), "forms-composing");
        m_composingShown = true;
    }
    type(committed);
    EXPECT_EQ(responder->markedText(), "");
}

// Follows the input method's state letter by letter: while it is off the letter is a plain key,
// and while it is on the letter grows the composition, which is sent whole and pumped at once.
void AppWindowFixture::startComposing(const std::string& pinyin)
{
    for (char letter : pinyin) {
        if (!m_inputMethod->on) {
            typeKeys(std::string(1, letter));
            continue;
        }
        m_inputMethod->composition += letter;
        SDL_Event e {};
        e.type = SDL_TEXTEDITING;
        std::snprintf(e.edit.text, sizeof(e.edit.text), "%s", m_inputMethod->composition.c_str());
        e.edit.start = int(m_inputMethod->composition.size());
        push(e);
        pump();
    }
}

void AppWindowFixture::pressSpace(const std::string& candidate)
{
    // Space picks a candidate only while the input method is on and something is being composed;
    // the composition is cleared either way.
    bool commits = m_inputMethod->on && !m_inputMethod->composition.empty();
    m_inputMethod->composition.clear();
    if (!commits) {
        // The input method lets the key through: SDL sends the key, and its text while text
        // input runs.
        typeKeys(" ");
        if (m_inputMethod->on)
            type(" ");
        return;
    }
    // The candidate is committed as text, replacing the composition.
    type(candidate);
}

// Only the key code is set; the scan code stays unknown.
void AppWindowFixture::pressReturn()
{
    SDL_Event e {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    push(e);
    pump();
}

bool AppWindowFixture::keyboardShown() const { return ui::Keyboard::shared().isVisible(); }

double AppWindowFixture::keyboardTop() const { return ui::Keyboard::shared().frame().minY(); }

// Reachable means the view's centre is inside the window, above the keyboard when it shows, and a
// hit test there lands on the view or a descendant of it.
bool AppWindowFixture::reachable(const std::shared_ptr<ui::View>& view) const
{
    gfx::Rect r = inWindow(*view);
    gfx::Point centre { r.midX(), r.midY() };
    if (!window()->bounds().contains(centre))
        return false;
    if (keyboardShown() && centre.y >= keyboardTop())
        return false;
    auto hit = window()->hitTest(centre);
    return hit && (hit == view || hit->isDescendantOfView(view.get()));
}

// Finds a point where a click starts nothing, for ending editing: none of the views from the hit
// view up to the window may be a text input, control, navigation or tab bar, table cell, or a view
// with a tap recognizer other than the screen itself.
std::optional<gfx::Point> AppWindowFixture::quietPoint(const std::shared_ptr<ui::View>& screen) const
{
    // Scans above the keyboard when it shows, otherwise stops 60 points short of the window
    // bottom.
    double bottom = keyboardShown() ? keyboardTop() - 2 : window()->bounds().height() - 60;
    // A grid from y 70 in steps of 7 and from x 4 to 375 in steps of 17, row by row, returning the
    // first quiet point.
    for (double y = 70; y < bottom; y += 7) {
        for (double x = 4; x < 375; x += 17) {
            auto hit = window()->hitTest({ x, y });
            bool quiet = hit != nullptr;
            for (auto v = hit; quiet && v && v != window(); v = v->superview()) {
                bool tappable = v != screen
                    && std::any_of(v->gestureRecognizers().begin(), v->gestureRecognizers().end(),
                        [](const auto& r) { return dynamic_cast<ui::TapGestureRecognizer*>(r.get()); });
                if (ui::isTextInput(*v) || dynamic_cast<ui::Control*>(v.get()) || dynamic_cast<ui::NavigationBar*>(v.get())
                    || dynamic_cast<ui::TabBar*>(v.get()) || dynamic_cast<ui::TableViewCell*>(v.get()) || tappable)
                    quiet = false;
            }
            if (quiet)
                return gfx::Point { x, y };
        }
    }
    return std::nullopt;
}

// Fails the case when the grid has no quiet point.
void AppWindowFixture::clickOutside(const std::shared_ptr<ui::View>& screen)
{
    auto point = quietPoint(screen);
    ASSERT_TRUE(point) << "a quiet place to click";
    click(*point);
}

// Needs a host, since it sends wheel events through SDL. Scrolls the input's nearest scroll view
// one wheel step at a time, up to 40 steps, until the input is reachable.
void AppWindowFixture::scrollToReach(const std::shared_ptr<ui::View>& input)
{
    for (int step = 0; step < 40 && !reachable(input); ++step) {
        gfx::Rect r = inWindow(*input);
        std::shared_ptr<ui::View> scroll;
        // The innermost scrolling ancestor is used; an input with none fails the case.
        for (auto v = input->superview(); v && !scroll; v = v->superview())
            if (std::dynamic_pointer_cast<ui::ScrollView>(v))
                scroll = v;
        ASSERT_TRUE(scroll) << "nothing scrolls the input into reach";
        gfx::Rect area = inWindow(*scroll);
        gfx::Rect pixels = host->windowPixelsForRect({ area.midX(), area.midY(), 0, 0 });
        SDL_Event wheel {};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        // Wheel y -1 when the input lies below the middle of the scroll area, +1 otherwise; the
        // direction is re-chosen after each step.
        double down = r.midY() > area.midY() ? -1 : 1;
        wheel.wheel.y = int(down);
        wheel.wheel.preciseY = float(down);
        wheel.wheel.mouseX = int(pixels.x());
        wheel.wheel.mouseY = int(pixels.y());
        push(wheel);
        pump();
    }
}

// Picks default text by the field's kind: secure fields get a password, phone, number and decimal
// pads get digits, and anything else is composed from pinyin into Chinese. An empty pinyin means
// the text is typed directly.
AppWindowFixture::Entry AppWindowFixture::entryFor(const ui::View& input)
{
    auto field = dynamic_cast<const ui::TextField*>(&input);
    if (field && field->isSecureTextEntry())
        return { "", "abc12345" };
    if (field) {
        switch (field->keyboardType()) {
        case ui::KeyboardType::PhonePad:
            return { "", "13800138000" };
        case ui::KeyboardType::NumberPad:
            return { "", "123456" };
        case ui::KeyboardType::DecimalPad:
        case ui::KeyboardType::NumbersAndPunctuation:
            return { "", "60" };
        default:
            break;
        }
    }
    return { "wangxiaoming", "王小明" };
}

namespace {

// Empty for inputs that are neither text fields nor text views.
std::string inputText(const std::shared_ptr<ui::View>& input)
{
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(input))
        return field->text();
    if (auto view = std::dynamic_pointer_cast<ui::TextView>(input))
        return view->text();
    return {};
}

}

// Fills in each text input of a screen with a real click and typing, in order. entries overrides
// the default text per input, and inputs overrides the order found. After each input it checks
// focus, keyboard, input method and position, and at the end that a click beside the inputs ends
// editing and the screen returns to its frame.
std::vector<std::pair<std::shared_ptr<ui::View>, std::string>> AppWindowFixture::fillIn(const std::shared_ptr<ui::ViewController>& controller,
    const std::string& name, const std::map<ui::View*, Entry>& entries, std::vector<std::shared_ptr<ui::View>> inputs)
{
    std::vector<std::pair<std::shared_ptr<ui::View>, std::string>> typed;
    auto screen = controller->view();
    auto top = topView();
    // The top view's frame is kept to prove the keyboard moved the screen back afterwards.
    gfx::Rect topFrame = top->frame();
    // Editing left open from before is ended first, so the first click starts a fresh edit.
    if (window()->firstResponder())
        clickOutside(screen);
    if (inputs.empty())
        inputs = ui::textInputsInOrder(*screen);
    EXPECT_FALSE(inputs.empty()) << name;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        auto& input = inputs[i];
        SCOPED_TRACE(name + ", input " + std::to_string(i) + " at y " + std::to_string(int(inWindow(*input).minY())));
        // A keyboard that hides the next input is dismissed before scrolling, since scrolling
        // alone may not uncover it.
        if (!reachable(input) && keyboardShown())
            clickOutside(screen);
        scrollToReach(input);
        EXPECT_TRUE(reachable(input));
        clickOn(input);
        EXPECT_TRUE(input->isFirstResponder()) << "a click on a field makes it the first responder";
        EXPECT_EQ(window()->firstResponder(), input);
        EXPECT_TRUE(keyboardShown());
        // The SDL input method must be active exactly for inputs that allow composing.
        EXPECT_EQ(host->isTextInputActive(), input->allowsInputMethod()) << "the input method runs where it may compose";
        gfx::Rect r = inWindow(*input);
        // The input's bottom must clear the keyboard by the manager's default distance, with half
        // a point of slack.
        EXPECT_LE(r.maxY(), keyboardTop() - kit::KeyboardManager::DefaultKeyboardDistance + 0.5) << "above the keys";
        EXPECT_GE(r.minY(), -0.5);
        EXPECT_TRUE(reachable(input)) << "nothing covers it";

        auto found = entries.find(input.get());
        Entry entry = found != entries.end() ? found->second : entryFor(*input);
        std::string before = inputText(input);
        if (entry.pinyin.empty())
            type(entry.text);
        else
            compose(entry.pinyin, entry.text);
        EXPECT_NE(inputText(input).find(entry.text), std::string::npos) << "typed text reaches the field: " << inputText(input);
        // Lengths are counted in UTF-16 units, so the field must grow by exactly the typed text: a
        // field that drops, repeats or limits characters fails here.
        EXPECT_EQ(fnd::utf16Length(inputText(input)), fnd::utf16Length(before) + fnd::utf16Length(entry.text));
        typed.push_back({ input, entry.text });
        advance(0.3); // hints fade out
        pump();
        renderScreenshot(*window(), "forms-" + name + "-" + std::to_string(i));
    }
    // Clicking a quiet point must end editing, hide the keyboard and stop the input method.
    clickOutside(screen);
    EXPECT_EQ(window()->firstResponder(), nullptr) << name << ": a click beside the inputs ends editing";
    EXPECT_FALSE(keyboardShown());
    EXPECT_FALSE(host->isTextInputActive());
    EXPECT_EQ(top->frame(), topFrame) << name << ": the screen is back in place";
    return typed;
}

// Follows presented controllers from the window root to the front-most and returns its view; the
// window must have a root.
std::shared_ptr<ui::View> AppWindowFixture::topView() const
{
    auto controller = window()->rootViewController();
    while (auto presented = controller->presentedViewController())
        controller = presented;
    return controller->view();
}

// Writes the SDL window's own surface as <name>.png, showing what the window displays rather than
// a separate render; it needs a host.
void AppWindowFixture::windowPicture(const std::string& name)
{
    const char* dir = std::getenv("CRATEMILL_SCREENSHOT_DIR");
    SDL_Surface* surface = SDL_GetWindowSurface(host->sdlWindow());
    // Nothing is written without the screenshot folder, a surface, or four bytes per pixel, the
    // only layout the cairo RGB24 reading supports.
    if (!dir || !surface || SDL_BYTESPERPIXEL(surface->format->format) != 4)
        return;
    // The surface stays locked while cairo reads its pixels directly, without copying them.
    SDL_LockSurface(surface);
    cairo_surface_t* picture = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(surface->pixels), CAIRO_FORMAT_RGB24, surface->w, surface->h, surface->pitch);
    cairo_surface_write_to_png(picture, (std::string(dir) + "/" + name + ".png").c_str());
    cairo_surface_destroy(picture);
    SDL_UnlockSurface(surface);
}
