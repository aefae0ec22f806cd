#pragma once

#include "home/QVHomePageCellBannerViewModel.h"
#include "home/QVHomePageCellDelegate.h"

#include "platform/foundation/Properties.h"
#include "platform/kit/Carousel.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <memory>
#include <string>

// The home list's head banner carousel (table header, reuse identifier
// "QVHomePageHeaderBannerView"): pages through the banner images over a backdrop, one dot per
// banner, and steps on by one banner in 0.4 s every autoScrolling seconds while it is shown and
// nobody moves it. Taps go to the delegate.
class QVHomePageHeaderFooterBannerView : public ui::TableViewHeaderFooterView,
                                         public kit::CarouselDataSource,
                                         public kit::CarouselDelegate {
    CM_PROPERTIES(QVHomePageHeaderFooterBannerView, ui::TableViewHeaderFooterView,
        (accessor, double, autoScrolling, setAutoScrolling),
        (accessor, bool, isVisible, setIsVisible));

public:
    static constexpr double StepDuration = 0.4;
    static constexpr const char* ReuseIdentifier = "QVHomePageHeaderBannerView";

    static std::shared_ptr<QVHomePageHeaderFooterBannerView> create(std::string reuseIdentifier = ReuseIdentifier);
    ~QVHomePageHeaderFooterBannerView() override;

    // The screen width x 35 / 64, worked out on the first call.
    static double headerFooterBannerHeight();

    // Keeps the delegate; a new model reloads the carousel (scrolling only with two banners or
    // more) and the dots. The interval (the model's autoScrolling, never below 0): a new one stops
    // the running timer; whenever it is at least 1 and no timer runs, a timer of that interval
    // starts (so the banners turn again after the header was taken off a reloaded table).
    void setupBannerData(const std::shared_ptr<QVHomePageCellBannerViewModel>&, const std::shared_ptr<QVHomePageCellDelegate>&);
    // One timer tick: one banner on, in 0.4 s, only while shown, at rest and with two banners.
    void scrollingNextItem();

    std::shared_ptr<ui::View> containerView() const { return m_containerView.lock(); }
    std::shared_ptr<ui::ImageView> imageBackgroundView() const { return m_imageBackgroundView.lock(); }
    std::shared_ptr<kit::Carousel> bannerView() const { return m_bannerView.lock(); }
    std::shared_ptr<ui::PageControl> pageControl() const { return m_pageControl.lock(); }
    std::shared_ptr<QVHomePageCellDelegate> delegate() const { return m_delegate.lock(); }
    const std::shared_ptr<QVHomePageCellBannerViewModel>& bannerData() const { return m_bannerData; }
    // The running auto-scroll timer, or null.
    std::shared_ptr<rx::Disposable> scheduledTimer() const { return m_scheduledTimer; }
    double autoScrolling() const { return m_autoScrolling; }
    void setAutoScrolling(double v) { m_autoScrolling = v; }
    bool isVisible() const { return m_isVisible; }
    void setIsVisible(bool v) { m_isVisible = v; }

    std::size_t numberOfItemsInCarousel(kit::Carousel&) override;
    std::shared_ptr<ui::View> viewForItemAtIndex(kit::Carousel&, std::size_t, std::shared_ptr<ui::View>) override;
    double valueForOption(kit::Carousel&, kit::CarouselOption, double value) override;
    void carouselCurrentItemIndexDidChange(kit::Carousel&) override;
    void didSelectItemAtIndex(kit::Carousel&, std::ptrdiff_t) override;

    // Leaving the superview stops the timer; coming back with the same banners starts it again.
    void willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) override;
    void didMoveToSuperview() override;

protected:
    explicit QVHomePageHeaderFooterBannerView(std::string reuseIdentifier) : ui::TableViewHeaderFooterView(std::move(reuseIdentifier)) { }
    friend class ui::View;
    void didCreate() override;

private:
    void stopTimer();
    void startTimer(double interval);

    std::weak_ptr<ui::View> m_containerView;
    std::weak_ptr<ui::ImageView> m_imageBackgroundView;
    std::weak_ptr<kit::Carousel> m_bannerView;
    std::weak_ptr<ui::PageControl> m_pageControl;
    std::weak_ptr<QVHomePageCellDelegate> m_delegate;
    std::shared_ptr<QVHomePageCellBannerViewModel> m_bannerData;
    std::shared_ptr<rx::Disposable> m_scheduledTimer;
    double m_autoScrolling { 0 };
    bool m_isVisible { false };
};
