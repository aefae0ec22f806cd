#include "ui/QVAppear.h"

#include "platform/gfx/Image.h"
#include "platform/ui/NavigationBar.h"

void QVAppear::navigationAppear()
{
    auto& appearance = ui::NavigationBar::appearance();
    gfx::TextAttributes title;
    title.font = gfx::Font::systemFontOfSize(20);
    title.color = gfx::Color::black();
    appearance.titleTextAttributes = title;
    // Black is the tint of the bar's buttons and back arrow; the bar itself keeps its light
    // background so that the black title stays readable.
    appearance.tintColor = gfx::Color::black();
    auto back = gfx::Image::named("navigationBackBtn");
    appearance.backIndicatorImage = back;
    appearance.backIndicatorTransitionMaskImage = back;
}
