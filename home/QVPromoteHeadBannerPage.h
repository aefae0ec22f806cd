#pragma once

#include "platform/kit/SlideViewPage.h"
#include "platform/ui/ImageView.h"

#include <memory>

// One page of the promotion banner strip: an image stretched over the whole page.
class QVPromoteHeadBannerPage : public kit::SlideViewPage {
public:
    std::shared_ptr<ui::ImageView> coverImageView() const { return m_coverImageView.lock(); }

protected:
    QVPromoteHeadBannerPage() = default;
    friend class ui::View;
    void didCreate() override;

private:
    std::weak_ptr<ui::ImageView> m_coverImageView;
};
