#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"

#include <cstdint>
#include <memory>

// Image operations; each returns a new image (null for a null image).

// Clipped to its rectangle with rounded corners; scale 1 whatever the image's scale.
std::shared_ptr<gfx::Image> cropImageWithCornerRadius(const std::shared_ptr<gfx::Image>&, double radius);
// With a one-point opaque white rectangle stroked along its edges; scale 1.
std::shared_ptr<gfx::Image> imageWithBorder(const std::shared_ptr<gfx::Image>&);
// The image's shape filled with the colour, drawn with the blend mode (gfx::BlendMode's numbering).
std::shared_ptr<gfx::Image> imageTintedWithColor(const std::shared_ptr<gfx::Image>&, const gfx::Color&, std::int32_t blendMode);
// The image at the alpha, at the screen's scale.
std::shared_ptr<gfx::Image> imageByApplyingAlpha(const std::shared_ptr<gfx::Image>&, double alpha);
// Scaled down, proportions kept, to fit both limits (never enlarged), at the screen's scale.
std::shared_ptr<gfx::Image> resizeMaxWidth(const std::shared_ptr<gfx::Image>&, std::int32_t maxWidth, std::int32_t maxHeight);
