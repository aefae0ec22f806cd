#include "platform/foundation/Check.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

int g_constructed = 0;
int g_reused = 0;

class CountingCell : public TableViewCell {
public:
    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        ++g_reused;
    }

protected:
    CountingCell(TableViewCellStyle style, std::string id)
        : TableViewCell(style, std::move(id))
    {
        ++g_constructed;
    }
    friend class View;
};

// Sections of row titles; the table's data source and delegate.
struct Model : TableViewDataSource, TableViewDelegate {
    std::vector<std::vector<std::string>> sections;
    std::vector<std::string> headers;
    std::vector<std::string> footers;
    std::vector<std::string> calls;
    std::optional<double> headerHeight;
    std::optional<IndexPath> redirect;
    bool refuse { false };
    std::vector<IndexPath> committed;
    // Asks for cells the way code written before registration did: by identifier alone.
    bool dequeueByIdentifierOnly { false };

    std::ptrdiff_t numberOfSectionsInTableView(TableView&) override { return std::ssize(sections); }
    std::ptrdiff_t numberOfRowsInSection(TableView&, std::ptrdiff_t s) override { return std::ssize(sections[s]); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& ip) override
    {
        auto cell = dequeueByIdentifierOnly ? table.dequeueReusableCellWithIdentifier("Cell") : table.dequeueReusableCellWithIdentifier("Cell", ip);
        if (cell)
            cell->textLabel()->setText(sections[ip.section][ip.row]);
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, std::ptrdiff_t s) override
    {
        if (s < std::ssize(headers) && !headers[s].empty())
            return headers[s];
        return std::nullopt;
    }
    std::optional<std::string> titleForFooterInSection(TableView&, std::ptrdiff_t s) override
    {
        if (s < std::ssize(footers) && !footers[s].empty())
            return footers[s];
        return std::nullopt;
    }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return headers; }
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath& ip) override { committed.push_back(ip); }

    std::optional<double> heightForHeaderInSection(TableView&, std::ptrdiff_t) override { return headerHeight; }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& ip) override
    {
        calls.push_back("willSelect " + std::to_string(ip.row));
        if (refuse)
            return std::nullopt;
        return redirect ? redirect : ip;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { calls.push_back("didSelect " + std::to_string(ip.row)); }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& ip) override { calls.push_back("didDeselect " + std::to_string(ip.row)); }
};

class TableViewTest : public VirtualClockFixture {
protected:
    std::shared_ptr<TableView> makeTable(TableViewStyle style = TableViewStyle::Plain)
    {
        auto table = TableView::create({ 0, 0, 320, 480 }, style);
        table->registerClassForCellReuseIdentifier(
            [](const std::string& id) { return View::make<CountingCell>({ 0, 0, 320, 44 }, TableViewCellStyle::Default, id); }, "Cell");
        table->setDataSource(model);
        table->setDelegate(model);
        return table;
    }

    std::vector<std::string> visibleTexts(TableView& table)
    {
        std::vector<std::string> texts;
        for (auto& ip : table.indexPathsForVisibleRows()) {
            auto cell = table.cellForRowAtIndexPath(ip);
            EXPECT_EQ(cell->textLabel()->text(), model->sections[ip.section][ip.row]);
            EXPECT_EQ(table.rectForRowAtIndexPath(ip), cell->frame());
            texts.push_back(cell->textLabel()->text());
        }
        return texts;
    }

    std::shared_ptr<Model> model = std::make_shared<Model>();
};

std::vector<std::string> rows(int count, const std::string& prefix = "r")
{
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i)
        v.push_back(prefix + std::to_string(i));
    return v;
}

}

