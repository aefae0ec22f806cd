#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/Size.h"

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gfx {

// An offscreen bitmap of a size in points at a scale (pixels per point), transparent at first.
// A canvas of a window's size or more keeps its pixels in memory mapped for it alone, in huge
// pages where the system offers them: its first frame then takes a couple of page faults rather
// than a thousand, which on a virtual machine cost more than the drawing.
class Canvas {
    struct Private { };

public:
    Canvas(Private, cairo_surface_t*, Size, double scale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The pixel size is the point size times the scale, rounded; nullptr when it cannot be
    // allocated.
    static std::shared_ptr<Canvas> create(Size, double scale = 2.0);
    // A canvas over pixels that someone else owns (premultiplied 0xAARRGGBB words, rows `stride`
    // bytes apart, e.g. a window's framebuffer): drawing goes straight into them. The pixels
    // must outlive the canvas. nullptr for a size or stride Cairo cannot draw into.
    static std::shared_ptr<Canvas> createOverPixels(unsigned char* pixels, int pixelWidth, int pixelHeight, int stride,
        double scale = 2.0);

    Size size() const { return m_size; }
    double scale() const { return m_scale; }
    int pixelWidth() const;
    int pixelHeight() const;

    // A painter in points over the whole canvas. Finish with one painter (let it go) before
    // reading pixels.
    Painter painter();
    // Every pixel set to the colour.
    void clear(const Color& = Color::clear());

    // A copy of the pixels as an image at the canvas's scale.
    std::shared_ptr<Image> makeImage() const;
    std::vector<std::uint8_t> pngData() const;
    bool writePNG(const std::string& path) const;

    // Straight 0xAARRGGBB of a pixel; 0 outside the bitmap.
    std::uint32_t pixelAt(int x, int y) const;
    Color colorAt(int x, int y) const { return Color::fromARGB32(pixelAt(x, y)); }
    // The smallest rectangle of pixels holding every pixel whose alpha is above the threshold
    // (0 to 255), in pixels; the null rectangle when there is none.
    Rect inkedPixelBounds(int alphaThreshold = 0) const;

    cairo_surface_t* surface() const { return m_surface; }

private:
    cairo_surface_t* m_surface;
    Size m_size;
    double m_scale;
};

}
