/*
 * Shows a full-screen paging intro. A paging scroll view holds one container per IntroPage and one
 * empty trailing page, with a page control and a skip button over it. showInView adds the pager
 * and fades it in. Scroll callbacks and scrollToPageForIndex all lead to settled, which works out
 * the page from the offset, reports a newly reached page to the delegate and to the page's
 * callback, and finishes when the trailing page is reached. skipIntroduction fades the view out
 * before finishIntroduction removes it and tells the delegate, and m_finished stops all later
 * scrolling and settling.
 */
#include "platform/kit/IntroPager.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
// Height of the page-control strip, whose top sits m_pageControlY above the bottom edge.
constexpr double PageControlHeight = 10;
}

std::shared_ptr<IntroPager> IntroPager::create(const gfx::Rect& frame, std::vector<std::shared_ptr<IntroPage>> pages)
{
    return make<IntroPager>(frame, std::move(pages));
}

IntroPager::~IntroPager() = default;

void IntroPager::didCreate()
{
    auto self = std::static_pointer_cast<IntroPager>(sharedView());
    m_scrollView = ui::ScrollView::create(bounds());
    m_scrollView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // Paging stops on whole page widths, so the offset divided by the width in settled rounds to
    // the page the user landed on.
    m_scrollView->setPagingEnabled(true);
    // No bounce past either end, so the trailing page is the farthest the view can go.
    m_scrollView->setBounces(false);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    // Weak, so the scroll view does not keep the pager alive.
    m_scrollView->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
    addSubview(m_scrollView);

    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        const auto& page = m_pages[i];
        auto container = ui::View::create({ double(i) * bounds().width(), 0, bounds().width(), bounds().height() });
        // A null page still gets an empty clear container, so container indexes keep matching
        // m_pages.
        container->setBackgroundColor(page ? page->bgColor() : gfx::Color::clear());
        container->setClipsToBounds(true);
        if (page && page->customView()) {
            page->customView()->setFrame({ 0, 0, bounds().width(), bounds().height() });
            page->customView()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
            container->addSubview(page->customView());
        }
        m_scrollView->addSubview(container);
        m_pageViews.push_back(container);
    }

    m_pageControl = ui::PageControl::create();
    // The control counts only the real pages, not the empty trailing one.
    m_pageControl->setNumberOfPages(pageCount());
    std::weak_ptr<IntroPager> weak = self;
    // A tap on the page control scrolls there with animation.
    m_pageControl->setValueChangedHandler([weak](int page) {
        if (auto pager = weak.lock())
            pager->scrollToPageForIndex(page, true);
    });
    addSubview(m_pageControl);

    auto skip = ui::Button::create(ui::ButtonType::Custom, { 0, 0, 80, 30 });
    skip->setTitle(std::string("跳过"));
    skip->setTitleColor(gfx::Color::white());
    // Going through the setter gives the default button its tap target and its place in the
    // layout.
    setSkipButton(skip);
    layoutPages();
}

void IntroPager::setSkipButton(std::shared_ptr<ui::Button> button)
{
    // Passing the current button again does nothing, so no second target is attached.
    if (m_skipButton == button)
        return;
    if (m_skipButton)
        m_skipButton->removeFromSuperview();
    m_skipButton = std::move(button);
    if (!m_skipButton)
        return;
    std::weak_ptr<IntroPager> weak = std::static_pointer_cast<IntroPager>(sharedView());
    m_skipButton->addTarget(weak, [weak](ui::Control&) {
        if (auto pager = weak.lock())
            pager->skipIntroduction();
    }, ui::ControlEventTouchUpInside);
    addSubview(m_skipButton);
    setNeedsLayout();
}

void IntroPager::setPageControlY(double y)
{
    if (m_pageControlY == y)
        return;
    m_pageControlY = y;
    setNeedsLayout();
}

void IntroPager::setSkipButtonY(double y)
{
    if (m_skipButtonY == y)
        return;
    m_skipButtonY = y;
    setNeedsLayout();
}

void IntroPager::layoutPages()
{
    auto b = bounds();
    // The frames are set again on every layout, so a change of width moves each page to i times
    // the new width.
    for (std::size_t i = 0; i < m_pageViews.size(); ++i)
        m_pageViews[i]->setFrame({ double(i) * b.width(), 0, b.width(), b.height() });
    // One empty page after the last: swiping onto it ends the intro.
    m_scrollView->setContentSize({ (pageCount() + 1) * b.width(), b.height() });
}

