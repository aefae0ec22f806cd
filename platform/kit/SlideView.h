#pragma once

#include "platform/kit/SlideViewDataSource.h"
#include "platform/kit/SlideViewDelegate.h"
#include "platform/kit/SlideViewPage.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kit {

// A horizontally paging strip of pages, one page as wide as the view, with a page indicator at
// the bottom. Pages come from the data source by index and are reused by identifier; only the
// pages in sight exist. With infinite scrolling (and two pages or more) the strip runs on past
// its last page to the first and back past the first to the last. Scrolling moves on the clock;
// a tap reports the page shown. Main thread only.
class SlideView : public ui::View, public ui::ScrollViewDelegate {
public:
    using PageFactory = std::function<std::shared_ptr<SlideViewPage>(const gfx::Rect& frame)>;

    static std::shared_ptr<SlideView> create(const gfx::Rect& frame = {});
    ~SlideView() override;

    std::shared_ptr<SlideViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<SlideViewDataSource> source) { m_dataSource = std::move(source); }
    std::shared_ptr<SlideViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<SlideViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Takes effect at the next reloadData.
    bool infiniteScrolling() const { return m_infiniteScrolling; }
    void setInfiniteScrolling(bool v) { m_infiniteScrolling = v; }
    // Whether the strip really wraps: infinite scrolling with at least two pages at the last reload.
    bool isWrapping() const { return m_wrapping; }

    // New pages for the identifier are made by the factory (or the class) at the page size.
    void registerPageFactory(const std::string& reuseIdentifier, PageFactory factory);
    template<class T>
    void registerPageClass(const std::string& reuseIdentifier)
    {
        registerPageFactory(reuseIdentifier, [](const gfx::Rect& frame) -> std::shared_ptr<SlideViewPage> {
            return ui::View::make<T>(frame);
        });
    }
    // A pooled page of the identifier, or a new one; null for an identifier nobody registered.
    std::shared_ptr<SlideViewPage> dequeueReusablePageWithIdentifier(const std::string& reuseIdentifier, int index);

    // Asks the data source for the count again and rebuilds the pages in sight, keeping the
    // current page when it still exists (else page 0).
    void reloadData();
    int numberOfPages() const { return m_count; }

    // The page shown (the nearest one while moving); -1 without pages or after a reset.
    int currentPageIndex() const { return m_currentPage; }
    // Scrolls to the page (the short way round while wrapping). An index below 0 puts the strip
    // back at its very start without animation and without telling the delegate; an index
    // past the last page does nothing.
    void scrollToPageAtIndex(int index, bool animated);

    // The page in sight for an index, if any.
    std::shared_ptr<SlideViewPage> visiblePageAtIndex(int index) const;
    std::vector<std::shared_ptr<SlideViewPage>> visiblePages() const;
    // Pages made since the view was created (tests watch reuse with it).
    std::size_t pagesMade() const { return m_pagesMade; }

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<ui::PageControl>& pageControl() const { return m_pageControl; }
    const std::shared_ptr<ui::TapGestureRecognizer>& tapGestureRecognizer() const { return m_tap; }
    void setPageIndicatorColor(const gfx::Color& c) { m_pageControl->setPageIndicatorTintColor(c); }
    void setCurrentPageIndicatorColor(const gfx::Color& c) { m_pageControl->setCurrentPageIndicatorTintColor(c); }

    void layoutSubviews() override;

    // ui::ScrollViewDelegate (of the inner scroll view).
    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewWillEndDragging(ui::ScrollView&, gfx::Point velocity, gfx::Point& targetContentOffset) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;
    void scrollViewWillBeginDecelerating(ui::ScrollView&) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override;

protected:
    SlideView() = default;
    friend class ui::View;
    void didCreate() override;

private:
    // Slots are page-wide positions of the content; while wrapping, slot 0 shows the last page
    // and slot count + 1 the first.
    int slotCount() const { return isWrapping() ? m_count + 2 : m_count; }
    int indexForSlot(int slot) const;
    int slotForIndex(int index) const { return isWrapping() ? index + 1 : index; }
    double pageWidth() const { return bounds().width(); }
    void updateContentSize();
    void tilePages();
    void recycle(int slot);
    void updateCurrentPage();
    // At rest: leaves a wrap-around copy for the real page and tells the delegate.
    void settle();
    void handleTap();

    std::weak_ptr<SlideViewDataSource> m_dataSource;
    std::weak_ptr<SlideViewDelegate> m_delegate;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<ui::PageControl> m_pageControl;
    std::shared_ptr<ui::TapGestureRecognizer> m_tap;
    std::unordered_map<std::string, PageFactory> m_factories;
    std::unordered_map<std::string, std::vector<std::shared_ptr<SlideViewPage>>> m_pool;
    std::map<int, std::shared_ptr<SlideViewPage>> m_visible; // by slot
    bool m_infiniteScrolling { false };
    bool m_wrapping { false };
    int m_count { 0 };
    int m_currentPage { -1 };
    double m_laidOutWidth { 0 };
    bool m_adjusting { false };
    std::size_t m_pagesMade { 0 };
};

}