TEST_F(TableViewTest, TenThousandRowsBuildOnlyVisibleCellsAndReuseThemWhileScrolling)
{
    g_constructed = g_reused = 0;
    model->sections = { rows(10000) };
    auto table = makeTable();
    // 480 / 44: rows 0 to 10 show.
    EXPECT_EQ(table->visibleCells().size(), 11u);
    EXPECT_EQ(table->contentSize().height, 440000);
    EXPECT_EQ(g_constructed, 11);

    for (double y = 0; y <= 44 * 3000; y += 37)
        table->setContentOffset({ 0, y });
    EXPECT_LE(g_constructed, 13);
    EXPECT_GT(g_reused, 2900);
    auto texts = visibleTexts(*table);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(table->indexPathsForVisibleRows().front().row, static_cast<std::ptrdiff_t>(44 * 3000 / 37 * 37 / 44));

    table->scrollToRowAtIndexPath({ 0, 9999 }, TableViewScrollPosition::Bottom, false);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 440000 - 480);
    EXPECT_EQ(visibleTexts(*table).back(), "r9999");
    EXPECT_LE(g_constructed, 13);
}

TEST_F(TableViewTest, BatchUpdatesKeepIndexPathsRight)
{
    model->sections = { { "a", "b", "c", "d" }, { "x", "y" } };
    auto table = makeTable();
    table->selectRowAtIndexPath(IndexPath { 0, 3 }, false, TableViewScrollPosition::None);

    // Deletions name the rows before the batch, insertions the rows after it.
    model->sections[0] = { "new", "a", "c", "d" };
    table->beginUpdates();
    table->deleteRowsAtIndexPaths({ { 0, 1 } }, TableViewRowAnimation::Fade);
    table->insertRowsAtIndexPaths({ { 0, 0 } }, TableViewRowAnimation::Top);
    table->endUpdates();
    EXPECT_EQ(visibleTexts(*table), (std::vector<std::string> { "new", "a", "c", "d", "x", "y" }));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 3 }));
    EXPECT_TRUE(table->cellForRowAtIndexPath({ 0, 3 })->isSelected());

    model->sections.erase(model->sections.begin());
    table->deleteSections({ 0 }, TableViewRowAnimation::Left);
    EXPECT_EQ(visibleTexts(*table), (std::vector<std::string> { "x", "y" }));
    EXPECT_FALSE(table->indexPathForSelectedRow());

    ASSERT_EQ(table->recordedUpdates().size(), 3u);
    EXPECT_EQ(table->recordedUpdates()[0].kind, TableViewUpdate::Kind::DeleteRows);
    EXPECT_EQ(table->recordedUpdates()[1].animation, TableViewRowAnimation::Top);
    EXPECT_EQ(table->recordedUpdates()[2].sections, (std::vector<std::ptrdiff_t> { 0 }));

    // A batch that disagrees with the data is shown as the data now is, without a crash.
    model->sections[0].push_back("z");
    table->deleteRowsAtIndexPaths({ { 0, 0 } }, TableViewRowAnimation::Automatic);
    EXPECT_EQ(visibleTexts(*table), (std::vector<std::string> { "x", "y", "z" }));
}

TEST_F(TableViewTest, HeaderAndFooterRectsFollowTheStyle)
{
    struct Case {
        TableViewStyle style;
        std::vector<std::string> headers;
        std::optional<double> delegateHeight;
        double header0, header1, footer0;
    };
    const Case cases[] = {
        { TableViewStyle::Plain, { "A", "" }, std::nullopt, 22, 0, 0 },
        { TableViewStyle::Plain, { "A", "B" }, 15.0, 15, 15, 0 },
        { TableViewStyle::Grouped, { "A", "" }, std::nullopt, 38, 18, 18 },
        { TableViewStyle::Grouped, {}, 10.0, 10, 10, 18 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " first header " << c.header0);
        model->sections = { { "a", "b" }, { "c" } };
        model->headers = c.headers;
        model->headerHeight = c.delegateHeight;
        auto table = makeTable(c.style);
        EXPECT_EQ(table->rectForHeaderInSection(0), (gfx::Rect { 0, 0, 320, c.header0 }));
        EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 0 }).y(), c.header0);
        EXPECT_EQ(table->rectForFooterInSection(0), (gfx::Rect { 0, c.header0 + 88, 320, c.footer0 }));
        double second = c.header0 + 88 + c.footer0;
        EXPECT_EQ(table->rectForHeaderInSection(1), (gfx::Rect { 0, second, 320, c.header1 }));
        EXPECT_EQ(table->rectForRowAtIndexPath({ 1, 0 }), (gfx::Rect { 0, second + c.header1, 320, 44 }));
        // A titled header is shown with its title; a height alone shows nothing.
        EXPECT_EQ(bool(table->headerViewForSection(0)), !c.headers.empty());
    }
}

