/*
 * Tests the two-level category page against a loopback server. Each test routes a reply for the
 * tree path, opens a page through the fixture, then acts on headers, rows, grid tiles, the search
 * bar, notifications or the virtual clock. It compares a one-line text rendering of sections, rows
 * and tiles with the expected one. shop() supplies the usual three-parent tree, state() renders
 * the page and checks every visible header on the way, and tapHeader() taps a header where it is
 * drawn. Fetch counts come from the server's request log, which is never reset within a test, so
 * looped cases measure from a count taken before they act.
 */
#include "catalogue/QVCategoryV2HeaderCell.h"
#include "catalogue/QVCategoryV2TableCell.h"
#include "catalogue/QVProductListController.h"
#include "catalogue/QVSearchController.h"
#include "core/QVGlobalData.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/CaptureDevice.h"
#include "tests/catalogue/CategoryPagesFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;

namespace {

// Adds a standard tree reply and two helpers to CategoryPagesFixture; each test opens its own page
// with openTree() after routing the tree path.
class QVCategoryV2ControllerTest : public CategoryPagesFixture {
protected:
    // Three parents: two with children, the last without.
    static Reply shop()
    {
        // Each parent is id, title, tile count and children, and each child is id, title and tile
        // count. The grid shows the chosen node's tiles as title-1 to title-n, so the open first
        // parent shows its first child's three tiles and the childless third parent shows four.
        return treeReply({
            { 1, "酒水", 2, { { 11, "啤酒", 3 }, { 12, "白酒", 2 }, { 13, "红酒", 1 } } },
            { 2, "饮料", 2, { { 21, "果汁", 2 }, { 22, "茶饮", 3 } } },
            { 3, "零食", 4, {} },
        });
    }

    // Counts every tree request since the test began, across all pages opened in it; that is why
    // looped cases subtract a count taken first.
    std::size_t fetches() const { return server->requestsTo(TreePath).size(); }

    // Sections as "title" + "+" (open) + "*" (marked), the rows of open ones in brackets with "*"
    // on the chosen child, then the grid's tiles. Checks on the way that every header shown
    // agrees with its section.
    std::string state(QVCategoryV2Controller& page)
    {
        auto table = page.categoryTableView();
        // Lays the table out first so that headers of visible sections exist when
        // headerViewForSection is asked below.
        table->layoutIfNeeded();
        std::string text;
        auto sections = page.viewModel()->categorys();
        EXPECT_EQ(table->numberOfSections(), std::ptrdiff_t(sections.size()));
        for (std::size_t s = 0; s < sections.size(); ++s) {
            auto& section = *sections[s];
            // A section opened and marked renders as its title followed by "+*"; a closed,
            // unmarked one as its bare title.
            text += (s ? " " : "") + section.sectionTitle() + (section.isExpan() ? "+" : "") + (section.isSelected() ? "*" : "");
            // Closed sections report zero rows, so they get no brackets at all.
            auto rows = table->numberOfRowsInSection(std::ptrdiff_t(s));
            if (rows > 0) {
                text += "[";
                for (std::ptrdiff_t r = 0; r < rows; ++r) {
                    auto node = page.categoryItemAtIndexPath(ui::IndexPath::forRow(r, std::ptrdiff_t(s)));
                    // value_or("-") keeps the text readable when a node has no title.
                    text += (r ? "," : "") + node->title().value_or("-") + (node->isSelected() ? "*" : "");
                }
                text += "]";
            }
            // The cast fails for headers that are off screen, so these header checks cover only
            // the sections currently visible.
            if (auto header = std::dynamic_pointer_cast<QVCategoryV2HeaderCell>(table->headerViewForSection(std::ptrdiff_t(s)))) {
                EXPECT_EQ(header->isSelected(), section.isSelected()) << section.sectionTitle();
                EXPECT_EQ(header->contentView()->backgroundColor(), section.isSelected() ? C7() : C0()) << section.sectionTitle();
                // The arrow shows only on the marked section, and only when that section has
                // children.
                EXPECT_EQ(header->directImageView()->isHidden(), !section.isSelected() || section.items().empty()) << section.sectionTitle();
                // An open section's arrow is untransformed; a closed one is turned a quarter turn,
                // by minus pi over two.
                auto expected = section.isExpan() ? gfx::AffineTransform::identity() : gfx::AffineTransform::rotation(-std::numbers::pi / 2);
                EXPECT_EQ(header->directImageView()->transform(), expected) << section.sectionTitle();
            }
        }
        // Rows and sections come before " | ", then the grid's tile names as gridNames() joins
        // them.
        return text + " | " + gridNames(page);
    }

