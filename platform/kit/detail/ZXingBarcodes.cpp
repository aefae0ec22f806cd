// Barcodes read with ZXing-C++ (part of the camera module, cratemill_camera.so).

#include "platform/kit/detail/CameraEngine.h"

#include "platform/gfx/Image.h"

#include <ZXing/ReadBarcode.h>

#include <cairo.h>
#include <cstdint>

namespace kit::detail {

namespace {

// Maps the three formats requested from ZXing. Any other format gives null, and its result is
// skipped.
const char* typeOf(ZXing::BarcodeFormat format)
{
    switch (format) {
    case ZXing::BarcodeFormat::EAN13:
        return MachineReadableCodeTypeEAN13;
    case ZXing::BarcodeFormat::EAN8:
        return MachineReadableCodeTypeEAN8;
    case ZXing::BarcodeFormat::Code128:
        return MachineReadableCodeTypeCode128;
    default:
        return nullptr;
    }
}

}

std::vector<MachineReadableCode> readBarcodesWithZXing(const gfx::Image& image)
{
    std::vector<MachineReadableCode> codes;
    auto* surface = image.surface();
    int width = image.pixelWidth();
    int height = image.pixelHeight();
    // Only ARGB32 surfaces are read; any other image gives no codes.
    if (!surface || width <= 0 || height <= 0 || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return codes;

    // Grey levels of the picture laid on white (the pixels are premultiplied).
    const auto* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint8_t> grey(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = row[x];
            // Each channel is composited over white by adding 255 minus alpha to the premultiplied
            // value. Red 64 at alpha 128 becomes 64 + 127 = 191, and a fully transparent pixel
            // becomes white.
            unsigned alpha = pixel >> 24;
            unsigned under = 255 - alpha;
            unsigned r = ((pixel >> 16) & 0xff) + under;
            unsigned g = ((pixel >> 8) & 0xff) + under;
            unsigned b = (pixel & 0xff) + under;
            // The weights 77, 150 and 29 add up to 256, so shifting right by 8 gives a weighted
            // mean: pure white gives 255.
            grey[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::uint8_t((r * 77 + g * 150 + b * 29) >> 8);
        }
    }

    ZXing::DecodeHints hints;
    // Decoding is limited to the three mapped formats, with the slower, more thorough search and
    // rotated images both allowed.
    hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::Code128);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    auto results = ZXing::ReadBarcodes(ZXing::ImageView(grey.data(), width, height, ZXing::ImageFormat::Lum), hints);
    for (auto& result : results) {
        const char* type = typeOf(result.format());
        // Results that ZXing marks invalid, or whose format has no type, are left out.
        if (!result.isValid() || !type)
            continue;
        codes.push_back({ type, result.text() });
    }
    return codes;
}

}
