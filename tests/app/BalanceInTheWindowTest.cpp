#include "orders/QVBalanceApplyController.h"
#include "orders/QVBalanceCashCell.h"
#include "orders/QVBalanceController.h"
#include "platform/ui/TableView.h"
#include "tests/app/AppWindowFixture.h"
#include "ui/QVRefreshView.h"

#include <gtest/gtest.h>

namespace {

// The balance screen in its SDL window against the demo store program, reached as a person
// reaches it; the store's cash-outs stay in process for the whole case.
class BalanceInTheWindowTest : public AppWindowFixture {
protected:
    void SetUp() override
    {
        AppWindowFixture::SetUp();
        useTheDemoStore({ "--approve-after", "3600" });
    }
};

}

// A cash-out made from a day-book scrolled down: back on the balance screen, which refreshes its
// day-book, the list rests at its top, the "最近交易记录" header right above the first row, and the
// first row is the new cash-out in process, in view.
TEST_F(BalanceInTheWindowTest, ACashOutFromAScrolledListShowsTheHeaderAndTheNewRow)
{
    launchSignedIn(true, "demo1234");
    ASSERT_FALSE(HasFatalFailure());
    tapTab(3);
    tapText("我的余额");
    auto balance = std::dynamic_pointer_cast<QVBalanceController>(shown());
    ASSERT_TRUE(balance);
    auto table = balance->balanceTable();
    auto refresh = balance->refreshView();
    ASSERT_TRUE(table);
    ASSERT_TRUE(refresh);
    ASSERT_TRUE(runUntil([&] { settle(); return !balance->viewModel()->balanceDetailList().empty() && !refresh->triggered(); }, 60))
        << demoStore->log();
    const auto before = balance->viewModel()->balanceDetailList().size();

    // The list scrolled down with a drag.
    auto tableRect = inWindow(*table);
    drag({ tableRect.midX(), tableRect.maxY() - 10 }, { tableRect.midX(), tableRect.minY() + 10 });
    settle();
    ASSERT_GT(table->contentOffset().y + table->contentInset().top, 100) << "the list is scrolled down";
    shot("balance-scrolled");

    tap(balance->applyBtn());
    auto apply = std::dynamic_pointer_cast<QVBalanceApplyController>(shown());
    ASSERT_TRUE(apply) << "提现 opens the cash-out form";
    tap(apply->moneyField());
    type("50");
    tap(apply->applyChannelField());
    type("cashout_50");
    clickOutside(apply->view());
    tap(apply->applyBtn());
    tapText("确定");
    ASSERT_TRUE(runUntil(
        [&] {
            settle();
            return shown() == balance && balance->viewModel()->balanceDetailList().size() > before && !refresh->triggered();
        },
        60))
        << demoStore->log();
    settle();
    shot("balance-after-cash-out-from-scrolled-list");

    const auto newest = balance->viewModel()->balanceDetailList().front();
    EXPECT_EQ(newest->accountNum(), "cashout_50");
    EXPECT_EQ(newest->status(), "processing");

    tableRect = inWindow(*table);
    EXPECT_EQ(table->contentOffset().y, -table->contentInset().top) << "the list rests at its top";
    auto header = table->headerViewForSection(0);
    ASSERT_TRUE(header);
    auto headerRect = inWindow(*header);
    EXPECT_NEAR(headerRect.minY(), tableRect.minY() + table->contentInset().top, 0.5) << "the header starts the list";
    for (auto& cell : table->visibleCells()) {
        auto path = table->indexPathForCell(*cell);
        EXPECT_GE(inWindow(*cell).minY(), headerRect.maxY() - 0.5) << "row " << (path ? path->row : -1) << " above the header";
    }
    auto first = std::dynamic_pointer_cast<QVBalanceCashCell>(table->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(first) << "the new cash-out is in view";
    auto firstRect = inWindow(*first);
    EXPECT_NEAR(firstRect.minY(), headerRect.maxY(), 0.5) << "the header right above the first row";
    EXPECT_EQ(first->statusLabel()->text(), QVBalanceCashCell::Processing);
    EXPECT_NE(first->channelLabel()->text().find("cashout_50"), std::string::npos);
    expectUncovered(first->statusLabel(), "the new row's \"处理中\"");
    EXPECT_LE(firstRect.maxY(), inWindow(*balance->applyBtn()).minY() + 0.5) << "the whole new row shows above the 提现 button";
    EXPECT_TRUE(findLabel(QVBalanceCashCell::Processing, first));
}
