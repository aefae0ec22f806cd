/*
 * Converts colours between components from 0 to 1 and packed 8-bit integers, and compares two
 * colours component by component within a tolerance.
 */
#include "platform/gfx/Color.h"

#include <algorithm>
#include <cmath>

namespace gfx {

Color Color::fromHex(std::uint64_t rgb)
{
    // Each byte is divided by 255, so 0xff becomes exactly 1.0 and 0x80 becomes about 0.502.
    return { ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, 1.0 };
}

Color Color::fromARGB32(std::uint32_t argb)
{
    return { ((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0,
        ((argb >> 24) & 0xff) / 255.0 };
}

static std::uint32_t byte(double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

std::uint32_t Color::toARGB32() const { return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue); }

bool Color::isClose(const Color& o, double tol) const
{
    return std::abs(red - o.red) <= tol && std::abs(green - o.green) <= tol && std::abs(blue - o.blue) <= tol
        && std::abs(alpha - o.alpha) <= tol;
}

}
