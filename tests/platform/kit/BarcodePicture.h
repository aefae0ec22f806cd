#pragma once

#include "platform/gfx/Image.h"
#include "platform/gfx/Rect.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

// Pictures of barcodes drawn by ZXing's writer, as a camera or a photo would show them.
struct DrawnBarcode {
    ZXing::BarcodeFormat format;
    std::string text;
    // Where the code goes, in pixels of the picture (its quiet zone included).
    gfx::Rect place;
};

// A white picture of that many pixels with the codes drawn in black.
inline std::shared_ptr<gfx::Image> barcodePicture(int width, int height, const std::vector<DrawnBarcode>& codes)
{
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (auto& code : codes) {
        int w = int(code.place.width()), h = int(code.place.height());
        auto matrix = ZXing::MultiFormatWriter(code.format).setMargin(10).encode(code.text, w, h);
        for (int y = 0; y < matrix.height() && y < h; ++y) {
            for (int x = 0; x < matrix.width() && x < w; ++x) {
                int px = int(code.place.x()) + x, py = int(code.place.y()) + y;
                if (!matrix.get(x, y) || px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                reinterpret_cast<std::uint32_t*>(data + py * stride)[px] = 0xff000000u;
            }
        }
    }
    cairo_surface_mark_dirty(surface);
    return gfx::Image::adoptSurface(surface, 1.0);
}

inline std::shared_ptr<gfx::Image> barcodePicture(ZXing::BarcodeFormat format, const std::string& text)
{
    return barcodePicture(400, 240, { { format, text, { 40, 40, 320, 160 } } });
}
