#pragma once

#include "platform/gfx/Image.h"
#include "platform/render/Renderer.h"
#include "platform/ui/View.h"

#include <cstdlib>
#include <memory>
#include <string>

// Renders a view at scale 2 and, when CRATEMILL_SCREENSHOT_DIR names a folder, also writes it
// there as <name>.png for a person to look at.
inline std::shared_ptr<gfx::Image> renderScreenshot(ui::View& view, const std::string& name)
{
    auto image = render::renderToImage(view);
    if (const char* dir = std::getenv("CRATEMILL_SCREENSHOT_DIR"); dir && image)
        image->writePNG(std::string(dir) + "/" + name + ".png");
    return image;
}

// The colour at a point (in points) of a scale-2 rendering.
inline gfx::Color pixelAt(const std::shared_ptr<gfx::Image>& image, double x, double y)
{
    return image->colorAt(int(x * 2), int(y * 2));
}
