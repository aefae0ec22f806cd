#include "ui/ProgressSpinner.h"

std::shared_ptr<kit::CircleProgressView> addSpinnerFillingBox(const std::shared_ptr<ui::View>& box, const std::optional<gfx::Color>& color)
{
    if (!box)
        return nullptr;
    auto spinner = kit::CircleProgressView::create(box->bounds());
    spinner->setRadius(box->bounds().width() / 2);
    if (color)
        spinner->setColor(*color);
    spinner->setHidesWhenStopped(true);
    spinner->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    box->addSubview(spinner);
    return spinner;
}
