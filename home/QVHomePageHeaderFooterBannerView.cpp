/*
 * Builds the header or footer view that holds the home list's banner carousel: a backdrop image, a
 * carousel filling the content view, and page dots at the bottom. The view is both the carousel's
 * data source and its delegate, so the carousel reads its item count and views from the stored
 * banner model. setupBannerData stores the model and may start a repeating main-thread timer,
 * whose ticks call scrollingNextItem. Each tick does nothing unless isVisible is set, which the
 * table's visibility check maintains. Taps are passed to the delegate's clickView, and moving out
 * of or back into a superview stops or restarts the timer.
 */
#include "home/QVHomePageHeaderFooterBannerView.h"

#include "platform/gfx/Image.h"
#include "platform/kit/WebImage.h"
#include "platform/rx/Scheduler.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+TRBK.h"

#include <algorithm>

CM_DEFINE_CLASS(QVHomePageHeaderFooterBannerView)

std::shared_ptr<QVHomePageHeaderFooterBannerView> QVHomePageHeaderFooterBannerView::create(std::string reuseIdentifier)
{
    // The frame is the full screen width by the fixed banner height, so the carousel created in
    // didCreate starts out at its final size.
    double height = headerFooterBannerHeight();
    return View::make<QVHomePageHeaderFooterBannerView>({ 0, 0, ui::Screen::mainScreen().bounds().width(), height },
        std::move(reuseIdentifier));
}

QVHomePageHeaderFooterBannerView::~QVHomePageHeaderFooterBannerView()
{
    // Disposes the repeating timer so the main-thread scheduler stops firing for this view once it
    // is destroyed.
    stopTimer();
}

double QVHomePageHeaderFooterBannerView::headerFooterBannerHeight()
{
    // A function-local static, computed on the first call and never again. For example, a screen
    // 375 points wide gives 375 × 35 / 64 = 205.078125.
    static const double height = ui::Screen::mainScreen().bounds().width() * 35 / 64;
    return height;
}

void QVHomePageHeaderFooterBannerView::didCreate()
{
    ui::TableViewHeaderFooterView::didCreate();
    auto container = contentView();
    container->setBackgroundColor(C7());
    container->setClipsToBounds(true);

    // Added first, so it stays behind the carousel and shows through wherever a banner image does
    // not cover the view.
    auto backdrop = ui::ImageView::create(gfx::Image::named("BannerBG"));
    backdrop->setContentMode(ui::ContentMode::ScaleAspectFill);
    container->addSubview(backdrop);
    backdrop->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview();
        m.right.equalToSuperview();
        m.top.equalToSuperview();
        m.bottom.equalToSuperview();
    });

    // Scrolling starts off and is turned on only by setupBannerData, once a model with two or more
    // banners arrives.
    auto carousel = kit::Carousel::create(bounds());
    carousel->setClipsToBounds(true);
    carousel->setPagingEnabled(true);
    carousel->setScrollEnabled(false);
    carousel->setType(kit::CarouselType::Linear);
    container->addSubview(carousel);
    carousel->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview();
        m.right.equalToSuperview();
        m.top.equalToSuperview();
        m.bottom.equalToSuperview();
    });

    // Starts with no pages; hidesForSinglePage keeps the dots out of sight while only one banner
    // is shown.
    auto dots = ui::PageControl::create();
    dots->setNumberOfPages(0);
    dots->setCurrentPageIndicatorTintColor(C0());
    dots->setPageIndicatorTintColor(gfx::Color(1, 1, 1, 0.45));
    dots->setHidesForSinglePage(true);
    container->addSubview(dots);
    dots->makeConstraints([](ui::ConstraintMaker& m) {
        m.centerX.equalToSuperview();
        m.bottom.equalToSuperview().offset(-4);
        m.height.equalTo(16);
        m.width.equalTo(200);
    });

    // Only weak references are stored here; once a subview has left the hierarchy, its accessor
    // returns null.
    m_containerView = container;
    m_imageBackgroundView = backdrop;
    m_bannerView = carousel;
    m_pageControl = dots;
    // shared_from_this is used here rather than in the constructor because it can only be called
    // once a shared_ptr owns the object, which View::make arranges before didCreate.
    auto self = std::static_pointer_cast<QVHomePageHeaderFooterBannerView>(shared_from_this());
    carousel->setDataSource(std::static_pointer_cast<kit::CarouselDataSource>(self));
    carousel->setDelegate(std::static_pointer_cast<kit::CarouselDelegate>(self));
}

void QVHomePageHeaderFooterBannerView::setupBannerData(const std::shared_ptr<QVHomePageCellBannerViewModel>& data,
    const std::shared_ptr<QVHomePageCellDelegate>& delegate)
{
    // The delegate is replaced on every call, even when the model is unchanged.
    m_delegate = delegate;
    // The models are compared by pointer, so passing the same model object again does not reload
    // the carousel or reset its position.
    if (data != m_bannerData) {
        m_bannerData = data;
        auto carousel = bannerView();
        std::size_t count = data ? data->content().size() : 0;
        if (carousel) {
            carousel->setScrollEnabled(count >= 2);
            carousel->reloadData();
        }
        if (auto dots = pageControl())
            dots->setNumberOfPages(int(count));
    }
    // A missing model or a negative interval counts as 0. Example: the previous interval was 5 and
    // the new one is 3, so the running timer stops and a 3-second timer starts. If the interval is
    // 5 again and a timer is running, nothing changes.
    double interval = data ? double(data->autoScrolling()) : 0;
    interval = std::max(interval, 0.0);
    if (interval != m_autoScrolling)
        stopTimer();
    // The check for an existing timer keeps a second timer from ever running alongside the first.
    if (interval >= 1 && !m_scheduledTimer) {
        m_autoScrolling = interval;
        startTimer(interval);
    }
}

