#pragma once

#include "platform/foundation/Properties.h"
#include "platform/ui/View.h"
#include "ui/detail/QVIBLayerStyle.h"

#include <cstdint>
#include <memory>

// A view styled by style numbers, as interface files set them, with an optional hairline along
// its bottom edge. Each value starts at 0 (off), applies nothing until set, and is applied once
// when set.
class QVIBView : public ui::View, public QVIBLayerStyle<QVIBView, double> {
    CM_PROPERTIES(QVIBView, ui::View,
        (accessor, std::int32_t, bgColorStyle, setBgColorStyle),
        (accessor, double, cornerRadius, setCornerRadius),
        (accessor, double, borderWidth, setBorderWidth),
        (accessor, double, borderColorStyle, setBorderColorStyle),
        (accessor, bool, showBottomHairline, setShowBottomHairline));

public:
    // The hairline is a shadow strip this high, cast 3 points up from just under the bottom edge.
    static constexpr double HairlineStripHeight = 3.5;

    static std::shared_ptr<QVIBView> create(const gfx::Rect& frame = {});

    // background colour = colorFromTRBKStyle(value)
    std::int32_t bgColorStyle() const { return m_bgColorStyle; }
    void setBgColorStyle(std::int32_t);
    // cornerRadius, borderWidth and borderColorStyle: QVIBLayerStyle.
    // Draws (or removes) a 0.5-point C4 line along the bottom edge: a shadow path rebuilt on
    // every layout pass, so it follows the view's size.
    bool showBottomHairline() const { return m_showBottomHairline; }
    void setShowBottomHairline(bool);

    void drawShadowPath();
    void layoutSubviews() override;

protected:
    QVIBView() = default;
    friend class ui::View;

private:
    std::int32_t m_bgColorStyle { 0 };
    bool m_showBottomHairline { false };
    bool m_drewHairline { false };
};
