#include "orders/OrderScreensScenes.h"
#include "orders/QVOderMainInfoCell.h"
#include "orders/QVOrderDetailController.h"
#include "orders/QVOrderHeader.h"
#include "orders/QVOrderListContainer.h"
#include "orders/QVOrderListController.h"
#include "orders/QVOrderListViewModel.h"
#include "orders/QVOrderProductCell.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/QVRefreshBottomCell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

std::string bill(int id, const char* status = "submit", const char* payStatus = "wait", double total = 128.5)
{
    return R"({"billId":)" + std::to_string(id) + R"(,"agentName":"供应商)" + std::to_string(id) + R"(","code":"DD2016050)" + std::to_string(id)
        + R"(","total":)" + fnd::format("%@", total) + R"(,"saleDate":"2016-05-0)" + std::to_string(1 + id % 9) + R"( 10:00:00","status":")"
        + status + R"(","payStatus":")" + payStatus + R"("})";
}

std::string listReply(const std::vector<std::string>& bills, std::optional<int> total)
{
    std::string list;
    for (auto& b : bills)
        list += (list.empty() ? "" : ",") + b;
    std::string text = R"({"data":{"code":200,"bills":[)" + list + "]";
    if (total)
        text += ",\"total\":" + std::to_string(*total);
    return text + "}}";
}

std::vector<std::string> numbered(int first, int count)
{
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i)
        list.push_back(bill(first + i));
    return list;
}

std::string listPath(const std::string& key) { return "/api/bill/main/list/" + key; }

// The order screens in a navigation controller in a window, against the loopback store.
class OrderScreensTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        registerOrderScreensScenes();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        for (auto key : { "all", "waitCheck", "checked", "finish" })
            server->route("GET", listPath(key), Reply::json(listReply({}, 0)));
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
        ui::Nib::removeNib("QVOrderHeader");
        ui::Application::sharedApplication()->resetForTesting();
        ApiFixture::TearDown();
    }

    std::shared_ptr<QVOrderListContainer> openList(const std::string& oriType)
    {
        auto container = QVBaseViewController::controllerWithViewModel<QVOrderListContainer>(nullptr, "UserCenter");
        EXPECT_TRUE(container);
        if (!container)
            return nullptr;
        container->setOriType(oriType);
        navigation = ui::NavigationController::create(container);
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        settle();
        return container;
    }

    // Lets loads (and the requests that their replies start) end, and animations finish.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            drain();
            advance(1);
        }
        drain();
        window->layoutIfNeeded();
    }

    std::shared_ptr<QVOrderListController> shownPage(const QVOrderListContainer& container)
    {
        auto shown = container.pageViewController()->viewControllers();
        return shown.empty() ? nullptr : std::dynamic_pointer_cast<QVOrderListController>(shown.back());
    }

    std::shared_ptr<QVOderMainInfoCell> card(const QVOrderListController& page, std::ptrdiff_t section)
    {
        return std::dynamic_pointer_cast<QVOderMainInfoCell>(page.orderTable()->cellForRowAtIndexPath({ section, 0 }));
    }

    std::shared_ptr<ui::AlertController> shownAlert() const
    {
        return std::dynamic_pointer_cast<ui::AlertController>(navigation ? navigation->presentedViewController() : nullptr);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
};

}

TEST_F(OrderScreensTest, TheFirstTabFollowsOriType)
{
    struct Case {
        const char* oriType;
        std::int64_t tab;
        const char* status;
    };
    const Case cases[] = { { "finish", 3, "finish" }, { "waitCheck", 1, "waitCheck" }, { "checked", 2, "checked" }, { "all", 0, "all" },
        { "abc", 0, "all" }, { "", 0, "all" } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.oriType);
        auto container = openList(c.oriType);
        ASSERT_TRUE(container);
        EXPECT_EQ(container->segmentTag()->value(), c.tab);
        ASSERT_EQ(container->orderControllers().size(), 4u);
        auto page = shownPage(*container);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->viewModel()->status(), c.status);
        EXPECT_EQ(container->subControllerIndex(page), c.tab);
        EXPECT_EQ(page->fatherController(), container);
        EXPECT_FALSE(server->requestsTo(listPath(c.status)).empty()) << "the shown page loads";
    }
}