    // A finger on the header where it is shown (a header pinned at the top included).
    void tapHeader(QVCategoryV2Controller& page, std::ptrdiff_t section)
    {
        auto table = page.categoryTableView();
        table->layoutIfNeeded();
        auto header = table->headerViewForSection(section);
        // ASSERT_TRUE here returns only from this helper; the calling test carries on with a
        // failure recorded.
        ASSERT_TRUE(header);
        // Converting the header's bounds out of the header finds where it is actually drawn, so a
        // header pinned at the top is hit there and not at its section's content rect.
        auto rect = header->convertRectToView(header->bounds(), nullptr);
        window->tap({ rect.midX(), rect.midY() });
        // advance(1) lets the tap's animations run out before the caller reads state.
        advance(1);
        window->layoutIfNeeded();
    }
};

TEST_F(QVCategoryV2ControllerTest, TheFirstReplyOpensTheFirstParentWithItsFirstChildChosen)
{
    struct Case {
        const char* name;
        Reply reply;
        const char* state;
    };
    // The second reply lists a childless parent first: it opens and is marked with no rows, and
    // the grid shows its own two tiles.
    const Case cases[] = {
        { "first parent with children", shop(), "酒水+*[啤酒*,白酒,红酒] 饮料 零食 | 啤酒-1,啤酒-2,啤酒-3" },
        { "first parent without children", treeReply({ { 3, "零食", 2, {} }, { 1, "酒水", 1, { { 11, "啤酒", 3 } } } }),
            "零食+* 酒水 | 零食-1,零食-2" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The route changes before each openTree(). The first case's page is not removed, so each
        // case's page makes its own fetch.
        server->route("GET", TreePath, c.reply);
        auto page = openTree();
        ASSERT_TRUE(page);
        EXPECT_EQ(state(*page), c.state);
        EXPECT_FALSE(page->progressView()->isAnimating());
        EXPECT_TRUE(page->emptyView()->isHidden());
        EXPECT_TRUE(page->reloadView()->isHidden());
        EXPECT_FALSE(page->scanBtn()->isHidden());
        EXPECT_EQ(page->categoryTableView()->backgroundColor(), C0());
        EXPECT_EQ(page->searchBar(), page->navigationItem()->titleView());
        EXPECT_EQ(page->searchBar()->placeholder(), "搜索商品、条码");
        EXPECT_EQ(page->categoryTableView()->dataSource(), page->categoryTableViewObj());
        // All four layout constraints stay at zero after a successful load.
        for (auto constraint : { page->tableTopCons(), page->tableBottomCons(), page->collectTopCons(), page->collectBottomCons() })
            EXPECT_EQ(constraint->constant(), 0);
    }
    // Two page loads across the cases make two fetches.
    EXPECT_EQ(fetches(), 2u) << "one fetch per page load";
}

TEST_F(QVCategoryV2ControllerTest, HeaderAndRowTapsKeepOneParentOpen)
{
    server->route("GET", TreePath, shop());
    auto page = openTree();
    ASSERT_TRUE(page);
    struct Step {
        const char* action;
        std::ptrdiff_t section;
        std::ptrdiff_t row; // -1: the header
        const char* state;
    };
    // Closing the open parent keeps it marked and shows its own tiles. Reopening a parent restores
    // the child chosen in it before, not its first child. The eighth step opens the childless
    // parent and closes the first one; the ninth step closes it again and leaves it marked.
    const Step steps[] = {
        { "open another parent", 1, -1, "酒水 饮料+*[果汁*,茶饮] 零食 | 果汁-1,果汁-2" },
        { "choose its second child", 1, 1, "酒水 饮料+*[果汁,茶饮*] 零食 | 茶饮-1,茶饮-2,茶饮-3" },
        { "close the open parent", 1, -1, "酒水 饮料* 零食 | 饮料-1,饮料-2" },
        { "open a parent without children", 2, -1, "酒水 饮料 零食+* | 零食-1,零食-2,零食-3,零食-4" },
        { "reopen the parent whose second child was chosen", 1, -1, "酒水 饮料+*[果汁,茶饮*] 零食 | 茶饮-1,茶饮-2,茶饮-3" },
        { "open the first parent", 0, -1, "酒水+*[啤酒*,白酒,红酒] 饮料 零食 | 啤酒-1,啤酒-2,啤酒-3" },
        { "choose its last child", 0, 2, "酒水+*[啤酒,白酒,红酒*] 饮料 零食 | 红酒-1" },
        { "close the parent without children", 2, -1, "酒水 饮料 零食+* | 零食-1,零食-2,零食-3,零食-4" },
        { "and close it", 2, -1, "酒水 饮料 零食* | 零食-1,零食-2,零食-3,零食-4" },
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.action);
        // A row of -1 stands for the header, which is tapped at its drawn position; other steps
        // tap the row through the table.
        if (step.row < 0)
            tapHeader(*page, step.section);
        else
            page->categoryTableView()->tap(ui::IndexPath::forRow(step.row, step.section));
        advance(1);
        EXPECT_EQ(state(*page), step.state);
    }
    // Every step works on the tree loaded once at the start.
    EXPECT_EQ(fetches(), 1u) << "taps fetch nothing";
}

TEST_F(QVCategoryV2ControllerTest, RowsFollowTheirNodeWithoutAReload)
{
    server->route("GET", TreePath, shop());
    auto page = openTree();
    ASSERT_TRUE(page);
    auto table = page->categoryTableView();
    // Braced index paths are section first, so {0, r} is row r of the first parent.
    auto row = [&](std::ptrdiff_t r) { return std::dynamic_pointer_cast<QVCategoryV2TableCell>(table->cellForRowAtIndexPath({ 0, r })); };
    auto first = row(0);
    auto second = row(1);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->stateView()->isHidden());
    EXPECT_EQ(first->titleLab()->textColor(), C7());
    EXPECT_EQ(first->contentView()->backgroundColor(), C2());
    EXPECT_TRUE(second->stateView()->isHidden());
    EXPECT_EQ(second->titleLab()->textColor(), C6());
    EXPECT_EQ(second->contentView()->backgroundColor(), C13());

