#include "orders/OrderScreensScenes.h"
#include "orders/QVCouponController.h"
#include "orders/QVCouponListController.h"
#include "orders/QVCouponViewModel.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "tests/ui/Screenshot.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;

namespace {

const char* const ListPath = "/api/coupon/list";

std::string coupon(int id, int useStatus)
{
    return R"({"couponId":)" + std::to_string(id) + R"(,"useStatus":)" + std::to_string(useStatus)
        + R"(,"couponName":"满100减10","full":100,"minus":10,"startTime":"2016-05-01 00:00:00","endTime":"2016-06-01 00:00:00"})";
}

// The coupon pages in a navigation controller in a window. The store's coupon list answers by
// "status" with the reply scripted for that status (the counts part of it as given).
class QVCouponPagesTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        registerOrderScreensScenes();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        script("0", R"("noUseTotal":3,"usedTotal":12,"passTotal":0)", 3, 0);
        script("1", R"("noUseTotal":3,"usedTotal":12,"passTotal":0)", 2, 1);
        script("-1", R"("noUseTotal":3,"usedTotal":12,"passTotal":0)", 0, 2);
        server->route("GET", ListPath, [this](const LoopbackServer::Request& request) {
            std::lock_guard lock(mutex);
            auto status = request.params.count("status") ? request.params.at("status") : std::string();
            ++requestsByStatus[status];
            auto it = replies.find(status);
            return it == replies.end() ? Reply::text("", "text/plain", 404) : Reply::json(it->second);
        });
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

    void script(const std::string& status, const std::string& counts, int coupons, int useStatus)
    {
        std::string list;
        for (int i = 0; i < coupons; ++i)
            list += (list.empty() ? "" : ",") + coupon(i + 1, useStatus);
        std::lock_guard lock(mutex);
        replies[status] = R"({"data":{"code":200,"coupons":[)" + list + "]" + (counts.empty() ? "" : "," + counts) + "}}";
    }

    int requests(const std::string& status)
    {
        std::lock_guard lock(mutex);
        return requestsByStatus[status];
    }

    std::shared_ptr<QVCouponController> open()
    {
        auto pages = QVBaseViewController::controllerWithViewModel<QVCouponController>(nullptr, "UserCenter");
        EXPECT_TRUE(pages);
        if (!pages)
            return nullptr;
        navigation = ui::NavigationController::create(pages);
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        settle();
        return pages;
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            drain();
            advance(1);
        }
        drain();
        window->layoutIfNeeded();
    }

    std::shared_ptr<QVCouponListController> shownPage(const QVCouponController& pages)
    {
        auto shown = pages.pageViewController()->viewControllers();
        return shown.empty() ? nullptr : std::dynamic_pointer_cast<QVCouponListController>(shown.back());
    }

    std::int64_t shownType(const QVCouponController& pages)
    {
        auto page = shownPage(pages);
        return page && page->viewModel() ? page->viewModel()->type() : 99;
    }

    std::vector<std::string> tagTitles(const QVCouponController& pages)
    {
        std::vector<std::string> titles;
        for (auto& button : pages.segmentTag()->btns())
            titles.push_back(button->titleForState(ui::ControlStateNormal).value_or("?"));
        return titles;
    }

    void swipe(const QVCouponController& pages, double dx)
    {
        pages.pageViewController()->scrollView()->dragBy(dx, 0, { dx * 6, 0 });
        advance(2);
        settle();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
    std::mutex mutex;
    std::map<std::string, std::string> replies;
    std::map<std::string, int> requestsByStatus;
};

using Titles = std::vector<std::string>;

}

TEST_F(QVCouponPagesTest, OpensOnTheUnusedPageWithTheCountsOfItsFirstReply)
{
    auto pages = open();
    ASSERT_TRUE(pages);
    ASSERT_TRUE(pages->viewModel()) << "a screen opened without a model makes one";
    ASSERT_EQ(pages->orderControllers().size(), 3u);
    const std::int64_t types[] = { 0, 1, -1 };
    for (std::size_t i = 0; i < 3; ++i) {
        auto& page = pages->orderControllers()[i];
        ASSERT_TRUE(page);
        EXPECT_EQ(page->viewModel()->type(), types[i]);
        EXPECT_NE(page->viewModel(), pages->viewModel()) << "each page has its own model";
        EXPECT_EQ(page->fatherController(), pages);
        EXPECT_EQ(pages->subControllerIndex(page), std::int64_t(i));
    }
    EXPECT_EQ(pages->segmentTag()->value(), 0);
    EXPECT_EQ(shownType(*pages), 0);
    EXPECT_EQ(tagTitles(*pages), (Titles { "未使用(3)", "已使用(12)", "已过期(0)" }));
    EXPECT_EQ(requests("0"), 1);
    EXPECT_EQ(requests("-1"), 0) << "a page loads when it is first shown (or readied beside the shown one)";
    EXPECT_EQ(shownPage(*pages)->viewModel()->coupons().size(), 3u);
}

