#pragma once

#include "platform/gfx/Color.h"
#include "platform/kit/CircleProgressView.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

// A spinner's box of 40 points centred on view, letting touches through to what lies below.
std::shared_ptr<ui::View> addProgressBox(ui::View& view);

// Fills box with a round spinner (radius half the box's width) that follows the box's size
// and hides while stopped; without a colour it keeps the spinner's own grey. Returns nullptr
// when there is no box.
std::shared_ptr<kit::CircleProgressView> addSpinnerFillingBox(const std::shared_ptr<ui::View>& box,
    const std::optional<gfx::Color>& color = std::nullopt);
