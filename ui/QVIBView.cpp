#include "ui/QVIBView.h"

#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVIBView)

std::shared_ptr<QVIBView> QVIBView::create(const gfx::Rect& frame)
{
    return View::make<QVIBView>(frame);
}

void QVIBView::setBgColorStyle(std::int32_t style)
{
    m_bgColorStyle = style;
    setBackgroundColor(colorFromTRBKStyle(style));
}

void QVIBView::setShowBottomHairline(bool show)
{
    m_showBottomHairline = show;
    drawShadowPath();
}

void QVIBView::drawShadowPath()
{
    auto& layer = *this->layer();
    if (!m_showBottomHairline) {
        layer.setShadowPath(std::nullopt);
        // Without a path the whole view would cast the opaque shadow left from the hairline (a
        // grey band above its top edge), so the shadow goes too.
        if (m_drewHairline) {
            layer.setShadowOpacity(0);
            m_drewHairline = false;
        }
        return;
    }
    auto size = bounds().size;
    layer.setMasksToBounds(false);
    layer.setShadowColor(C4());
    layer.setShadowOpacity(1.0);
    layer.setShadowRadius(0);
    layer.setShadowPath(gfx::Path::rect({ 0, size.height, size.width, HairlineStripHeight }));
    m_drewHairline = true;
}

void QVIBView::layoutSubviews()
{
    drawShadowPath();
    View::layoutSubviews();
}
