/*
 * Every overload measures through measured, which turns the limits into layout options and takes
 * the exact size. The overloads differ only in their limits, their line break mode and how the
 * width is cleaned.
 */
#include "ui/NSString+SafeFontSize.h"

#include "platform/gfx/TextLayout.h"

#include <cfloat>
#include <cmath>

namespace {

double safeWidth(double width)
{
    // For example, a measured width of 1e-310 or -3 answers 0, while 12.5 passes through.
    if (!std::isfinite(width) || width < DBL_MIN)
        return 0;
    return width;
}

gfx::Size measured(const std::string& text, const gfx::Font& font, double maxWidth, double maxHeight,
    std::optional<gfx::LineBreakMode> mode)
{
    // Any width or height from the largest float up (FLT_MAX, DBL_MAX, infinity) means "no
    // limit"; the layout copes with the huge ones below that.
    auto limit = [](double v) { return std::isfinite(v) && v < FLT_MAX ? v : 0; };
    gfx::TextLayoutOptions options;
    options.font = font;
    // A limit of 0 passes through unchanged, so 0 and the huge values both reach the layout as 0.
    options.maxWidth = limit(maxWidth);
    options.maxHeight = limit(maxHeight);
    if (mode)
        options.paragraph.lineBreakMode = *mode;
    return gfx::TextLayout(text, options).exactSize();
}

}

gfx::Size safeSizeWithFont(const std::string& text, const gfx::Font& font)
{
    auto size = measured(text, font, 0, 0, std::nullopt);
    return { safeWidth(size.width), size.height };
}

gfx::Size safeSizeWithFont(const std::string& text, const gfx::Font& font, gfx::Size constrainedToSize)
{
    auto size = measured(text, font, constrainedToSize.width, constrainedToSize.height, std::nullopt);
    return { safeWidth(size.width), size.height };
}

gfx::Size safeSizeWithFont(const std::string& text, const gfx::Font& font, double maxWidth)
{
    // FLT_MAX becomes 0 in measured. Rounding up turns 20.3 by 41.1 into 21 by 42.
    auto size = measured(text, font, maxWidth, FLT_MAX, gfx::LineBreakMode::WordWrap);
    return { std::ceil(size.width), std::ceil(size.height) };
}

gfx::Size safeSizeWithFont(const std::string& text, const gfx::Font& font, double forWidth, gfx::LineBreakMode mode)
{
    // A DBL_MAX height also maps to 0, as FLT_MAX does in the other width overload.
    auto size = measured(text, font, forWidth, DBL_MAX, mode);
    return { safeWidth(size.width), size.height };
}

gfx::Size safeSizeWithFont(const std::string& text, const gfx::Font& font, gfx::Size constrainedToSize, gfx::LineBreakMode mode)
{
    auto size = measured(text, font, constrainedToSize.width, constrainedToSize.height, mode);
    return { safeWidth(size.width), size.height };
}
