/*
 * Builds an image view that plays a frame animation from images named by a prefix and a two-digit
 * index, tinting each frame when a colour is given. Both public creators go through make, which
 * loads, filters and installs the frames.
 */
#include "ui/QVHoldLoadingView.h"

#include "platform/foundation/StringUtils.h"
#include "ui/UIImage+Utils.h"

#include <vector>

CM_DEFINE_CLASS(QVHoldLoadingView)

std::shared_ptr<QVHoldLoadingView> QVHoldLoadingView::initWithImagePrefixName(const std::string& prefix, int count, double duration)
{
    // A null tint pointer tells make to leave the frames untinted.
    return make(prefix, count, duration, nullptr);
}

std::shared_ptr<QVHoldLoadingView> QVHoldLoadingView::initWithImagePrefixName(const std::string& prefix, int count, double duration,
    const gfx::Color& tintColor)
{
    return make(prefix, count, duration, &tintColor);
}

std::shared_ptr<QVHoldLoadingView> QVHoldLoadingView::make(const std::string& prefix, int count, double duration, const gfx::Color* tint)
{
    std::vector<std::shared_ptr<gfx::Image>> frames;
    for (int i = 0; i < count; ++i) {
        // For example, prefix "HoldLoading_" and i = 3 give the name "HoldLoading_03".
        auto image = gfx::Image::named(fnd::format("%@%02d", prefix, i));
        // A missing frame is left out rather than breaking the sequence.
        if (!image)
            continue;
        if (tint)
            image = imageTintedWithColor(image, *tint, 0);
        frames.push_back(image);
    }
    auto view = View::make<QVHoldLoadingView>({});
    // With no frame found, the view keeps its empty frame and has no still image, and the
    // animation list stays empty.
    if (!frames.empty()) {
        view->setImage(frames.front());
        view->sizeToFit();
    }
    view->setAnimationImages(frames);
    view->setAnimationDuration(duration);
    return view;
}
