/*
 * Turns pages on a three-page-wide paging scroll view. The previous, current and next controllers
 * sit at x 0, width and 2 × width, and the view is kept scrolled to the middle. A Pager delegate
 * forwards drag and scroll events back through a weak pointer. A stop on either side makes that
 * neighbour current through show, which asks the data source for the new neighbours, releases
 * controllers left out of every slot and adopts new ones. Animated setViewControllers puts the
 * target in the forward or reverse slot, scrolls there and finishes in animationEnded.
 */
#include "platform/ui/PageViewController.h"

#include "platform/ui/Screen.h"

#include <cmath>

namespace ui {

class PageViewController::Pager : public ScrollViewDelegate {
public:
    explicit Pager(std::weak_ptr<PageViewController> owner) : m_owner(std::move(owner)) { }

    void scrollViewWillBeginDragging(ScrollView&) override
    {
        // Marks the coming stop as user-made, so pagerStopped acts on it and ignores scrolling
        // started from code.
        if (auto owner = m_owner.lock())
            owner->m_userTurn = true;
    }
    void scrollViewWillEndDragging(ScrollView&, gfx::Point, gfx::Point& target) override
    {
        auto owner = m_owner.lock();
        if (!owner)
            return;
        double width = owner->pageWidth();
        // A fling towards a side with no page is redirected to the middle, so paging never settles
        // on an empty slot; the 0.5 point tolerance absorbs rounding.
        if ((target.x < width - 0.5 && !owner->m_before) || (target.x > width + 0.5 && !owner->m_after))
            target.x = width;
        owner->pagerWillEnd(target.x);
    }
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override
    {
        // Without deceleration the drag stops where it is; otherwise the stop is handled when
        // deceleration ends.
        if (auto owner = m_owner.lock(); owner && !willDecelerate)
            owner->pagerStopped();
    }
    void scrollViewDidEndDecelerating(ScrollView&) override
    {
        if (auto owner = m_owner.lock())
            owner->pagerStopped();
    }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override
    {
        if (auto owner = m_owner.lock())
            owner->animationEnded();
    }

private:
    std::weak_ptr<PageViewController> m_owner;
};

std::shared_ptr<PageViewController> PageViewController::create(PageViewControllerTransitionStyle style,
    PageViewControllerNavigationOrientation orientation)
{
    return std::shared_ptr<PageViewController>(new PageViewController(style, orientation));
}

PageViewController::PageViewController(PageViewControllerTransitionStyle style, PageViewControllerNavigationOrientation orientation)
    : m_style(style)
    , m_orientation(orientation)
{
}

PageViewController::~PageViewController() = default;

void PageViewController::setDataSource(std::weak_ptr<PageViewControllerDataSource> source)
{
    m_dataSource = std::move(source);
    // Refetches the current page's neighbours from the new source.
    if (m_current)
        show(m_current);
}

std::vector<std::shared_ptr<ViewController>> PageViewController::viewControllers() const
{
    if (!m_current)
        return {};
    return { m_current };
}

std::shared_ptr<ScrollView> PageViewController::scrollView()
{
    // Loads the view so that m_scroll exists before it is returned.
    view();
    return m_scroll;
}

void PageViewController::loadView()
{
    auto root = View::create(Screen::mainScreen().bounds());
    m_scroll = ScrollView::create(root->bounds());
    m_scroll->setPagingEnabled(true);
    m_scroll->setShowsHorizontalScrollIndicator(false);
    m_scroll->setShowsVerticalScrollIndicator(false);
    m_scroll->setScrollsToTop(false);
    m_scroll->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // m_pager keeps the delegate alive, while the delegate refers back to this controller only
    // weakly.
    m_pager = std::make_shared<Pager>(std::static_pointer_cast<PageViewController>(sharedController()));
    m_scroll->setDelegate(m_pager);
    root->addSubview(m_scroll);
    setView(root);
}

void PageViewController::viewWillLayoutSubviews()
{
    ViewController::viewWillLayoutSubviews();
    // Pages are re-placed only when the width changed, because placePages also resets the offset
    // to the middle page and would otherwise do so on every layout pass.
    if (m_scroll && m_scroll->contentSize().width != 3 * pageWidth())
        placePages();
}

double PageViewController::pageWidth() const { return m_scroll ? m_scroll->bounds().width() : 0; }

void PageViewController::adopt(const std::shared_ptr<ViewController>& page)
{
    addChildViewController(page);
    m_scroll->addSubview(page->view());
    page->didMoveToParentViewController(sharedController());
}

void PageViewController::release(const std::shared_ptr<ViewController>& page)
{
    page->willMoveToParentViewController(nullptr);
    if (page->isViewLoaded())
        page->view()->removeFromSuperview();
    page->removeFromParentViewController();
}

void PageViewController::show(const std::shared_ptr<ViewController>& page)
{
    // Holds this controller while children are released and adopted. It is also compared with each
    // page's parent, so pages already adopted are skipped.
    auto keep = sharedController();
    std::shared_ptr<ViewController> old[] = { m_before, m_current, m_after };
    m_current = page;
    auto source = dataSource();
    m_before = source ? source->viewControllerBeforeViewController(*this, page) : nullptr;
    m_after = source ? source->viewControllerAfterViewController(*this, page) : nullptr;
    // Old slot holders that land in a new slot stay children; only those dropped from all three
    // slots are released. Example: after a forward turn, the old current page becomes the new
    // before page and is kept.
    for (auto& o : old)
        if (o && o != m_before && o != m_current && o != m_after)
            release(o);
    for (auto& n : { m_before, m_current, m_after })
        if (n && n->parentViewController() != keep)
            adopt(n);
    placePages();
}

void PageViewController::placePages()
{
    if (!m_scroll)
        return;
    double width = pageWidth();
    double height = m_scroll->bounds().height();
    m_scroll->setContentSize({ 3 * width, height });
    double x = 0;
    // A missing neighbour leaves its slot empty but still takes its width, so the current page is
    // always at x = width.
    for (auto& page : { m_before, m_current, m_after }) {
        if (page)
            page->view()->setFrame({ x, 0, width, height });
        x += width;
    }
    // Example: a width of 320 gives content 960 wide and an offset of 320.
    m_scroll->setContentOffset({ width, 0 });
}

void PageViewController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& pages,
    PageViewControllerNavigationDirection direction, bool animated, std::function<void(bool)> completion)
{
    if (pages.empty() || !pages.front())
        return;
    view();
    auto keep = sharedController();
    auto page = pages.front();
    if (m_animatingTo) {
        // A newer change replaces the running one.
        auto pending = std::exchange(m_completion, {});
        m_animatingTo = nullptr;
        if (pending)
            pending(false);
    }
    // With nothing shown yet, or with the page already current, there is nothing to scroll
    // between, so the change is immediate and completes with true.
    if (!animated || !m_current || page == m_current) {
        show(page);
        if (completion)
            completion(true);
        return;
    }
    bool forward = direction == PageViewControllerNavigationDirection::Forward;
    // A reference to the slot itself, so the assignment below replaces that neighbour directly;
    // the previous occupant is released unless it is the current page.
    auto& slot = forward ? m_after : m_before;
    if (slot != page) {
        if (slot && slot != m_current)
            release(slot);
        slot = page;
        if (page->parentViewController() != keep)
            adopt(page);
    }
    // The target waits in its side slot until animationEnded, where show recomputes both
    // neighbours from the data source.
    placePages();
    m_animatingTo = page;
    m_completion = std::move(completion);
    // Forward scrolls to 2 × width and reverse to 0; the end of the scroll animation reaches
    // animationEnded through the Pager.
    m_scroll->setContentOffset({ forward ? 2 * pageWidth() : 0, 0 }, true);
}