TEST_F(QVCouponPagesTest, EachPageRetitlesTheTagsOnceForItsOwnFirstReply)
{
    auto pages = open();
    ASSERT_TRUE(pages);
    // The expired page's first reply carries other counts: they replace the titles once.
    script("-1", R"("noUseTotal":4,"usedTotal":13,"passTotal":1)", 2, 2);
    pages->segmentTag()->btns()[2]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    EXPECT_EQ(shownType(*pages), -1);
    EXPECT_EQ(requests("-1"), 1);
    EXPECT_EQ(tagTitles(*pages), (Titles { "未使用(4)", "已使用(13)", "已过期(1)" }));

    // Later refreshes of a page leave the titles alone.
    script("0", R"("noUseTotal":9,"usedTotal":9,"passTotal":9)", 3, 0);
    pages->orderControllers()[0]->viewModel()->queryCoupons()->execute(true);
    settle();
    EXPECT_EQ(tagTitles(*pages), (Titles { "未使用(4)", "已使用(13)", "已过期(1)" }));
}

TEST_F(QVCouponPagesTest, AMissingOrUnreadableCountKeepsItsTitle)
{
    struct Case {
        const char* counts;
        Titles titles;
    };
    const Case cases[] = {
        { "", { "未使用", "已使用", "已过期" } },
        { R"("noUseTotal":5)", { "未使用(5)", "已使用", "已过期" } },
        { R"("noUseTotal":"5","usedTotal":null,"passTotal":true)", { "未使用", "已使用", "已过期" } },
        { R"("noUseTotal":0,"usedTotal":2.5,"passTotal":{"n":1})", { "未使用(0)", "已使用(2.5)", "已过期" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.counts);
        for (auto status : { "0", "1", "-1" })
            script(status, c.counts, 1, 0);
        auto pages = open();
        ASSERT_TRUE(pages);
        EXPECT_EQ(tagTitles(*pages), c.titles);
        window->setRootViewController(nullptr);
        navigation.reset();
    }
}

TEST_F(QVCouponPagesTest, TagsAndSwipesKeepThePageInStepWithoutWrapping)
{
    auto pages = open();
    ASSERT_TRUE(pages);
    auto tags = pages->segmentTag();

    swipe(*pages, 150); // towards a page before the first: there is none
    EXPECT_EQ(shownType(*pages), 0);
    EXPECT_EQ(tags->value(), 0);

    swipe(*pages, -150);
    EXPECT_EQ(shownType(*pages), 1);
    EXPECT_EQ(tags->value(), 1) << "a finished swipe moves the tags";
    swipe(*pages, -150);
    EXPECT_EQ(shownType(*pages), -1);
    EXPECT_EQ(tags->value(), 2);
    swipe(*pages, -150); // past the last page: nothing
    EXPECT_EQ(shownType(*pages), -1);
    EXPECT_EQ(tags->value(), 2);

    tags->btns()[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    EXPECT_EQ(tags->value(), 0);
    EXPECT_EQ(shownPage(*pages), pages->orderControllers()[0]);
    // A tap on the selected tag shows the same page again.
    tags->btns()[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    EXPECT_EQ(shownPage(*pages), pages->orderControllers()[0]);
    EXPECT_EQ(pages->pageViewController()->viewControllers().size(), 1u);

    // The data source itself: no wrap-around at either end.
    auto& source = *pages;
    auto& pvc = *pages->pageViewController();
    EXPECT_EQ(source.viewControllerBeforeViewController(pvc, pages->orderControllers()[0]), nullptr);
    EXPECT_EQ(source.viewControllerAfterViewController(pvc, pages->orderControllers()[2]), nullptr);
    EXPECT_EQ(source.viewControllerAfterViewController(pvc, pages->orderControllers()[0]), pages->orderControllers()[1]);
    EXPECT_EQ(source.viewControllerBeforeViewController(pvc, pages->orderControllers()[2]), pages->orderControllers()[1]);
}

TEST_F(QVCouponPagesTest, TheCouponPagesRender)
{
    auto pages = open();
    ASSERT_TRUE(pages);
    const char* names[] = { "coupon-pages-unused", "coupon-pages-used", "coupon-pages-expired" };
    for (std::size_t i = 0; i < 3; ++i) {
        pages->segmentTag()->btns()[i]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        settle();
        advance(1);
        window->layoutIfNeeded();
        auto image = renderScreenshot(*window, names[i]);
        ASSERT_TRUE(image);
        EXPECT_EQ(pages->segmentTag()->value(), std::int64_t(i));
    }
    EXPECT_EQ(tagTitles(*pages), (Titles { "未使用(3)", "已使用(12)", "已过期(0)" }));
}
