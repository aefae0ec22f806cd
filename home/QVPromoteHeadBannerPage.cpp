/*
 * Gives each banner page a cover image view that fills the page and resizes with it; the page
 * keeps it only weakly.
 */
#include "home/QVPromoteHeadBannerPage.h"

void QVPromoteHeadBannerPage::didCreate()
{
    kit::SlideViewPage::didCreate();
    auto cover = ui::ImageView::create(bounds());
    cover->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    cover->setContentMode(ui::ContentMode::ScaleToFill);
    m_coverImageView = cover;
    addSubview(cover);
}
