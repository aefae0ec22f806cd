#include "orders/OrderScreensScenes.h"
#include "orders/QVCouponCell.h"
#include "orders/QVCouponListController.h"
#include "orders/QVCouponViewModel.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/QVRefreshBottomCell.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

const char* const ListPath = "/api/coupon/list";

std::string coupon(int id, int useStatus = 0, double minus = 10, double full = 100, const char* name = "满100减10")
{
    return R"({"couponId":)" + std::to_string(id) + R"(,"useStatus":)" + std::to_string(useStatus) + R"(,"couponName":")" + name
        + R"(","full":)" + fnd::format("%@", full) + R"(,"minus":)" + fnd::format("%@", minus)
        + R"(,"startTime":"2016-05-01 00:00:00","endTime":"2016-06-01 00:00:00"})";
}

std::string reply(const std::vector<std::string>& coupons, std::optional<int> total, const char* key = "noUseTotal")
{
    std::string list;
    for (auto& c : coupons)
        list += (list.empty() ? "" : ",") + c;
    std::string text = R"({"data":{"code":200,"coupons":[)" + list + "]";
    if (total)
        text += std::string(",\"") + key + "\":" + std::to_string(*total);
    return text + "}}";
}

std::vector<std::string> numbered(int first, int count)
{
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i)
        list.push_back(coupon(first + i));
    return list;
}

bool near(gfx::Color a, gfx::Color b)
{
    return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 && std::abs(a.blue - b.blue) < 0.01;
}

// The coupon list on a navigation controller above a root screen, in a window.
class QVCouponListTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        registerOrderScreensScenes();
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        kit::BannerMessage::dismissAllNotifications();
        if (window) {
            kit::ProgressHUD::hideAllHUDsForView(window, false);
            window->setRootViewController(nullptr);
        }
        window.reset();
        ui::Storyboard::removeStoryboard("UserCenter");
        ui::Application::sharedApplication()->resetForTesting();
        ApiFixture::TearDown();
    }

    std::shared_ptr<QVCouponListController> open(const std::string& firstReply, std::shared_ptr<QVCouponViewModel> model, int style,
        std::shared_ptr<QVCouponDetailViewModel> chosen = nullptr)
    {
        server->route("GET", ListPath, Reply::json(firstReply));
        auto list = QVBaseViewController::controllerWithViewModel<QVCouponListController>(model, "UserCenter");
        EXPECT_TRUE(list);
        if (!list)
            return nullptr;
        list->setStyle(style);
        list->setSelectedCoupon(chosen);
        list->setTitle("优惠券");
        root = ui::ViewController::create();
        navigation = ui::NavigationController::create(root);
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        navigation->pushViewController(list, false);
        window->layoutIfNeeded();
        settle();
        return list;
    }

    void settle()
    {
        drain();
        advance(1);
        drain();
        window->layoutIfNeeded();
    }

    std::shared_ptr<QVCouponCell> row(const QVCouponListController& list, std::ptrdiff_t r)
    {
        return std::dynamic_pointer_cast<QVCouponCell>(list.couponTable()->cellForRowAtIndexPath({ 0, r }));
    }

    std::vector<std::string> hudTexts() const
    {
        std::vector<std::string> texts;
        for (auto& hud : kit::ProgressHUD::allHUDsForView(window))
            texts.push_back(hud->labelText());
        return texts;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
};

std::shared_ptr<QVCouponViewModel> model(std::int64_t type, std::optional<double> orderTotal = std::nullopt)
{
    auto m = QVCouponViewModel::create();
    m->setType(type);
    if (orderTotal)
        m->setOrderTotal(Value(*orderTotal));
    return m;
}

}

