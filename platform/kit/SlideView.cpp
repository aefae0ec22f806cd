/*
 * Shows data-source pages in a paging scroll view that this view also serves as delegate for,
 * placing each page by slot. While wrapping, one extra slot sits at each end holding a copy of the
 * opposite end's page. Every scroll calls tilePages, which keeps pages only for the slots in
 * sight, recycles the rest into per-identifier pools and asks the data source for the missing
 * ones. When motion stops, settle moves the offset off a copy slot onto the real page and tells
 * the delegate. The flag m_adjusting marks offsets set by this view, so that they are not
 * forwarded as scrolls.
 */
#include "platform/kit/SlideView.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
constexpr double PageControlHeight = 20;
}

std::shared_ptr<SlideView> SlideView::create(const gfx::Rect& frame) { return make<SlideView>(frame); }

SlideView::~SlideView() = default;

void SlideView::didCreate()
{
    m_scrollView = ui::ScrollView::create(bounds());
    // The scroll view follows the view's size, and each page is as wide as the bounds.
    m_scrollView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setScrollsToTop(false);
    // The view itself receives the scroll callbacks, tiling on each one and settling when motion
    // ends.
    m_scrollView->setDelegate(std::static_pointer_cast<SlideView>(sharedView()));
    addSubview(m_scrollView);

    m_pageControl = ui::PageControl::create();
    m_pageControl->setHidesForSinglePage(true);
    // The indicator only shows position and takes no touches of its own.
    m_pageControl->setUserInteractionEnabled(false);
    addSubview(m_pageControl);

    // A weak capture stops the recognizer, which this view holds through the scroll view, from
    // keeping the view alive.
    std::weak_ptr<SlideView> weak = std::static_pointer_cast<SlideView>(sharedView());
    m_tap = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->handleTap();
    });
    m_scrollView->addGestureRecognizer(m_tap);
}

