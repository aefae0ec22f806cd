#pragma once

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Rect.h"

#include <variant>

namespace ui {

// A value an animation moves between: a number for one component ("position.y", "opacity",
// "transform.rotation.z"), or a whole point, size, rectangle, transform or colour.
using AnimationValue = std::variant<double, gfx::Point, gfx::Size, gfx::Rect, gfx::AffineTransform, gfx::Color>;

// The value `progress` of the way from `from` to `to` (progress may leave 0...1 for springs).
// Values of different kinds give `to`. Transforms are taken apart into translation, rotation
// and scale and each part is interpolated, so a turning transform turns instead of shearing.
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double progress);

}
