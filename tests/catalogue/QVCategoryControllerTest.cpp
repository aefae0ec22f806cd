/*
 * Behaviour tests for the first design's category page over the loopback server. They cover
 * choosing rows, refetching on notifications and the hourly rule, an index outside the list, empty
 * and failed loads, and a brand tap that pushes the search screen. `state` turns the table and
 * grid into one string and, on every call, checks that each cell's selection, title colour and
 * background agree with the table's selected row. `fetches` counts requests to the list path, so a
 * test can show whether a reload happened.
 */
#include "catalogue/QVCategoryTableCell.h"
#include "core/QVGlobalData.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/catalogue/CategoryPagesFixture.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;

namespace {

class QVCategoryControllerTest : public CategoryPagesFixture {
protected:
    static Reply shop() { return listReply({ { 11, "饮料", 3 }, { 12, "零食", 2 }, { 13, "日用", 0 } }); }

    // Every request to the list path since the test began, including the one made when the page
    // opened.
    std::size_t fetches() const { return server->requestsTo(ListPath).size(); }

    // The rows as titles, "*" on the selected one (table and cell agreeing), then the grid.
    std::string state(QVCategoryController& page)
    {
        auto table = page.tableView();
        table->layoutIfNeeded();
        std::string text;
        auto selected = table->indexPathForSelectedRow();
        for (std::ptrdiff_t r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = std::dynamic_pointer_cast<QVCategoryTableCell>(table->cellForRowAtIndexPath({ 0, r }));
            // A row whose cell is not a `QVCategoryTableCell` shows as "?" and skips the style
            // checks.
            if (!cell) {
                text += "?";
                continue;
            }
            bool isSelected = selected && selected->row == r;
            EXPECT_EQ(cell->isSelected(), isSelected) << cell->title();
            EXPECT_EQ(cell->titleLab()->textColor(), isSelected ? C7() : C6()) << cell->title();
            EXPECT_EQ(cell->contentView()->backgroundColor(), isSelected ? C2() : C0()) << cell->title();
            text += (r ? " " : "") + cell->titleLab()->text() + (isSelected ? "*" : "");
        }
        return text + " | " + gridNames(page);
    }
};

TEST_F(QVCategoryControllerTest, ChoosingARowShowsItsBrandsAndTheSameRowChangesNothing)
{
    server->route("GET", ListPath, shop());
    auto page = openList();
    ASSERT_TRUE(page);
    EXPECT_EQ(state(*page), "饮料* 零食 日用 | 饮料-1,饮料-2,饮料-3");
    EXPECT_EQ(page->categoryIndex(), 0);
    EXPECT_EQ(page->searchBar()->placeholder(), "搜索商品、条码");
    EXPECT_FALSE(page->progressView()->isAnimating());

    auto grid = page->collectionView();
    struct Step {
        std::ptrdiff_t row;
        const char* state;
        bool gridBackAtTop;
    };
    // Before each tap the grid is scrolled to 30. Choosing a new row sends it back to the top, but
    // tapping the row already chosen (the second step) leaves it at 30.
    const Step steps[] = {
        { 1, "饮料 零食* 日用 | 零食-1,零食-2", true },
        { 1, "饮料 零食* 日用 | 零食-1,零食-2", false },
        { 2, "饮料 零食 日用* | ", true },
        { 0, "饮料* 零食 日用 | 饮料-1,饮料-2,饮料-3", true },
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.state);
        grid->setContentOffset({ 0, 30 });
        page->tableView()->tap({ 0, step.row });
        advance(1);
        EXPECT_EQ(page->categoryIndex(), step.row);
        EXPECT_EQ(state(*page), step.state);
        EXPECT_EQ(grid->contentOffset().y, step.gridBackAtTop ? 0 : 30);
    }
    // Choosing rows never refetches; the one request is the load made when the page opened.
    EXPECT_EQ(fetches(), 1u);
}

TEST_F(QVCategoryControllerTest, ANewListSelectsItsFirstRowWhateverRowWasChosen)
{
    server->route("GET", ListPath, shop());
    auto page = openList();
    ASSERT_TRUE(page);
    page->tableView()->tap({ 0, 2 });
    ASSERT_EQ(page->categoryIndex(), 2);

    server->route("GET", ListPath, listReply({ { 21, "酒水", 2 }, { 22, "粮油", 1 } }));
    // This notification triggers a refetch. The new list selects row 0 even though row 2 was
    // chosen before.
    fnd::NotificationCenter::defaultCenter().postNotificationName("kInvitedSuccessNotification");
    settle();
    EXPECT_EQ(fetches(), 2u);
    EXPECT_EQ(page->categoryIndex(), 0);
    EXPECT_EQ(state(*page), "酒水* 粮油 | 酒水-1,酒水-2");
}

