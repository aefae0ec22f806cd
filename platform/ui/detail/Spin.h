#pragma once

#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TimingFunction.h"
#include "platform/ui/View.h"

#include <numbers>

// The endless turn of a spinner view (ActivityIndicatorView, kit::CircleProgressView).
namespace ui::detail {

// Turns the view's layer once every `period` seconds, evenly and for ever, under `key`
// (replacing a turn already there).
inline void addSpin(View& view, const char* key, double period)
{
    auto spin = BasicAnimation::animationWithKeyPath("transform.rotation.z");
    spin->setFromValue(0.0);
    spin->setToValue(2 * std::numbers::pi);
    spin->setDuration(period);
    spin->setRepeatCount(BasicAnimation::RepeatForever);
    spin->setTimingFunction(TimingFunction(TimingFunction::Name::Linear));
    view.layer()->addAnimation(spin, key);
}

// Shows the view and starts its turn.
inline void startSpinning(View& view, const char* key, double period)
{
    view.setHidden(false);
    addSpin(view, key, period);
}

// Stops the turn and hides the view when asked to.
inline void stopSpinning(View& view, const char* key, bool hide)
{
    view.layer()->removeAnimationForKey(key);
    if (hide)
        view.setHidden(true);
}

}
