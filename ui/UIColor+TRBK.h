#pragma once

#include "platform/gfx/Color.h"

#include <cstdint>

// The fourteen colour styles of the application. Each call gives a new opaque colour; code names
// a style directly (C7()) and interface files by number through colorFromTRBKStyle().
gfx::Color C0();  // white
gfx::Color C1();  // very light cool grey
gfx::Color C2();  // light grey
gfx::Color C3();  // light grey
gfx::Color C4();  // mid grey (hairlines)
gfx::Color C5();  // dark grey
gfx::Color C6();  // black
gfx::Color C7();  // red
gfx::Color C8();  // orange
gfx::Color C9();  // cream
gfx::Color C10(); // near-black grey
gfx::Color C11(); // green
gfx::Color C12(); // blue
gfx::Color C13(); // light grey

// 1 to 13 give C1 to C13; 0, negative numbers and numbers above 13 give C0.
gfx::Color colorFromTRBKStyle(std::int32_t style);