// A title of several lines, broken by "\n" or wrapped at the table's width, is shown whole: its
// label takes as many lines as it has, and without a height from the delegate or the table the
// header or footer is the style's own height plus the lines beyond the first.
TEST_F(TableViewTest, TitlesOfSeveralLinesAreShownWholeInTallerHeadersAndFooters)
{
    const std::string remark = "备注\n周六上午送货，到店前请先电话联系";
    const std::string wrapping = "本店商品均为正品，若收到的商品与订单不符，请在签收后二十四小时内联系客服办理退换";
    const auto font = gfx::Font::systemFontOfSize(14);
    const double lineHeight = gfx::TextLayout::measure("备注", font).height;
    struct Case {
        TableViewStyle style;
        double oneLine; // the style's titled height
    };
    for (auto c : { Case { TableViewStyle::Plain, 22 }, Case { TableViewStyle::Grouped, 38 } }) {
        SCOPED_TRACE(testing::Message() << "style " << int(c.style));
        model->sections = { { "a" }, { "b" } };
        model->headers = { "订单", wrapping };
        model->footers = { remark, "共1件" };
        auto table = makeTable(c.style);
        EXPECT_EQ(table->rectForHeaderInSection(0).height(), c.oneLine);
        EXPECT_EQ(table->rectForFooterInSection(1).height(), c.oneLine);
        EXPECT_EQ(table->rectForFooterInSection(0).height(), c.oneLine + gfx::TextLayout::measure(remark, font).height - lineHeight);
        double wrapped = gfx::TextLayout::measure(wrapping, font, 320 - 30).height;
        ASSERT_GE(wrapped, 2 * lineHeight) << "the long title wraps at the table's width";
        EXPECT_EQ(table->rectForHeaderInSection(1).height(), c.oneLine + wrapped - lineHeight);

        auto footer = std::dynamic_pointer_cast<TableViewHeaderFooterView>(table->footerViewForSection(0));
        ASSERT_TRUE(footer);
        footer->layoutIfNeeded();
        auto label = footer->textLabel();
        EXPECT_EQ(label->text(), remark);
        double twoLines = gfx::TextLayout::measure(remark, font).height;
        ASSERT_GT(twoLines, lineHeight);
        EXPECT_EQ(label->textRectForBounds(label->bounds()).height(), twoLines) << "both lines are shown";
        EXPECT_GE(footer->bounds().height(), twoLines) << "the footer is tall enough for them";

        // A height from the table or the delegate still wins.
        table->setSectionFooterHeight(30);
        EXPECT_EQ(table->rectForFooterInSection(0).height(), 30);
        model->headerHeight = 25;
        table->reloadData();
        EXPECT_EQ(table->rectForHeaderInSection(1).height(), 25);
        model->headerHeight.reset();
    }
}

TEST_F(TableViewTest, PlainHeadersStayPinnedUntilTheNextSectionPushesThemOff)
{
    model->sections = { rows(20, "a"), rows(20, "b") };
    model->headers = { "A", "B" };
    auto table = makeTable();
    auto header = std::dynamic_pointer_cast<TableViewHeaderFooterView>(table->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->textLabel()->text(), "A");

    table->setContentOffset({ 0, 300 });
    EXPECT_DOUBLE_EQ(table->headerViewForSection(0)->frame().y(), 300);
    // Section A ends at 22 + 880 = 902; its header rides up in front of B's.
    table->setContentOffset({ 0, 890 });
    EXPECT_DOUBLE_EQ(table->headerViewForSection(0)->frame().y(), 880);
    EXPECT_DOUBLE_EQ(table->headerViewForSection(1)->frame().y(), 902);
    table->setContentOffset({ 0, 1000 });
    EXPECT_FALSE(table->headerViewForSection(0));
    EXPECT_DOUBLE_EQ(table->headerViewForSection(1)->frame().y(), 1000);
    EXPECT_EQ(std::dynamic_pointer_cast<TableViewHeaderFooterView>(table->headerViewForSection(1))->textLabel()->text(), "B");

    // The index scrolls the section to the top.
    table->selectSectionIndexTitle(1);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 902);
}

