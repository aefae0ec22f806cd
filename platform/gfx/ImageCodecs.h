#pragma once

// Internal to platform/gfx: decoders and encoders between bytes and ARGB32 cairo surfaces.

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx::detail {

// Each returns a new ARGB32 surface or nullptr.
cairo_surface_t* decodePNG(const std::uint8_t* bytes, std::size_t length);
cairo_surface_t* decodeJPEG(const std::uint8_t* bytes, std::size_t length);
cairo_surface_t* decodeWebP(const std::uint8_t* bytes, std::size_t length);
// The JPEG decoded at 1/denominator of its size (1, 2, 4 or 8).
cairo_surface_t* decodeJPEGReduced(const std::uint8_t* bytes, std::size_t length, int scaleDenominator);
// The size from the JPEG's markers, without decoding the pixels.
bool jpegPixelSize(const std::uint8_t* bytes, std::size_t length, int& width, int& height);
// The WebP decoded straight to that pixel size (0 x 0: its own size).
cairo_surface_t* decodeWebPScaled(const std::uint8_t* bytes, std::size_t length, int width, int height);

std::vector<std::uint8_t> encodePNG(cairo_surface_t*);
std::vector<std::uint8_t> encodeJPEG(cairo_surface_t*, int quality);

}
