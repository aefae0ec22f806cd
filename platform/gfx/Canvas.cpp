/*
 * Creates and reads offscreen ARGB32 Cairo bitmaps. create turns a point size and scale into
 * pixels, tries mappedSurface for large bitmaps and otherwise lets Cairo allocate.
 * createOverPixels wraps memory owned elsewhere. Each Canvas holds one surface reference and drops
 * it in its destructor; for a mapped surface that also unmaps the pixels through the callback
 * attached as user data. Reads flush the surface first so pending drawing reaches memory.
 */
#include "platform/gfx/Canvas.h"

#include "platform/gfx/ImageCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sys/mman.h>

namespace gfx {

namespace {

constexpr std::size_t HugePageBytes = 2 * 1024 * 1024;

struct Mapping {
    void* start;
    std::size_t length;
};

// Only its address matters: it tags the Mapping attached to each mapped surface.
cairo_user_data_key_t mappingKey;

// Cairo calls this when the surface is destroyed; the failure path calls it directly. It frees
// both the pages and the record.
void unmapPixels(void* data)
{
    auto* mapping = static_cast<Mapping*>(data);
    munmap(mapping->start, mapping->length);
    delete mapping;
}

// Pixels of at least a huge page: a fresh mapping (cleared by the system) aligned to huge pages
// and offered to the kernel for them, freed with the surface. nullptr where the mapping fails;
// the caller then lets Cairo allocate.
cairo_surface_t* mappedSurface(int w, int h)
{
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    if (stride <= 0 || h <= 0)
        return nullptr;
    const std::size_t bytes = std::size_t(stride) * std::size_t(h);
    // Bitmaps smaller than one huge page return nullptr here and take Cairo's allocation instead.
    if (bytes < HugePageBytes)
        return nullptr;
    // 1920×1080 pixels have stride 7680 and 8,294,400 bytes, rounded up to four huge pages
    // (8,388,608). One extra huge page is mapped so an aligned start lies inside the mapping.
    const std::size_t length = (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    void* raw = mmap(nullptr, length + HugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    auto base = reinterpret_cast<std::uintptr_t>(raw);
    auto start = (base + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    // The unaligned head and the spare tail are unmapped. Because start - base is below one huge
    // page, the tail is never empty and exactly length bytes stay mapped.
    if (start > base)
        munmap(raw, start - base);
    if (auto tail = base + length + HugePageBytes - (start + length); tail > 0)
        munmap(reinterpret_cast<void*>(start + length), tail);
    auto* pixels = reinterpret_cast<unsigned char*>(start);
    // Advice only: without huge pages the mapping works as any other.
    madvise(pixels, length, MADV_HUGEPAGE);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, w, h, stride);
    auto* mapping = new Mapping { pixels, length };
    // If attaching fails the callback was never set, so the pages are unmapped here after the
    // surface is dropped.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS
        || cairo_surface_set_user_data(surface, &mappingKey, mapping, unmapPixels) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        unmapPixels(mapping);
        return nullptr;
    }
    return surface;
}

}

Canvas::Canvas(Private, cairo_surface_t* surface, Size size, double scale) : m_surface(surface), m_size(size), m_scale(scale) { }

Canvas::~Canvas() { cairo_surface_destroy(m_surface); }

std::shared_ptr<Canvas> Canvas::create(Size size, double scale)
{
    // NaN fails scale > 0; zero, negative and infinite scales all become 1.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    // 100.3 points at scale 2 round to 201 pixels. Negative or non-finite sizes give 0, and
    // anything above 32767 refuses the canvas.
    auto pixels = [scale](double points) {
        double p = std::isfinite(points) ? std::round(std::max(0.0, points) * scale) : 0;
        return p > 32767 ? -1 : static_cast<int>(p);
    };
    int w = pixels(size.width), h = pixels(size.height);
    if (w < 0 || h < 0)
        return nullptr;
    cairo_surface_t* surface = mappedSurface(w, h);
    if (!surface)
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Private can be named only inside Canvas, so other code cannot call the public constructor.
    return std::make_shared<Canvas>(Private {}, surface, size, scale);
}

std::shared_ptr<Canvas> Canvas::createOverPixels(unsigned char* pixels, int pixelWidth, int pixelHeight, int stride, double scale)
{
    if (!pixels || pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > 32767 || pixelHeight > 32767
        || stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pixelWidth))
        return nullptr;
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // The point size is worked back from the pixels: 1000 pixels at scale 2 give 500 points.
    return std::make_shared<Canvas>(Private {}, surface, Size { pixelWidth / scale, pixelHeight / scale }, scale);
}

int Canvas::pixelWidth() const { return cairo_image_surface_get_width(m_surface); }
int Canvas::pixelHeight() const { return cairo_image_surface_get_height(m_surface); }

static Painter painterFor(cairo_surface_t* surface, double scale)
{
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    Painter painter(cr);
    cairo_destroy(cr);
    return painter;
}

Painter Canvas::painter() { return painterFor(m_surface, m_scale); }

void Canvas::clear(const Color& color)
{
    cairo_t* cr = cairo_create(m_surface);
    // SOURCE replaces pixels instead of blending, so a transparent colour really clears them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
}

std::shared_ptr<Image> Canvas::makeImage() const
{
    cairo_surface_flush(m_surface);
    // Copying into a new surface keeps the image unchanged by later drawing on the canvas.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth(), pixelHeight());
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, m_surface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return Image::adoptSurface(copy, m_scale);
}

std::vector<std::uint8_t> Canvas::pngData() const
{
    cairo_surface_flush(m_surface);
    return detail::encodePNG(m_surface);
}

bool Canvas::writePNG(const std::string& path) const
{
    auto bytes = pngData();
    // An empty encoding counts as failure, and no file is written.
    if (bytes.empty())
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::uint32_t Canvas::pixelAt(int x, int y) const { return surfacePixel(m_surface, x, y); }

Rect Canvas::inkedPixelBounds(int threshold) const
{
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    int w = pixelWidth(), h = pixelHeight();
    // x1 = -1 means nothing was found; a single pixel at (3, 5) gives the rectangle 3, 5, 1, 1.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            // In ARGB32 each pixel is a native 32-bit word with alpha in its top byte; rows are
            // stride bytes apart.
            if (static_cast<int>(row[x] >> 24) > threshold) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0)
        return Rect::null();
    return Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

}
