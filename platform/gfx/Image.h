#pragma once

#include "platform/gfx/BlendMode.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/Size.h"

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gfx {

enum class ImageResizingMode { Tile, Stretch };
enum class ImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

// An immutable bitmap (premultiplied ARGB32) with a scale factor: its size in points is its
// size in pixels over the scale. Operations return new images and never change this one.
class Image {
    struct Private { };

public:
    Image(Private, cairo_surface_t* adoptedSurface, double scale);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // PNG, JPEG or WebP, told apart by their first bytes; nullptr for anything else or for
    // damaged data.
    static std::shared_ptr<Image> decode(const void* bytes, std::size_t length, double scale = 1.0);
    static std::shared_ptr<Image> decode(const std::vector<std::uint8_t>& bytes, double scale = 1.0);
    // The scale comes from the file name: "name@2x.png" is 2, "name@3x.jpg" is 3, else 1.
    static std::shared_ptr<Image> fromFile(const std::string& path);
    // An image of the application's resources, looked up in the images folder of the main
    // bundle's resources folder (fnd::Bundle::resourcePath()) as name@2x,
    // name@3x and then name, each as .png, .jpg and .webp. Loaded images are kept for reuse;
    // a missing name (or one that leaves the images folder) gives nullptr.
    static std::shared_ptr<Image> named(const std::string& name);
    static void purgeNamedCache();
    // A size-point image filled with the colour.
    static std::shared_ptr<Image> withColor(const Color&, Size size = { 1, 1 }, double scale = 1.0);
    // Takes over a reference to an ARGB32 image surface that nobody draws into any more.
    static std::shared_ptr<Image> adoptSurface(cairo_surface_t*, double scale);

    Size size() const;
    double scale() const { return m_scale; }
    int pixelWidth() const;
    int pixelHeight() const;

    EdgeInsets capInsets() const { return m_capInsets; }
    ImageResizingMode resizingMode() const { return m_resizingMode; }
    bool isResizable() const { return !m_capInsets.isZero(); }
    ImageRenderingMode renderingMode() const { return m_renderingMode; }

    // The same pixels, drawn as nine slices: the caps (in points) keep their size and the
    // parts between them tile or stretch.
    std::shared_ptr<Image> resizableImage(const EdgeInsets& capInsets,
        ImageResizingMode = ImageResizingMode::Tile) const;
    std::shared_ptr<Image> withRenderingMode(ImageRenderingMode) const;

    // The part inside a rectangle of pixels (clipped to the bitmap); nullptr when nothing is left.
    std::shared_ptr<Image> cropped(const Rect& pixelRect, double scale = 1.0) const;
    // Drawn into a new image of that point size at that scale (proportions not kept).
    std::shared_ptr<Image> scaledTo(Size, double scale) const;
    // The image's shape (its alpha) filled with the colour, composited with the blend mode
    // over a transparent image; same size and scale.
    std::shared_ptr<Image> tinted(const Color&, BlendMode = BlendMode::Normal) const;
    // Every pixel's alpha multiplied by `alpha`.
    std::shared_ptr<Image> withAlpha(double alpha) const;

    std::vector<std::uint8_t> pngData() const;
    // Quality 0 to 1; transparent parts come out black (alpha is dropped after premultiplying).
    std::vector<std::uint8_t> jpegData(double quality) const;
    bool writePNG(const std::string& path) const;

    // Straight (not premultiplied) 0xAARRGGBB of a pixel; 0 outside the bitmap.
    std::uint32_t pixelAt(int x, int y) const;
    Color colorAt(int x, int y) const { return Color::fromARGB32(pixelAt(x, y)); }

    // For drawing only; the surface must not be drawn into.
    cairo_surface_t* surface() const { return m_surface; }

private:
    std::shared_ptr<Image> copyWithSurface(cairo_surface_t* adoptedSurface, double scale) const;

    cairo_surface_t* m_surface { nullptr };
    double m_scale { 1 };
    EdgeInsets m_capInsets;
    ImageResizingMode m_resizingMode { ImageResizingMode::Tile };
    ImageRenderingMode m_renderingMode { ImageRenderingMode::Automatic };
};

// Straight 0xAARRGGBB of one pixel of an ARGB32 surface; 0 outside it.
std::uint32_t surfacePixel(cairo_surface_t*, int x, int y);

}
