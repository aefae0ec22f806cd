/*
 * Shows an image in its layer: the highlighted image when highlighted and set, or otherwise the
 * plain one, or else a timed sequence of animation frames. A repeating timer on the main run loop
 * calls tick, which picks the frame from the clock time elapsed rather than by counting calls.
 * showCurrent does nothing while the timer runs, so changes to the still images show only once the
 * animation stops. The intrinsic and fitting sizes follow the plain image.
 */
#include "platform/ui/ImageView.h"

#include "platform/dispatch/Clock.h"

#include <cmath>

namespace ui {

std::shared_ptr<ImageView> ImageView::create(std::shared_ptr<gfx::Image> image)
{
    gfx::Rect frame;
    // An image view made from an image starts out sized to that image.
    if (image)
        frame.size = image->size();
    auto view = make<ImageView>(frame);
    view->setImage(std::move(image));
    return view;
}

std::shared_ptr<ImageView> ImageView::create(const gfx::Rect& frame) { return make<ImageView>(frame); }

// Image views ignore touches unless enabled later.
ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::~ImageView()
{
    if (m_timer)
        dispatch::RunLoop::main().cancel(m_timer);
}

void ImageView::setImage(std::shared_ptr<gfx::Image> image)
{
    if (image == m_image.get())
        return;
    m_image.set(std::move(image));
    invalidateIntrinsicContentSize();
    showCurrent();
}

void ImageView::setHighlightedImage(std::shared_ptr<gfx::Image> image)
{
    if (image == m_highlightedImage)
        return;
    m_highlightedImage = std::move(image);
    showCurrent();
}

void ImageView::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    showCurrent();
}

void ImageView::setAnimationImages(std::vector<std::shared_ptr<gfx::Image>> images)
{
    m_animationImages = std::move(images);
    if (m_animationImages.empty())
        stopAnimating();
}

double ImageView::frameDuration() const
{
    double count = static_cast<double>(m_animationImages.size());
    // Example: a duration of 2 over 4 images gives 0.5 per frame; a duration of 0 or less gives
    // 1/30 per frame whatever the count.
    return m_animationDuration > 0 ? m_animationDuration / count : 1.0 / 30.0;
}

void ImageView::startAnimating()
{
    // Without frames there is nothing to show, and a running animation is not restarted.
    if (m_animationImages.empty() || m_timer)
        return;
    m_animationStart = dispatch::Clock::current()->now();
    // The first frame shows at once instead of after the first interval.
    layer()->setContents(m_animationImages.front());
    std::weak_ptr<View> weak = sharedView();
    m_timer = dispatch::RunLoop::main().scheduleRepeating(frameDuration(), [weak] {
        if (auto self = std::static_pointer_cast<ImageView>(weak.lock()))
            self->tick();
    });
}

void ImageView::stopAnimating()
{
    if (!m_timer)
        return;
    dispatch::RunLoop::main().cancel(m_timer);
    m_timer = 0;
    showCurrent();
}

void ImageView::tick()
{
    double elapsed = dispatch::Clock::current()->now() - m_animationStart;
    // Computing the frame from elapsed time makes late timer calls skip frames instead of slowing
    // the animation. The small epsilon keeps a quotient such as 1.9999999 from rounding down to
    // frame 1.
    auto frame = static_cast<long long>(std::floor(elapsed / frameDuration() + 1e-6));
    auto count = static_cast<long long>(m_animationImages.size());
    // A repeat count of 0 or less loops forever. Example: 4 images and a repeat count of 2 stop at
    // frame 8.
    if (m_repeatCount > 0 && frame >= count * m_repeatCount) {
        stopAnimating();
        return;
    }
    layer()->setContents(m_animationImages[static_cast<std::size_t>(frame % count)]);
}

void ImageView::showCurrent()
{
    if (m_timer)
        return;
    // The highlighted image is used only when one is set; otherwise highlighting shows the plain
    // image.
    layer()->setContents(m_highlighted && m_highlightedImage ? m_highlightedImage : m_image.get());
}

gfx::Size ImageView::sizeThatFits(gfx::Size) const
{
    auto image = m_image.get();
    return image ? image->size() : gfx::Size {};
}

gfx::Size ImageView::intrinsicContentSize() const
{
    auto image = m_image.get();
    // With no image, neither axis has an intrinsic size.
    return image ? image->size() : gfx::Size { NoIntrinsicMetric, NoIntrinsicMetric };
}

}
