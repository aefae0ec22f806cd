#pragma once

#include "platform/foundation/Properties.h"
#include "platform/gfx/Color.h"
#include "platform/ui/ImageView.h"

#include <memory>
#include <string>

// An image view that plays numbered frames: the images "<prefix>00", "<prefix>01", ... (count
// of them), the first one shown still. It does not start playing by itself.
class QVHoldLoadingView : public ui::ImageView {
    CM_PROPERTIES(QVHoldLoadingView, ui::ImageView);

public:
    static std::shared_ptr<QVHoldLoadingView> initWithImagePrefixName(const std::string& prefix, int count, double duration);
    // Each frame tinted with the colour first.
    static std::shared_ptr<QVHoldLoadingView> initWithImagePrefixName(const std::string& prefix, int count, double duration,
        const gfx::Color& tintColor);

protected:
    QVHoldLoadingView() = default;
    friend class ui::View;

private:
    static std::shared_ptr<QVHoldLoadingView> make(const std::string& prefix, int count, double duration, const gfx::Color* tint);
};