TEST_F(OrderScreensTest, TabsAndSwipesMoveTogether)
{
    auto container = openList("all");
    ASSERT_TRUE(container);
    auto tags = container->segmentTag();
    auto scroll = container->pageViewController()->scrollView();
    scroll->dragBy(-150, 0, { -900, 0 });
    advance(2);
    settle();
    EXPECT_EQ(shownPage(*container)->viewModel()->status(), "waitCheck");
    EXPECT_EQ(tags->value(), 1) << "the strip follows the swipe";

    tags->btns()[3]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    EXPECT_EQ(tags->value(), 3);
    EXPECT_EQ(shownPage(*container)->viewModel()->status(), "finish");
    EXPECT_EQ(container->pageViewController()->viewControllers().back(), container->orderControllers()[3]);
}

TEST_F(OrderScreensTest, PagesOfTwentyUntilAShortPage)
{
    server->route("GET", listPath("all"), Reply::json(listReply(numbered(1, 20), 45)));
    auto container = openList("all");
    ASSERT_TRUE(container);
    auto page = shownPage(*container);
    ASSERT_TRUE(page);
    auto table = page->orderTable();
    ASSERT_EQ(table->numberOfSections(), 21) << "twenty cards and the paging row";
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({ 0, 0 }).height(), QVOrderListController::CardHeight);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({ 20, 0 }).height(), QVOrderListController::BottomRowHeight);
    auto first = server->requestsTo(listPath("all")).front();
    EXPECT_EQ(first.params["offset"] + "/" + first.params["limit"] + "/" + first.params["allCount"], "0/20/true");

    server->route("GET", listPath("all"), Reply::json(listReply(numbered(21, 5), std::nullopt)));
    table->scrollToRowAtIndexPath({ 20, 0 }, ui::TableViewScrollPosition::Bottom, false);
    window->layoutIfNeeded();
    settle();
    auto requests = server->requestsTo(listPath("all"));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].params["offset"] + "/" + requests[1].params["limit"] + "/" + requests[1].params["allCount"], "20/20/false");
    EXPECT_EQ(page->viewModel()->total(), 25);
    EXPECT_EQ(table->numberOfSections(), 25) << "the short page removed the paging row";

    // An empty refresh empties the list.
    server->route("GET", listPath("all"), Reply::json(listReply({}, 0)));
    page->refreshView()->beginRefreshing();
    settle();
    EXPECT_EQ(table->numberOfSections(), 0);
}

TEST_F(OrderScreensTest, CardsFollowTheirStatus)
{
    struct Case {
        const char* status;
        const char* payStatus;
        const char* text;
        bool cancel, pay, paid;
    };
    const Case cases[] = {
        { "submit", "wait", "等待审核", true, false, false },
        { "approve", "wait", "等待收货", false, true, false },
        { "approve", "succ", "等待收货", false, false, true },
        { "delivery", "wait", "等待付款", false, true, false },
        { "delivery", "success", "已经完成", false, false, true },
        { "cancel", "wait", "已经取消", false, false, false },
        { "layup", "wait", "已经搁置", false, false, false },
        { "disable", "wait", "审核失败", false, false, false },
        { "abc", "wait", "", false, false, false },
    };
    std::vector<std::string> bills;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        bills.push_back(bill(int(i + 1), cases[i].status, cases[i].payStatus, 10.0 * double(i + 1) + 0.456));
    bills.push_back(R"({"billId":99,"agentName":"无单号","status":"submit","total":1})");
    server->route("GET", listPath("all"), Reply::json(listReply(bills, int(bills.size()))));
    auto container = openList("all");
    auto page = shownPage(*container);
    ASSERT_TRUE(page);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].status + std::string("/") + cases[i].payStatus);
        page->orderTable()->scrollToRowAtIndexPath({ std::ptrdiff_t(i), 0 }, ui::TableViewScrollPosition::Middle, false);
        window->layoutIfNeeded();
        auto cell = card(*page, std::ptrdiff_t(i));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->statusLabel()->text(), cases[i].text);
        EXPECT_EQ(!cell->cancelBtn()->isHidden(), cases[i].cancel);
        EXPECT_EQ(!cell->payBtn()->isHidden(), cases[i].pay);
        EXPECT_EQ(!cell->payLabel()->isHidden(), cases[i].paid);
        EXPECT_EQ(cell->agentLabel()->text(), "供应商" + std::to_string(i + 1));
        EXPECT_EQ(cell->codeLabel()->text(), "DD2016050" + std::to_string(i + 1));
        EXPECT_EQ(cell->priceLabel()->text(), "￥" + fnd::format("%@", 10 * (i + 1)) + ".46");
    }
    page->orderTable()->scrollToRowAtIndexPath({ 9, 0 }, ui::TableViewScrollPosition::Bottom, false);
    window->layoutIfNeeded();
    auto noCode = card(*page, 9);
    ASSERT_TRUE(noCode);
    EXPECT_EQ(noCode->codeLabel()->text(), "") << "a header without a number shows none";
    EXPECT_EQ(noCode->timeLabel()->text(), "");

    // A reused card follows only its latest header.
    auto reused = QVOderMainInfoCell::create();
    auto a = QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(Value::parseJson(bill(1, "approve", "success")).value());
    auto b = QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(Value::parseJson(bill(2, "submit")).value());
    reused->bindViewModel(a, {}, {});
    EXPECT_FALSE(reused->payLabel()->isHidden());
    reused->prepareForReuse();
    reused->bindViewModel(b, {}, {});
    EXPECT_TRUE(reused->payLabel()->isHidden()) << "hidden again at each binding";
    a->setStatus(std::string("cancel"));
    EXPECT_EQ(reused->statusLabel()->text(), "等待审核");
    b->setStatus(std::string("delivery"));
    EXPECT_EQ(reused->statusLabel()->text(), "等待付款");
    EXPECT_FALSE(reused->payBtn()->isHidden());
}

