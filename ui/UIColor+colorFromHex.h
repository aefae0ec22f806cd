#pragma once

#include "platform/gfx/Color.h"

#include <cstdint>

// The opaque colour 0xRRGGBB: bits 16-23 red, 8-15 green, 0-7 blue, each over 255; higher bits
// are ignored.
gfx::Color colorFromHex(std::uint64_t rgb);
