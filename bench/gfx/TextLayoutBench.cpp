#include "platform/gfx/Canvas.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/TextLayout.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// 16 KiB of words, the most a layout reads, every tenth word with soft hyphens when asked (as
// text pasted from a word processor carries them).
std::string sixteenKiB(bool softHyphens)
{
    std::string text;
    for (int word = 0; text.size() < 16 * 1024; ++word)
        text += word % 10 == 9 && softHyphens ? "Dampf\u00ADschiff\u00ADfahrt " : "word ";
    text.resize(16 * 1024);
    return text;
}

gfx::TextLayoutOptions twoLines(gfx::LineBreakMode mode)
{
    gfx::TextLayoutOptions options;
    options.font = gfx::Font::systemFontOfSize(15);
    options.maxWidth = 300;
    options.maxLines = 2;
    options.paragraph.lineBreakMode = mode;
    return options;
}

// Laying out (and measuring) such a text in two lines of a label 300 points wide: what a list
// cell or a product page pays for a long text from the store's server.
void BM_TextLayout16KiBTwoLines(benchmark::State& state, gfx::LineBreakMode mode)
{
    const gfx::TextLayoutOptions options = twoLines(mode);
    const std::string text = sixteenKiB(state.range(0) != 0);
    for (auto _ : state) {
        gfx::TextLayout layout(text, options);
        benchmark::DoNotOptimize(layout.size());
    }
}
BENCHMARK_CAPTURE(BM_TextLayout16KiBTwoLines, wordWrap, gfx::LineBreakMode::WordWrap)
    ->ArgName("softHyphens")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextLayout16KiBTwoLines, clip, gfx::LineBreakMode::Clip)
    ->ArgName("softHyphens")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextLayout16KiBTwoLines, truncateTail, gfx::LineBreakMode::TruncateTail)
    ->ArgName("softHyphens")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// Drawing such a layout, laid out once, at scale 2: what every frame of that label costs.
void BM_TextDraw16KiBTwoLines(benchmark::State& state, gfx::LineBreakMode mode)
{
    const gfx::TextLayout layout(sixteenKiB(state.range(0) != 0), twoLines(mode));
    auto canvas = gfx::Canvas::create({ 300, 50 }, 2.0);
    for (auto _ : state) {
        gfx::Painter painter = canvas->painter();
        painter.drawText(layout, { 0, 0 });
    }
}
BENCHMARK_CAPTURE(BM_TextDraw16KiBTwoLines, wordWrap, gfx::LineBreakMode::WordWrap)
    ->ArgName("softHyphens")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextDraw16KiBTwoLines, clip, gfx::LineBreakMode::Clip)
    ->ArgName("softHyphens")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextDraw16KiBTwoLines, truncateTail, gfx::LineBreakMode::TruncateTail)
    ->ArgName("softHyphens")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

}
