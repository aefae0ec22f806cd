/*
 * Finds the hairline with a recursive depth-first walk. hide and show only toggle the hidden flag
 * of what it finds, so the view stays in the bar.
 */
#include "ui/UINavigationBar+Appearance.h"

std::shared_ptr<ui::ImageView> hairlineImageViewInNavigationBar(const std::shared_ptr<ui::View>& view)
{
    if (!view)
        return nullptr;
    // The test uses bounds height, so a 0.5-point line qualifies and a 44-point image view does
    // not.
    if (auto imageView = std::dynamic_pointer_cast<ui::ImageView>(view); imageView && view->bounds().size.height <= 1.0)
        return imageView;
    for (auto& subview : view->subviews()) {
        if (auto found = hairlineImageViewInNavigationBar(subview))
            return found;
    }
    return nullptr;
}

void hideBottomHairline(const std::shared_ptr<ui::NavigationBar>& bar)
{
    if (auto hairline = hairlineImageViewInNavigationBar(bar))
        hairline->setHidden(true);
}

void showBottomHairline(const std::shared_ptr<ui::NavigationBar>& bar)
{
    if (auto hairline = hairlineImageViewInNavigationBar(bar))
        hairline->setHidden(false);
}
