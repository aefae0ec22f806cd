/*
 * Most operations draw into a new canvas the size of the source and return the canvas's image,
 * with the painter confined to an inner block. Tinting is handed to the image itself, and resizing
 * to its scaledTo.
 */
#include "ui/UIImage+Utils.h"

#include "platform/gfx/BlendMode.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Screen.h"

#include <algorithm>

std::shared_ptr<gfx::Image> cropImageWithCornerRadius(const std::shared_ptr<gfx::Image>& image, double radius)
{
    if (!image)
        return nullptr;
    auto size = image->size();
    auto canvas = gfx::Canvas::create(size, 1.0);
    if (!canvas)
        return nullptr;
    {
        // The painter lives in its own block so that it is destroyed before makeImage is called.
        auto painter = canvas->painter();
        gfx::Rect rect { 0, 0, size.width, size.height };
        // The clip is set before drawing, so only pixels inside the rounded rectangle are written
        // and the corners stay transparent.
        painter.clip(gfx::Path::roundedRect(rect, radius));
        painter.drawImage(*image, rect);
    }
    return canvas->makeImage();
}

std::shared_ptr<gfx::Image> imageWithBorder(const std::shared_ptr<gfx::Image>& image)
{
    if (!image)
        return nullptr;
    auto size = image->size();
    auto canvas = gfx::Canvas::create(size, 1.0);
    if (!canvas)
        return nullptr;
    {
        auto painter = canvas->painter();
        gfx::Rect rect { 0, 0, size.width, size.height };
        painter.drawImage(*image, rect);
        painter.setStrokeColor(gfx::Color(1.0, 1.0, 1.0, 1.0));
        painter.setLineWidth(1.0);
        // Stroked after the image is drawn, so the border lies on top of it.
        painter.strokeRect(rect);
    }
    return canvas->makeImage();
}

std::shared_ptr<gfx::Image> imageTintedWithColor(const std::shared_ptr<gfx::Image>& image, const gfx::Color& color, std::int32_t blendMode)
{
    if (!image)
        return nullptr;
    return image->tinted(color, gfx::blendModeFromInt(blendMode));
}

std::shared_ptr<gfx::Image> imageByApplyingAlpha(const std::shared_ptr<gfx::Image>& image, double alpha)
{
    if (!image)
        return nullptr;
    auto size = image->size();
    auto canvas = gfx::Canvas::create(size, ui::Screen::mainScreen().scale());
    if (!canvas)
        return nullptr;
    {
        // Multiplying over a transparent canvas leaves the image at the alpha.
        auto painter = canvas->painter();
        painter.drawImage(*image, { 0, 0, size.width, size.height }, alpha);
    }
    return canvas->makeImage();
}

std::shared_ptr<gfx::Image> resizeMaxWidth(const std::shared_ptr<gfx::Image>& image, std::int32_t maxWidth, std::int32_t maxHeight)
{
    if (!image)
        return nullptr;
    auto size = image->size();
    // Zero or negative sizes return null before the ratios below, which would otherwise divide by
    // zero.
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    // In single precision, so sizes round the same way the stored images were made.
    float w = static_cast<float>(size.width);
    float h = static_cast<float>(size.height);
    // Worked example: 800 x 600 into 400 x 400 gives min(0.5, 0.667) = 0.5 and a target of 400 x
    // 300. A 200 x 100 image gives a ratio of 2, which is capped to 1 below.
    float ratio = std::min(static_cast<float>(maxWidth) / w, static_cast<float>(maxHeight) / h);
    ratio = std::min(ratio, 1.0f);
    // A zero or negative limit makes the ratio zero or negative and returns null.
    if (!(ratio > 0))
        return nullptr;
    gfx::Size target { static_cast<double>(w * ratio), static_cast<double>(h * ratio) };
    return image->scaledTo(target, ui::Screen::mainScreen().scale());
}
