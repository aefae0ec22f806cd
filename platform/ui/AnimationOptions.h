#pragma once

namespace ui {

// Options of View::animate; combine with |. One curve at most (ease in-out when none is given).
enum class AnimationOptions : unsigned {
    None = 0,
    AllowUserInteraction = 1u << 1,
    BeginFromCurrentState = 1u << 2,
    CurveEaseInOut = 0u << 16,
    CurveEaseIn = 1u << 16,
    CurveEaseOut = 2u << 16,
    CurveLinear = 3u << 16,
};

constexpr AnimationOptions operator|(AnimationOptions a, AnimationOptions b)
{
    return static_cast<AnimationOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr bool hasOption(AnimationOptions set, AnimationOptions flag)
{
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) == static_cast<unsigned>(flag);
}

constexpr unsigned animationCurveBits(AnimationOptions set) { return static_cast<unsigned>(set) & (3u << 16); }

}
