/*
 * Magnifies either a live view or a still image inside a circle. With a target view, drawRect
 * redraws that view's layer scaled by m_scale around m_targetPoint. Otherwise it cuts from the
 * target image the piece around the matching image point and stretches it over the bounds. Setters
 * store their value and request a redraw, and the image and size setters first recompute the
 * factors relating displayed size to image size. An optional frame image is added as a subview.
 */
#include "ui/QVLoupeView.h"

#include "platform/gfx/Path.h"
#include "platform/render/Renderer.h"

#include <cmath>

CM_DEFINE_CLASS(QVLoupeView)

namespace {

// Set while a loupe draws its target: a loupe that lies inside its own target shows there as
// it is, without drawing the target again.
thread_local int loupeDrawingDepth = 0;

// Rejects a factor of 0 (no image or a zero-sized image) as well as NaN and infinity.
bool usableFactor(double f) { return std::isfinite(f) && f > 0; }

}

std::shared_ptr<QVLoupeView> QVLoupeView::create(const gfx::Rect& frame)
{
    return View::make<QVLoupeView>(frame);
}

std::shared_ptr<QVLoupeView> QVLoupeView::create(const gfx::Rect& frame, std::int64_t style)
{
    // The frame image is sized from the loupe's frame at creation, so a later resize does not
    // adjust it.
    auto loupe = create(frame);
    loupe->makeFrameImageView(style);
    return loupe;
}

void QVLoupeView::didCreate()
{
    View::didCreate();
    setBackgroundColor(gfx::Color::clear());
}

void QVLoupeView::makeFrameImageView(std::int64_t style)
{
    double w = frame().width();
    double h = frame().height();
    gfx::Rect rect;
    std::shared_ptr<gfx::Image> image;
    if (style == 0) {
        // Style 0: the frame is larger than the loupe by a factor of 1/0.93 and centred on it; for
        // example, w = 93 gives fw = 100 and x = -3.5.
        double fw = w / 0.93;
        double fh = h / 0.93;
        rect = { -(fw - w) / 2, -(fh - h) / 2, fw, fh };
        image = gfx::Image::named("LoupeMask");
    } else {
        double fw = w / 0.7355;
        double fh = h / 0.8052;
        rect = { fw * -0.02884, fh * -0.03157, fw, fh };
        image = gfx::Image::named("Loupe");
    }
    m_maskImgView = ui::ImageView::create(rect);
    m_maskImgView->setImage(image);
    m_maskImgView->setClipsToBounds(true);
    m_maskImgView->setContentMode(ui::ContentMode::ScaleToFill);
    m_maskImgView->setBackgroundColor(gfx::Color::clear());
    addSubview(m_maskImgView);
}

void QVLoupeView::redraw()
{
    ++m_redrawCount;
    setNeedsDisplay();
}

void QVLoupeView::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    redraw();
}

void QVLoupeView::setTargetView(const std::shared_ptr<ui::View>& view)
{
    // Returns early only when the same view is set again, or when null is set while the stored
    // view is already gone.
    if (view == m_targetView.lock() && (view || m_targetView.expired()))
        return;
    m_targetView = view;
    redraw();
}

void QVLoupeView::setTargetPoint(gfx::Point point)
{
    if (point == m_targetPoint)
        return;
    m_targetPoint = point;
    redraw();
}

void QVLoupeView::setTargetImage(std::shared_ptr<gfx::Image> image)
{
    // Unlike setScale, the image and size setters always recompute the factors and redraw, even
    // when the value is unchanged.
    if (image != m_targetImage)
        m_targetImage = std::move(image);
    setupTargetScale();
    redraw();
}

void QVLoupeView::setTargetSize(gfx::Size size)
{
    if (!(size == m_targetSize))
        m_targetSize = size;
    setupTargetScale();
    redraw();
}

void QVLoupeView::setupTargetScale()
{
    auto imageSize = m_targetImage ? m_targetImage->size() : gfx::Size {};
    // Displayed size over image size: a target 200 wide showing an image 100 points wide gives 2.
    m_horizontalFactor = imageSize.width > 0 ? m_targetSize.width / imageSize.width : 0;
    m_verticalFactor = imageSize.height > 0 ? m_targetSize.height / imageSize.height : 0;
}

void QVLoupeView::drawRect(gfx::Painter& painter, const gfx::Rect& rect)
{
    View::drawRect(painter, rect);
    // A loupe drawn as part of another loupe's target keeps its base drawing only.
    if (loupeDrawingDepth > 0)
        return;
    auto r = bounds();
    auto target = targetView();
    if (target) {
        ++loupeDrawingDepth;
        painter.save();
        painter.clipToEllipse(r);
        // The painter is moved to the circle's centre, then scaled, then shifted back by the
        // target point, so that point lands in the middle, magnified.
        painter.translate(r.midX(), r.midY());
        painter.scale(m_scale, m_scale);
        painter.translate(-m_targetPoint.x, -m_targetPoint.y);
        // The depth counter stays raised during this call so that nested loupes skip their own
        // target drawing.
        render::Renderer::drawLayerContents(painter, *target->layer());
        painter.restore();
        --loupeDrawingDepth;
        return;
    }
    if (!m_targetImage || !(m_scale > 0) || !usableFactor(m_horizontalFactor) || !usableFactor(m_verticalFactor)
        || !(m_targetSize.width > 0) || !(m_targetSize.height > 0))
        return;
    auto imageSize = m_targetImage->size();
    // The crop size is in image points: bounds 100 wide, scale 2 and factor 2 give a crop 25
    // points wide.
    double cropWidth = r.width() / (m_scale * m_horizontalFactor);
    double cropHeight = r.height() / (m_scale * m_verticalFactor);
    // Maps the target point from display to image coordinates: image 100, target 200 and point x
    // 50 give 25.
    double centerX = imageSize.width * m_targetPoint.x / m_targetSize.width;
    double centerY = imageSize.height * m_targetPoint.y / m_targetSize.height;
    // The crop is worked out in points and cut from the bitmap in pixels.
    double pixels = m_targetImage->scale();
    // At a pixel scale of 2, centre 25 and crop width 25, the crop starts at (25 - 12.5) * 2 = 25
    // pixels.
    gfx::Rect crop { (centerX - cropWidth / 2) * pixels, (centerY - cropHeight / 2) * pixels, cropWidth * pixels, cropHeight * pixels };
    auto piece = m_targetImage->cropped(crop, pixels);
    // Without a cropped piece, nothing beyond the base drawing appears.
    if (!piece)
        return;
    painter.save();
    painter.clipToEllipse(r);
    painter.drawImage(*piece, r);
    painter.restore();
}
