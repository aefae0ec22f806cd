#pragma once

#include "home/QVPromoteBannerViewModel.h"
#include "home/QVPromoteHeadBannerDelegate.h"

#include "platform/kit/SlideView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The header of the promotion home: a paging strip of banner images over the "BannerBG"
// background, with page dots (current C7, others C4). It does not turn by itself; a tap reports
// the banner to the delegate. A banner with a local image name shows that image; the others
// load their image URL over the "BannerPlaceHolder" placeholder.
class QVPromoteHeadBannerView : public ui::TableViewHeaderFooterView,
                                public kit::SlideViewDataSource,
                                public kit::SlideViewDelegate {
public:
    using List = std::vector<std::shared_ptr<QVPromoteBannerViewModel>>;
    static constexpr const char* PageIdentifier = "QVPromoteHeadBannerPage";

    static std::shared_ptr<QVPromoteHeadBannerView> create(const gfx::Rect& frame = {}, std::string reuseIdentifier = {});
    // The interface file "QVPromoteHeadBannerView" (its one view).
    static void registerNib();

    const std::shared_ptr<List>& list() const { return m_list; }
    std::shared_ptr<kit::SlideView> slideView() const { return m_slideView.lock(); }
    std::shared_ptr<QVPromoteHeadBannerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QVPromoteHeadBannerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ui::ImageView> backgroundImageView() const { return m_backgroundImageView.lock(); }

    // Keeps the delegate; the same list object again changes nothing else (the current page
    // stays). A new list starts over at its first page, wrapping only with two banners or more.
    void setupBannerData(const std::shared_ptr<List>& list, const std::weak_ptr<QVPromoteHeadBannerDelegate>& delegate);

    // kit::SlideViewDataSource
    int numberOfPagesInSlideView(kit::SlideView&) override;
    std::shared_ptr<kit::SlideViewPage> pageAtIndex(kit::SlideView&, int index) override;
    // kit::SlideViewDelegate
    void slideViewDidClickPageAtIndex(kit::SlideView&, int index) override;
    void slideViewDidScrollToPageAtIndex(kit::SlideView&, int index) override;

protected:
    explicit QVPromoteHeadBannerView(std::string reuseIdentifier) : ui::TableViewHeaderFooterView(std::move(reuseIdentifier)) { }
    friend class ui::View;
    void didCreate() override;
    void initSlidView();

private:
    std::shared_ptr<List> m_list;
    std::weak_ptr<kit::SlideView> m_slideView;
    std::weak_ptr<ui::ImageView> m_backgroundImageView;
    std::weak_ptr<QVPromoteHeadBannerDelegate> m_delegate;
};
