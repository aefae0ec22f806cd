/*
 * Benchmarks redrawing, onto an offscreen canvas at scale 2, a table of 20 subtitle cells in a
 * phone-sized window and a single two-line label. GoodsRows fills reused cells from the "goods"
 * identifier. The list case lays the window out once and checks that all rows are visible. Each
 * iteration then repeats layout and draws the window's layer tree.
 */
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Painter.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int Rows = 20;

class GoodsRows final : public ui::TableViewDataSource {
public:
    // The section argument is ignored, so any section reports Rows.
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t) override { return Rows; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        // Cells come from the factory registered for "goods" in BM_ListFrame20Rows.
        auto cell = table.dequeueReusableCellWithIdentifier("goods", path);
        cell->textLabel()->setText("康师傅红烧牛肉面 五连包 " + std::to_string(path.row));
        cell->detailTextLabel()->setText("¥" + std::to_string(12 + path.row) + ".50  库存 " + std::to_string(100 + path.row * 7) + " 包");
        return cell;
    }
};

// One frame of a list showing 20 goods rows (title and detail label each), drawn again with
// nothing changed: what a scroll or an animation elsewhere on the screen costs per frame.
void BM_ListFrame20Rows(benchmark::State& state)
{
    auto window = ui::Window::create({ 0, 0, 375, 667 });
    window->makeKeyAndVisible();
    auto table = ui::TableView::create({ 0, 0, 375, 667 });
    table->setBackgroundColor(gfx::Color::white());
    // 667 / 20 gives 33.35 points per row, so exactly 20 rows fill the height.
    table->setRowHeight(667.0 / Rows);
    table->registerClassForCellReuseIdentifier(
        [](const std::string& id) { return ui::TableViewCell::create(ui::TableViewCellStyle::Subtitle, id); }, "goods");
    auto rows = std::make_shared<GoodsRows>();
    table->setDataSource(rows);
    window->setRootView(table);
    table->reloadData();
    window->layoutIfNeeded();
    // Marked as an error rather than timing a different row count.
    if (table->visibleCells().size() != Rows)
        state.SkipWithError("the list does not show 20 rows");

    // Created before the loop, so allocating the canvas is not timed.
    auto canvas = gfx::Canvas::create(window->bounds().size, 2.0);
    for (auto _ : state) {
        // Kept in the loop, so each frame pays the layout pass a real frame would.
        window->layoutIfNeeded();
        gfx::Painter painter = canvas->painter();
        render::Renderer::drawLayerContents(painter, *window->layer());
    }
    // Detaches the table from the window before both are released.
    window->setRootView(nullptr);
}
BENCHMARK(BM_ListFrame20Rows)->Unit(benchmark::kMicrosecond);

// One label drawn again and again, unchanged.
void BM_LabelDraw(benchmark::State& state)
{
    auto label = ui::Label::create({ 0, 0, 300, 40 });
    label->setText("农夫山泉饮用天然水550ml*24 整箱装");
    label->setNumberOfLines(2);
    auto canvas = gfx::Canvas::create({ 300, 40 }, 2.0);
    for (auto _ : state) {
        gfx::Painter painter = canvas->painter();
        label->drawRect(painter, label->bounds());
    }
}
BENCHMARK(BM_LabelDraw)->Unit(benchmark::kMicrosecond);

}