void SlideView::registerPageFactory(const std::string& reuseIdentifier, PageFactory factory)
{
    // Registering an identifier again replaces its factory; pooled pages of that identifier stay
    // in the pool.
    m_factories[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<SlideViewPage> SlideView::dequeueReusablePageWithIdentifier(const std::string& reuseIdentifier, int index)
{
    std::shared_ptr<SlideViewPage> page;
    auto& pool = m_pool[reuseIdentifier];
    if (!pool.empty()) {
        // The pool is last-in, first-out, and a reused page gets prepareForReuse before it is
        // handed out.
        page = pool.back();
        pool.pop_back();
        page->prepareForReuse();
    } else {
        auto factory = m_factories.find(reuseIdentifier);
        if (factory == m_factories.end() || !factory->second)
            return nullptr;
        // New pages start at the view's full size at the origin, and tilePages later sets their
        // real frame. Only pages made here count toward pagesMade.
        page = factory->second({ 0, 0, bounds().width(), bounds().height() });
        if (!page)
            return nullptr;
        page->m_reuseIdentifier = reuseIdentifier;
        ++m_pagesMade;
    }
    page->m_pageIndex = index;
    return page;
}

int SlideView::indexForSlot(int slot) const
{
    if (m_count <= 0)
        return -1;
    if (!m_wrapping)
        return std::clamp(slot, 0, m_count - 1);
    // Maps a slot to its page while wrapping. For example, with 3 pages: slot 0 gives ((−1 % 3) +
    // 3) % 3 = 2, the last page; slot 1 gives 0; slot 4 gives 0, the first page again.
    return ((slot - 1) % m_count + m_count) % m_count;
}

void SlideView::reloadData()
{
    // Holds a strong reference for the rest of the call, in case a data source or delegate
    // callback drops the last outside one.
    auto keep = sharedView();
    for (auto it = m_visible.begin(); it != m_visible.end();)
        recycle((it++)->first);
    int previous = m_currentPage;
    auto source = dataSource();
    // A missing data source or a negative count is treated as zero pages.
    m_count = source ? std::max(0, source->numberOfPagesInSlideView(*this)) : 0;
    m_wrapping = m_infiniteScrolling && m_count >= 2;
    m_pageControl->setNumberOfPages(m_count);
    updateContentSize();
    // Recording the width here stops the next layoutSubviews from treating this layout as a width
    // change.
    m_laidOutWidth = pageWidth();
    if (m_count == 0) {
        m_currentPage = -1;
        m_adjusting = true;
        m_scrollView->setContentOffset({ 0, 0 });
        m_adjusting = false;
        return;
    }
    if (previous >= 0 && previous < m_count) {
        m_adjusting = true;
        // The offset moves only when the previous page still exists; otherwise it is left as it
        // is.
        m_scrollView->setContentOffset({ slotForIndex(previous) * pageWidth(), 0 });
        m_adjusting = false;
    }
    tilePages();
    updateCurrentPage();
}

void SlideView::updateContentSize()
{
    m_scrollView->setContentSize({ slotCount() * pageWidth(), bounds().height() });
}

void SlideView::scrollToPageAtIndex(int index, bool animated)
{
    auto keep = sharedView();
    if (index < 0) {
        m_adjusting = true;
        m_scrollView->setContentOffset({ 0, 0 });
        m_adjusting = false;
        m_currentPage = -1;
        return;
    }
    if (index >= m_count)
        return;
    int target = slotForIndex(index);
    if (m_wrapping && animated && m_currentPage >= 0) {
        // The short way round: from the last page forward to the first, or back.
        if (m_currentPage == m_count - 1 && index == 0)
            target = m_count + 1;
        else if (m_currentPage == 0 && index == m_count - 1)
            target = 0;
    }
    gfx::Point offset { target * pageWidth(), 0 };
    // An animated move of at least half a point returns here and completes in
    // scrollViewDidEndScrollingAnimation, which calls settle.
    if (animated && std::abs(m_scrollView->contentOffset().x - offset.x) >= 0.5) {
        m_scrollView->setContentOffset(offset, true);
        return;
    }
    m_scrollView->setContentOffset(offset);
    tilePages();
    updateCurrentPage();
    // Without animation the view settles at once, so the delegate still hears of the page reached.
    settle();
}

std::shared_ptr<SlideViewPage> SlideView::visiblePageAtIndex(int index) const
{
    // Pages are visited in slot order; while wrapping, a page and its copy can share an index, and
    // the lower slot wins.
    for (auto& [slot, page] : m_visible) {
        (void)slot;
        if (page->pageIndex() == index)
            return page;
    }
    return nullptr;
}

std::vector<std::shared_ptr<SlideViewPage>> SlideView::visiblePages() const
{
    std::vector<std::shared_ptr<SlideViewPage>> pages;
    for (auto& [slot, page] : m_visible) {
        (void)slot;
        pages.push_back(page);
    }
    return pages;
}

void SlideView::recycle(int slot)
{
    auto it = m_visible.find(slot);
    if (it == m_visible.end())
        return;
    auto page = it->second;
    m_visible.erase(it);
    page->removeFromSuperview();
    // An index of -1 marks the page as pooled until it is dequeued or tiled again.
    page->m_pageIndex = -1;
    m_pool[page->reuseIdentifier()].push_back(page);
}

void SlideView::tilePages()
{
    double width = pageWidth();
    if (m_count == 0 || width <= 0) {
        for (auto it = m_visible.begin(); it != m_visible.end();)
            recycle((it++)->first);
        return;
    }
    double x = m_scrollView->contentOffset().x;
    // The slots overlapping [x, x + width). For example, x = 150 and width 100 give slots 1 to 2,
    // while x = 200 gives slot 2 alone. The small epsilon keeps an exact boundary from adding the
    // neighbouring slot.
    int first = std::max(0, int(std::floor(x / width + 1e-9)));
    int last = std::min(slotCount() - 1, int(std::ceil((x + width) / width - 1e-9)) - 1);
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        int slot = (it++)->first;
        if (slot < first || slot > last)
            recycle(slot);
    }
    auto source = dataSource();
    if (!source)
        return;
    for (int slot = first; slot <= last; ++slot) {
        gfx::Rect frame { slot * width, 0, width, bounds().height() };
        if (auto it = m_visible.find(slot); it != m_visible.end()) {
            // A page already in its slot only has its frame refreshed, which matters after a
            // height change.
            it->second->setFrame(frame);
            continue;
        }
        int index = indexForSlot(slot);
        auto page = source->pageAtIndex(*this, index);
        // A null page leaves the slot empty, and the next tilePages call asks again.
        if (!page)
            continue;
        page->m_pageIndex = index;
        page->setFrame(frame);
        m_scrollView->addSubview(page);
        m_visible[slot] = page;
    }
}

void SlideView::updateCurrentPage()
{
    double width = pageWidth();
    if (m_count == 0 || width <= 0) {
        m_currentPage = -1;
        return;
    }
    // Takes the nearest slot. For example, x = 149 with width 100 rounds to slot 1. The clamp
    // covers offsets past the content while bouncing.
    int slot = int(std::lround(m_scrollView->contentOffset().x / width));
    m_currentPage = indexForSlot(std::clamp(slot, 0, slotCount() - 1));
    m_pageControl->setCurrentPage(m_currentPage);
}

void SlideView::settle()
{
    double width = pageWidth();
    if (m_count == 0 || width <= 0)
        return;
    int slot = int(std::lround(m_scrollView->contentOffset().x / width));
    // Resting on a copy slot jumps without animation to the real slot of the same page. For
    // example, with 3 pages, slot 4 becomes slot 1.
    if (m_wrapping && (slot <= 0 || slot >= m_count + 1)) {
        m_adjusting = true;
        m_scrollView->setContentOffset({ slotForIndex(indexForSlot(slot)) * width, 0 });
        m_adjusting = false;
        tilePages();
    }
    updateCurrentPage();
    auto keep = sharedView();
    if (auto d = delegate())
        d->slideViewDidScrollToPageAtIndex(*this, m_currentPage);
}

void SlideView::handleTap()
{
    if (m_currentPage < 0)
        return;
    auto keep = sharedView();
    if (auto d = delegate())
        d->slideViewDidClickPageAtIndex(*this, m_currentPage);
}

void SlideView::layoutSubviews()
{
    ui::View::layoutSubviews();
    auto b = bounds();
    m_scrollView->setFrame(b);
    // The indicator is centred at the bottom, sized for at least one dot.
    auto dots = ui::PageControl::sizeForNumberOfPages(std::max(m_count, 1));
    m_pageControl->setFrame({ (b.width() - dots.width) / 2, b.height() - PageControlHeight, dots.width, PageControlHeight });
    if (std::abs(m_laidOutWidth - b.width()) < 0.01)
        return;
    // A new width: the same page stays in front.
    m_laidOutWidth = b.width();
    int current = m_currentPage;
    updateContentSize();
    m_adjusting = true;
    // The same slot is placed at the new width. All pages are then rebuilt so that each takes the
    // new page size.
    m_scrollView->setContentOffset({ (current >= 0 ? slotForIndex(current) : 0) * b.width(), 0 });
    m_adjusting = false;
    for (auto it = m_visible.begin(); it != m_visible.end();)
        recycle((it++)->first);
    tilePages();
    if (current >= 0)
        updateCurrentPage();
}

void SlideView::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    tilePages();
    // After a reset to -1, scrolling does not choose a page; only settle or a reload sets one
    // again.
    if (!m_adjusting && m_currentPage >= 0)
        updateCurrentPage();
    // Offsets set by this view itself are not reported to the delegate.
    if (m_adjusting)
        return;
    if (auto d = delegate())
        d->scrollViewDidScroll(scrollView);
}

void SlideView::scrollViewWillBeginDragging(ui::ScrollView& scrollView)
{
    if (auto d = delegate())
        d->scrollViewWillBeginDragging(scrollView);
}

void SlideView::scrollViewWillEndDragging(ui::ScrollView& scrollView, gfx::Point velocity, gfx::Point& target)
{
    if (auto d = delegate())
        d->scrollViewWillEndDragging(scrollView, velocity, target);
}

void SlideView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate)
{
    if (auto d = delegate())
        d->scrollViewDidEndDragging(scrollView, willDecelerate);
    // A drag that ends without momentum settles now; otherwise scrollViewDidEndDecelerating does.
    if (!willDecelerate)
        settle();
}

void SlideView::scrollViewWillBeginDecelerating(ui::ScrollView& scrollView)
{
    if (auto d = delegate())
        d->scrollViewWillBeginDecelerating(scrollView);
}

void SlideView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    // Settles before forwarding, so the delegate already sees the real page and offset.
    settle();
    if (auto d = delegate())
        d->scrollViewDidEndDecelerating(scrollView);
}

void SlideView::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView)
{
    settle();
    if (auto d = delegate())
        d->scrollViewDidEndScrollingAnimation(scrollView);
}

}
