#pragma once

#include "platform/ui/PageViewControllerDataSource.h"
#include "platform/ui/PageViewControllerDelegate.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <vector>

namespace ui {

enum class PageViewControllerTransitionStyle { PageCurl, Scroll };
enum class PageViewControllerNavigationOrientation { Horizontal, Vertical };
enum class PageViewControllerNavigationDirection { Forward, Reverse };

// Pages of child controllers, one shown at a time, turned by swiping a paging scroll view
// (horizontal scroll transition; the other styles are accepted and shown the same way). The
// data source gives the neighbours of the current page; a swipe that ends on a neighbour makes
// it current and tells the delegate, a swipe that falls back tells it with completed false.
// setViewControllers changes the page from code: animated, it scrolls over
// ScrollView::ScrollAnimationDuration on the clock; the delegate hears nothing of it.
class PageViewController : public ViewController {
public:
    static std::shared_ptr<PageViewController> create(PageViewControllerTransitionStyle = PageViewControllerTransitionStyle::Scroll,
        PageViewControllerNavigationOrientation = PageViewControllerNavigationOrientation::Horizontal);
    ~PageViewController() override;

    PageViewControllerTransitionStyle transitionStyle() const { return m_style; }
    PageViewControllerNavigationOrientation navigationOrientation() const { return m_orientation; }
    std::shared_ptr<PageViewControllerDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<PageViewControllerDataSource>);
    std::shared_ptr<PageViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PageViewControllerDelegate> d) { m_delegate = std::move(d); }

    // The page shown (one controller), empty before the first setViewControllers.
    std::vector<std::shared_ptr<ViewController>> viewControllers() const;
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>&, PageViewControllerNavigationDirection, bool animated,
        std::function<void(bool finished)> completion = {});

    // The paging scroll view (tests swipe it).
    std::shared_ptr<ScrollView> scrollView();

    void loadView() override;
    void viewWillLayoutSubviews() override;

protected:
    PageViewController(PageViewControllerTransitionStyle, PageViewControllerNavigationOrientation);

private:
    class Pager;
    void show(const std::shared_ptr<ViewController>& page);
    void placePages();
    void adopt(const std::shared_ptr<ViewController>&);
    void release(const std::shared_ptr<ViewController>&);
    void pagerWillEnd(double targetX);
    void pagerStopped();
    void animationEnded();
    double pageWidth() const;

    PageViewControllerTransitionStyle m_style;
    PageViewControllerNavigationOrientation m_orientation;
    std::weak_ptr<PageViewControllerDataSource> m_dataSource;
    std::weak_ptr<PageViewControllerDelegate> m_delegate;
    std::shared_ptr<ScrollView> m_scroll;
    std::shared_ptr<Pager> m_pager;
    std::shared_ptr<ViewController> m_current;
    std::shared_ptr<ViewController> m_before;
    std::shared_ptr<ViewController> m_after;
    std::shared_ptr<ViewController> m_animatingTo;
    std::function<void(bool)> m_completion;
    bool m_userTurn { false };
};

}
