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
    appearance.barTintColor = gfx::Color::black();
    auto back = gfx::Image::named("navigationBackBtn");
    appearance.backIndicatorImage = back;
    appearance.backIndicatorTransitionMaskImage = back;
}
