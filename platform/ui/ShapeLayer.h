#pragma once

#include "platform/gfx/Path.h"
#include "platform/ui/Layer.h"

#include <optional>
#include <vector>

namespace ui {

// A layer that fills and then strokes a path in its bounds space.
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> create();

    const gfx::Path& path() const { return m_path; }
    void setPath(gfx::Path);
    // Black at first; nullopt fills nothing.
    const std::optional<gfx::Color>& fillColor() const { return m_fillColor; }
    void setFillColor(std::optional<gfx::Color>);
    // Nothing at first.
    const std::optional<gfx::Color>& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(std::optional<gfx::Color>);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double);
    // Lengths alternating on and off; empty: a solid line.
    const std::vector<double>& lineDashPattern() const { return m_dash; }
    void setLineDashPattern(std::vector<double>);
    double lineDashPhase() const { return m_dashPhase; }
    void setLineDashPhase(double);
    gfx::FillRule fillRule() const { return m_fillRule; }
    void setFillRule(gfx::FillRule);
    gfx::LineCap lineCap() const { return m_lineCap; }
    void setLineCap(gfx::LineCap);

    void drawContents(gfx::Painter&, const LayerState&) const override;

protected:
    ShapeLayer() = default;

private:
    gfx::Path m_path;
    std::optional<gfx::Color> m_fillColor { gfx::Color::black() };
    std::optional<gfx::Color> m_strokeColor;
    double m_lineWidth { 1 };
    std::vector<double> m_dash;
    double m_dashPhase { 0 };
    gfx::FillRule m_fillRule { gfx::FillRule::NonZero };
    gfx::LineCap m_lineCap { gfx::LineCap::Butt };
};

}
