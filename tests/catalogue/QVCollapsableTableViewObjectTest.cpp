/*
 * Tests the collapsable table object that acts as a table's data source and delegate on behalf of
 * an owner. attach() wires a table, the owner and the object together. The owner supplies the
 * section data and cells, and header taps reach the object through userTapped. FakeHeader logs
 * open and close calls in a global list, MinimalOwner answers only the required members, and
 * FullOwner answers the optional ones as well and records what it is told. The checks cover row
 * counts, the table's recorded update batches and each section's open and marked flags.
 */
#include "catalogue/QVCollapsableSectionHeaderProtocol.h"
#include "catalogue/QVCollapsableTableViewObject.h"
#include "catalogue/QVFilterModel.h"
#include "catalogue/QVFilterSeriesModel.h"

#include "platform/ui/TableViewHeaderFooterView.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// Global because the headers are built by the table's registered factory, which has no other way
// back to the test; it is cleared in SetUp and before every looped case.
std::vector<std::string> g_headerCalls;

// A header that adopts the header protocol and records open/close calls by its tag.
class FakeHeader : public TableViewHeaderFooterView, public QVCollapsableSectionHeaderProtocol {
public:
    // Logs entries like "open 2 animated"; the tag is the section index, set by the object.
    void openAnimated(bool animated) override { g_headerCalls.push_back("open " + std::to_string(tag()) + (animated ? " animated" : "")); }
    void closeAnimated(bool animated) override { g_headerCalls.push_back("close " + std::to_string(tag()) + (animated ? " animated" : "")); }
    std::shared_ptr<Label> sectionTitleLab() const override { return m_label; }
    void setSectionTitleLab(std::shared_ptr<Label> label) override { m_label = std::move(label); }
    // The delegate is held weakly, so this returns null once nothing else owns the object.
    std::shared_ptr<QVCollapsableSectionHeaderEventProtocol> interactionDelegate() const override { return m_delegate.lock(); }
    void setInteractionDelegate(std::weak_ptr<QVCollapsableSectionHeaderEventProtocol> d) override { m_delegate = std::move(d); }
    std::shared_ptr<fnd::Object> sectionModel() const override { return m_model; }
    void setSectionModel(std::shared_ptr<fnd::Object> model) override { m_model = std::move(model); }
    bool emptySection() const override { return m_empty; }
    void setEmptySection(bool v) override { m_empty = v; }
    bool isSelected() const override { return m_selected; }
    void setIsSelected(bool v) override { m_selected = v; }

protected:
    // The constructor is protected, with View a friend, so headers are made only through
    // View::make.
    explicit FakeHeader(std::string id) : TableViewHeaderFooterView(std::move(id)) { }
    friend class View;

private:
    std::shared_ptr<Label> m_label;
    std::weak_ptr<QVCollapsableSectionHeaderEventProtocol> m_delegate;
    std::shared_ptr<fnd::Object> m_model;
    bool m_empty { false };
    bool m_selected { false };
};

// Answers only the required members.
class MinimalOwner : public QVCollapsableTableViewDelegate {
public:
    std::vector<std::shared_ptr<fnd::Object>> data;
    std::shared_ptr<TableView> table;
    std::vector<IndexPath> cellsAsked;

    // Returns a copy of data, so a test changes data and then reloads the table.
    std::vector<std::shared_ptr<fnd::Object>> collapsableTableData() override { return data; }
    std::shared_ptr<TableView> collapsableTableView() override { return table; }
    std::string sectionHeaderReuseIdentifier() override { return "Header"; }
    // Records each index path the object asks for, then dequeues a cell registered as "Row".
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override
    {
        cellsAsked.push_back(ip);
        return t.dequeueReusableCellWithIdentifier("Row", ip);
    }
};

// Answers every optional member too.
class FullOwner : public MinimalOwner {
public:
    bool single { false };
    std::vector<IndexPath> rowsSelected;
    std::vector<std::ptrdiff_t> headersSelected;
    std::vector<std::vector<bool>> expandedWhenTold;

