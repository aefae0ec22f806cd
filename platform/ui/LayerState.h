#pragma once

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/AnimationValue.h"

#include <optional>
#include <string_view>

namespace ui {

// The animatable values of a layer: the model layer keeps one, and its presentation is a copy
// with the running animations applied at the current time.
struct LayerState {
    gfx::Rect bounds;
    gfx::Point position;
    gfx::Point anchorPoint { 0.5, 0.5 };
    gfx::AffineTransform transform;
    double opacity { 1 };
    gfx::Color backgroundColor { gfx::Color::clear() };
    double cornerRadius { 0 };
    double borderWidth { 0 };
    gfx::Color borderColor { gfx::Color::black() };
    gfx::Color shadowColor { gfx::Color::black() };
    double shadowOpacity { 0 };
    double shadowRadius { 3 };
    gfx::Size shadowOffset { 0, -3 };

    // The box around the transformed bounds, in the superlayer's space.
    gfx::Rect frame() const;
    // Maps a point of the bounds' space into the superlayer's space.
    gfx::AffineTransform toSuperlayer() const;

    // Key paths: bounds, bounds.origin(.x/.y), bounds.size(.width/.height), position(.x/.y),
    // anchorPoint, transform, transform.rotation(.z), transform.scale(.x/.y),
    // transform.translation(.x/.y), opacity, backgroundColor, cornerRadius, borderWidth,
    // borderColor, shadowColor, shadowOpacity, shadowRadius, shadowOffset. Unknown paths give
    // nothing and are not set.
    std::optional<AnimationValue> valueForKeyPath(std::string_view) const;
    bool setValueForKeyPath(std::string_view, const AnimationValue&);

    bool operator==(const LayerState&) const = default;
};

}