void PageViewController::animationEnded()
{
    // Clearing first makes a repeated end-of-animation call a no-op; a scroll animation not
    // started by setViewControllers also does nothing here.
    auto page = std::exchange(m_animatingTo, nullptr);
    if (!page)
        return;
    auto keep = sharedController();
    show(page);
    if (auto completion = std::exchange(m_completion, {}))
        completion(true);
}

void PageViewController::pagerWillEnd(double targetX)
{
    double width = pageWidth();
    std::shared_ptr<ViewController> pending;
    // Example: with width 320, a target of 0 means the before page and 640 the after page, while
    // 320 stays put; nothing pending means no willTransition call.
    if (targetX < width - 0.5)
        pending = m_before;
    else if (targetX > width + 0.5)
        pending = m_after;
    if (auto d = delegate(); d && pending)
        d->willTransitionToViewControllers(*this, { pending });
}

void PageViewController::pagerStopped()
{
    if (!m_userTurn)
        return;
    m_userTurn = false;
    auto keep = sharedController();
    double width = pageWidth();
    double x = m_scroll->contentOffset().x;
    auto previous = m_current;
    bool completed = false;
    // Only offsets within half a point of a side slot count as a turn; any other offset snaps back
    // to the middle and is reported with completed false.
    if (std::abs(x) < 0.5 && m_before) {
        show(m_before);
        completed = true;
    } else if (std::abs(x - 2 * width) < 0.5 && m_after) {
        show(m_after);
        completed = true;
    } else {
        m_scroll->setContentOffset({ width, 0 });
    }
    // finished is always true here; previous is the page that was current before this stop.
    if (auto d = delegate())
        d->didFinishAnimating(*this, true, { previous }, completed);
}

}
