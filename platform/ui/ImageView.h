#pragma once

#include "platform/dispatch/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {

// Shows an image (placed by the content mode, stretched at first), a highlighted image while
// highlighted, or a sequence of images played frame by frame on the clock. Touches pass
// through by default.
class ImageView : public View {
public:
    // Sized to the image.
    static std::shared_ptr<ImageView> create(std::shared_ptr<gfx::Image> image = nullptr);
    static std::shared_ptr<ImageView> create(const gfx::Rect& frame);
    ~ImageView() override;

    std::shared_ptr<gfx::Image> image() const { return m_image.get(); }
    void setImage(std::shared_ptr<gfx::Image>);
    rx::Signal<std::shared_ptr<gfx::Image>> rx_image() const { return m_image.signal(); }
    const std::shared_ptr<gfx::Image>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<gfx::Image>);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool);

    const std::vector<std::shared_ptr<gfx::Image>>& animationImages() const { return m_animationImages; }
    void setAnimationImages(std::vector<std::shared_ptr<gfx::Image>>);
    // Seconds for one pass over all frames; 0 means 1/30 s per frame.
    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
    // Passes to play; 0 plays until stopped.
    int animationRepeatCount() const { return m_repeatCount; }
    void setAnimationRepeatCount(int count) { m_repeatCount = count; }
    // Nothing happens without animation images.
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer != 0; }

    gfx::Size sizeThatFits(gfx::Size) const override;
    gfx::Size intrinsicContentSize() const override;

protected:
    ImageView();
    friend class View;

private:
    void showCurrent();
    void tick();
    double frameDuration() const;

    rx::Property<std::shared_ptr<gfx::Image>> m_image;
    std::shared_ptr<gfx::Image> m_highlightedImage;
    bool m_highlighted { false };
    std::vector<std::shared_ptr<gfx::Image>> m_animationImages;
    double m_animationDuration { 0 };
    int m_repeatCount { 0 };
    dispatch::TimerId m_timer { 0 };
    double m_animationStart { 0 };
};

}
