/*
 * A table header that shows promotion banners in a slide strip over a background image. The view
 * is both data source and delegate of its slide view: setupBannerData stores the list and delegate
 * and reloads, the data source methods read the list by index, and taps go to the weakly held
 * delegate with the tapped banner.
 */
#include "home/QVPromoteHeadBannerView.h"

#include "home/QVPromoteHeadBannerPage.h"

#include "platform/kit/WebImage.h"
#include "platform/ui/Nib.h"
#include "ui/UIColor+TRBK.h"

std::shared_ptr<QVPromoteHeadBannerView> QVPromoteHeadBannerView::create(const gfx::Rect& frame, std::string reuseIdentifier)
{
    return make<QVPromoteHeadBannerView>(frame, std::move(reuseIdentifier));
}

void QVPromoteHeadBannerView::registerNib()
{
    ui::Nib::registerNib("QVPromoteHeadBannerView", [](const std::shared_ptr<fnd::Object>&) {
        return std::vector<std::shared_ptr<fnd::Object>> { create({ 0, 0, 375, 205 }) };
    });
}

void QVPromoteHeadBannerView::didCreate()
{
    ui::TableViewHeaderFooterView::didCreate();
    initSlidView();
}

void QVPromoteHeadBannerView::initSlidView()
{
    auto background = ui::ImageView::create(bounds());
    background->setImage(gfx::Image::named("BannerBG"));
    background->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    addSubview(background);
    m_backgroundImageView = background;

    auto slide = kit::SlideView::create(bounds());
    // Requires this view to be held by a shared_ptr; the slide view is given it as delegate and
    // data source.
    auto self = std::static_pointer_cast<QVPromoteHeadBannerView>(sharedView());
    slide->setDelegate(std::static_pointer_cast<kit::SlideViewDelegate>(self));
    slide->setDataSource(std::static_pointer_cast<kit::SlideViewDataSource>(self));
    slide->setInfiniteScrolling(true);
    slide->registerPageClass<QVPromoteHeadBannerPage>(PageIdentifier);
    slide->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    insertSubviewAbove(slide, background);
    m_slideView = slide;

    slide->setCurrentPageIndicatorColor(C7());
    slide->setPageIndicatorColor(C4());
}

void QVPromoteHeadBannerView::setupBannerData(const std::shared_ptr<List>& list, const std::weak_ptr<QVPromoteHeadBannerDelegate>& delegate)
{
    // The delegate is updated even when the list is unchanged; the list check compares pointers,
    // so the same list object edited in place is not reloaded.
    m_delegate = delegate;
    if (list == m_list)
        return;
    auto slide = slideView();
    // Runs before m_list changes, while the slide view still sees the old list.
    if (slide)
        slide->scrollToPageAtIndex(-1, false);
    m_list = list;
    if (!slide)
        return;
    // Endless wrap only with 2 or more banners; 0 or 1 banners turn it off.
    slide->setInfiniteScrolling(m_list && m_list->size() >= 2);
    slide->reloadData();
    slide->scrollToPageAtIndex(0, false);
}

int QVPromoteHeadBannerView::numberOfPagesInSlideView(kit::SlideView&)
{
    return m_list ? int(m_list->size()) : 0;
}

std::shared_ptr<kit::SlideViewPage> QVPromoteHeadBannerView::pageAtIndex(kit::SlideView& slide, int index)
{
    auto page = std::dynamic_pointer_cast<QVPromoteHeadBannerPage>(slide.dequeueReusablePageWithIdentifier(PageIdentifier, index));
    // A null list or an index outside it returns the dequeued page as it is.
    if (!page || !m_list || index < 0 || std::size_t(index) >= m_list->size())
        return page;
    auto banner = (*m_list)[std::size_t(index)];
    auto cover = page->coverImageView();
    if (!banner || !cover)
        return page;
    auto localName = banner->localImageName().value_or("");
    if (!localName.empty()) {
        // A local image: any download still running for this reused page must not replace it.
        kit::WebImage::sharedManager().cancelCurrentImageLoad(cover);
        cover->setImage(gfx::Image::named(localName));
    } else {
        // No local name: the URL loads with the placeholder shown meanwhile; a missing URL passes
        // an empty string.
        kit::WebImage::sharedManager().setImageWithURL(cover, banner->imageUrl().value_or(""), gfx::Image::named("BannerPlaceHolder"));
    }
    return page;
}

void QVPromoteHeadBannerView::slideViewDidClickPageAtIndex(kit::SlideView&, int index)
{
    if (!m_list || index < 0 || std::size_t(index) >= m_list->size())
        return;
    auto banner = (*m_list)[std::size_t(index)];
    // Holds this view alive while the delegate runs, in case the delegate drops its last
    // reference.
    auto keep = sharedView();
    if (auto d = delegate())
        d->didClickPageAtIndex(*this, index, banner);
}

void QVPromoteHeadBannerView::slideViewDidScrollToPageAtIndex(kit::SlideView&, int) { }
