#pragma once

#include "platform/ui/ScrollViewDelegate.h"

#include <cstdint>
#include <memory>

class QVPromoteBannerViewModel;
class QVPromoteHeadBannerView;

// Told when a banner of the promotion home's header is tapped; it also hears the movement of the
// header's slide strip.
class QVPromoteHeadBannerDelegate : public ui::ScrollViewDelegate {
public:
    virtual void didClickPageAtIndex(QVPromoteHeadBannerView& bannerView, std::int64_t index,
        const std::shared_ptr<QVPromoteBannerViewModel>& item)
    {
        (void)bannerView;
        (void)index;
        (void)item;
    }
};
