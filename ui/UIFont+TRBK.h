#pragma once

#include "platform/gfx/Font.h"

#include <cstdint>
#include <string>

// The ten font styles of the application and the weight names they are built from.
// Weights: 0 light, 1 regular, 2 medium, 3 bold; any other value means regular.

// The font name of a weight: the system font's name at that weight, worked out once per process.
std::string weightFontName(std::int32_t weight);

gfx::Font F0(); // light 9
gfx::Font F1(); // light 10
gfx::Font F2(); // regular 12
gfx::Font F3(); // regular 14
gfx::Font F4(); // regular 15
gfx::Font F5(); // regular 16
gfx::Font F6(); // regular 17
gfx::Font F7(); // medium 20
gfx::Font F8(); // regular 24
gfx::Font F9(); // regular 30

// 0 to 9 give F0 to F9; negative numbers and numbers above 9 give F6.
gfx::Font fontFromTRBKStyle(std::int32_t style);

// The weight's font at the font's point size.
gfx::Font fontWithWeight(const gfx::Font&, std::int32_t weight);
