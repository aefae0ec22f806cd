#pragma once

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// The pixels of a rectangle given in points, row by row, as far as it lies on the canvas.
inline std::vector<std::uint32_t> pixelsIn(const gfx::Canvas& canvas, const gfx::Rect& r)
{
    std::vector<std::uint32_t> pixels;
    const double s = canvas.scale();
    const int top = std::max(0, static_cast<int>(std::floor(r.minY() * s)));
    const int bottom = std::min(canvas.pixelHeight(), static_cast<int>(std::ceil(r.maxY() * s)));
    const int left = std::max(0, static_cast<int>(std::floor(r.minX() * s)));
    const int right = std::min(canvas.pixelWidth(), static_cast<int>(std::ceil(r.maxX() * s)));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            pixels.push_back(canvas.pixelAt(x, y));
    return pixels;
}

// How many pixels differ between two runs of pixels (those one has beyond the other count too).
inline std::size_t differingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    std::size_t count = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        count += a[i] != b[i];
    return count;
}