    // Always gives an answer, true or false, unlike MinimalOwner, which under the object's default
    // behaves as multi-open.
    std::optional<bool> singleOpenSelectionOnly() override { return single; }
    // Row heights depend on the row, so row 2 is 52 points; headers depend on the section, so
    // section 2 is 32.
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& ip) override { return 50.0 + ip.row; }
    std::optional<double> heightForHeaderInSection(TableView&, std::ptrdiff_t s) override { return 30.0 + s; }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { rowsSelected.push_back(ip); }
    void didSelectHeaderAtSection(TableView&, std::ptrdiff_t section) override
    {
        headersSelected.push_back(section);
        // Snapshots the open flag of every element that adopts the item protocol, to show what was
        // already applied when the owner was told.
        std::vector<bool> open;
        for (auto& d : data) {
            if (auto* item = dynamic_cast<QVCollapsableSectionItemProtocol*>(d.get()))
                open.push_back(item->isExpan());
        }
        expandedWhenTold.push_back(open);
    }
};

// Builds a section whose items are named title plus index, so section("A", 3) holds A0, A1 and A2.
std::shared_ptr<QVFilterSeriesModel> section(const std::string& title, std::size_t rows, bool open = false, bool marked = false)
{
    auto s = QVFilterSeriesModel::create();
    s->setSectionTitle(title);
    for (std::size_t i = 0; i < rows; ++i)
        s->addSpec(title + std::to_string(i));
    s->setIsExpan(open);
    s->setIsSelected(marked);
    return s;
}

class QVCollapsableTableViewObjectTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        g_headerCalls.clear();
        // A new object for each test, so no delegate or state carries over.
        object = QVCollapsableTableViewObject::create();
    }

    template<class Owner>
    std::shared_ptr<TableView> attach(const std::shared_ptr<Owner>& owner, bool fakeHeaders = true)
    {
        // A 2000-point-tall table keeps every header on screen, so headerViewForSection returns
        // them all.
        auto table = TableView::create({ 0, 0, 320, 2000 });
        table->setRowHeight(44);
        table->setSectionHeaderHeight(40);
        table->registerClassForCellReuseIdentifier([](const std::string& id) { return TableViewCell::create(TableViewCellStyle::Default, id); }, "Row");
        // Passing false registers plain headers that do not adopt the header protocol.
        if (fakeHeaders)
            table->registerClassForHeaderFooterViewReuseIdentifier(
                [](const std::string& id) { return View::make<FakeHeader>({ 0, 0, 320, 40 }, id); }, "Header");
        else
            table->registerClassForHeaderFooterViewReuseIdentifier(
                [](const std::string& id) { return TableViewHeaderFooterView::create(id); }, "Header");
        // The owner gets its table before the object becomes the delegate, so collapsableTableView
        // already answers when reloadData runs.
        owner->table = table;
        object->setDelegate(owner);
        table->setDataSource(object);
        table->setDelegate(object);
        table->reloadData();
        table->layoutIfNeeded();
        return table;
    }

    static std::vector<bool> marks(const std::vector<std::shared_ptr<QVFilterSeriesModel>>& sections)
    {
        std::vector<bool> result;
        for (auto& s : sections)
            result.push_back(s->isSelected());
        return result;
    }
    static std::vector<std::ptrdiff_t> rows(TableView& table)
    {
        std::vector<std::ptrdiff_t> result;
        for (std::ptrdiff_t s = 0; s < table.numberOfSections(); ++s)
            result.push_back(table.numberOfRowsInSection(s));
        return result;
    }

    std::shared_ptr<QVCollapsableTableViewObject> object;
};