TEST_F(QVCouponListTest, BrowsingPagesThroughTheCouponsWithoutThePanel)
{
    auto list = open(reply(numbered(1, 100), 150), model(0), 0);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->panelView()->isHidden());
    EXPECT_TRUE(list->emptyCouponView()->isHidden());
    auto table = list->couponTable();
    ASSERT_EQ(table->numberOfRowsInSection(0), 101) << "100 coupons and the paging row";
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({ 0, 0 }).height(), QVCouponCell::Height);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({ 0, 100 }).height(), QVCouponListController::BottomRowHeight);
    auto first = row(*list, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->moneyLabel()->text(), "￥10");
    EXPECT_EQ(first->couponTitleLabel()->text(), "满100减10");
    EXPECT_EQ(first->durationLabel()->text(), "2016.05.01-2016.05.31") << "the period ends the second before midnight";
    EXPECT_EQ(first->comditionLabel()->text(), "满100元可用");
    EXPECT_TRUE(first->selectedCouponImageView()->isHidden()) << "no tick box while browsing";
    EXPECT_EQ(server->requestsTo(ListPath).size(), 1u);

    server->route("GET", ListPath, Reply::json(reply(numbered(101, 30), std::nullopt)));
    table->scrollToRowAtIndexPath({ 0, 100 }, ui::TableViewScrollPosition::Bottom, false);
    window->layoutIfNeeded();
    settle();
    auto requests = server->requestsTo(ListPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].params["offset"], "100");
    EXPECT_EQ(requests[1].params["allCount"], "false");
    EXPECT_EQ(list->viewModel()->total(), 130);
    EXPECT_EQ(table->numberOfRowsInSection(0), 130) << "the short page removed the paging row";

    // A tap while browsing chooses nothing.
    table->tap({ 0, 120 });
    EXPECT_FALSE(list->selectedCoupon());
}

TEST_F(QVCouponListTest, UsedAndExpiredCouponsAlwaysLookDisabled)
{
    auto list = open(reply({ coupon(1, 0), coupon(2, 3) }, 2, "usedTotal"), model(1), 0);
    ASSERT_TRUE(list);
    for (std::ptrdiff_t r : { 0, 1 }) {
        auto cell = row(*list, r);
        ASSERT_TRUE(cell);
        EXPECT_FALSE(cell->enable());
        EXPECT_TRUE(cell->selectedCouponImageView()->isHidden());
        EXPECT_EQ(cell->bk()->image(), gfx::Image::named("CouponIcon_Disable"));
        for (auto& label : { cell->moneyLabel(), cell->couponTitleLabel(), cell->durationLabel(), cell->comditionLabel() })
            EXPECT_TRUE(near(label->textColor(), C4()));
    }
}

TEST_F(QVCouponListTest, TheChooserTicksClearsAndConfirms)
{
    auto earlier = QVBaseViewModel::initWithInfo<QVCouponDetailViewModel>(Value::parseJson(coupon(2, 0, 5)).value());
    auto m = model(0, 256.5);
    m->setSelectedCoupon(earlier);
    auto list = open(reply({ coupon(1, 1, 20), coupon(2, 0, 5), coupon(3, 0, 8.5) }, std::nullopt), m, 1, earlier);
    ASSERT_TRUE(list);
    auto requests = server->requestsTo(ListPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].params["amount"], "256.5");
    EXPECT_FALSE(list->panelView()->isHidden());
    ASSERT_TRUE(list->couponTable()->tableFooterView());
    EXPECT_DOUBLE_EQ(list->couponTable()->tableFooterView()->frame().height(), list->panelView()->frame().height());
    EXPECT_FALSE(list->refreshView()->superview()) << "the chooser cannot be pulled down after its first load";
    EXPECT_EQ(list->couponSelectedLabel()->text(), "已使用5元优惠券");

    auto table = list->couponTable();
    auto unusable = row(*list, 0);
    ASSERT_TRUE(unusable);
    EXPECT_FALSE(unusable->enable());
    EXPECT_TRUE(unusable->selectedCouponImageView()->isHidden());
    EXPECT_EQ(row(*list, 1)->selectedCouponImageView()->image(), gfx::Image::named("selectedCoupon")) << "the earlier choice";
    EXPECT_FALSE(row(*list, 2)->selectedCouponImageView()->isHidden());
    EXPECT_FALSE(row(*list, 2)->selectCoupon());

    struct Tap {
        std::ptrdiff_t row;
        std::optional<std::int64_t> chosen;
        const char* label;
    };
    const Tap taps[] = {
        { 0, 2, "已使用5元优惠券" }, // unusable: nothing changes
        { 2, 3, "已使用8.5元优惠券" },
        { 2, std::nullopt, "未选择优惠券" }, // a second tap clears
        { 1, 2, "已使用5元优惠券" },
        { 1, std::nullopt, "未选择优惠券" },
    };
    for (auto& tap : taps) {
        SCOPED_TRACE(tap.row);
        table->tap({ 0, tap.row });
        window->layoutIfNeeded();
        auto chosen = list->selectedCoupon();
        EXPECT_EQ(chosen ? std::optional<std::int64_t>(chosen->couponId()) : std::nullopt, tap.chosen);
        EXPECT_EQ(list->couponSelectedLabel()->text(), tap.label);
        for (std::ptrdiff_t r : { 1, 2 })
            EXPECT_EQ(row(*list, r)->selectCoupon(), tap.chosen && *tap.chosen == r + 1);
        EXPECT_EQ(m->selectedCoupon(), earlier) << "nothing reaches the model before the confirm button";
    }
    list->sureBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(1);
    EXPECT_FALSE(m->selectedCoupon()) << "the cleared choice is confirmed";
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(QVCouponListTest, LeavingByTheBackButtonConfirmsNothing)
{
    auto m = model(0, 99);
    auto list = open(reply({ coupon(7, 0, 10) }, std::nullopt), m, 1);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->couponSelectedLabel()->text(), "未选择优惠券");
    list->couponTable()->tap({ 0, 0 });
    EXPECT_EQ(list->couponSelectedLabel()->text(), "已使用10元优惠券");
    navigation->popViewController(false);
    settle();
    EXPECT_FALSE(m->selectedCoupon());
}

