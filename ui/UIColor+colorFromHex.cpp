/*
 * Shifts each byte down and masks it: 0xFF8000 gives red 1, green 128/255 and blue 0.
 */
#include "ui/UIColor+colorFromHex.h"

gfx::Color colorFromHex(std::uint64_t rgb)
{
    return { static_cast<double>((rgb >> 16) & 0xFF) / 255.0, static_cast<double>((rgb >> 8) & 0xFF) / 255.0,
        static_cast<double>(rgb & 0xFF) / 255.0, 1.0 };
}
