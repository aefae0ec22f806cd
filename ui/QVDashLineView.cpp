/*
 * Makes a clear view that carries one dashed shape layer; creation adds and styles the layer, and
 * each layout of the view's own layer redraws its path for the current bounds.
 */
#include "ui/QVDashLineView.h"

#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVDashLineView)

std::shared_ptr<QVDashLineView> QVDashLineView::create(const gfx::Rect& frame)
{
    return View::make<QVDashLineView>(frame);
}

void QVDashLineView::didCreate()
{
    View::didCreate();
    makeDashLine();
}

void QVDashLineView::makeDashLine()
{
    setBackgroundColor(gfx::Color::clear());
    m_dashLine = ui::ShapeLayer::create();
    layer()->addSublayer(m_dashLine);
    m_dashLine->setStrokeColor(C8());
    m_dashLine->setFillColor(C8());
    m_dashLine->setLineDashPattern({ 5, 2 });
    setNeedsLayout();
}

void QVDashLineView::layoutSublayersOfLayer(ui::Layer& layer)
{
    View::layoutSublayersOfLayer(layer);
    // Only this view's own layer carries the dash line; layout of any other layer leaves it alone.
    if (&layer != this->layer().get())
        return;
    auto b = bounds();
    m_dashLine->setFrame(b);
    gfx::Path path;
    path.moveTo({ b.width() / 2, 0 });
    path.lineTo({ b.width() / 2, b.height() });
    m_dashLine->setPath(path);
    // The stroke is as wide as the view and centred at width / 2, so it spans edge to edge: a
    // width of 2 covers x from 0 to 2.
    m_dashLine->setLineWidth(b.width());
}
