#pragma once

#include "platform/gfx/Image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace gfx {

enum class ImageFormat { PNG, JPEG, WebP };

struct ImagePixelSize {
    ImageFormat format;
    int width { 0 };
    int height { 0 };
    std::int64_t pixels() const { return std::int64_t(width) * height; }
};

// The format and pixel size of a PNG, JPEG or WebP from its header alone, without decoding any
// pixel; nullopt for anything else or a damaged header.
std::optional<ImagePixelSize> probeImage(const std::uint8_t* bytes, std::size_t length);

// The image decoded and scaled down (proportions kept) so that neither side exceeds maxSide
// pixels, at scale 1. JPEG and WebP are decoded at reduced size directly, which is much cheaper
// than a full decode. nullptr for anything that does not decode.
std::shared_ptr<Image> decodeFitting(const std::uint8_t* bytes, std::size_t length, int maxSide);

}