    // Choosing the second child must restyle the two existing cells in place; the pointer
    // comparisons below prove that no reload replaced them.
    table->tap({ 0, 1 });
    EXPECT_EQ(row(0), first) << "the same cells, not reloaded";
    EXPECT_EQ(row(1), second);
    EXPECT_TRUE(first->stateView()->isHidden());
    EXPECT_EQ(first->contentView()->backgroundColor(), C13());
    EXPECT_FALSE(second->stateView()->isHidden());
    EXPECT_EQ(second->titleLab()->textColor(), C7());

    // A reused cell no longer follows the node it showed before.
    auto oldNode = second->item();
    // After prepareForReuse the cell is detached from its old node, so deselecting that node
    // leaves the cell's state view shown.
    second->prepareForReuse();
    oldNode->setIsSelected(false);
    EXPECT_FALSE(second->stateView()->isHidden());
}

TEST_F(QVCategoryV2ControllerTest, OpeningAParentScrollsItsChosenChildToTheTop)
{
    std::vector<Child> many;
    // Forty children with ids 100 to 139 and one tile each make the first parent tall enough to
    // scroll.
    for (int i = 0; i < 40; ++i)
        many.push_back({ 100 + i, "子类" + std::to_string(i), 1 });
    server->route("GET", TreePath, treeReply({ { 1, "大类", 1, many }, { 2, "其他", 2, { { 21, "果汁", 2 } } } }));
    auto page = openTree();
    ASSERT_TRUE(page);
    auto table = page->categoryTableView();
    // Choosing row 14 makes its single tile the whole grid.
    table->tap({ 0, 14 });
    EXPECT_EQ(gridNames(*page), "子类14-1");
    // Scrolls so the second header sits 100 points below the top and can be tapped on screen.
    table->setContentOffset({ 0, table->rectForHeaderInSection(1).y() - 100 });
    window->layoutIfNeeded();
    tapHeader(*page, 1);
    EXPECT_EQ(gridNames(*page), "果汁-1,果汁-2");
    // Back at the top, reopening the first parent must scroll its remembered row 14 up to the top
    // edge, within one point.
    table->setContentOffset({ 0, 0 });
    window->layoutIfNeeded();
    tapHeader(*page, 0);
    advance(1);
    EXPECT_EQ(gridNames(*page), "子类14-1");
    EXPECT_NEAR(table->contentOffset().y, table->rectForRowAtIndexPath({ 0, 14 }).y(), 1) << "the chosen row stands at the top";

    // Closing the open parent brings its header to the top when it was scrolled past.
    tapHeader(*page, 0);
    advance(1);
    EXPECT_EQ(gridNames(*page), "大类-1");
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(QVCategoryV2ControllerTest, AReplyWithoutCategoriesShowsTheEmptyViewAndHidesTheScanButton)
{
    // An empty tree shows the empty view at full alpha, hides the scan button, and leaves the
    // table visible with no sections.
    server->route("GET", TreePath, treeReply({}));
    auto page = openTree();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->emptyView()->isHidden());
    EXPECT_EQ(page->emptyView()->alpha(), 1);
    EXPECT_TRUE(page->scanBtn()->isHidden());
    EXPECT_EQ(page->categoryTableView()->numberOfSections(), 0);
    EXPECT_EQ(page->collectionView()->numberOfItemsInSection(0), 0);
    EXPECT_EQ(page->categoryTableView()->backgroundColor(), C2());
    EXPECT_FALSE(page->categoryTableView()->isHidden());

    server->route("GET", TreePath, shop());
    kit::BannerMessage::dismissAllNotifications();
    // With the shop tree now routed, onReloadAction refetches and settle() lets the reply land.
    page->onReloadAction();
    settle();
    EXPECT_TRUE(page->emptyView()->isHidden());
    EXPECT_FALSE(page->scanBtn()->isHidden());
    EXPECT_EQ(page->categoryTableView()->backgroundColor(), C0());
    EXPECT_EQ(state(*page), "酒水+*[啤酒*,白酒,红酒] 饮料 零食 | 啤酒-1,啤酒-2,啤酒-3");
}