void QVHomePageHeaderFooterBannerView::startTimer(double interval)
{
    std::weak_ptr<QVHomePageHeaderFooterBannerView> weak = std::static_pointer_cast<QVHomePageHeaderFooterBannerView>(shared_from_this());
    // The first tick comes after one interval, then one more every interval after that. The
    // callback captures the view weakly, so the timer never keeps it alive.
    m_scheduledTimer = rx::Scheduler::mainThreadScheduler()->after(interval, interval, [weak] {
        if (auto self = weak.lock())
            self->scrollingNextItem();
    });
}

void QVHomePageHeaderFooterBannerView::stopTimer()
{
    // Resetting the pointer is what lets startTimer run again, because both setupBannerData and
    // didMoveToSuperview only start a timer when none is held.
    if (m_scheduledTimer) {
        m_scheduledTimer->dispose();
        m_scheduledTimer.reset();
    }
}

void QVHomePageHeaderFooterBannerView::scrollingNextItem()
{
    auto carousel = bannerView();
    // The tick is skipped while the header is off screen, while the user drags or the carousel is
    // still moving, or with fewer than two items. The timer keeps running, so a later tick can
    // still step.
    if (!m_isVisible || !carousel || carousel->isDragging() || carousel->isDecelerating() || carousel->isScrolling()
        || carousel->numberOfItems() < 2)
        return;
    carousel->scrollByNumberOfItems(1, StepDuration);
}

std::size_t QVHomePageHeaderFooterBannerView::numberOfItemsInCarousel(kit::Carousel&)
{
    // With no model the carousel is empty, which also turns off wrapping in valueForOption.
    return m_bannerData ? m_bannerData->content().size() : 0;
}

std::shared_ptr<ui::View> QVHomePageHeaderFooterBannerView::viewForItemAtIndex(kit::Carousel& carousel, std::size_t index,
    std::shared_ptr<ui::View> reusingView)
{
    // The carousel may hand back an earlier view for reuse. Only when there is none is a new image
    // view made, sized to the carousel's content view.
    auto image = std::dynamic_pointer_cast<ui::ImageView>(reusingView);
    if (!image) {
        image = ui::ImageView::create();
        image->setFrame(carousel.contentView()->bounds());
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
    }
    // A missing URL or an index beyond the banner list leaves the URL empty, so only the
    // placeholder image is requested.
    std::string url;
    if (m_bannerData && index < m_bannerData->content().size())
        url = m_bannerData->content()[index]->imageUrl().value_or(std::string());
    // This runs for reused views too, so each view shows the current banner's image or the
    // placeholder instead of the image it held before.
    kit::WebImage::sharedManager().setImageWithURL(image, url, gfx::Image::named("BannerPlaceHolder"));
    return image;
}

double QVHomePageHeaderFooterBannerView::valueForOption(kit::Carousel& carousel, kit::CarouselOption option, double value)
{
    // Wrapping is on only with more than one banner. Every other option keeps the value the
    // carousel proposed.
    if (option == kit::CarouselOption::Wrap)
        return numberOfItemsInCarousel(carousel) > 1 ? 1 : 0;
    return value;
}

void QVHomePageHeaderFooterBannerView::carouselCurrentItemIndexDidChange(kit::Carousel& carousel)
{
    // A negative current index is shown as page 0.
    if (auto dots = pageControl())
        dots->setCurrentPage(int(std::max<std::ptrdiff_t>(carousel.currentItemIndex(), 0)));
}

void QVHomePageHeaderFooterBannerView::didSelectItemAtIndex(kit::Carousel&, std::ptrdiff_t index)
{
    auto target = delegate();
    // Taps with no delegate, no model, or an index outside the banner list are dropped.
    if (!target || !m_bannerData || index < 0 || std::size_t(index) >= m_bannerData->content().size())
        return;
    auto item = m_bannerData->content()[std::size_t(index)];
    // The delegate receives the carousel as the tapped view, along with the index and the banner
    // item.
    target->clickView(std::static_pointer_cast<ui::View>(bannerView()), index, item);
}

void QVHomePageHeaderFooterBannerView::willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview)
{
    ui::TableViewHeaderFooterView::willMoveToSuperview(newSuperview);
    // A null new superview means the view is being removed, so the timer stops until
    // didMoveToSuperview sees a superview again.
    if (!newSuperview)
        stopTimer();
}

void QVHomePageHeaderFooterBannerView::didMoveToSuperview()
{
    ui::TableViewHeaderFooterView::didMoveToSuperview();
    // A table may show a header it keeps again without configuring it anew: the banners turn on.
    double interval = m_bannerData ? double(m_bannerData->autoScrolling()) : 0;
    // The timer restarts only if the model's interval still equals the one stored when the timer
    // was last started, it is at least 1, and no timer is running.
    if (superview() && interval >= 1 && interval == m_autoScrolling && !m_scheduledTimer)
        startTimer(interval);
}
