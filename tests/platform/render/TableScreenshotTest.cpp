/*
 * Fills a full-window plain table from a data source of three sections of three rows each, with
 * single-letter headers A, B and C and a text label in every row. The window is rendered to an
 * image, and for each section the table's own header and row rectangles decide where samples are
 * taken: the header strip's right end must be its grey and its left hold dark title pixels, and a
 * row's right end must be white with text at its left.
 */
#include "platform/render/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ui;

namespace {

class Sections final : public TableViewDataSource {
public:
    std::ptrdiff_t numberOfSectionsInTableView(TableView&) override { return 3; }
    std::ptrdiff_t numberOfRowsInSection(TableView&, std::ptrdiff_t) override { return 3; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // "row" matches the identifier registered with the table, so the table creates the cells.
        auto cell = table.dequeueReusableCellWithIdentifier("row", path);
        cell->textLabel()->setText("商品 " + std::to_string(path.section) + "-" + std::to_string(path.row));
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, std::ptrdiff_t section) override
    {
        // 'A' + section gives A, B and C for sections 0 to 2.
        return std::string(1, char('A' + section));
    }
};

class TableScreenshotTest : public VirtualClockFixture { };

gfx::Color pixel(const std::shared_ptr<gfx::Image>& image, double x, double y)
{
    // Points to pixels at scale 2.
    return image->colorAt(int(x * 2), int(y * 2));
}

// Scans the area in half-point steps, one pixel each at scale 2, and stops at the first pixel
// whose red is below 0.5, dark against both white and the header grey.
bool inked(const std::shared_ptr<gfx::Image>& image, gfx::Rect area)
{
    for (double y = area.minY(); y < area.maxY(); y += 0.5)
        for (double x = area.minX(); x < area.maxX(); x += 0.5)
            if (pixel(image, x, y).red < 0.5)
                return true;
    return false;
}

}

// A plain table with section headers: header strips in their grey, white rows with their text,
// and the headers where the table says they are.
TEST_F(TableScreenshotTest, PlainTableWithSectionHeaders)
{
    auto window = Window::create();
    window->makeKeyAndVisible();
    auto table = TableView::create({ 0, 0, 375, 667 });
    table->setBackgroundColor(gfx::Color::white());
    table->registerClassForCellReuseIdentifier([](const std::string& id) { return TableViewCell::create(TableViewCellStyle::Default, id); }, "row");
    auto data = std::make_shared<Sections>();
    table->setDataSource(data);
    window->setRootView(table);
    // Rows and headers exist only once the table has loaded from its data source, so this precedes
    // rendering.
    table->reloadData();

    auto image = render::renderToImage(*window);
    ASSERT_TRUE(image);
    const auto headerGrey = gfx::Color::fromHex(0xF7F7F7);
    for (std::ptrdiff_t section = 0; section < 3; ++section) {
        gfx::Rect header = table->rectForHeaderInSection(section);
        ASSERT_GT(header.height(), 0) << section;
        // The strip's right end is plain background; its left holds the title.
        EXPECT_TRUE(pixel(image, 370, header.midY()).isClose(headerGrey, 0.02)) << section;
        EXPECT_TRUE(inked(image, { 10, header.minY(), 40, header.height() })) << section;
        gfx::Rect row = table->rectForRowAtIndexPath({ section, 1 });
        EXPECT_TRUE(pixel(image, 370, row.midY()).isClose(gfx::Color::white(), 0.02)) << section;
        // Insets of 4 points top and bottom keep the search within the row, away from separators
        // along its edges.
        EXPECT_TRUE(inked(image, { 10, row.minY() + 4, 120, row.height() - 8 })) << section;
    }
    if (const char* keep = std::getenv("CRATEMILL_KEEP_SCREENSHOT"))
        render::renderToPNG(*window, keep);
    // Detaches the table from the window before the fixture tears down.
    window->setRootView(nullptr);
}