void IntroPager::layoutSubviews()
{
    ui::View::layoutSubviews();
    auto b = bounds();
    layoutPages();
    // Clamps the -1 used before the first settle to page 0.
    int current = std::max(m_currentPage, 0);
    // After a resize, snaps the offset back to the current page; on page 2, a width change from
    // 320 to 480 moves the offset from 640 to 960. This is skipped while the user drags or the
    // view decelerates, so layout does not fight the gesture.
    if (std::abs(m_scrollView->contentOffset().x - current * b.width()) >= 0.5 && !m_scrollView->isDragging()
        && !m_scrollView->isDecelerating())
        m_scrollView->setContentOffset({ current * b.width(), 0 });
    // The page control keeps its transform (a scale, say) around its centre.
    auto transform = m_pageControl->transform();
    // The frame is set with an identity transform and the saved transform is put back afterwards,
    // so a scale applies around the new centre.
    m_pageControl->setTransform(gfx::AffineTransform::identity());
    m_pageControl->setFrame({ 0, b.height() - m_pageControlY, b.width(), PageControlHeight });
    m_pageControl->setTransform(transform);
    if (m_skipButton) {
        auto size = m_skipButton->bounds().size;
        // Centres the skip button horizontally while keeping its own size.
        m_skipButton->setFrame({ (b.width() - size.width) / 2, b.height() - m_skipButtonY, size.width, size.height });
    }
}

void IntroPager::showInView(const std::shared_ptr<ui::View>& view, double animateDuration)
{
    if (!view)
        return;
    setFrame(view->bounds());
    setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    setAlpha(0);
    view->addSubview(sharedView());
    layoutIfNeeded();
    ui::View::animate(animateDuration, [self = sharedView()] { self->setAlpha(1); });
    // -1 makes settled treat page 0 as new, so the delegate and the first page's callback fire
    // when the pager is shown.
    m_currentPage = -1;
    settled();
}

void IntroPager::scrollToPageForIndex(int index, bool animated)
{
    // An index equal to pageCount is allowed: it is the trailing page, and settling there finishes
    // the intro.
    if (index < 0 || index > pageCount() || m_finished)
        return;
    gfx::Point offset { index * bounds().width(), 0 };
    // The animated path returns at once; settled runs later from
    // scrollViewDidEndScrollingAnimation. Otherwise the offset is set directly and settled runs
    // now.
    if (animated && std::abs(m_scrollView->contentOffset().x - offset.x) >= 0.5) {
        m_scrollView->setContentOffset(offset, true);
        return;
    }
    m_scrollView->setContentOffset(offset);
    settled();
}

void IntroPager::skipIntroduction()
{
    // m_skipping stops a second fade and keeps scrollViewDidScroll from changing the alpha during
    // the fade.
    if (m_finished || m_skipping)
        return;
    m_skipping = true;
    std::weak_ptr<IntroPager> weak = std::static_pointer_cast<IntroPager>(sharedView());
    ui::View::animate(SkipFadeDuration, [self = sharedView()] { self->setAlpha(0); }, [weak](bool) {
        if (auto pager = weak.lock())
            pager->finishIntroduction();
    });
}

void IntroPager::finishIntroduction()
{
    if (m_finished)
        return;
    m_finished = true;
    // Held so the pager survives removeFromSuperview while the delegate is still told about it.
    auto keep = sharedView();
    removeFromSuperview();
    if (auto d = delegate())
        d->introDidFinish(*this);
}

void IntroPager::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    double width = bounds().width();
    if (width <= 0)
        return;
    double x = scrollView.contentOffset().x;
    // The view fades out as the empty page comes in.
    double last = (pageCount() - 1) * width;
    // With three pages of width 320, last is 640, so x = 800 gives alpha 1 - 160 / 320 = 0.5 and x
    // = 960 gives 0.
    double alpha = x > last && pageCount() > 0 ? std::clamp(1 - (x - last) / width, 0.0, 1.0) : 1.0;
    if (!m_skipping && std::abs(this->alpha() - alpha) > 1e-9)
        setAlpha(alpha);
    m_pageControl->setCurrentPage(int(std::lround(x / width)));
}

void IntroPager::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate)
{
    // If the scroll will decelerate, settling waits for scrollViewDidEndDecelerating.
    if (!willDecelerate)
        settled();
}

void IntroPager::scrollViewDidEndDecelerating(ui::ScrollView&) { settled(); }

void IntroPager::scrollViewDidEndScrollingAnimation(ui::ScrollView&) { settled(); }

void IntroPager::settled()
{
    if (m_finished)
        return;
    double width = bounds().width();
    // A zero width counts as page 0, so the division never runs.
    int page = width > 0 ? int(std::lround(m_scrollView->contentOffset().x / width)) : 0;
    // Any page at or past pageCount is the empty trailing page, so reaching it ends the intro.
    if (page >= pageCount()) {
        finishIntroduction();
        return;
    }
    // Settling again on the same page fires no callbacks a second time.
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    m_pageControl->setCurrentPage(page);
    // Keeps the pager alive in case the delegate or page callback removes it.
    auto keep = sharedView();
    if (auto d = delegate())
        d->introDidScrollToPage(*this, page);
    // The callback runs only for a real, non-null page that has one.
    if (page >= 0 && page < pageCount() && m_pages[std::size_t(page)] && m_pages[std::size_t(page)]->onPageDidAppear())
        m_pages[std::size_t(page)]->onPageDidAppear()();
}

}
