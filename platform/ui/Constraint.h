#pragma once

#include <memory>

namespace ui {

class View;

enum class LayoutAttribute { NotAnAttribute, Left, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY };

// One attribute of one view, the right-hand side of a constraint.
struct ViewAttribute {
    std::weak_ptr<View> view;
    LayoutAttribute attribute { LayoutAttribute::NotAnAttribute };
};

// item.attribute = secondItem.secondAttribute * multiplier + constant; without a second item,
// item.attribute = constant (a width or height, or a position in the superview's bounds).
// Leading is left and trailing is right. Only equalities exist: the layout pass of the first
// item's superview computes its frame from its constraints (see View::applyConstraintsToSubviews),
// taking a size it is not given from the view's intrinsic content size, else its current frame.
// Changing the constant of an active constraint asks the superview to lay out again.
class Constraint : public std::enable_shared_from_this<Constraint> {
public:
    static std::shared_ptr<Constraint> create(const std::shared_ptr<View>& item, LayoutAttribute attribute,
        const std::shared_ptr<View>& secondItem = nullptr, LayoutAttribute secondAttribute = LayoutAttribute::NotAnAttribute,
        double multiplier = 1, double constant = 0);

    std::shared_ptr<View> firstItem() const { return m_first.lock(); }
    LayoutAttribute firstAttribute() const { return m_firstAttribute; }
    std::shared_ptr<View> secondItem() const { return m_second.lock(); }
    LayoutAttribute secondAttribute() const { return m_secondAttribute; }
    double multiplier() const { return m_multiplier; }
    double constant() const { return m_constant; }
    void setConstant(double);
    // The builder's names: an offset is the constant; an inset counts inward, so on a right or
    // bottom edge the constant is its negative.
    void setOffset(double offset) { setConstant(offset); }
    void setInset(double inset);

    bool isActive() const { return m_active; }
    // Installs on the first item (which keeps it) / removes it.
    void activate();
    void deactivate();
    void uninstall() { deactivate(); }

    static bool isHorizontal(LayoutAttribute);
    static bool isDimension(LayoutAttribute a) { return a == LayoutAttribute::Width || a == LayoutAttribute::Height; }

private:
    Constraint() = default;
    friend class ConstraintMaker;
    friend class ConstraintChain;
    friend class View;
    void relayout() const;

    std::weak_ptr<View> m_first;
    LayoutAttribute m_firstAttribute { LayoutAttribute::NotAnAttribute };
    std::weak_ptr<View> m_second;
    bool m_hasSecond { false };
    LayoutAttribute m_secondAttribute { LayoutAttribute::NotAnAttribute };
    double m_multiplier { 1 };
    double m_constant { 0 };
    bool m_active { false };
};

}