TEST_F(OrderScreensTest, CancellingAsksFirstThenRefreshesTheStatus)
{
    server->route("GET", listPath("all"), Reply::json(listReply({ bill(7, "submit") }, 1)));
    auto container = openList("all");
    auto page = shownPage(*container);
    ASSERT_TRUE(page);
    auto cell = card(*page, 0);
    ASSERT_TRUE(cell);

    cell->cancelBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(1);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "是否取消订单");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[1]->title(), "否");
    alert->tapAction(1);
    settle();
    EXPECT_TRUE(server->requestsTo("/api/bill/cancel/7").empty()) << "否 sends nothing";

    server->route("POST", "/api/bill/cancel/7", Reply::json(R"({"data":{"code":200}})"));
    server->route("GET", "/api/bill/status/7", Reply::json(R"({"data":{"code":200,"status":"cancel","payStatus":"wait"}})"));
    cell->cancelBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(1);
    alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->tapAction(0);
    settle();
    EXPECT_EQ(server->requestsTo("/api/bill/cancel/7").size(), 1u);
    EXPECT_EQ(server->requestsTo("/api/bill/status/7").size(), 1u);
    EXPECT_EQ(card(*page, 0)->statusLabel()->text(), "已经取消");
    EXPECT_TRUE(card(*page, 0)->cancelBtn()->isHidden());
    EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(window).empty());

    // A refused cancel still refreshes the status and alerts.
    auto other = QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(Value::parseJson(bill(8, "submit")).value());
    server->route("POST", "/api/bill/cancel/8", Reply::json(R"({"data":{"code":500,"desc":"订单已审核"}})"));
    server->route("GET", "/api/bill/status/8", Reply::json(R"({"data":{"code":200,"status":"approve"}})"));
    page->cancelBillWithOrderMainViewModel(other);
    settle();
    alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "取消订单失败");
    EXPECT_EQ(alert->message(), "订单已审核");
    EXPECT_EQ(other->status(), "approve");

    // A failed status refresh: an error banner.
    alert->tapAction(0);
    settle();
    server->route("GET", "/api/bill/status/8", Reply::json(R"({"data":{"code":500,"desc":"系统繁忙"}})"));
    page->updateOrderMainViewModelStatus(other);
    drain();
    auto banner = kit::BannerMessage::currentBanner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title(), "系统繁忙");
    EXPECT_EQ(other->status(), "approve");
}

TEST_F(OrderScreensTest, PaymentResultsRefreshTheCard)
{
    server->route("GET", listPath("all"), Reply::json(listReply({ bill(5, "approve", "wait") }, 1)));
    auto container = openList("all");
    auto page = shownPage(*container);
    ASSERT_TRUE(page);
    auto header = page->viewModel()->orders().at(0);
    server->route("GET", "/api/bill/status/5", Reply::json(R"({"data":{"code":200,"status":"approve","payStatus":"success"}})"));
    page->paySuccessWithViewModel(header, std::string("支付成功"));
    drain();
    auto banner = kit::BannerMessage::currentBanner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title(), "支付成功");
    settle();
    EXPECT_FALSE(card(*page, 0)->payLabel()->isHidden());
    EXPECT_TRUE(card(*page, 0)->payBtn()->isHidden());

    server->route("GET", "/api/bill/status/5", Reply::json(R"({"data":{"code":200,"status":"delivery","payStatus":"success"}})"));
    page->payCancelWithViewModel(header);
    settle();
    EXPECT_EQ(server->requestsTo("/api/bill/status/5").size(), 2u);
    EXPECT_EQ(card(*page, 0)->statusLabel()->text(), "已经完成");
}