// A pinned header follows the top inset as it changes (a bar, a pull-down area opening and
// closing) while the list rests scrolled, not only once the list moves.
TEST_F(TableViewTest, PinnedHeadersFollowTheTopInset)
{
    model->sections = { rows(20, "a") };
    model->headers = { "A" };
    auto table = makeTable();
    table->setContentOffset({ 0, 300 });
    ASSERT_DOUBLE_EQ(table->headerViewForSection(0)->frame().y(), 300);
    struct Step {
        double insetTop;
        double headerY;
    };
    for (auto step : { Step { 66, 366 }, Step { 0, 300 }, Step { 64, 364 }, Step { 130, 430 }, Step { 64, 364 } }) {
        SCOPED_TRACE(step.insetTop);
        table->setContentInset({ step.insetTop, 0, 0, 0 });
        ASSERT_DOUBLE_EQ(table->contentOffset().y, 300) << "the list rests where it was";
        EXPECT_DOUBLE_EQ(table->headerViewForSection(0)->frame().y(), step.headerY);
    }
}

TEST_F(TableViewTest, UnregisteredIdentifierGivesNullAndTheTableShowsAnEmptyCell)
{
    model->sections = { { "a" } };
    model->dequeueByIdentifierOnly = true;
    auto table = TableView::create({ 0, 0, 320, 480 });
    table->setDataSource(model);
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Cell"), nullptr);
    auto cell = table->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame(), (gfx::Rect { 0, 0, 320, 44 }));
}

TEST_F(TableViewTest, DequeuingAnUnregisteredIdentifierForARowIsAProgrammerError)
{
    if (!fnd::checksEnabled)
        GTEST_SKIP() << "checks are compiled out in this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    model->sections = { { "a" } };
    auto table = TableView::create({ 0, 0, 320, 480 });
    table->setDataSource(model);
    EXPECT_DEATH(table->cellForRowAtIndexPath({ 0, 0 }), "check failed: .*no cell registered under this reuse identifier");
    table->registerClassForCellReuseIdentifier([](const std::string& id) { return TableViewCell::create(TableViewCellStyle::Default, id); }, "Cell");
    auto cell = table->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "a");
}

TEST_F(TableViewTest, TapSelectsThroughTheDelegate)
{
    model->sections = { rows(5) };
    auto table = makeTable();
    table->tap({ 0, 1 });
    table->tap({ 0, 2 });
    EXPECT_EQ(model->calls, (std::vector<std::string> { "willSelect 1", "didSelect 1", "willSelect 2", "didDeselect 1", "didSelect 2" }));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 2 }));
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 0, 1 })->isSelected());

    model->calls.clear();
    model->redirect = IndexPath { 0, 4 };
    table->tap({ 0, 0 });
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 4 }));
    EXPECT_TRUE(table->cellForRowAtIndexPath({ 0, 4 })->isSelected());

    model->calls.clear();
    model->refuse = true;
    table->tap({ 0, 3 });
    EXPECT_EQ(model->calls, (std::vector<std::string> { "willSelect 3" }));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 4 }));

    table->deselectRowAtIndexPath({ 0, 4 }, true);
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableViewTest, ScrollToRowPositionsAndEditing)
{
    model->sections = { rows(100) };
    auto table = makeTable();
    struct Case {
        TableViewScrollPosition position;
        double expected;
    };
    const Case cases[] = {
        { TableViewScrollPosition::Top, 50 * 44 },
        { TableViewScrollPosition::Middle, 50 * 44 + 22 - 240 },
        { TableViewScrollPosition::Bottom, 51 * 44 - 480 },
    };
    for (auto& c : cases) {
        table->setContentOffset({ 0, 0 });
        table->scrollToRowAtIndexPath({ 0, 50 }, c.position, false);
        EXPECT_DOUBLE_EQ(table->contentOffset().y, c.expected);
    }
    table->setContentOffset({ 0, 0 });
    table->scrollToRowAtIndexPath({ 0, 50 }, TableViewScrollPosition::Top, true);
    advance(1);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 50 * 44);
    EXPECT_EQ(table->indexPathsForVisibleRows().front().row, 50);

    table->setEditing(true, false);
    EXPECT_TRUE(table->cellForRowAtIndexPath({ 0, 52 })->isEditing());
    EXPECT_TRUE(table->commitEditingForRowAtIndexPath({ 0, 52 }));
    EXPECT_EQ(model->committed, (std::vector<IndexPath> { { 0, 52 } }));
    EXPECT_FALSE(table->commitEditingForRowAtIndexPath({ 0, 500 }));
}

