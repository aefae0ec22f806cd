/*
 * Renders the two category pages to named screenshots and checks pixel colours at chosen points in
 * them. The tree test marks the second parent through its header and picks one of its children
 * before the first shot. Each test then reloads with an empty reply and with a failing one, taking
 * a shot of each state. `inWindow` turns view-local points into window coordinates for `pixelAt`,
 * and `close` compares colours with a tolerance of 0.03.
 */
#include "catalogue/QVCategoryV2HeaderCell.h"
#include "tests/catalogue/CategoryPagesFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

using Reply = LoopbackServer::Reply;

namespace {

class CategoryPagesScreenshotTest : public CategoryPagesFixture {
protected:
    // The page's point in window coordinates.
    static gfx::Point inWindow(const std::shared_ptr<ui::View>& view, gfx::Point point)
    {
        return view->convertPointToView(point, nullptr);
    }

    static bool close(const gfx::Color& a, const gfx::Color& b) { return a.isClose(b, 0.03); }
};

TEST_F(CategoryPagesScreenshotTest, TheTreePageRendersOpenEmptyAndFailed)
{
    server->route("GET", TreePath, treeReply({
        { 1, "酒水饮料", 2, { { 11, "啤酒", 5 }, { 12, "白酒", 2 }, { 13, "红酒", 1 } } },
        { 2, "休闲零食", 4, { { 21, "饼干", 2 }, { 22, "糖果", 7 }, { 23, "坚果", 3 } } },
        { 3, "粮油调味", 3, {} },
        { 4, "日用百货", 2, { { 41, "纸品", 2 } } },
    }));
    auto page = openTree();
    ASSERT_TRUE(page);
    auto table = page->categoryTableView();
    auto header = table->headerViewForSection(1);
    ASSERT_TRUE(header);
    auto rect = header->convertRectToView(header->bounds(), nullptr);
    // Taps the centre of section 1's header in window coordinates, which marks the second parent.
    window->tap(rect.center());
    settle();
    // Row 1 of section 1 is that parent's second child, with 7 brands, so the grid shows seven
    // names.
    table->tap({ 1, 1 });
    settle();
    auto shot = renderScreenshot(*window, "category-tree");
    ASSERT_TRUE(shot);

    // The marked parent is red, the others white; the chosen child light grey, its siblings C13.
    auto marked = inWindow(table->headerViewForSection(1), { 10, 10 });
    auto plain = inWindow(table->headerViewForSection(0), { 10, 10 });
    auto chosen = inWindow(table->cellForRowAtIndexPath({ 1, 1 }), { 12, 6 });
    auto sibling = inWindow(table->cellForRowAtIndexPath({ 1, 0 }), { 12, 6 });
    EXPECT_TRUE(close(pixelAt(shot, marked.x, marked.y), C7()));
    EXPECT_TRUE(close(pixelAt(shot, plain.x, plain.y), C0()));
    EXPECT_TRUE(close(pixelAt(shot, chosen.x, chosen.y), C2()));
    EXPECT_TRUE(close(pixelAt(shot, sibling.x, sibling.y), C13()));
    auto mark = inWindow(table->cellForRowAtIndexPath({ 1, 1 }), { 1, 22 });
    EXPECT_TRUE(close(pixelAt(shot, mark.x, mark.y), C7())) << "the chosen row's mark";
    EXPECT_EQ(gridNames(*page), "糖果-1,糖果-2,糖果-3,糖果-4,糖果-5,糖果-6,糖果-7");

    // An empty tree makes the reload show the page's empty view.
    server->route("GET", TreePath, treeReply({}));
    page->onReloadAction();
    settle();
    auto empty = renderScreenshot(*window, "category-tree-empty");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(page->emptyView()->isHidden());

    server->route("GET", TreePath, failure());
    page->onReloadAction();
    // Only half a second passes instead of `settle`, so the banner raised by the failure is still
    // showing in the shot.
    drain();
    advance(0.5);
    window->layoutIfNeeded();
    auto failed = renderScreenshot(*window, "category-tree-failed");
    ASSERT_TRUE(failed);
    EXPECT_FALSE(page->reloadView()->isHidden());
    EXPECT_TRUE(kit::BannerMessage::currentBanner());
}

TEST_F(CategoryPagesScreenshotTest, TheListPageRendersItsRowsEmptyAndFailed)
{
    server->route("GET", ListPath, listReply({ { 11, "酒水饮料", 5 }, { 12, "休闲零食", 8 }, { 13, "粮油调味", 2 }, { 14, "日用百货", 0 } }));
    auto page = openList();
    ASSERT_TRUE(page);
    // Row 1 chooses the second category. The chosen and unchosen rows are then sampled at the same
    // point in each cell.
    page->tableView()->tap({ 0, 1 });
    settle();
    auto shot = renderScreenshot(*window, "category-list");
    ASSERT_TRUE(shot);
    auto chosen = inWindow(page->tableView()->cellForRowAtIndexPath({ 0, 1 }), { 8, 8 });
    auto other = inWindow(page->tableView()->cellForRowAtIndexPath({ 0, 0 }), { 8, 8 });
    EXPECT_TRUE(close(pixelAt(shot, chosen.x, chosen.y), C2()));
    EXPECT_TRUE(close(pixelAt(shot, other.x, other.y), C0()));

    server->route("GET", ListPath, listReply({}));
    page->onReloadAction();
    settle();
    ASSERT_TRUE(renderScreenshot(*window, "category-list-empty"));
    EXPECT_FALSE(page->emptyView()->isHidden());

    server->route("GET", ListPath, failure());
    page->onReloadAction();
    // As on the tree page, half a second keeps the failure's transient UI on screen for the shot.
    drain();
    advance(0.5);
    window->layoutIfNeeded();
    ASSERT_TRUE(renderScreenshot(*window, "category-list-failed"));
    EXPECT_FALSE(page->reloadView()->isHidden());
}

}
