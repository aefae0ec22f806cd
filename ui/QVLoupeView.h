#pragma once

#include "platform/foundation/Properties.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>

// A round magnifier: it shows the part of its target around targetPoint enlarged by `scale`
// (1.3 at first), clipped to the ellipse of its bounds, under a frame image. The target is a
// live view (drawn through its layer) or, without one, an image displayed at targetSize.
//
// Frame images: style 0 "LoupeMask", 1/0.93 of the loupe's size and centred on it; any other
// style "Loupe", a magnifying glass W/0.7355 by H/0.8052 at (W' * -0.02884, H' * -0.03157).
class QVLoupeView : public ui::View {
    CM_PROPERTIES(QVLoupeView, ui::View);

public:
    static std::shared_ptr<QVLoupeView> create(const gfx::Rect& frame = {});
    static std::shared_ptr<QVLoupeView> create(const gfx::Rect& frame, std::int64_t style);

    double scale() const { return m_scale; }
    void setScale(double);
    std::shared_ptr<ui::View> targetView() const { return m_targetView.lock(); }
    // The live target; it wins over a target image.
    void setTargetView(const std::shared_ptr<ui::View>&);
    const std::shared_ptr<gfx::Image>& targetImage() const { return m_targetImage; }
    void setTargetImage(std::shared_ptr<gfx::Image>);
    // The size at which the target image is shown on screen; targetPoint refers to it.
    gfx::Size targetSize() const { return m_targetSize; }
    void setTargetSize(gfx::Size);
    gfx::Point targetPoint() const { return m_targetPoint; }
    void setTargetPoint(gfx::Point);
    const std::shared_ptr<ui::ImageView>& maskImgView() const { return m_maskImgView; }

    // targetSize over the target image's size, per direction.
    void setupTargetScale();
    double horizontalFactor() const { return m_horizontalFactor; }
    double verticalFactor() const { return m_verticalFactor; }
    // How many redraws the loupe has asked for.
    std::uint64_t redrawCount() const { return m_redrawCount; }

    void drawRect(gfx::Painter&, const gfx::Rect&) override;

protected:
    QVLoupeView() = default;
    friend class ui::View;
    void didCreate() override;

private:
    void redraw();
    void makeFrameImageView(std::int64_t style);

    double m_scale { 1.3 };
    std::weak_ptr<ui::View> m_targetView;
    std::shared_ptr<gfx::Image> m_targetImage;
    gfx::Size m_targetSize;
    gfx::Point m_targetPoint;
    std::shared_ptr<ui::ImageView> m_maskImgView;
    double m_horizontalFactor { 0 };
    double m_verticalFactor { 0 };
    std::uint64_t m_redrawCount { 0 };
};
