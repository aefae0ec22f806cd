#pragma once

#include "platform/ui/AnimationValue.h"
#include "platform/ui/TimingFunction.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

// Moves one property of a layer, named by a key path ("opacity", "position.y",
// "transform.rotation.z", "bounds.size.width" ...), from fromValue to toValue. The model value
// of the layer is not touched: only its presentation follows the animation. Layer::addAnimation
// takes a copy, so changing this object afterwards affects later additions only.
class BasicAnimation {
public:
    enum class FillMode { Removed, Forwards, Backwards, Both };
    static constexpr double RepeatForever = HUGE_VAL;

    static std::shared_ptr<BasicAnimation> animationWithKeyPath(std::string keyPath);
    std::shared_ptr<BasicAnimation> copy() const { return std::make_shared<BasicAnimation>(*this); }

    const std::string& keyPath() const { return m_keyPath; }
    void setKeyPath(std::string keyPath) { m_keyPath = std::move(keyPath); }
    // Unset: the presentation value when added (from) and the model value (to).
    const std::optional<AnimationValue>& fromValue() const { return m_from; }
    void setFromValue(std::optional<AnimationValue> v) { m_from = std::move(v); }
    const std::optional<AnimationValue>& toValue() const { return m_to; }
    void setToValue(std::optional<AnimationValue> v) { m_to = std::move(v); }

    // Seconds of one pass; 0.25 at first.
    double duration() const { return m_duration; }
    void setDuration(double d) { m_duration = d; }
    // An absolute time on dispatch::Clock::current(); 0: the moment the animation is added.
    double beginTime() const { return m_beginTime; }
    void setBeginTime(double t) { m_beginTime = t; }
    // Passes to run (fractions allowed); 0 runs once; RepeatForever (or HUGE_VALF) never ends.
    double repeatCount() const { return m_repeatCount; }
    void setRepeatCount(double count) { m_repeatCount = count; }
    // Each pass runs forward and then back.
    bool autoreverses() const { return m_autoreverses; }
    void setAutoreverses(bool v) { m_autoreverses = v; }
    const TimingFunction& timingFunction() const { return m_timing; }
    void setTimingFunction(TimingFunction f) { m_timing = f; }
    bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool v) { m_removedOnCompletion = v; }
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode) { m_fillMode = mode; }
    // While running, touches pass by the layer's view (block animations without the
    // allow-user-interaction option).
    bool blocksInteraction() const { return m_blocksInteraction; }
    void setBlocksInteraction(bool v) { m_blocksInteraction = v; }

    // Called once, on the main loop, when the animation ends (finished true) or is removed or
    // replaced before its end (finished false).
    const std::function<void(bool finished)>& completion() const { return m_completion; }
    void setCompletion(std::function<void(bool finished)> block) { m_completion = std::move(block); }

    // Seconds from the begin time to the end of the last pass (infinite when repeating forever).
    double activeDuration() const;
    // The fraction of the way from `from` to `to` at `elapsed` seconds after the begin time.
    double progressAt(double elapsed) const;

private:
    std::string m_keyPath;
    std::optional<AnimationValue> m_from;
    std::optional<AnimationValue> m_to;
    double m_duration { 0.25 };
    double m_beginTime { 0 };
    double m_repeatCount { 0 };
    bool m_autoreverses { false };
    TimingFunction m_timing;
    bool m_removedOnCompletion { true };
    FillMode m_fillMode { FillMode::Removed };
    bool m_blocksInteraction { false };
    std::function<void(bool)> m_completion;
};

}
