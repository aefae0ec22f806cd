#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"

#include <memory>

// A 1 x 1 point image at scale 1 filled with the colour (a stretchable button background).
std::shared_ptr<gfx::Image> colorToImage(const gfx::Color&);
