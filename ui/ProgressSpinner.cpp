/*
 * Builds a loading indicator in two steps: addProgressBox centres a fixed 40-point box on a view,
 * and addSpinnerFillingBox then fills that box with a circular spinner that resizes with it.
 */
#include "ui/ProgressSpinner.h"

#include "platform/ui/ConstraintMaker.h"

std::shared_ptr<ui::View> addProgressBox(ui::View& view)
{
    // The starting frame already centres the box before the constraints apply; on a 100 x 60 view
    // it is (30, 10, 40, 40).
    auto box = ui::View::create({ view.bounds().width() / 2 - 20, view.bounds().height() / 2 - 20, 40, 40 });
    box->setUserInteractionEnabled(false);
    view.addSubview(box);
    box->makeConstraints([](ui::ConstraintMaker& m) {
        m.center.equalToSuperview();
        m.size.equalTo(gfx::Size { 40, 40 });
    });
    return box;
}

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