TEST_F(OrderScreensTest, TheDetailShowsTheBillAndWritesItsStatusBack)
{
    server->route("GET", listPath("all"), Reply::json(listReply({ bill(12, "submit") }, 1)));
    server->route("GET", "/api/bill/12", Reply::json(R"({"data":{"code":500,"desc":"网络不给力"}})"));
    auto container = openList("all");
    auto page = shownPage(*container);
    ASSERT_TRUE(page);
    page->orderTable()->tap({ 0, 0 });
    advance(1);
    settle();
    auto detail = std::dynamic_pointer_cast<QVOrderDetailController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->viewModel()->billId(), 12);
    EXPECT_EQ(detail->orderMainViewModel(), page->viewModel()->orders()[0]);
    EXPECT_FALSE(detail->reloadView()->isHidden()) << "the failure view";
    EXPECT_TRUE(detail->detailFooterView()->isHidden());
    EXPECT_EQ(detail->orderDetailTable()->numberOfSections(), 0);

    server->route("GET", "/api/bill/12", Reply::json(R"({"data":{"code":200,"bill":{"main":{"billId":12,"agentName":"供应商12",
        "code":"DD12","total":63.5,"saleDate":"2016-05-03 08:00:00","status":"submit","payStatus":"wait","remark":"下午送"},
        "details":[{"goodsId":1,"title":"Tea","dAmount":2,"isFree":true},{"goodsId":2,"title":"可乐","price":12.5,"dAmount":1.5,"salesUnit":"箱"}]}}})"));
    detail->onReloadAction();
    settle();
    EXPECT_TRUE(detail->reloadView()->isHidden());
    EXPECT_FALSE(detail->detailFooterView()->isHidden());
    auto table = detail->orderDetailTable();
    ASSERT_EQ(table->numberOfSections(), 1);
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    auto gift = std::dynamic_pointer_cast<QVOrderProductCell>(table->cellForRowAtIndexPath({ 0, 0 }));
    auto line = std::dynamic_pointer_cast<QVOrderProductCell>(table->cellForRowAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(gift && line);
    EXPECT_EQ(gift->productTitleLabel()->text(), "[赠品]Tea");
    EXPECT_TRUE(gift->productPriceLabel()->isHidden());
    EXPECT_EQ(gift->amountLabel()->text(), "x2件");
    EXPECT_EQ(line->productTitleLabel()->text(), "可乐");
    EXPECT_EQ(line->productPriceLabel()->text(), "￥12.5");
    EXPECT_EQ(line->amountLabel()->text(), "x1.5箱");
    auto header = std::dynamic_pointer_cast<QVOrderHeader>(table->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->agentLab()->text(), "供应商12");
    EXPECT_EQ(header->dateLab()->text(), "2016-05-03");
    EXPECT_EQ(header->orderLab()->text(), "DD12");
    EXPECT_EQ(header->statusLab()->text(), "等待处理");
    EXPECT_EQ(detail->titleForFooterInSection(*table, 0), "备注\n下午送");
    auto footer = detail->detailFooterView();
    EXPECT_EQ(footer->payAmountLab()->text(), "总计:￥63.5");
    EXPECT_EQ(footer->payStatusLab()->text(), "");
    EXPECT_FALSE(footer->cancelBtn()->isHidden());
    EXPECT_TRUE(footer->payBtn()->isHidden());

    // Cancelled here: the header, the footer and the list's card follow.
    server->route("POST", "/api/bill/cancel/12", Reply::json(R"({"data":{"code":200}})"));
    server->route("GET", "/api/bill/status/12", Reply::json(R"({"data":{"code":200,"status":"cancel","payStatus":"wait"}})"));
    footer->cancelBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(1);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(detail->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "是否取消订单");
    alert->tapAction(0);
    settle();
    EXPECT_EQ(header->statusLab()->text(), "已取消");
    EXPECT_TRUE(footer->cancelBtn()->isHidden());
    EXPECT_TRUE(footer->payBtn()->isHidden());
    EXPECT_EQ(page->viewModel()->orders()[0]->status(), "cancel");
    EXPECT_EQ(server->requestsTo(listPath("all")).size(), 1u) << "the list was not reloaded";
    navigation->popViewController(false);
    settle();
    EXPECT_EQ(card(*page, 0)->statusLabel()->text(), "已经取消");
}

