/*
 * Builds reusable views through View::make and copies a layout attribute's frame, alpha and hidden
 * flag onto the view.
 */
#include "platform/ui/CollectionReusableView.h"

namespace ui {

std::shared_ptr<CollectionReusableView> CollectionReusableView::create(const gfx::Rect& frame)
{
    return View::make<CollectionReusableView>(frame);
}

void CollectionReusableView::applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes)
{
    setFrame(attributes.frame);
    setAlpha(attributes.alpha);
    setHidden(attributes.hidden);
}

}
