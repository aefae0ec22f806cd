/*
 * Fixes the size at 1 x 1 and the scale at 1 for the platform's solid-colour image.
 */
#include "ui/UIColor+Utils.h"

std::shared_ptr<gfx::Image> colorToImage(const gfx::Color& color)
{
    return gfx::Image::withColor(color, { 1, 1 }, 1.0);
}
