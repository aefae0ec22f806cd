/*
 * Keeps the fourteen styles in one constant table indexed by style number. The C functions return
 * copies of its entries, and colorFromTRBKStyle checks the number before it indexes.
 */
#include "ui/UIColor+TRBK.h"

#include <array>

namespace {

// An entry's position is its style number in interface files, so inserting or reordering entries
// renumbers those styles.
constexpr std::array<gfx::Color, 14> styles { {
    { 1.0, 1.0, 1.0 },
    { 0.95, 0.96, 0.96 },
    { 0.93, 0.93, 0.93 },
    { 0.9, 0.9, 0.9 },
    { 0.78, 0.78, 0.78 },
    { 0.47, 0.47, 0.47 },
    { 0.0, 0.0, 0.0 },
    { 0.93, 0.04, 0.23 },
    { 0.96, 0.38, 0.13 },
    { 1.0, 0.93, 0.8 },
    { 0.266, 0.266, 0.266 },
    { 0.286, 0.627, 0.055 },
    { 0.0706, 0.39607, 0.8039 },
    { 0.86666, 0.86666, 0.86666 },
} };

}

gfx::Color C0() { return styles[0]; }
gfx::Color C1() { return styles[1]; }
gfx::Color C2() { return styles[2]; }
gfx::Color C3() { return styles[3]; }
gfx::Color C4() { return styles[4]; }
gfx::Color C5() { return styles[5]; }
gfx::Color C6() { return styles[6]; }
gfx::Color C7() { return styles[7]; }
gfx::Color C8() { return styles[8]; }
gfx::Color C9() { return styles[9]; }
gfx::Color C10() { return styles[10]; }
gfx::Color C11() { return styles[11]; }
gfx::Color C12() { return styles[12]; }
gfx::Color C13() { return styles[13]; }

gfx::Color colorFromTRBKStyle(std::int32_t style)
{
    // Compared unsigned: negative numbers become large and fall through to C0.
    auto index = static_cast<std::uint32_t>(style);
    // Index 0 maps to C0 here, which is also the fallback. For example, style -1 becomes
    // 4294967295 and returns C0.
    if (index == 0 || index > 13)
        return C0();
    return styles[index];
}