TEST_F(TableViewTest, TouchesTapARowUnlessTheyDragTheTable)
{
    model->sections = { rows(50) };
    auto window = Window::create({ 0, 0, 320, 480 });
    auto table = makeTable();
    window->addSubview(table);
    window->makeKeyAndVisible();
    table->layoutIfNeeded();

    auto touch = window->touchDown({ 100, 100 }); // row 2
    EXPECT_TRUE(table->cellForRowAtIndexPath({ 0, 2 })->isHighlighted());
    window->touchUp(touch, { 100, 100 });
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 0, 2 })->isHighlighted());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 2 }));

    // A drag scrolls and selects nothing.
    model->calls.clear();
    touch = window->touchDown({ 100, 300 });
    window->touchMove(touch, { 100, 250 });
    window->touchMove(touch, { 100, 200 });
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 0, 6 })->isHighlighted());
    window->touchUp(touch, { 100, 200 });
    EXPECT_GT(table->contentOffset().y, 50);
    EXPECT_TRUE(model->calls.empty());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 2 }));
}

TEST_F(TableViewTest, ControllerShowsStaticCellsAtTheirOwnHeights)
{
    auto controller = TableViewController::create(TableViewStyle::Grouped);
    auto name = TableViewCell::create(TableViewCellStyle::Value1);
    name->textLabel()->setText("姓名");
    auto address = TableViewCell::create();
    address->setFrame({ 0, 0, 320, 80 });
    controller->setStaticSections({ { std::string("联系人"), std::nullopt, { name } }, { std::nullopt, std::nullopt, { address } } });
    auto table = controller->tableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->style(), TableViewStyle::Grouped);
    EXPECT_EQ(table->delegate().get(), static_cast<TableViewDelegate*>(controller.get()));
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 0 }), name);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 1, 0 }), address);
    // Grouped: titled header 38, row 44, footer 18, untitled header 18, row 80.
    EXPECT_EQ(table->rectForRowAtIndexPath({ 1, 0 }), (gfx::Rect { 0, 38 + 44 + 18 + 18, 375, 80 }));

    controller->beginAppearanceTransition(true, false);
    controller->endAppearanceTransition();
    table->tap({ 1, 0 });
    controller->beginAppearanceTransition(false, false);
    controller->endAppearanceTransition();
    EXPECT_TRUE(table->indexPathForSelectedRow());
    controller->beginAppearanceTransition(true, false);
    EXPECT_FALSE(table->indexPathForSelectedRow()); // cleared as the screen comes back
}

