#pragma once

#include "platform/kit/IntroPage.h"
#include "platform/kit/IntroPagerDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace kit {

// First-launch pages that the user swipes through: each page's custom view over its background
// colour, a page control and a skip button near the bottom. It is shown in a view with a fade;
// the skip button fades it out, and a swipe past the last page (onto an empty page that shows
// what lies below) ends it at once. Either way it removes itself and tells its delegate.
// A page's appeared callback runs whenever the pager comes to rest on it, and for the first page
// when shown. Motion runs on the clock. Main thread only.
class IntroPager : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr double SkipFadeDuration = 0.3;

    static std::shared_ptr<IntroPager> create(const gfx::Rect& frame, std::vector<std::shared_ptr<IntroPage>> pages);
    ~IntroPager() override;

    std::shared_ptr<IntroPagerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<IntroPagerDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::vector<std::shared_ptr<IntroPage>>& pages() const { return m_pages; }
    int currentPageIndex() const { return m_currentPage; }
    // Scrolls to the page (past the last one: ends the intro once the motion stops).
    void scrollToPageForIndex(int index, bool animated);

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<ui::PageControl>& pageControl() const { return m_pageControl; }
    // Distance of the page control's top from the bottom edge (the control is 10 points high).
    double pageControlY() const { return m_pageControlY; }
    void setPageControlY(double y);
    // Replaces the standard skip button (a plain "Skip" text button); null removes it.
    const std::shared_ptr<ui::Button>& skipButton() const { return m_skipButton; }
    void setSkipButton(std::shared_ptr<ui::Button>);
    // Distance of the skip button's top from the bottom edge; the button is centred.
    double skipButtonY() const { return m_skipButtonY; }
    void setSkipButtonY(double y);

    // Adds the pager over the view's whole bounds and fades it in; the first page appears.
    void showInView(const std::shared_ptr<ui::View>& view, double animateDuration);
    // The skip button's action: fades out, then finishes.
    void skipIntroduction();
    bool isFinished() const { return m_finished; }

    void layoutSubviews() override;

    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override;

protected:
    explicit IntroPager(std::vector<std::shared_ptr<IntroPage>> pages) : m_pages(std::move(pages)) { }
    friend class ui::View;
    void didCreate() override;

private:
    int pageCount() const { return int(m_pages.size()); }
    void layoutPages();
    void settled();
    void finishIntroduction();

    std::vector<std::shared_ptr<IntroPage>> m_pages;
    std::vector<std::shared_ptr<ui::View>> m_pageViews;
    std::weak_ptr<IntroPagerDelegate> m_delegate;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<ui::PageControl> m_pageControl;
    std::shared_ptr<ui::Button> m_skipButton;
    double m_pageControlY { 60 };
    double m_skipButtonY { 40 };
    int m_currentPage { -1 };
    bool m_finished { false };
    bool m_skipping { false };
};

}