TEST_F(QVCategoryV2ControllerTest, TheNotificationsReloadAfterAFailureOnlyWhereTheyShould)
{
    struct Case {
        const char* name;
        bool failFirst;
        const char* notification;
        bool fetches;
    };
    // Reachability triggers a refetch only after a failed load; the invite notification triggers
    // one after either outcome.
    const Case cases[] = {
        { "network back after a success", false, kNetworkReachable, false },
        { "network back after a failure", true, kNetworkReachable, true },
        { "supplier bound after a success", false, "kInvitedSuccessNotification", true },
        { "supplier bound after a failure", true, "kInvitedSuccessNotification", true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->route("GET", TreePath, c.failFirst ? failure() : shop());
        auto before = fetches();
        auto page = openTree(false);
        ASSERT_TRUE(page);
        ASSERT_EQ(fetches(), before + 1);
        // A refresh date is recorded even when the fetch fails.
        ASSERT_TRUE(page->lastRefreshDate());
        EXPECT_EQ(page->reloadView()->isHidden(), !c.failFirst);
        EXPECT_EQ(page->categoryTableView()->isHidden(), c.failFirst);
        EXPECT_EQ(page->collectionView()->isHidden(), c.failFirst);
        // A failure shows a banner that has a title and no subtitle, and it does not show the
        // empty view.
        if (c.failFirst) {
            auto banner = kit::BannerMessage::currentBanner();
            ASSERT_TRUE(banner);
            EXPECT_FALSE(banner->title().empty());
            EXPECT_FALSE(banner->subtitle());
            EXPECT_TRUE(page->emptyView()->isHidden());
        }
        // Success is routed before the notification so that any refetch it triggers loads the full
        // tree.
        server->route("GET", TreePath, shop());
        fnd::NotificationCenter::defaultCenter().postNotificationName(c.notification);
        settle();
        EXPECT_EQ(fetches(), before + 1 + (c.fetches ? 1 : 0));
        if (c.fetches) {
            EXPECT_TRUE(page->reloadView()->isHidden());
            EXPECT_FALSE(page->categoryTableView()->isHidden());
            EXPECT_EQ(state(*page), "酒水+*[啤酒*,白酒,红酒] 饮料 零食 | 啤酒-1,啤酒-2,啤酒-3");
        }
        // Dismissing banners and removing the page means the next case starts without this case's
        // banner or page on screen.
        kit::BannerMessage::dismissAllNotifications();
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(QVCategoryV2ControllerTest, TheReloadButtonFetchesAgainAndAFailureKeepsTheTree)
{
    server->route("GET", TreePath, shop());
    auto page = openTree();
    ASSERT_TRUE(page);
    // Opens the second parent first, so the final check shows that the successful reload does not
    // keep that choice.
    tapHeader(*page, 1);
    server->route("GET", TreePath, failure());
    page->onReloadAction();
    settle();
    EXPECT_FALSE(page->reloadView()->isHidden());
    // After the failed reload the reload view shows, yet the model still holds all three parents.
    EXPECT_EQ(page->viewModel()->categorys().size(), 3u) << "the previous tree stays in the model";

    server->route("GET", TreePath, shop());
    // The reload view's last subview is its retry button.
    auto button = std::dynamic_pointer_cast<ui::Button>(page->reloadView()->subviews().back());
    ASSERT_TRUE(button);
    button->tap();
    settle();
    // Three fetches: the first load, the failed reload and the retry.
    EXPECT_EQ(fetches(), 3u);
    EXPECT_TRUE(page->reloadView()->isHidden());
    EXPECT_EQ(state(*page), "酒水+*[啤酒*,白酒,红酒] 饮料 零食 | 啤酒-1,啤酒-2,啤酒-3") << "a new tree starts over";
}

TEST_F(QVCategoryV2ControllerTest, TheRefreshRuleCountsAnHourFromTheEndOfTheLastFetch)
{
    struct Case {
        const char* name;
        bool onScreen;
        double after;
        bool fetches;
    };
    // The boundary is inclusive: 3600 seconds after the last fetch refreshes and 3599 does not. A
    // covered page does not refresh even after two hours.
    const Case cases[] = {
        { "on screen, a second short of an hour", true, 3599, false },
        { "on screen, an hour exactly", true, 3600, true },
        { "on screen, two hours", true, 7200, true },
        { "covered, two hours", false, 7200, false },
    };
    server->route("GET", TreePath, shop());
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = openTree();
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->lastRefreshDate());
        if (!c.onScreen) {
            // Recognising a barcode pushes the search screen, which covers the page and clears
            // isAppearView.
            page->onScanBarControllerRecognizeCode("6901234567892");
            settle();
            ASSERT_TRUE(pushedSearch());
        }
        EXPECT_EQ(page->isAppearView(), c.onScreen);
        auto before = fetches();
        // Passes a "now" offset from the last refresh date, so the rule is tested without waiting.
        page->checkRefreshCategory(page->lastRefreshDate()->dateByAddingTimeInterval(c.after));
        settle();
        EXPECT_EQ(fetches(), before + (c.fetches ? 1 : 0));
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(QVCategoryV2ControllerTest, TheTwentyMinuteTicksFetchOnlyWhileActiveAndShown)
{
    struct Case {
        const char* name;
        ui::ApplicationState state;
        bool covered;
        std::size_t fetches;
    };
    // Exactly one fetch over five ticks, and only while the application is active and the page is
    // shown.
    const Case cases[] = {
        { "active and shown", ui::ApplicationState::Active, false, 1 },
        { "inactive", ui::ApplicationState::Inactive, false, 0 },
        { "in the background", ui::ApplicationState::Background, false, 0 },
        { "covered by another screen", ui::ApplicationState::Active, true, 0 },
    };
    server->route("GET", TreePath, shop());
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = openTree();
        ASSERT_TRUE(page);
        if (c.covered) {
            page->onScanBarControllerRecognizeCode("6901234567892");
            settle();
        }
        // The state is set before the ticks so every tick sees it.
        ui::Application::sharedApplication()->setApplicationState(c.state);
        auto before = fetches();
        // Five ticks, one at a time: an hour has passed by the fourth at the latest, and the
        // fetch it starts puts the next one an hour further.
        for (int tick = 0; tick < 5; ++tick) {
            advance(QVCategoryPageController::RefreshInterval);
            settle();
        }
        EXPECT_EQ(fetches(), before + c.fetches);
        // Restores Active so that the next case does not inherit an inactive or background
        // application.
        ui::Application::sharedApplication()->setApplicationState(ui::ApplicationState::Active);
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(QVCategoryV2ControllerTest, ComingBackToThePageFetchesOnlyWhenItsDataAreAnHourOld)
{
    struct Case {
        const char* name;
        double away;
        std::size_t fetches;
    };
    // Ten minutes away means no fetch on return; ninety minutes means one.
    const Case cases[] = { { "back after ten minutes", 600, 0 }, { "back after an hour and a half", 5400, 1 } };
    server->route("GET", TreePath, shop());
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = openTree();
        ASSERT_TRUE(page);
        page->onScanBarControllerRecognizeCode("6901234567892");
        settle();
        auto before = fetches();
        // Moves the clock in 300-second steps, settling after each one: two steps for 600 seconds,
        // eighteen for 5400.
        for (double passed = 0; passed < c.away; passed += 300) {
            advance(300);
            settle();
        }
        EXPECT_EQ(fetches(), before) << "nothing while covered";
        // Popping the search screen shows the page again, and any fetch on return happens then.
        navigation->popViewController(false);
        settle();
        EXPECT_TRUE(page->isAppearView());
        EXPECT_EQ(fetches(), before + c.fetches);
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(QVCategoryV2ControllerTest, SearchesOpenTheSearchScreen)
{
    server->route("GET", TreePath, shop());
    auto page = openTree();
    ASSERT_TRUE(page);

    // Blanks only: the bar is cleared and nothing opens.
    page->searchBar()->setText(" \t  ");
    page->searchBarSearchButtonClicked(*page->searchBar());
    settle();
    EXPECT_EQ(page->searchBar()->text(), "");
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_TRUE(kit::Analytics::sharedInstance().events().empty());

    page->searchBar()->setText("  可乐 \t");
    page->searchBar()->becomeFirstResponder();
    page->searchBarSearchButtonClicked(*page->searchBar());
    settle();
    EXPECT_FALSE(page->searchBar()->isFirstResponder());
    // The pushed model gets the trimmed text while the bar keeps what was typed; the analytics
    // event records the trimmed query.
    EXPECT_EQ(page->searchBar()->text(), "  可乐 \t") << "the bar keeps its text";
    auto text = pushedSearch();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->storyboardIdentifier(), "QVSearchController");
    EXPECT_TRUE(text->hidesBottomBarWhenPushed());
    EXPECT_EQ(text->searchModel()->searchText(), "可乐");
    EXPECT_FALSE(text->searchModel()->onlyCode());
    ASSERT_EQ(kit::Analytics::sharedInstance().events().size(), 1u);
    EXPECT_EQ(kit::Analytics::sharedInstance().events()[0]["event"].stringValue(), "search");
    EXPECT_EQ(kit::Analytics::sharedInstance().events()[0]["query"].stringValue(), "可乐");
    navigation->popViewController(false);
    settle();

    // A barcode search is marked code-only and logs no analytics event, so the count stays at one.
    page->onScanBarControllerRecognizeCode("6901234567892");
    settle();
    auto code = pushedSearch();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->searchModel()->searchText(), "6901234567892");
    EXPECT_TRUE(code->searchModel()->onlyCode());
    EXPECT_TRUE(code->hidesBottomBarWhenPushed());
    EXPECT_EQ(kit::Analytics::sharedInstance().events().size(), 1u) << "no event for a barcode";
    navigation->popViewController(false);
    settle();

    // Opens the childless third parent and taps its third tile. The pushed model holds that very
    // brand object, whose category id is the parent's id, 3.
    tapHeader(*page, 2);
    page->collectionView()->tap({ 0, 2 });
    settle();
    auto brand = pushedSearch();
    ASSERT_TRUE(brand);
    ASSERT_TRUE(brand->searchModel()->brandViewModel());
    EXPECT_EQ(brand->searchModel()->brandViewModel(), page->currentBrands()[2]);
    EXPECT_EQ(brand->searchModel()->brandViewModel()->brandName(), "零食-3");
    EXPECT_EQ(brand->searchModel()->brandViewModel()->categoryId(), fnd::Value(3));
    EXPECT_TRUE(brand->hidesBottomBarWhenPushed());
    // None of the searches fetches the tree again.
    EXPECT_EQ(fetches(), 1u);
}

TEST_F(QVCategoryV2ControllerTest, TheScanButtonOpensTheScannerWithThePageAsItsDelegate)
{
    // Authorised camera access lets the scan button present the scanner on the navigation
    // controller.
    kit::CaptureDevice::video().setAuthorizationStatus(kit::AuthorizationStatus::Authorized);
    server->route("GET", TreePath, shop());
    auto page = openTree();
    ASSERT_TRUE(page);
    page->scanBtn()->tap();
    settle();
    auto scanner = std::dynamic_pointer_cast<ScanBarController>(navigation->presentedViewController());
    ASSERT_TRUE(scanner);
    EXPECT_EQ(std::dynamic_pointer_cast<QVCategoryV2Controller>(scanner->delegateController()), page);
}

// Three square tiles per line: with a 300-point width, each tile is 76 wide, the first starts at
// 18 and the third ends at 282, leaving two 18-point gaps. A fourth tile alone on the next line is
// centred at 150, and the content ends 15 points below it.
TEST_F(QVCategoryV2ControllerTest, TheGridHoldsThreeSquareTilesALine)
{
    server->route("GET", TreePath, shop());
    auto page = openTree();
    ASSERT_TRUE(page);
    auto grid = page->collectionView();
    double width = grid->bounds().width();
    // The childless third parent has four tiles, enough to start a second line.
    tapHeader(*page, 2);
    ASSERT_EQ(grid->numberOfItemsInSection(0), 4);
    auto first = grid->layoutAttributesForItemAtIndexPath({ 0, 0 });
    auto third = grid->layoutAttributesForItemAtIndexPath({ 0, 2 });
    auto fourth = grid->layoutAttributesForItemAtIndexPath({ 0, 3 });
    ASSERT_TRUE(first && third && fourth);
    EXPECT_NEAR(first->frame.width(), 0.76 * width / 3, 0.01);
    EXPECT_EQ(first->frame.width(), first->frame.height());
    EXPECT_NEAR(first->frame.x(), 0.06 * width, 0.01);
    EXPECT_NEAR(first->frame.y(), 20, 0.01);
    EXPECT_NEAR(third->frame.maxX(), 0.94 * width, 0.01) << "a full line spreads between the insets";
    EXPECT_NEAR(third->frame.y(), 20, 0.01) << "three to a line";
    EXPECT_NEAR(fourth->frame.midX(), width / 2, 0.01) << "a line of one tile centres it";
    EXPECT_GT(fourth->frame.y(), first->frame.maxY());
    EXPECT_NEAR(grid->collectionViewLayout()->collectionViewContentSize().height, fourth->frame.maxY() + 15, 0.01);
}

}

// With the application's own search screen in place of the stand-in: a brand of the grid opens
// it on that brand, and its list shows the brand's goods.
TEST_F(QVCategoryV2ControllerTest, ABrandOpensTheSearchScreenOnItsGoods)
{
    // Registering the catalogue scenes makes the brand tile push the application's search
    // controller.
    registerCatalogueScenes();
    server->route("GET", TreePath, shop());
    // The goods path carries the parent's id and the brand's name; page(1, 4) answers with four
    // products.
    server->route("GET", "/api/goods/area/category/3/brand/零食-3", page(1, 4));
    auto page = openTree();
    ASSERT_TRUE(page);
    tapHeader(*page, 2);
    page->collectionView()->tap({ 0, 2 });
    settle();
    auto search = std::dynamic_pointer_cast<QVSearchController>(navigation->topViewController());
    ASSERT_TRUE(search);
    ASSERT_TRUE(search->viewModel());
    EXPECT_EQ(search->viewModel()->brandViewModel(), page->currentBrands()[2]);
    // A second settle() lets the search screen's own goods fetch complete before its list is read.
    settle();
    ASSERT_TRUE(search->listController());
    auto table = search->listController()->tableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(server->requestsTo("/api/goods/area/category/3/brand/零食-3").size(), 1u);
    EXPECT_EQ(search->viewModel()->products().size(), 4u);
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
}