// A card names the local day of the sale: the last second of a day, of a month and of a year
// still belong to it, midnight to the next.
TEST_F(OrderScreensTest, ACardNamesTheDayOfTheSaleAtTheDaysEdges)
{
    struct Case {
        const char* saleDate;
        const char* day;
    };
    const Case cases[] = {
        { "2026-05-03 23:59:59", "2026-05-03" },
        { "2026-05-04 00:00:00", "2026-05-04" },
        { "2026-05-31 23:59:59", "2026-05-31" },
        { "2026-06-01 00:00:00", "2026-06-01" },
        { "2026-12-31 23:59:59", "2026-12-31" },
        { "2027-01-01 00:00:00", "2027-01-01" },
    };
    auto cell = QVOderMainInfoCell::create();
    for (auto& c : cases) {
        SCOPED_TRACE(c.saleDate);
        auto text = R"({"billId":1,"agentName":"供应商1","code":"DD1","total":1,"status":"submit","payStatus":"wait","saleDate":")"
            + std::string(c.saleDate) + R"("})";
        cell->prepareForReuse();
        cell->bindViewModel(QVBaseViewModel::initWithInfo<QVOrderMainViewModel>(Value::parseJson(text).value()), {}, {});
        EXPECT_EQ(cell->timeLabel()->text(), c.day);
    }
}

TEST(QVOrderDetailTexts, HeaderAndFooterByStatus)
{
    struct Case {
        const char* status;
        const char* payStatus;
        const char* header;
        const char* footer;
        bool cancel, pay;
    };
    const Case cases[] = {
        { "submit", "wait", "等待处理", "", true, false },
        { "approve", "wait", "等待收货", "未付款", false, true },
        { "approve", "success", "等待收货", "已付款", false, false },
        { "delivery", "wait", "已收货", "未付款", false, true },
        { "delivery", "success", "已收货", "已付款", false, false },
        { "cancel", "wait", "已取消", "", false, false },
        { "layup", "wait", "已搁置", "", false, false },
        { "disable", "wait", "审核不通过", "", false, false },
        { "abc", "wait", "abc", "", false, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto header = QVOrderMainViewModel::create();
        header->setStatus(std::string(c.status));
        header->setPayStatus(std::string(c.payStatus));
        EXPECT_EQ(QVOrderHeader::statusText(header->status()), c.header);
        auto footer = QVOrderDetailFooterView::create({ 0, 0, 375, 49 });
        auto label = ui::Label::create();
        auto cancel = ui::Button::create();
        auto pay = ui::Button::create();
        footer->addSubview(label);
        footer->addSubview(cancel);
        footer->addSubview(pay);
        footer->setPayStatusLab(label);
        footer->setCancelBtn(cancel);
        footer->setPayBtn(pay);
        footer->bindViewModel(header, {}, {});
        EXPECT_EQ(label->text(), c.footer);
        EXPECT_EQ(!cancel->isHidden(), c.cancel);
        EXPECT_EQ(!pay->isHidden(), c.pay);
    }
}

TEST_F(OrderScreensTest, TheOrderScreensRender)
{
    std::vector<std::string> bills { bill(1, "submit", "wait", 128.5), bill(2, "approve", "wait", 56), bill(3, "delivery", "success", 1024.8),
        bill(4, "cancel", "wait", 12) };
    server->route("GET", listPath("checked"), Reply::json(listReply(bills, 4)));
    auto container = openList("checked");
    ASSERT_TRUE(container);
    advance(1);
    window->layoutIfNeeded();
    auto list = renderScreenshot(*window, "order-list");
    ASSERT_TRUE(list);
    auto page = shownPage(*container);
    EXPECT_EQ(card(*page, 0)->statusLabel()->text(), "等待审核");
    EXPECT_EQ(card(*page, 2)->statusLabel()->text(), "已经完成");

    server->route("GET", "/api/bill/2", Reply::json(R"({"data":{"code":200,"bill":{"main":{"billId":2,"agentName":"供应商2",
        "code":"DD20160502","total":56,"saleDate":"2016-05-03 08:00:00","status":"approve","payStatus":"wait","remark":"请下午送货"},
        "details":[{"goodsId":1,"title":"康师傅冰红茶 500ml","price":2.5,"dAmount":12,"salesUnit":"瓶"},
        {"goodsId":2,"title":"可口可乐 330ml*24","price":26,"dAmount":1,"salesUnit":"箱"},{"goodsId":3,"title":"矿泉水","dAmount":2,"isFree":true}]}}})"));
    page->orderTable()->tap({ 1, 0 });
    advance(1);
    settle();
    auto detail = std::dynamic_pointer_cast<QVOrderDetailController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    advance(1);
    window->layoutIfNeeded();
    auto image = renderScreenshot(*window, "order-detail");
    ASSERT_TRUE(image);
    EXPECT_EQ(detail->detailFooterView()->payStatusLab()->text(), "未付款");
    EXPECT_FALSE(detail->detailFooterView()->payBtn()->isHidden());
}
