/*
 * Tests a picker with two dependent columns, where the second column lists the children of the row
 * chosen in the first. The `Areas` object is both data source and delegate, and it logs each
 * selection as "component:row". When the user changes column 0, it reloads column 1 and selects
 * that column's row 0. Wheels are scroll views with 32-point rows, and row 0 rests at offset -92
 * when selected. Drags settle on a row as the virtual clock advances. Selections made from code
 * move the wheel without calling the delegate.
 */
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// Two dependent columns, as an area picker: the second lists the children of the first's row.
struct Areas : PickerViewDataSource, PickerViewDelegate {
    // Column 0 has one row per inner list; column 1 shows the inner list for column 0's selected
    // row.
    std::vector<std::vector<std::string>> children { { "a0", "a1" }, { "b0", "b1", "b2", "b3" }, { "c0" }, { "d0", "d1", "d2" } };
    std::vector<std::string> selections;

    std::ptrdiff_t numberOfComponentsInPickerView(PickerView&) override { return 2; }
    std::ptrdiff_t numberOfRowsInComponent(PickerView& picker, std::ptrdiff_t c) override
    {
        // An unselected column reports -1, so the index is clamped to 0 and column 1 then lists
        // the first row's children.
        return c == 0 ? std::ssize(children) : std::ssize(children[std::max<std::ptrdiff_t>(0, picker.selectedRowInComponent(0))]);
    }
    std::optional<std::string> titleForRow(PickerView& picker, std::ptrdiff_t row, std::ptrdiff_t c) override
    {
        // Column 0 titles are built from the row number, separate from the child names.
        if (c == 0)
            return "p" + std::to_string(row);
        return children[std::max<std::ptrdiff_t>(0, picker.selectedRowInComponent(0))][row];
    }
    void didSelectRow(PickerView& picker, std::ptrdiff_t row, std::ptrdiff_t c) override
    {
        selections.push_back(std::to_string(c) + ":" + std::to_string(row));
        // Only a user selection reaches here, so a change in column 0 refreshes column 1 and
        // resets it to its first row.
        if (c == 0) {
            picker.reloadComponent(1);
            picker.selectRow(0, 1, true);
        }
    }
};

// The title of the row's view when that view is a Label, otherwise "".
std::string title(PickerView& picker, std::ptrdiff_t row, std::ptrdiff_t c)
{
    auto label = std::dynamic_pointer_cast<Label>(picker.viewForRow(row, c));
    return label ? label->text() : "";
}

class PickerTest : public VirtualClockFixture { };

}

TEST_F(PickerTest, DraggingAColumnSnapsToARowAndReportsIt)
{
    auto areas = std::make_shared<Areas>();
    auto picker = PickerView::create();
    picker->setDataSource(areas);
    picker->setDelegate(areas);
    EXPECT_EQ(picker->numberOfComponents(), 2);
    // Column 0 starts unselected; the clamp gives the list "a0", "a1".
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 2);
    auto wheel = picker->scrollViewForComponent(0);
    // Row 0 sits in the middle band: inset (216 - 32) / 2.
    EXPECT_DOUBLE_EQ(wheel->contentOffset().y, -92);

    // 2.2 rows up, let go slowly: the wheel settles on row 2.
    wheel->dragBy(0, -70, {});
    EXPECT_TRUE(areas->selections.empty());
    advance(2);
    // Row 2 rests at -92 + 2 * 32 = -28.
    EXPECT_DOUBLE_EQ(wheel->contentOffset().y, -92 + 64);
    // The selection is reported only once the wheel has settled, not when the drag is released.
    EXPECT_EQ(areas->selections, (std::vector<std::string> { "0:2" }));
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    // Row 2's list holds only "c0".
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 1);
    EXPECT_EQ(title(*picker, 0, 1), "c0");

    // A flick far past the end stops on the last row.
    wheel->dragBy(0, -20, { 0, -5000 });
    advance(5);
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    EXPECT_EQ(areas->selections.back(), "0:3");
    EXPECT_EQ(title(*picker, 2, 1), "d2");
}

TEST_F(PickerTest, SelectRowFromCodeMovesTheWheelWithoutTellingTheDelegate)
{
    auto areas = std::make_shared<Areas>();
    auto picker = PickerView::create();
    picker->setDataSource(areas);
    picker->setDelegate(areas);
    // Selecting from code does not call the delegate, so column 1 is reloaded here by hand.
    picker->selectRow(1, 0, false);
    picker->reloadComponent(1);
    picker->selectRow(3, 1, true);
    // The new row is reported at once, before the animated wheel arrives.
    EXPECT_EQ(picker->selectedRowInComponent(1), 3);
    advance(1);
    // Row 3 rests at -92 + 3 * 32 = 4.
    EXPECT_DOUBLE_EQ(picker->scrollViewForComponent(1)->contentOffset().y, -92 + 3 * 32);
    EXPECT_TRUE(areas->selections.empty());

    // Back to a province with fewer children: the selection falls to the last row left.
    picker->selectRow(0, 0, false);
    picker->reloadComponent(1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    EXPECT_EQ(title(*picker, 1, 1), "a1");

    auto empty = PickerView::create();
    EXPECT_EQ(empty->numberOfComponents(), 0);
    // A picker with no data source has no components and reports -1 for any selection.
    EXPECT_EQ(empty->selectedRowInComponent(0), -1);
}
