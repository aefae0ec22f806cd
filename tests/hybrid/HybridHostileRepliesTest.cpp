#include "account/QVShopEditInfoController.h"
#include "hybrid/QVActivityMsgListController.h"
#include "hybrid/QVMsgListController.h"
#include "orders/QVGetCouponController.h"
#include "tests/hybrid/HybridFixture.h"
#include "tests/ui/HostileScreens.h"

using fnd::Value;

namespace {

// The script-component screens in a window on damaged store replies: the script reads the
// replies, builds native views from them and hands some to native modules (the coupon popup).
class HybridHostileReplies : public HostileScreenFixture<HybridFixture> {
protected:
    HostileScreen screen(const std::string& name);

    // Pushed on the fixture's navigation controller (above another screen when asked).
    std::shared_ptr<ui::ViewController> pushed(const std::shared_ptr<ui::ViewController>& screen, bool aboveAnother = false)
    {
        window->setRootViewController(HybridFixture::navigation);
        HybridFixture::navigation->popToRootViewController(false);
        if (aboveAnother)
            push(ui::ViewController::create());
        push(screen);
        return screen;
    }

    // The first view under the root that shows the text, if any.
    void tapText(const std::shared_ptr<ui::View>& root, const std::string& text)
    {
        if (auto view = viewShowing(root, text))
            tapOn(view);
    }
};

HostileScreen HybridHostileReplies::screen(const std::string& name)
{
    HostileScreen s;
    s.name = name;
    s.scriptReadsReplies = true;
    // The components tell a failed load in their own views.
    auto failureText = [](const std::shared_ptr<ui::ViewController>& vc) { return showsText(vc->view(), "重新加载"); };

    if (name == "Messages") {
        s.replies.add("GET", "/api/push/list", R"({"data":{"code":200,"messages":[
            {"id":1,"title":"订单已发货","content":"您的订单 20261201 已由供应商发出。","createTime":"2026-12-01 09:00:00","isRead":true},
            {"id":3,"title":"优惠券到账","content":"满200减20的优惠券已放入您的账户。","createTime":"2026-12-10 18:30:00","isRead":false}]}})");
        s.replies.add("POST", "/api/push/read/3", R"({"data":{"code":200}})");
        s.open = [this] { return pushed(QVMsgListController::create()); };
        s.act = [this](const std::shared_ptr<ui::ViewController>& vc) { tapText(vc->view(), "优惠券到账"); };
        s.failureShown = failureText;
    } else if (name == "ActivityReminders") {
        s.replies.add("GET", "/api/push/activity/remind", R"({"data":{"code":200,"newMesNum":2,"reminds":[
            {"id":7,"actId":88,"title":"双十二酱油节","content":"全场酱油满300减30。","createTime":"2026-12-11 10:00:00"},
            {"id":6,"actId":0,"title":"新品上架提醒","content":"您常购的品牌有新品上架。","createTime":"2026-12-08 08:00:00"}]}})");
        s.open = [this] { return pushed(QVActivityMsgListController::create()); };
        s.failureShown = failureText;
    } else if (name == "ReceiveCoupon") {
        // The received coupons go from the script to the native coupon popup.
        s.replies.add("GET", "/api/coupon/activity/12", R"({"data":{"code":200,"coupons":[
            {"couponId":501,"couponName":"酱油专享券","minus":20,"full":200,"startTime":"2026-12-01","endTime":"2026-12-31","received":false}]}})");
        s.replies.add("POST", "/api/coupon/receive/501", R"({"data":{"code":200,"coupons":[
            {"couponId":501,"couponName":"酱油专享券","minus":20,"full":200,"startTime":"2026-12-01","endTime":"2026-12-31"}]}})");
        s.open = [this] {
            auto route = QVMainRouter::shareObject()->parserPath("cratemill://coupon/12");
            return pushed(QVMainRouter::shareObject()->constructViewController(route));
        };
        s.act = [this](const std::shared_ptr<ui::ViewController>& vc) { tapText(vc->view(), "立即领取"); };
        s.failureShown = failureText;
    } else if (name == "ShopName") {
        s.replies.add("GET", "/api/store/info", R"({"data":{"code":200,"store":{"title":"老王便利店","address":"浦东新区"}}})");
        s.replies.add("POST", "/api/store/name", R"({"data":{"code":200}})");
        s.open = [this] { return pushed(QVShopEditInfoController::create(), true); };
        s.act = [](const std::shared_ptr<ui::ViewController>& vc) { std::dynamic_pointer_cast<QVShopEditInfoController>(vc)->onCompleteBtnClicked(); };
        s.mayClose = true;
        // A failed store load leaves the field empty for a new name.
        s.failsSilently = true;
    }
    return s;
}

}

TEST_P(HybridHostileReplies, TheScreenTakesTheDamage)
{
    walk(screen(std::get<0>(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Screens, HybridHostileReplies, hostileCases({ "Messages", "ActivityReminders", "ReceiveCoupon", "ShopName" }),
    hostileCaseName);