TEST_F(QVCollapsableTableViewObjectTest, AnswersTheTableFromTheOwnersData)
{
    auto owner = std::make_shared<FullOwner>();
    auto a = section("A", 3, true);
    auto b = section("B", 2, false);
    // A plain filter model in the middle is an element that is not a section.
    owner->data = { a, QVFilterModel::create(), b };
    auto table = attach(owner);

    // The result is {3, 0, 0}: only the open section A has rows.
    EXPECT_EQ(rows(*table), (std::vector<std::ptrdiff_t> { 3, 0, 0 })) << "closed sections and non-sections have no rows";
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 2 }).height(), 52);
    EXPECT_EQ(table->rectForHeaderInSection(2).height(), 32);
    EXPECT_FALSE(owner->cellsAsked.empty());

    for (std::ptrdiff_t s = 0; s < 3; ++s) {
        auto header = std::dynamic_pointer_cast<FakeHeader>(table->headerViewForSection(s));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->tag(), s);
        EXPECT_EQ(header->interactionDelegate(), std::dynamic_pointer_cast<QVCollapsableSectionHeaderEventProtocol>(object));
        // Headers are tagged with their section and given the object as delegate; the plain
        // element's header has no model.
        EXPECT_EQ(header->sectionModel(), s == 1 ? nullptr : owner->data[s]) << "only section items become the model";
    }

    table->tap({ 0, 1 });
    EXPECT_EQ(owner->rowsSelected, (std::vector<IndexPath> { { 0, 1 } }));
    // indexPathsForSection builds one path per item of the given section, at the section index
    // passed in; an empty section gives none.
    EXPECT_EQ(QVCollapsableTableViewObject::indexPathsForSection(4, b.get()), (std::vector<IndexPath> { { 4, 0 }, { 4, 1 } }));
    EXPECT_TRUE(QVCollapsableTableViewObject::indexPathsForSection(4, section("E", 0).get()).empty());
}