TEST_F(QVCouponListTest, TheEmptyViewFollowsEachLoadAndAFailureToasts)
{
    auto list = open(reply({}, 0), model(0), 0);
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->emptyCouponView()->isHidden());
    EXPECT_EQ(list->couponTable()->numberOfRowsInSection(0), 0);

    server->route("GET", ListPath, Reply::json(R"({"data":{"code":500,"desc":"系统繁忙"}})"));
    list->refreshView()->beginRefreshing();
    drain();
    EXPECT_EQ(hudTexts(), std::vector<std::string> { "系统繁忙" });
    settle();
    EXPECT_FALSE(list->refreshView()->isRefreshing());
    EXPECT_FALSE(list->emptyCouponView()->isHidden());

    server->route("GET", ListPath, Reply::json(reply({ coupon(1) }, 1)));
    list->refreshView()->beginRefreshing();
    settle();
    EXPECT_TRUE(list->emptyCouponView()->isHidden()) << "a load that brings coupons hides the empty view";
    EXPECT_EQ(list->couponTable()->numberOfRowsInSection(0), 1);
}

TEST_F(QVCouponListTest, TheChooserRenders)
{
    auto m = model(0, 300);
    std::vector<std::string> coupons { coupon(1, 0, 20, 200, "新店满200减20"), coupon(2, 0, 8.5, 100, "满100减8.5"),
        coupon(3, 1, 50, 500, "满500减50") };
    auto list = open(reply(coupons, std::nullopt), m, 1);
    ASSERT_TRUE(list);
    list->couponTable()->tap({ 0, 0 });
    window->layoutIfNeeded();
    auto image = renderScreenshot(*window, "coupon-chooser");
    ASSERT_TRUE(image);
    EXPECT_TRUE(near(pixelAt(image, 375 - 20, 667 - 20), C7())) << "the confirm button";
    EXPECT_EQ(list->couponSelectedLabel()->text(), "已使用20元优惠券");
}

// A coupon's period names local days: its first day is that of startTime, its last that of the
// second before endTime, so a coupon that ends at midnight ends the day before and one that ends
// at 23:59:59 or a second after midnight ends on that second's day; at a month's, a leap
// February's and a year's end too.
TEST_F(QVCouponListTest, ThePeriodEndsOnTheDayOfTheLastSecondBeforeTheEnd)
{
    struct Case {
        const char* start;
        const char* end;
        const char* period;
    };
    const Case cases[] = {
        { "2026-12-01 00:00:00", "2027-01-01 00:00:00", "2026.12.01-2026.12.31" },
        { "2026-12-01 00:00:00", "2026-12-31 23:59:59", "2026.12.01-2026.12.31" },
        { "2026-12-31 23:59:59", "2027-01-01 00:00:01", "2026.12.31-2027.01.01" },
        { "2026-11-30 23:59:59", "2026-12-01 00:00:00", "2026.11.30-2026.11.30" },
        { "2028-02-28 00:00:00", "2028-03-01 00:00:00", "2028.02.28-2028.02.29" },
        { "2027-02-28 00:00:00", "2027-03-01 00:00:00", "2027.02.28-2027.02.28" },
    };
    auto cell = QVCouponCell::create();
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " to " + c.end);
        auto text = R"({"couponId":1,"couponName":"满100减10","full":100,"minus":10,"startTime":")" + std::string(c.start)
            + R"(","endTime":")" + c.end + R"("})";
        cell->bindViewModel(QVBaseViewModel::initWithInfo<QVCouponDetailViewModel>(Value::parseJson(text).value()));
        EXPECT_EQ(cell->durationLabel()->text(), c.period);
    }
}
