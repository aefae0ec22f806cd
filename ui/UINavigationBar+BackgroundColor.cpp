/*
 * Marks its overlay with a fixed tag and finds it again by scanning the bar's direct subviews, so
 * no state is kept outside the bar.
 */
#include "ui/UINavigationBar+BackgroundColor.h"

#include "platform/gfx/Image.h"
#include "platform/ui/AutoresizingMask.h"

namespace {

// Tags the overlay among the bar's subviews.
constexpr int OverlayTag = 0x51564247;

}

std::shared_ptr<ui::View> navigationBarBackgroundOverlay(const std::shared_ptr<ui::NavigationBar>& bar)
{
    if (!bar)
        return nullptr;
    for (auto& sub : bar->subviews()) {
        if (sub->tag() == OverlayTag)
            return sub;
    }
    return nullptr;
}

void setNavigationBarBackgroundColor(const std::shared_ptr<ui::NavigationBar>& bar, const gfx::Color& color)
{
    if (!bar)
        return;
    auto overlay = navigationBarBackgroundOverlay(bar);
    if (!overlay) {
        bar->setBackgroundImage(gfx::Image::withColor(gfx::Color::clear()));
        overlay = ui::View::create(bar->bounds());
        overlay->setTag(OverlayTag);
        // Touches pass through the overlay to the bar's items.
        overlay->setUserInteractionEnabled(false);
        overlay->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        // Index 0 puts the overlay behind every other subview, and the autoresizing mask set above
        // keeps it the bar's size.
        bar->insertSubview(overlay, 0);
    }
    overlay->setBackgroundColor(color);
}
