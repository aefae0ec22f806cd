/*
 * Identifies PNG, JPEG and WebP data and reads its pixel size from the header, then decodes it to
 * fit within a square bound. decodeFitting calls probeImage first, so anything probeImage rejects
 * never reaches a decoder. It uses the size to pick the cheapest detail decoder for the format,
 * and rescales only if the decoder's output is still too large.
 */
#include "platform/gfx/ImageProbe.h"

#include "platform/gfx/ImageCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <webp/decode.h>

namespace gfx {

std::optional<ImagePixelSize> probeImage(const std::uint8_t* bytes, std::size_t length)
{
    if (!bytes)
        return std::nullopt;
    static constexpr std::uint8_t pngHeader[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R' };
    // The 8 extra bytes hold two big-endian 32-bit fields right after the compared header: the
    // width at offset 16 and the height at offset 20.
    if (length >= sizeof pngHeader + 8 && std::memcmp(bytes, pngHeader, sizeof pngHeader) == 0) {
        auto bigEndian = [](const std::uint8_t* p) {
            return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
        };
        std::uint32_t w = bigEndian(bytes + 16), h = bigEndian(bytes + 20);
        // Sizes above the largest int are rejected so that the casts below keep the value.
        if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff)
            return std::nullopt;
        return ImagePixelSize { ImageFormat::PNG, int(w), int(h) };
    }
    if (length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        int w = 0, h = 0;
        if (!detail::jpegPixelSize(bytes, length, w, h) || w <= 0 || h <= 0)
            return std::nullopt;
        return ImagePixelSize { ImageFormat::JPEG, w, h };
    }
    if (length >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WEBP", 4) == 0) {
        int w = 0, h = 0;
        if (!WebPGetInfo(bytes, length, &w, &h) || w <= 0 || h <= 0)
            return std::nullopt;
        return ImagePixelSize { ImageFormat::WebP, w, h };
    }
    return std::nullopt;
}

std::shared_ptr<Image> decodeFitting(const std::uint8_t* bytes, std::size_t length, int maxSide)
{
    auto info = probeImage(bytes, length);
    if (!info || maxSide <= 0)
        return nullptr;
    const int longer = std::max(info->width, info->height);
    // Capped at 1, so an image is never enlarged. Example: 4000 x 3000 with maxSide 1000 gives
    // ratio 0.25 and a target of 1000 x 750.
    const double ratio = std::min(1.0, double(maxSide) / longer);
    const int targetW = std::max(1, int(std::lround(info->width * ratio)));
    const int targetH = std::max(1, int(std::lround(info->height * ratio)));

    cairo_surface_t* surface = nullptr;
    switch (info->format) {
    case ImageFormat::JPEG: {
        // The largest reduction that still leaves at least the target size.
        int denominator = 1;
        // The denominator doubles while halving again still leaves the longer side at least
        // maxSide. For 4000 and 1000: 4000/2 = 2000 and 4000/4 = 1000 pass, 4000/8 = 500 fails, so
        // the denominator is 4 and the decode is already 1000 x 750.
        while (denominator < 8 && longer / (denominator * 2) >= maxSide)
            denominator *= 2;
        surface = detail::decodeJPEGReduced(bytes, length, denominator);
        break;
    }
    case ImageFormat::WebP:
        surface = detail::decodeWebPScaled(bytes, length, targetW, targetH);
        break;
    case ImageFormat::PNG:
        surface = detail::decodePNG(bytes, length);
        break;
    }
    if (!surface)
        return nullptr;
    auto image = Image::adoptSurface(surface, 1.0);
    if (!image)
        return nullptr;
    // A reduced JPEG or scaled WebP often already fits and is returned unscaled; a PNG is always
    // decoded at full size and reaches the rescale below when too large.
    if (image->pixelWidth() <= maxSide && image->pixelHeight() <= maxSide)
        return image;
    return image->scaledTo({ double(targetW), double(targetH) }, 1.0);
}

}
