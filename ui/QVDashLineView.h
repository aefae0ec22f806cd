#pragma once

#include "platform/foundation/Properties.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

#include <memory>

// A vertical dashed line (5 on, 2 off, colour style C8) down the middle of the view, as wide as
// the view; it is drawn again for the new bounds whenever the view is laid out.
class QVDashLineView : public ui::View {
    CM_PROPERTIES(QVDashLineView, ui::View);

public:
    static std::shared_ptr<QVDashLineView> create(const gfx::Rect& frame = {});

    const std::shared_ptr<ui::ShapeLayer>& dashLine() const { return m_dashLine; }

    void layoutSublayersOfLayer(ui::Layer&) override;

protected:
    QVDashLineView() = default;
    friend class ui::View;
    void didCreate() override;

private:
    void makeDashLine();

    std::shared_ptr<ui::ShapeLayer> m_dashLine;
};
