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

std::vector<std::uint8_t> encodePNG(cairo_surface_t*);
std::vector<std::uint8_t> encodeJPEG(cairo_surface_t*, int quality);

}
