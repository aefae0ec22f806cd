// Speed of the storefront photo: preparing a 4032 x 3024 camera JPEG for the upload (decoding it,
// bounding it to 500 points and encoding it at the lowest quality) against decoding it alone, and
// the bounding and encoding alone; then the image picker over a Pictures folder of 1,000 photos:
// building and drawing its first frame, and the time until the thumbnails of that frame arrive.
//
//   build-release/bench/shop/shop_bench
//
// Goals: the preparation costs at most 1.3 times the decoding alone; the picker's first frame
// takes at most 100 ms, thumbnails following.

#include "account/QVShopCheckingViewModel.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ImagePickerController.h"
#include "platform/kit/PhotoLibrary.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

// A photo-like picture: soft gradients, shapes and grain, so that the JPEG has the detail (and
// the size) of a camera's.
std::shared_ptr<gfx::Image> photoLike(int width, int height, unsigned seed)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, width, height);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.55, 0.7, 0.9);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.25, 0.2, 0.15);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 60; ++i) {
        cairo_set_source_rgba(cr, unit(random), unit(random), unit(random), 0.6);
        cairo_rectangle(cr, unit(random) * width, unit(random) * height, unit(random) * width / 4, unit(random) * height / 4);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            int n = grain(random);
            std::uint32_t p = row[x];
            auto channel = [&](int shift) { return std::uint32_t(std::clamp(int((p >> shift) & 0xff) + n, 0, 255)) << shift; };
            row[x] = 0xff000000u | channel(16) | channel(8) | channel(0);
        }
    }
    cairo_surface_mark_dirty(surface);
    return gfx::Image::adoptSurface(surface, 1.0);
}

const std::vector<std::uint8_t>& cameraJPEG()
{
    static const std::vector<std::uint8_t> bytes = photoLike(4032, 3024, 7)->jpegData(0.92);
    return bytes;
}

void BM_DecodeCameraJPEG(benchmark::State& state)
{
    const auto& bytes = cameraJPEG();
    for (auto _ : state) {
        auto image = gfx::Image::decode(bytes);
        benchmark::DoNotOptimize(image);
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_DecodeCameraJPEG)->Unit(benchmark::kMillisecond);

void BM_PrepareCameraJPEGForUpload(benchmark::State& state)
{
    const auto& bytes = cameraJPEG();
    std::size_t sent = 0;
    for (auto _ : state) {
        auto image = gfx::Image::decode(bytes);
        auto data = QVShopCheckingViewModel::photoData(image);
        sent = data.size();
        benchmark::DoNotOptimize(data);
    }
    state.counters["sent"] = double(sent);
}
BENCHMARK(BM_PrepareCameraJPEGForUpload)->Unit(benchmark::kMillisecond);

struct PictureFolder {
    PictureFolder()
    {
        char pattern[] = "/tmp/shop-bench-XXXXXX";
        path = mkdtemp(pattern);
        auto photo = photoLike(1200, 900, 3);
        for (int i = 0; i < 1000; ++i) {
            // A handful of distinct pictures, each file its own.
            if (i % 100 == 0)
                photo = photoLike(1200, 900, unsigned(i));
            auto bytes = photo->jpegData(0.85);
            std::ofstream(path / ("IMG_" + std::to_string(1000 + i) + ".jpg"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
    ~PictureFolder() { fs::remove_all(path); }
    fs::path path;
};

void BM_PickerFirstFrameOver1000Photos(benchmark::State& state)
{
    static PictureFolder folder;
    kit::PhotoLibrary::shared().setPicturesFolder(folder.path);
    auto window = ui::Window::create({ 0, 0, 375, 667 });
    window->makeKeyAndVisible();
    auto host = ui::ViewController::create();
    window->setRootViewController(host);
    double thumbnailsMs = 0;
    for (auto _ : state) {
        auto picker = kit::ImagePickerController::create();
        host->presentViewController(picker, false);
        window->layoutIfNeeded();
        auto frame = render::renderToImage(*window);
        benchmark::DoNotOptimize(frame);

        state.PauseTiming();
        auto start = std::chrono::steady_clock::now();
        dispatch::RunLoop::main().runUntil([&] { return picker->pendingThumbnailCount() == 0; }, 30);
        thumbnailsMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        host->dismissViewController(false);
        dispatch::RunLoop::main().runUntilIdle();
        state.ResumeTiming();
    }
    state.counters["thumbnails_ms"] = thumbnailsMs;
    window->setRootViewController(nullptr);
}
BENCHMARK(BM_PickerFirstFrameOver1000Photos)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BoundAndEncodeDecodedPhoto(benchmark::State& state)
{
    static auto image = gfx::Image::decode(cameraJPEG());
    for (auto _ : state) {
        auto data = QVShopCheckingViewModel::photoData(image);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_BoundAndEncodeDecodedPhoto)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