TEST_F(QVCollapsableTableViewObjectTest, TapsOpenAndCloseSectionsInOneBatch)
{
    using Kind = TableViewUpdate::Kind;
    struct Case {
        const char* what;
        bool single;
        std::vector<bool> open, marked;
        int tapped;
        std::vector<bool> openAfter, markedAfter;
        std::vector<std::pair<Kind, std::vector<IndexPath>>> updates;
        std::vector<std::string> headerCalls;
    };
    // In single-open mode a tap opens the tapped section, closes the others and moves the mark to
    // it; the batch inserts before it deletes. Closing the open section keeps its mark in
    // single-open mode but clears it in multi-open mode.
    const Case cases[] = {
        { "single-open: tap a closed header while another is open", true, { false, false, true }, { false, false, true }, 0,
            { true, false, false }, { true, false, false },
            { { Kind::InsertRows, { { 0, 0 }, { 0, 1 } } }, { Kind::DeleteRows, { { 2, 0 }, { 2, 1 }, { 2, 2 } } } },
            { "open 0 animated", "close 2 animated" } },
        { "single-open: tap the open header", true, { true, false, false }, { true, false, false }, 0,
            { false, false, false }, { true, false, false }, { { Kind::DeleteRows, { { 0, 0 }, { 0, 1 } } } },
            { "close 0 animated" } },
        { "single-open: a closed marked section loses its mark", true, { false, false, false }, { true, false, false }, 1,
            { false, true, false }, { false, true, false }, { { Kind::InsertRows, { { 1, 0 } } } }, { "open 1 animated" } },
        { "multi-open: tap an open header", false, { true, false, true }, { true, false, true }, 2,
            { true, false, false }, { true, false, false }, { { Kind::DeleteRows, { { 2, 0 }, { 2, 1 }, { 2, 2 } } } },
            { "close 2 animated" } },
        { "multi-open: open another", false, { true, false, false }, { true, false, false }, 1,
            { true, true, false }, { true, true, false }, { { Kind::InsertRows, { { 1, 0 } } } }, { "open 1 animated" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_headerCalls.clear();
        auto owner = std::make_shared<FullOwner>();
        owner->single = c.single;
        std::vector<std::shared_ptr<QVFilterSeriesModel>> sections { section("A", 2), section("B", 1), section("C", 3) };
        for (std::size_t i = 0; i < sections.size(); ++i) {
            sections[i]->setIsExpan(c.open[i]);
            sections[i]->setIsSelected(c.marked[i]);
            owner->data.push_back(sections[i]);
        }
        auto table = attach(owner);
        // Attaching may already have recorded updates, so only those after this count belong to
        // the tap.
        auto before = table->recordedUpdates().size();

        auto header = table->headerViewForSection(c.tapped);
        ASSERT_NE(header, nullptr);
        auto headerProtocol = dynamic_cast<QVCollapsableSectionHeaderProtocol*>(header.get());
        ASSERT_NE(headerProtocol, nullptr);
        // The tap goes through the header's own delegate, the path a real header takes.
        headerProtocol->interactionDelegate()->userTapped(header);

        std::vector<bool> openAfter;
        for (auto& s : sections)
            openAfter.push_back(s->isExpan());
        EXPECT_EQ(openAfter, c.openAfter);
        EXPECT_EQ(marks(sections), c.markedAfter);
        auto& updates = table->recordedUpdates();
        ASSERT_EQ(updates.size() - before, c.updates.size());
        for (std::size_t i = 0; i < c.updates.size(); ++i) {
            EXPECT_EQ(updates[before + i].kind, c.updates[i].first);
            EXPECT_EQ(updates[before + i].indexPaths, c.updates[i].second);
            // Every row change in the batch fades.
            EXPECT_EQ(updates[before + i].animation, TableViewRowAnimation::Fade);
        }
        EXPECT_EQ(g_headerCalls, c.headerCalls);
        EXPECT_EQ(owner->headersSelected, std::vector<std::ptrdiff_t> { c.tapped });
        // The owner is told once, with open flags already matching the final state.
        EXPECT_EQ(owner->expandedWhenTold, std::vector<std::vector<bool>> { c.openAfter }) << "told after the batch";
        std::vector<std::ptrdiff_t> expectedRows;
        for (auto& s : sections)
            expectedRows.push_back(s->isExpan() ? std::ptrdiff_t(s->items().size()) : 0);
        EXPECT_EQ(rows(*table), expectedRows) << "the table agrees with the data";
    }
}

TEST_F(QVCollapsableTableViewObjectTest, UnansweredMembersFallBackAndPlainElementsTakeNoPart)
{
    auto owner = std::make_shared<MinimalOwner>();
    auto a = section("A", 2, true, true);
    auto b = section("B", 0);
    auto plain = QVFilterModel::create();
    owner->data = { a, plain, b };
    // Plain headers and an owner with no optional answers.
    auto table = attach(owner, false);

    // Without owner answers, row and header heights fall back to the table's 44 and 40.
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 1 }).height(), 44) << "the table's row height";
    EXPECT_EQ(table->rectForHeaderInSection(1).height(), 40) << "the table's header height";
    // Tapping a row works even though the owner answers no selection callback.
    table->tap({ 0, 0 });

    // Headers that do not adopt the protocol are still tagged; taps work without open/close calls.
    auto header = table->headerViewForSection(2);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->tag(), 2);
    object->userTapped(header);
    // Section B has no items, yet the tap still opens and marks it while A stays open and marked,
    // and no open or close call is logged.
    EXPECT_TRUE(b->isExpan()) << "an empty section still opens";
    EXPECT_TRUE(b->isSelected());
    EXPECT_TRUE(a->isExpan()) << "multi-open by default";
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(g_headerCalls.empty());

    // A plain element's header toggles nothing, and a tag outside the data changes nothing.
    auto updates = table->recordedUpdates().size();
    // The plain element's header and tags 7 and -1, all outside the sections, leave every flag as
    // it was and record no update.
    object->userTapped(table->headerViewForSection(1));
    auto outside = TableViewHeaderFooterView::create("Header");
    outside->setTag(7);
    object->userTapped(outside);
    outside->setTag(-1);
    object->userTapped(outside);
    EXPECT_TRUE(a->isExpan());
    EXPECT_TRUE(b->isExpan());
    EXPECT_EQ(table->recordedUpdates().size(), updates);

    // Cleared data reloads to zero sections.
    owner->data.clear();
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 0);
}

}