TEST_F(QVCategoryControllerTest, AnIndexOutsideTheListReadsAsNoCategory)
{
    // The page's own model, watched before the page binds it: the moment a shorter list arrives,
    // the grid still has the old row as its index.
    auto model = QVCategoryListViewModel::create();
    std::vector<std::ptrdiff_t> itemsSeen;
    std::shared_ptr<QVCategoryController> page;
    // Subscribed before the page binds the model, so this observer runs before the page's own. It
    // records what the grid's data source reports while the index still points at row 1.
    auto watch = model->categorysSignal().subscribeNext([&](const QVCategoryListViewModel::Categories&) {
        if (page && page->collectionView())
            itemsSeen.push_back(page->collectionView()->dataSource()->numberOfItemsInSection(*page->collectionView(), 0));
    });
    server->route("GET", ListPath, shop());
    page = std::dynamic_pointer_cast<QVCategoryController>(
        QVBaseViewController::controllerWithViewModel(model, "Category", "QVCategoryController"));
    ASSERT_TRUE(page);
    navigation = ui::NavigationController::create(page);
    window->setRootViewController(navigation);
    window->layoutIfNeeded();
    settle();
    page->tableView()->tap({ 0, 1 });
    ASSERT_EQ(page->categoryIndex(), 1);

    itemsSeen.clear();
    // The list shrinks to its first category, so index 1 is now out of range.
    model->setCategorys({ model->categorys().front() });
    ASSERT_EQ(itemsSeen.size(), 1u);
    EXPECT_EQ(itemsSeen[0], 0) << "row 1 of a one-row list is no category";
    // Once the page has handled the new list, row 0 is selected again.
    EXPECT_EQ(state(*page), "饮料* | 饮料-1,饮料-2,饮料-3");

    // 1 and 7 are past the end of the one-row list, and -1 is before it. Each gives no brands and
    // an empty grid.
    for (std::int64_t index : { 1, 7, -1 }) {
        SCOPED_TRACE(index);
        page->setCategoryIndex(index);
        EXPECT_TRUE(page->shownBrands().empty());
        EXPECT_EQ(gridNames(*page), "");
    }
    watch->dispose();
}

TEST_F(QVCategoryControllerTest, AnEmptyListShowsTheEmptyViewWithNoRowSelected)
{
    server->route("GET", ListPath, listReply({}));
    auto page = openList();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->emptyView()->isHidden());
    EXPECT_TRUE(page->scanBtn()->isHidden());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(page->tableView()->indexPathForSelectedRow());
    EXPECT_EQ(page->collectionView()->numberOfItemsInSection(0), 0);
    EXPECT_FALSE(page->tableView()->isHidden());
    EXPECT_FALSE(page->collectionView()->isHidden());
    EXPECT_EQ(page->tableView()->backgroundColor(), C0()) << "the first design leaves the table's colour";
}

TEST_F(QVCategoryControllerTest, AFailureShowsTheReloadViewUntilTheNetworkComesBack)
{
    server->route("GET", ListPath, failure());
    auto page = openList();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->reloadView()->isHidden());
    EXPECT_TRUE(page->tableView()->isHidden());
    EXPECT_TRUE(page->collectionView()->isHidden());
    // A refresh date is recorded even when the load fails.
    ASSERT_TRUE(page->lastRefreshDate());
    auto before = fetches();

    server->route("GET", ListPath, shop());
    // Reachability triggers a fetch only while the failed load's reload view is showing. The
    // second post, after a success, fetches nothing.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kNetworkReachable);
    settle();
    EXPECT_EQ(fetches(), before + 1);
    EXPECT_TRUE(page->reloadView()->isHidden());
    EXPECT_EQ(state(*page), "饮料* 零食 日用 | 饮料-1,饮料-2,饮料-3");
    fnd::NotificationCenter::defaultCenter().postNotificationName(kNetworkReachable);
    settle();
    EXPECT_EQ(fetches(), before + 1) << "nothing to reload after a success";

    // A check at exactly 3600 seconds after the last refresh is enough to refetch.
    page->checkRefreshCategory(page->lastRefreshDate()->dateByAddingTimeInterval(3600));
    settle();
    EXPECT_EQ(fetches(), before + 2) << "the same hourly rule";

    // Tile 1 of category 11 is "饮料-2". The pushed search model gets that brand, with category id
    // 11 copied from its category.
    page->collectionView()->tap({ 0, 1 });
    settle();
    auto search = pushedSearch();
    ASSERT_TRUE(search);
    ASSERT_TRUE(search->searchModel()->brandViewModel());
    EXPECT_EQ(search->searchModel()->brandViewModel()->brandName(), "饮料-2");
    EXPECT_EQ(search->searchModel()->brandViewModel()->categoryId(), fnd::Value(11));
    EXPECT_TRUE(search->hidesBottomBarWhenPushed());
}

}