TEST_F(TableViewTest, ChangingHeightsLaysTheRowsOutAgainAndKeepsTheSelection)
{
    model->sections = { rows(20) };
    auto table = makeTable();
    table->layoutIfNeeded();
    table->selectRowAtIndexPath(IndexPath { 0, 2 }, false, TableViewScrollPosition::None);
    auto selectedCell = table->cellForRowAtIndexPath({ 0, 2 });
    ASSERT_TRUE(selectedCell);
    table->layoutIfNeeded();
    ASSERT_FALSE(table->needsLayout());

    table->setRowHeight(60);
    EXPECT_TRUE(table->needsLayout()) << "a height change is a layout change";
    table->layoutIfNeeded();
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 2 }));
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 2 }), selectedCell) << "the row in view is laid out again, not reloaded";
    EXPECT_TRUE(selectedCell->isSelected());
    EXPECT_EQ(selectedCell->frame(), (gfx::Rect { 0, 120, 320, 60 }));
    EXPECT_EQ(table->contentSize().height, 1200);
    EXPECT_EQ(visibleTexts(*table).size(), 8u); // 480 / 60

    table->setSectionHeaderHeight(30);
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 2 }), (gfx::Rect { 0, 150, 320, 60 })) << "queries see the new heights at once";
    table->layoutIfNeeded();
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 2 }), selectedCell);
    EXPECT_EQ(selectedCell->frame(), (gfx::Rect { 0, 150, 320, 60 }));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath> { { 0, 2 } }));
}

namespace {

// Sections with footers made from the reuse queue and bound to their section's figure, the way
// a summary under each group is.
struct FooterModel : TableViewDataSource, TableViewDelegate {
    std::vector<std::string> figures;
    std::ptrdiff_t numberOfSectionsInTableView(TableView&) override { return std::ssize(figures); }
    std::ptrdiff_t numberOfRowsInSection(TableView&, std::ptrdiff_t) override { return 5; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& ip) override
    {
        return table.dequeueReusableCellWithIdentifier("Cell", ip);
    }
    std::optional<double> heightForFooterInSection(TableView&, std::ptrdiff_t) override { return 40.0; }
    std::shared_ptr<View> viewForFooterInSection(TableView& table, std::ptrdiff_t s) override
    {
        auto footer = table.dequeueReusableHeaderFooterViewWithIdentifier("Footer");
        footer->textLabel()->setText(figures[s]);
        return footer;
    }
};

}

TEST_F(TableViewTest, EveryFooterShowsItsOwnSectionThroughScrollingReloadsAndReuse)
{
    auto footers = std::make_shared<FooterModel>();
    footers->figures = { "A001 小计 669", "A002 小计 400", "A003 小计 52" };
    // Each section: five rows of 44 and a footer of 40, 260 in all; 400 points show.
    auto table = TableView::create({ 0, 0, 375, 400 });
    table->registerClassForCellReuseIdentifier([](const std::string& id) { return TableViewCell::create(TableViewCellStyle::Default, id); }, "Cell");
    table->registerClassForHeaderFooterViewReuseIdentifier([](const std::string& id) { return TableViewHeaderFooterView::create(id); }, "Footer");
    table->setDataSource(footers);
    table->setDelegate(footers);
    auto check = [&](const std::string& when) {
        table->layoutIfNeeded();
        int shown = 0;
        for (std::ptrdiff_t s = 0; s < table->numberOfSections(); ++s) {
            auto footer = std::dynamic_pointer_cast<TableViewHeaderFooterView>(table->footerViewForSection(s));
            if (!footer)
                continue;
            ++shown;
            EXPECT_EQ(footer->textLabel()->text(), footers->figures[s]) << when << ", section " << s;
            EXPECT_EQ(footer->frame(), table->rectForFooterInSection(s)) << when;
            for (std::ptrdiff_t other = 0; other < s; ++other)
                EXPECT_NE(table->footerViewForSection(other), footer) << when << ": one view in two sections";
        }
        EXPECT_GT(shown, 0) << when;
    };
    check("at first");
    table->setContentOffset({ 0, 300 }); // the first footer leaves, the second comes
    check("scrolled down");
    table->setContentOffset({ 0, 0 }); // and back
    check("scrolled back");
    // A quantity changes: new figures, the table reloads.
    footers->figures = { "A001 小计 699", "A002 小计 430", "A003 小计 52" };
    table->reloadData();
    check("reloaded");
    for (double y : { 150.0, 300.0, 380.0, 0.0, 380.0 }) {
        table->setContentOffset({ 0, y });
        check("at " + std::to_string(int(y)));
        footers->figures[1] += "0";
        table->reloadData();
        check("reloaded at " + std::to_string(int(y)));
    }
}
