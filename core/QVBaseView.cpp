/*
 * Makes a plain base view with the given frame through View::make.
 */
#include "core/QVBaseView.h"

std::shared_ptr<QVBaseView> QVBaseView::create(const gfx::Rect& frame)
{
    return View::make<QVBaseView>(frame);
}
